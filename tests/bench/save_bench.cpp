// Save encoder, decoder and the local browser's thumbnail (the preview
// picture and its shrink) on a full grid: every pixel of the live area
// holds a particle with varied fields, every cell a wall ring or fan, and
// the pressure map is saved too. Run with --benchmark_repetitions=10 for
// medians.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "render/image_resample.h"
#include "save/bson/bson.h"
#include "save/save_decoder.h"
#include "save/save_encoder.h"
#include "save/save_preview.h"
#include "save/save_state.h"
#include "sim/element_table.h"
#include "sim/gravity/gravity.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"
#include "ui/ui_state.h"

namespace {

const int bench_mix[] = {EL_DUST, EL_SAND, EL_WATR, EL_OIL, EL_STNE, EL_METL, EL_WOOD, EL_CLNE};

// Takes the place of the BSON library's print function and drops its messages.
int bench_quiet(const char *, ...)
{
    return 0;
}

void bench_fill(void)
{
    // The maps and the print hook are set up once; the grid itself is rebuilt on every call, from
    // the same seed, so each benchmark starts with equal data.
    static int done;
    if (!done) {
        grav_alloc_maps();
        bson_print_func = bench_quiet;
        done = 1;
    }
    srand(12345);
    bframe = 0;
    sim_reset();
    int i = 0;
    for (int y = grid_margin; y < grid_height - grid_margin; y++) {
        for (int x = grid_margin; x < grid_width - grid_margin; x++, i++) {
            // Records are written straight into the store in row order. particle_map must name the
            // same index and element at that pixel, so i advances with x and never restarts at a
            // new row.
            particle *p = &parts[i];
            p->type = bench_mix[(x / 8 + y / 8) % 8];
            p->x = (float)x;
            p->y = (float)y;
            p->temp = 273.15f + rand() % 400;
            p->vx = (rand() % 100 - 50) * 0.05f;
            // About two in three particles get life 0, and three in four no colour. A set colour
            // has its top byte full, so it is never 0.
            p->life = rand() % 3 ? 0 : rand() % 1000;
            p->ctype = p->type == EL_CLNE ? EL_WATR : 0;
            p->dcolour = rand() % 4 ? 0 : 0xFF000000u | (uint32_t)rand();
            particle_map[y][x] = map_word(i, p->type);
        }
    }
    for (int y = 0; y < cell_rows; y++)
        for (int x = 0; x < cell_cols; x++)
            wall_map[y][x] = (x + y) % 7 == 0 ? WL_FAN : (x + y) % 11 == 0 ? WL_WALL : 0;
}

// Builds a save of the whole grid and stores its length in size. The caller frees the buffer.
uint8_t *bench_build(int *size)
{
    return save_build(size, 0, 0, grid_width, grid_height, wall_map, velocity_x_map, velocity_y_map,
                      pressure_map, fan_vx_map, fan_vy_map, signs, parts, 1);
}

// The encoder reports each save on standard output; keep it out of the results.
struct quiet_stdout {
    // Text already buffered is flushed first, or it would be lost to /dev/null with the encoder's.
    // The saved descriptor keeps the real output reachable.
    quiet_stdout()
    {
        fflush(stdout);
        saved = dup(1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        // Descriptor 1 now refers to /dev/null by itself, so the extra one can go.
        close(null);
    }
    ~quiet_stdout()
    {
        // The encoder's text may still sit in the buffer; flushing after the switch back would
        // print it among the results.
        fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }
    int saved;
};

void BM_SaveBuildFullGrid(benchmark::State &state)
{
    bench_fill();
    int size = 0;
    {
        // The block ends the redirection as soon as the loop is done. Setting it up costs a few
        // system calls, kept outside the timed rounds.
        quiet_stdout quiet;
        for (auto _ : state) {
            uint8_t *data = bench_build(&size);
            benchmark::DoNotOptimize(data);
            free(data);
        }
    }
    state.counters["bytes"] = size;
}
BENCHMARK(BM_SaveBuildFullGrid)->Unit(benchmark::kMillisecond);

void BM_SaveLoadFullGrid(benchmark::State &state)
{
    bench_fill();
    int size = 0;
    uint8_t *data;
    {
        // Only the build is silenced, and it is not timed; the loop measures loading alone.
        quiet_stdout quiet;
        data = bench_build(&size);
    }
    for (auto _ : state) {
        // The save is loaded over the same live maps it was made from, at offset 0, 0.
        int r = save_load(data, size, load_open, 0, 0, wall_map, velocity_x_map, velocity_y_map,
                          pressure_map, fan_vx_map, fan_vy_map, signs, parts, particle_map);
        if (r != load_ok)
            state.SkipWithError("the full-grid save did not load");
    }
    // One particle for each pixel inside the margins, as the fill places them.
    state.counters["particles"] = (grid_width - 2 * grid_margin) * (grid_height - 2 * grid_margin);
    free(data);
}
BENCHMARK(BM_SaveLoadFullGrid)->Unit(benchmark::kMillisecond);

// The two halves of a local save browser thumbnail: painting the save and
// shrinking the picture to the browser's 102 x 64 tile.
void BM_SavePreviewFullGrid(benchmark::State &state)
{
    bench_fill();
    int size = 0;
    uint8_t *data;
    {
        quiet_stdout quiet;
        data = bench_build(&size);
    }
    for (auto _ : state) {
        int w = 0, h = 0;
        // The picture belongs to the caller, and freeing it is part of the timed round.
        uint32_t *picture = save_render_preview(data, size, &w, &h);
        if (!picture)
            state.SkipWithError("the full-grid save gave no preview");
        free(picture);
    }
    free(data);
}
BENCHMARK(BM_SavePreviewFullGrid)->Unit(benchmark::kMillisecond);

void BM_PreviewShrinkToThumbnail(benchmark::State &state)
{
    bench_fill();
    int size = 0, w = 0, h = 0;
    uint8_t *data;
    {
        quiet_stdout quiet;
        data = bench_build(&size);
    }
    // The picture is painted once before the loop so that only the shrink is timed. It does not
    // depend on the save data, which is freed at once.
    uint32_t *picture = save_render_preview(data, size, &w, &h);
    free(data);
    if (!picture) {
        state.SkipWithError("the full-grid save gave no preview");
        return;
    }
    for (auto _ : state) {
        // Each call returns a new image, freed in the same round so memory does not grow with the
        // number of rounds.
        uint32_t *small = gfx_resize_image_bilinear(picture, w, h, 102, 64);
        benchmark::DoNotOptimize(small);
        free(small);
    }
    free(picture);
}
BENCHMARK(BM_PreviewShrinkToThumbnail)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
