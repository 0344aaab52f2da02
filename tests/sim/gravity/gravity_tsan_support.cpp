// The engine state the gravity worker tests use, for the 64-bit
// ThreadSanitizer build (tsan.sh), which cannot link the 32-bit engine.
#include <string.h>

#include "sim/gravity/gravity.h"
#include "sim/sim_state.h"

uint8_t wall_map[cell_rows][cell_cols];
int32_t paused;
int32_t step_once;
int32_t gravityEnable;

// What the full reset does to the walls and the gravity maps.
void sim_reset(void)
{
    memset(wall_map, 0, sizeof(wall_map));
    if (grav_mask) {
        for (int k = 0; k < cell_rows * cell_cols; k++)
            grav_mask[k] = 0xFFFFFFFFu;
        memset(grav_y_map, 0, sizeof(float) * cell_rows * cell_cols);
        memset(grav_x_map, 0, sizeof(float) * cell_rows * cell_cols);
        memset(grav_magnitude_map, 0, sizeof(float) * cell_rows * cell_cols);
    }
    grav_clear_request = 1;
}
