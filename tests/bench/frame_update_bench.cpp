// Frame update throughput: a live area packed with a mix of powders,
// liquids, gases and solids, and one half full of them (falling and
// flowing). The frame loop needs well under 16 ms per frame on one core.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include "app/app_state.h"
#include "app/util.h"
#include "elements/element_functions.h"
#include "sim/element_table.h"
#include "sim/frame_update.h"
#include "sim/gravity/gravity.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

namespace {

const int bench_mix[] = {EL_DUST, EL_SAND, EL_WATR, EL_OIL,  EL_GAS,
                         EL_STNE, EL_METL, EL_WOOD, EL_SALT, EL_GLAS};
const int bench_mix_count = sizeof(bench_mix) / sizeof(bench_mix[0]);

void bench_init(void)
{
    static int done;
    if (done)
        return;
    done = 1;
    util_enable_flush_denormals();
    elem_install_functions();
    grav_alloc_maps();
    sim_build_move_table();
    sand_effect = 0;
}

// Fills the live area in row order, so neighbouring particles have nearby
// indices as after painting. Elements change in 8 x 8 blocks. The border
// walls keep the particles in, so a full grid stays full.
void bench_fill(int half)
{
    srand(12345);
    bframe = 1;
    sim_reset();
    paused = 0;
    for (int y = grid_margin; y < grid_height - grid_margin; y++) {
        for (int x = grid_margin; x < grid_width - grid_margin; x++) {
            if (half && rand() % 2)
                continue;
            int t = bench_mix[((x / 8) * 7 + (y / 8) * 3) % bench_mix_count];
            sim_create_particle(create_unchecked, x, y, t);
        }
    }
}

void BM_FrameFullGrid(benchmark::State &state)
{
    bench_init();
    bench_fill(0);
    for (auto _ : state)
        sim_update_frame();
    state.counters["particles"] = part_count;
}

// Refilled every 60 frames so the measured frames keep particles moving.
void BM_FrameHalfGrid(benchmark::State &state)
{
    bench_init();
    bench_fill(1);
    int frames = 0;
    for (auto _ : state) {
        if (frames++ == 60) {
            state.PauseTiming();
            bench_fill(1);
            frames = 1;
            state.ResumeTiming();
        }
        sim_update_frame();
    }
    state.counters["particles"] = part_count;
}

BENCHMARK(BM_FrameFullGrid)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameHalfGrid)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
