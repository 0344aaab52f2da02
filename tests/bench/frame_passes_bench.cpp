// The picture of a full grid: render_background plus render_scene, with the
// default modes and with the field views, persistence, halos and lensing on,
// and a whole frame with the particle update between the passes. Together
// they must fit well inside the 16.7 ms of a 60 fps frame. Each figure
// comes with the store floor of the same rounds (floor_ms, x_floor).
#include <benchmark/benchmark.h>

#include <stdio.h>

#include "bench_grid.h"
#include "render/frame_buffer.h"
#include "render/frame_passes.h"
#include "render/render_state.h"
#include "sim/bands.h"
#include "sim/frame_update.h"
#include "sim/wall_table.h"
#include "ui/ui_state.h"

namespace {

// A full grid of particles in 8 x 8 blocks, the border walls, a band of
// each drawn wall kind, streamlines and all 16 signs.
void bench_fill(void)
{
    bench_fill_grid(bench_mix, bench_mix_count, 0, 1);
    const int kinds[] = {WL_WALL, WL_GRAVWALL, WL_EWALL, WL_ELECWALL, WL_DETECTOR, WL_EHOLE, WL_FAN};
    for (int k = 0; k < 7; k++)
        for (int cx = 5; cx < 148; cx++)
            wall_map[10 + 10 * k][cx] = (uint8_t)kinds[k];
    for (int cx = 5; cx < 148; cx += 8)
        wall_map[85][cx] = WL_STREAM;
    for (int i = 0; i < max_signs; i++) {
        signs[i].x = 20 + (i % 4) * 150;
        signs[i].y = 40 + (i / 4) * 90;
        signs[i].justification = i % 3;
        snprintf(signs[i].text, sizeof(signs[i].text), "%s",
                 i % 4 == 0 ? "{t}" : i % 4 == 1 ? "{p}" : i % 4 == 2 ? "{c:1234|A save}" : "A sign");
    }
    for (int cy = 0; cy < cell_rows; cy++)
        for (int cx = 0; cx < cell_cols; cx++) {
            pressure_map[cy][cx] = (cx - 76) / 10.0f;
            velocity_x_map[cy][cx] = 1.0f;
            velocity_y_map[cy][cx] = (cy - 48) / 40.0f;
            grav_x_map[cy * cell_cols + cx] = (cx - 76) / 40.0f;
            grav_y_map[cy * cell_cols + cx] = (cy - 48) / 40.0f;
        }
}

void bench_modes(int heavy)
{
    display_mode = heavy ? DISP_AIR_PRESSURE | DISP_PERSISTENT | DISP_BLOB | DISP_WARP : 0;
    gravityEnable = heavy; // the lensing and field lines read the field maps only
    drawgrav_enable = heavy;
    render_mode = 0xFFF381;
}

void BM_RenderFullGrid(benchmark::State &state)
{
    bench_init(1);
    bench_fill();
    sim_update_frame(); // builds the maps
    bench_modes(0);
    sim_set_band_count((int)state.range(0));
    bench_floor_timer timer;
    for (auto _ : state)
        timer.round(state, [] {
            render_background(video_buffer);
            render_scene(video_buffer, video_buffer);
        });
    timer.finish(state);
}

// Warp on: drawn into the warp target and lensed onto the frame buffer.
void BM_RenderFullGridFieldViews(benchmark::State &state)
{
    bench_init(1);
    bench_fill();
    sim_update_frame();
    bench_modes(1);
    sim_set_band_count((int)state.range(0));
    bench_floor_timer timer;
    for (auto _ : state)
        timer.round(state, [] {
            for (int i = 0; i < persistence_width * persistence_height; i++)
                video_buffer[i] = 0;
            render_background(warp_buffer);
            render_scene(warp_buffer, video_buffer);
        });
    gravityEnable = 0;
    drawgrav_enable = 0;
    timer.finish(state);
}

// Refilled every 60 frames so the measured frames keep particles moving.
void BM_FrameWithPicture(benchmark::State &state)
{
    bench_init(1);
    bench_fill();
    bench_modes(0);
    sim_set_band_count((int)state.range(0));
    bench_floor_timer timer;
    int frames = 0;
    for (auto _ : state) {
        if (frames++ == 60) {
            bench_fill();
            frames = 1;
        }
        timer.round(state, [] {
            render_background(video_buffer);
            sim_update_frame();
            render_scene(video_buffer, video_buffer);
        });
    }
    timer.finish(state);
}

BENCHMARK(BM_RenderFullGrid)->ArgName("bands")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RenderFullGridFieldViews)->ArgName("bands")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameWithPicture)->ArgName("bands")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
