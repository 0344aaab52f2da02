// Drawing cost of a full live area: the particle loop alone, and with the
// fire layer after it. A frame has about 16 ms; drawing must leave most of
// it to the simulation: with the fire layer about 3 store floors (floor_ms,
// measured in the same rounds; x_floor is the multiple).
#include <benchmark/benchmark.h>

#include "bench_grid.h"
#include "render/fire_layer.h"
#include "render/frame_buffer.h"
#include "render/particle_renderer.h"
#include "render/render_state.h"
#include "sim/bands.h"
#include "sim/frame_update.h"

namespace {

// Each on one core and on four (the fire layer draws in bands of rows).
#define BENCH_RENDER(f)                                                                                       \
    BENCHMARK(f)->ArgName("bands")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(9)->ReportAggregatesOnly(true)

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
    sim_set_band_count((int)state.range(0));
    bench_floor_timer timer;
    for (auto _ : state)
        timer.round(state, [] {
            render_particles(video_buffer);
            benchmark::ClobberMemory();
        });
    timer.finish(state);
}
BENCH_RENDER(BM_RenderParticlesFullGrid);

void BM_RenderParticlesAndFireFullGrid(benchmark::State &state)
{
    bench_setup();
    sim_set_band_count((int)state.range(0));
    bench_floor_timer timer;
    for (auto _ : state)
        timer.round(state, [] {
            render_particles(video_buffer);
            render_fire(video_buffer);
            benchmark::ClobberMemory();
        });
    timer.finish(state);
}
BENCH_RENDER(BM_RenderParticlesAndFireFullGrid);

// Every element after a few frames of their own behaviour, so the flames,
// glows and fire layer are the ones a player's grid shows.
void BM_RenderParticlesAndFireFullMix(benchmark::State &state)
{
    bench_init(1);
    bench_fill_full_mix();
    for (int n = 0; n < 5; n++)
        sim_update_frame();
    sim_set_band_count((int)state.range(0));
    bench_floor_timer timer;
    for (auto _ : state)
        timer.round(state, [] {
            render_particles(video_buffer);
            render_fire(video_buffer);
            benchmark::ClobberMemory();
        });
    timer.finish(state);
}
BENCH_RENDER(BM_RenderParticlesAndFireFullMix);

// The fire layer alone, from the same fire maps every round (put back
// untimed): the stamps run in bands, the spread after them on one core.
void BM_FireLayerFullGrid(benchmark::State &state)
{
    bench_setup();
    render_particles(video_buffer);
    static uint8_t maps[3][cell_rows][cell_cols];
    memcpy(maps, fire_maps, sizeof maps);
    sim_set_band_count((int)state.range(0));
    bench_floor_timer timer;
    for (auto _ : state) {
        memcpy(fire_maps, maps, sizeof maps);
        timer.round(state, [] {
            render_fire(video_buffer);
            benchmark::ClobberMemory();
        });
    }
    timer.finish(state);
}
BENCH_RENDER(BM_FireLayerFullGrid);

} // namespace

BENCHMARK_MAIN();
