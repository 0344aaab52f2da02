// Test helper: whole-grid saves built through the game's own encoder.
#ifndef GROVIX_TESTS_DUST_SAVE_H
#define GROVIX_TESTS_DUST_SAVE_H

#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "save/save_encoder.h"
#include "sim/element_table.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

// The bytes of a whole-grid save of the simulation as it stands.
inline std::string test_grid_save(void)
{
    int size = 0;
    uint8_t *data = save_build(&size, 0, 0, grid_width, grid_height, wall_map, velocity_x_map,
                               velocity_y_map, pressure_map, fan_vx_map, fan_vy_map, signs, parts, 1);
    std::string bytes = data ? std::string((const char *)data, (size_t)size) : "";
    free(data);
    return bytes;
}

// A save holding n DUST particles in a block at (300, 200); the simulation
// is reset before and after.
inline std::string test_dust_save(int n)
{
    sim_build_move_table();
    sim_reset();
    for (int k = 0; k < n; k++)
        sim_create_particle(-1, 300 + k % 10, 200 + k / 10, EL_DUST);
    std::string bytes = test_grid_save();
    sim_reset();
    return bytes;
}

#endif
