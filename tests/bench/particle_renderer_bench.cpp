// Drawing cost of a full live area: the particle loop alone, and with the
// fire layer after it. A frame has about 16 ms; drawing must leave most of
// it to the simulation.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include "app/app_state.h"
#include "app/util.h"
#include "elements/element_functions.h"
#include "render/fire_layer.h"
#include "render/frame_buffer.h"
#include "render/particle_renderer.h"
#include "render/render_modes.h"
#include "render/render_state.h"
#include "sim/element_table.h"
#include "sim/gravity/gravity.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

namespace {

// Powders, liquids (blurred), gases (fire layer), solids and flames.
const int bench_mix[] = {EL_DUST, EL_SAND, EL_WATR, EL_OIL,  EL_GAS,
                         EL_STNE, EL_METL, EL_WOOD, EL_FIRE, EL_GLAS};
const int bench_mix_count = sizeof(bench_mix) / sizeof(bench_mix[0]);

void bench_setup(void)
{
    static int done;
    if (done)
        return;
    done = 1;
    util_enable_flush_denormals();
    elem_install_functions();
    grav_alloc_maps();
    sim_build_move_table();
    render_init_mode_lists();
    render_init_fire_alpha(1.0f);
    render_init_fire_gradients();
    render_alloc_graphics_cache();
    sand_effect = 0;
    srand(12345);
    sim_reset();
    for (int y = grid_margin; y < grid_height - grid_margin; y++) {
        for (int x = grid_margin; x < grid_width - grid_margin; x++) {
            int t = bench_mix[((x / 8) * 7 + (y / 8) * 3) % bench_mix_count];
            sim_create_particle(create_unchecked, x, y, t);
        }
    }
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
