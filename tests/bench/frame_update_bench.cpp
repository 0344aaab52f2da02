// Frame update throughput: a live area packed with a mix of powders,
// liquids, gases and solids, and one half full of them (falling and
// flowing). The frame loop needs well under 16 ms per frame on one core.
#include <benchmark/benchmark.h>

#include "bench_grid.h"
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
    for (auto _ : state)
        sim_update_frame();
    state.counters["particles"] = part_count;
}

// The same packed grid without water, salt or any element that has a
// behaviour of its own among the waters: what those behaviours cost a grid
// that holds none of them is only their table rows.
void BM_FrameFullGridDry(benchmark::State &state)
{
    static const int dry_mix[] = {EL_DUST, EL_SAND, EL_OIL, EL_GAS, EL_STNE, EL_METL, EL_WOOD, EL_GLAS};
    bench_init(0);
    bench_fill_grid(dry_mix, sizeof(dry_mix) / sizeof(dry_mix[0]), 0, 1);
    for (auto _ : state)
        sim_update_frame();
    state.counters["particles"] = part_count;
}

// Refilled every 60 frames so the measured frames keep particles moving.
void BM_FrameHalfGrid(benchmark::State &state)
{
    bench_init(0);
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
BENCHMARK(BM_FrameFullGridDry)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameHalfGrid)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
