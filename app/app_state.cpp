// Program-shell settings shared with the simulation.
#include "app/app_state.h"

#include <string.h>

#include "sim/element_table.h"
#include "sim/transition_table.h"

int brush_shape;
int replace_mode;
int sand_effect;
int sand_tint[3];
int vine_mode;
int hud_enable = 1;

void app_copy_tables(void)
{
    memcpy(element_table_copy, element_table, sizeof(element_table));
    memcpy(transition_table_copy, transition_table, sizeof(transition_table));
}
