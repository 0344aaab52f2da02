// Frame update throughput: a live area packed with a mix of powders,
// liquids, gases and solids, one half full of them (falling and flowing),
// and one packed with every element. Each figure comes with the store
// floor measured in the same rounds (floor_ms) and its multiple of it
// (x_floor); a 60 fps frame leaves the update about 17 floors.
#include <benchmark/benchmark.h>

#include "bench_grid.h"
#include "sim/air/air.h"
#include "sim/bands.h"
#include "sim/frame_update.h"

namespace {

// Packed in row order with the border walls, so a full grid stays full.
void bench_fill(int half)
{
    bench_fill_grid(bench_mix, bench_mix_count, half, 1);
}

void BM_FrameFullGrid(benchmark::State &state)
{
    bench_init(0);
    bench_fill(0);
    bench_floor_timer timer;
    for (auto _ : state)
        timer.round(state, sim_update_frame);
    timer.finish(state);
}

// The same packed grid without water, salt or any element that has a
// behaviour of its own among the waters: what those behaviours cost a grid
// that holds none of them is only their table rows.
void BM_FrameFullGridDry(benchmark::State &state)
{
    static const int dry_mix[] = {EL_DUST, EL_SAND, EL_OIL, EL_GAS, EL_STNE, EL_METL, EL_WOOD, EL_GLAS};
    bench_init(0);
    bench_fill_grid(dry_mix, sizeof(dry_mix) / sizeof(dry_mix[0]), 0, 1);
    bench_floor_timer timer;
    for (auto _ : state)
        timer.round(state, sim_update_frame);
    timer.finish(state);
}

// Refilled every 60 frames (untimed) so the measured frames keep particles
// moving.
void BM_FrameHalfGrid(benchmark::State &state)
{
    bench_init(0);
    bench_fill(1);
    bench_floor_timer timer;
    int frames = 0;
    for (auto _ : state) {
        if (frames++ == 60) {
            bench_fill(1);
            frames = 1;
        }
        timer.round(state, sim_update_frame);
    }
    timer.finish(state);
}

// Every element, refilled every 60 frames as its reactions eat the grid;
// the first frames after a fill, when every explosive on the grid goes off
// at once, are left out.
void bench_fill_settled_mix(void)
{
    bench_fill_full_mix();
    for (int n = 0; n < 10; n++)
        sim_update_frame();
}

void BM_FrameFullMix(benchmark::State &state)
{
    bench_init(0);
    bench_fill_settled_mix();
    bench_floor_timer timer;
    int frames = 0;
    for (auto _ : state) {
        if (frames++ == 60) {
            bench_fill_settled_mix();
            frames = 1;
        }
        timer.round(state, sim_update_frame);
    }
    timer.finish(state);
}

// The air and ambient-heat steps of the same frame, on one core and in
// bands on four.
void BM_AirAndAmbientHeat(benchmark::State &state)
{
    bench_init(0);
    air_init_kernel();
    bench_fill_settled_mix();
    sim_set_band_count((int)state.range(0));
    bench_floor_timer timer;
    for (auto _ : state)
        timer.round(state, [] {
            air_step();
            air_step_ambient_heat();
        });
    timer.finish(state);
}

#define BENCH_FRAME(f) BENCHMARK(f)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true)
BENCH_FRAME(BM_FrameFullGrid);
BENCH_FRAME(BM_FrameFullGridDry);
BENCH_FRAME(BM_FrameHalfGrid);
BENCH_FRAME(BM_FrameFullMix);
BENCH_FRAME(BM_AirAndAmbientHeat)->ArgName("bands")->Arg(1)->Arg(4);

} // namespace

BENCHMARK_MAIN();
