// Drawing cost of a full live area: the particle loop alone, and with the
// fire layer after it. A frame has about 16 ms; drawing must leave most of
// it to the simulation.
#include <benchmark/benchmark.h>

#include "bench_grid.h"
#include "render/fire_layer.h"
#include "render/frame_buffer.h"
#include "render/particle_renderer.h"
#include "render/render_state.h"

namespace {

// Powders, liquids (blurred), gases (fire layer), solids and flames.
const int fire_mix[] = {EL_DUST, EL_SAND, EL_WATR, EL_OIL,  EL_GAS,
                        EL_STNE, EL_METL, EL_WOOD, EL_FIRE, EL_GLAS};

// A full live area, filled once.
void bench_setup(void)
{
    static int done;
    if (done)
        return;
    done = 1;
    bench_init(1);
    bench_fill_grid(fire_mix, sizeof(fire_mix) / sizeof(fire_mix[0]), 0, 0);
}

void BM_RenderParticlesFullGrid(benchmark::State &state)
{
    bench_setup();
    for (auto _ : state) {
        render_particles(video_buffer);
        benchmark::ClobberMemory();
    }
    int live = 0;
    for (int i = 0; i <= last_index; i++)
        live += parts[i].type != 0;
    state.counters["particles"] = live;
}
BENCHMARK(BM_RenderParticlesFullGrid)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_RenderParticlesAndFireFullGrid(benchmark::State &state)
{
    bench_setup();
    for (auto _ : state) {
        render_particles(video_buffer);
        render_fire(video_buffer);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RenderParticlesAndFireFullGrid)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
