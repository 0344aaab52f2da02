// Benchmark fixture: the engine, and the renderer where asked, set up once
// as start-up leaves them, and the live area packed with a mix of elements.
#ifndef GROVIX_TESTS_BENCH_BENCH_GRID_H
#define GROVIX_TESTS_BENCH_BENCH_GRID_H

#include <stdlib.h>

#include "app/app_state.h"
#include "app/util.h"
#include "elements/element_functions.h"
#include "render/fire_layer.h"
#include "render/render_modes.h"
#include "sim/element_table.h"
#include "sim/gravity/gravity.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

// Powders, liquids, a gas and solids.
static const int bench_mix[] = {EL_DUST, EL_SAND, EL_WATR, EL_OIL,  EL_GAS,
                                EL_STNE, EL_METL, EL_WOOD, EL_SALT, EL_GLAS};
static const int bench_mix_count = sizeof(bench_mix) / sizeof(bench_mix[0]);

// The first call sets up the element behaviours, the gravity maps and the
// move table; with render, the mode lists, fire tables and graphics cache
// too. Later calls do nothing.
inline void bench_init(int render)
{
    static int done;
    if (done)
        return;
    done = 1;
    util_enable_flush_denormals();
    elem_install_functions();
    grav_alloc_maps();
    sim_build_move_table();
    if (render) {
        render_init_mode_lists();
        render_init_fire_alpha(1.0f);
        render_alloc_graphics_cache();
        render_init_fire_gradients();
    }
    sand_effect = 0;
}

// Resets the simulation, unpaused, and fills the live area in row order,
// so neighbouring particles have nearby indices as after painting. Elements
// of mix change in 8 x 8 blocks; with half, each pixel is left empty at even
// odds. With border, the border walls keep the particles in, so a full grid
// stays full. The same seed gives the same grid every time.
inline void bench_fill_grid(const int *mix, int mix_count, int half, int border)
{
    srand(12345);
    bframe = (uint8_t)border;
    sim_reset();
    paused = 0;
    for (int y = grid_margin; y < grid_height - grid_margin; y++) {
        for (int x = grid_margin; x < grid_width - grid_margin; x++) {
            if (half && rand() % 2)
                continue;
            int t = mix[((x / 8) * 7 + (y / 8) * 3) % mix_count];
            sim_create_particle(create_unchecked, x, y, t);
        }
    }
}

#endif
