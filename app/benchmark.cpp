// Benchmark mode. Each test runs its operation N times per sample and reports
// the mean and standard deviation of the samples per iteration, by Welford's
// running method. Nothing is drawn to the window: every update and drawing
// targets a scratch picture of the frame buffer's geometry.
//
// Nothing polls the window's events here, so SIGINT and SIGTERM get a
// handler of their own for the run: the flag it sets is tested between
// iterations, and a test cut short prints no result.
#include "app/benchmark.h"

#include <math.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <SDL.h>

#include "app/startup.h"
#include "base/util.h"
#include "online/current_save.h"
#include "render/fire_layer.h"
#include "render/frame_buffer.h"
#include "render/particle_renderer.h"
#include "render/render_state.h"
#include "save/save_decoder.h"
#include "sim/air/air.h"
#include "sim/frame_update.h"
#include "sim/gravity/gravity.h"
#include "sim/sim_state.h"
#include "ui/event_pump.h"
#include "ui/ui_state.h"

int bench_repetitions = 5;
double bench_scale = 1.0;

static uint32_t *bench_picture;

// The SIGINT or SIGTERM that asked the run to stop, 0 none.
static volatile sig_atomic_t bench_signal;

static void bench_on_signal(int signal_number)
{
    bench_signal = signal_number;
}

// One iteration; j counts from 0 within each sample.
typedef void (*bench_operation)(int j);

double bench_get_seconds(void)
{
    return SDL_GetTicks() * 0.001;
}

// 0 when a signal cut the test short.
static int bench_time(const char *title, int base, bench_operation op)
{
    fputs(title, stdout);
    fflush(stdout); // the title shows while its test runs
    int n = (int)(base * bench_scale);
    int r = bench_repetitions;
    if (r <= 0) {
        printf("mean time per iteration %g ms\n", 0.0 / n * 1000.0);
        return 1;
    }
    double mean = 0.0;
    double squares = 0.0;
    for (int i = 1; i <= r; i++) {
        double t0 = bench_get_seconds();
        for (int j = 0; j < n; j++) {
            if (bench_signal) {
                putchar('\n'); // ends the title's line
                return 0;
            }
            op(j);
        }
        double d = bench_get_seconds() - t0;
        squares += (d - mean) * (d - (mean + (d - mean) / i));
        mean += (d - mean) / i;
    }
    if (r < 2) {
        printf("mean time per iteration %g ms\n", mean / n * 1000.0);
        return 1;
    }
    double sd = sqrt(squares / (r - 1));
    printf("mean time per iteration %g ms, std dev %g ms (%g%%)\n", mean / n * 1000.0,
           sd / n * 1000.0, sd / mean * 100.0);
    return 1;
}

static void bench_update_frame(int j)
{
    sim_update_frame();
}

static void bench_render_particles(int j)
{
    render_particles(bench_picture);
}

static void bench_render_particles_fire(int j)
{
    render_particles(bench_picture);
    render_fire(bench_picture);
}

static void bench_gravity(int j)
{
    grav_compute_field();
}

static void bench_gravity_one_cell(int j)
{
    // No maps (out of memory): the solver returns at once, and so do we.
    if (grav_worker_maps.mass)
        grav_worker_maps.mass[(cell_rows - 1) * cell_cols + (cell_cols - 1)] = (float)(j % 5) + 1.0f;
    grav_compute_field();
}

static void bench_air(int j)
{
    air_step();
}

static void bench_air_heat(int j)
{
    air_step();
    air_step_ambient_heat();
}

static int bench_load(const char *data, int size)
{
    return save_load((const uint8_t *)data, size, load_open, 0, 0, wall_map, velocity_x_map,
                     velocity_y_map, pressure_map, fan_vx_map, fan_vy_map, signs, parts,
                     particle_map);
}

static void bench_run_save(const char *path)
{
    int size = 0;
    char *data = util_read_file(path, &size);
    if (!data)
        return;
    if (bench_load(data, size) != load_ok) {
        free(data);
        return;
    }
    current_save.local_file_name[0] = 0;
    current_save.from_file = 1;

    puts("Save speed test:");
    paused = 1;
    step_once = 0;
    if (!bench_time("Update particles - paused: ", 1000, bench_update_frame))
        goto done;

    step_once = 0;
    paused = 0;
    if (!bench_time("Update particles - unpaused: ", 200, bench_update_frame))
        goto done;

    step_once = 0;
    paused = 0;
    // Drawing starts again from the saved state, not from 1000 frames on.
    bench_load(data, size);
    step_once = 0;
    paused = 0;
    display_mode = 0;
    render_mode = 0xF381;
    decorations_shown = 1;
    sim_update_frame(); // builds the maps the drawing reads
    if (!bench_time("Render particles: ", 1500, bench_render_particles))
        goto done;

    step_once = 0;
    paused = 0;
    display_mode = 0;
    render_mode = 0xFFF381;
    bench_time("Render particles+fire: ", 1200, bench_render_particles_fire);
done:
    free(data);
}

static void bench_run_general(void)
{
    puts("General speed test:");
    sim_reset();
    grav_alloc_maps();
    // A fresh set: no masses or field left from a worker that ran before.
    if (grav_mask) {
        size_t bytes = sizeof(float) * cell_rows * cell_cols;
        memset(grav_worker_maps.prev_mass, 0, bytes);
        memset(grav_worker_maps.mass, 0, bytes);
        memset(grav_worker_maps.x, 0, bytes);
        memset(grav_worker_maps.y, 0, bytes);
        memset(grav_worker_maps.magnitude, 0, bytes);
        memset(grav_mass_map, 0, bytes);
    }
    grav_compute_field();
    if (bench_time("Gravity - no gravmap changes: ", 100000, bench_gravity) &&
        bench_time("Gravity - 1 gravmap cell changed: ", 1000, bench_gravity_one_cell) &&
        bench_time("Air - no walls, no changes: ", 3000, bench_air))
        bench_time("Air + aheat - no walls, no changes: ", 1600, bench_air_heat);
}

int bench_run(void)
{
    bench_signal = 0;
    struct sigaction stop, old_int, old_term;
    memset(&stop, 0, sizeof(stop));
    stop.sa_handler = bench_on_signal;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGINT, &stop, &old_int);
    sigaction(SIGTERM, &stop, &old_term);
    // A signal during start-up reached the program's quit handler, or before
    // that the window system's.
    SDL_Event event;
    SDL_PumpEvents();
    if (ui_quit_signal)
        bench_signal = ui_quit_signal;
    else if (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_QUITMASK) > 0)
        bench_signal = SIGTERM;

    // The solver and its maps belong to the worker while it lives.
    grav_stop();
    bench_picture = (uint32_t *)calloc((size_t)screen_width * screen_height, sizeof(uint32_t));
    if (bench_picture && !bench_signal) {
        if (benchmark_file)
            bench_run_save(benchmark_file);
        else
            bench_run_general();
    }
    free(bench_picture);
    bench_picture = NULL;
    fflush(stdout);
    sigaction(SIGINT, &old_int, NULL);
    sigaction(SIGTERM, &old_term, NULL);
    return bench_signal;
}
