// Program-shell settings and the start-up copies of the tables.
#include "app/app_state.h"

#include <string.h>

#include "sim/element_table.h"
#include "sim/transition_table.h"

// Defines the shell's shared settings, which start at zero unless a value is given, and copies the
// element and transition tables whole, byte for byte, into their start-up copies.
int hud_enable = 1;
int debug_mode;
int grid_size;
int fastquit;
int mouse_sim_x, mouse_sim_y;
int zoom_state;
int zoom_source_x = 298, zoom_source_y = 184;
int zoom_size = 16, zoom_factor = 16;
int zoom_window_x, zoom_window_y;

void app_copy_tables(void)
{
    memcpy(element_table_copy, element_table, sizeof(element_table));
    memcpy(transition_table_copy, transition_table, sizeof(transition_table));
}
