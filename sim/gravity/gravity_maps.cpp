// Newtonian gravity maps: allocation of the main-side and worker-side maps.
#include "sim/gravity/gravity.h"

#include <stdlib.h>

#include "sim/sim_state.h"

float *grav_mass_map;
float *grav_x_map;
float *grav_y_map;
float *grav_magnitude_map;
uint32_t *grav_mask;
int grav_clear_request;

static float *grav_alloc_floats(void)
{
    return (float *)calloc(cell_rows * cell_cols, sizeof(float));
}

void grav_alloc_maps(void)
{
    if (grav_mask)
        return;
    grav_mass_map = grav_alloc_floats();
    grav_x_map = grav_alloc_floats();
    grav_y_map = grav_alloc_floats();
    grav_magnitude_map = grav_alloc_floats();
    grav_mask = (uint32_t *)calloc(cell_rows * cell_cols, sizeof(uint32_t));
}
