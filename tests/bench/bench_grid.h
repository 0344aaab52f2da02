// Benchmark fixture: the engine, and the renderer where asked, set up once
// as start-up leaves them, and the live area packed with a mix of elements.
#ifndef GROVIX_TESTS_BENCH_BENCH_GRID_H
#define GROVIX_TESTS_BENCH_BENCH_GRID_H

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <benchmark/benchmark.h>

#include "app/app_state.h"
#include "base/util.h"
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

// Every enabled element but lightning in 8 x 8 blocks, unlike ones side by
// side: the random neighbourhoods of a player's grid, which cost more per
// particle than long runs of one element. Thousands of lightning bolts at
// once (no player's grid holds them) would make this a lightning benchmark.
inline void bench_fill_full_mix(void)
{
    static int mix[element_count];
    static int count;
    if (!count)
        for (int t = 1; t < element_count; t++)
            if (element_table[t].enabled && t != EL_LIGH)
                mix[count++] = t;
    srand(12345);
    bframe = 1;
    sim_reset();
    paused = 0;
    for (int y = grid_margin; y < grid_height - grid_margin; y++)
        for (int x = grid_margin; x < grid_width - grid_margin; x++)
            sim_create_particle(create_unchecked, x, y, mix[((x / 8) * 7 + (y / 8) * 13) % count]);
}

// The floor a frame is measured against: one stream over the particle store
// (a read of every record's element and position) writing three pixel maps,
// the least any pass over every particle can cost.
static int32_t bench_floor_maps[3][grid_height][grid_width];

inline void bench_store_floor(void)
{
    int32_t *m0 = &bench_floor_maps[0][0][0], *m1 = &bench_floor_maps[1][0][0], *m2 = &bench_floor_maps[2][0][0];
    const int words = grid_width * grid_height;
    int last = last_index < max_parts ? last_index : max_parts - 1;
    for (int i = 0; i <= last; i++) {
        const particle *p = &parts[i];
        int k = i % words;
        int32_t v = p->type ^ (int32_t)p->x ^ (int32_t)p->y;
        m0[k] = v;
        m1[k] = v + 1;
        m2[k] = v + 2;
    }
    benchmark::ClobberMemory();
}

inline double bench_seconds(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

// Times one call of the measured work and, right after it, one floor
// stream, so both see the same moment of a noisy machine. The benchmark
// runs on manual time (the work alone); finish reports the floor and the
// work's multiple of it.
struct bench_floor_timer {
    double work = 0, floor = 0;
    long rounds = 0;

    template <class F> void round(benchmark::State &state, F work_fn)
    {
        double t0 = bench_seconds();
        work_fn();
        double t1 = bench_seconds();
        bench_store_floor();
        double t2 = bench_seconds();
        state.SetIterationTime(t1 - t0);
        work += t1 - t0;
        floor += t2 - t1;
        rounds++;
    }
    void finish(benchmark::State &state)
    {
        if (!rounds)
            return;
        state.counters["floor_ms"] = floor / rounds * 1e3;
        state.counters["x_floor"] = floor > 0 ? work / floor : 0;
        int live = 0;
        for (int i = 0; i <= last_index; i++)
            live += parts[i].type != 0;
        state.counters["particles"] = live;
    }
};

#endif
