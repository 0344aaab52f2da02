// Fire layer and colour ramps.
//
// Every lit cell is stamped, in bands of pixel rows on several cores, and
// then the cells are blurred row by row in place, so a cell's blur already
// sees the new values of the cells above and to the left. Unlit cells take light from their neighbours: that
// is how the glow spreads. A lone cell of 255 therefore fades to 126, not
// (8 * 255 >> 4) - 4 = 123, because its upper and left neighbours have
// already taken 11 each when it is reached.
// Stamps have no right or bottom bound: the last cells reach 4 pixels into
// the menu column and the bottom bar, which lie inside the frame and are
// drawn over later.
#include "render/fire_layer.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "base/util.h"
#include "render/frame_buffer.h"
#include "render/render_state.h"
#include "sim/bands.h"

int32_t fire_alpha[fire_alpha_size][fire_alpha_size];

// A weight past this saturates every lit channel already, and keeps
// c * a + old * 255 inside 32 bits.
static const float fire_weight_max = 65536.0f;

void render_init_fire_alpha(float intensity)
{
    if (intensity != intensity)
        return; // no strength: the pattern stays as it was
    // Coverage of a 4 x 4 cell whose every pixel spreads an 8 x 8 Gaussian.
    float grid[fire_alpha_size][fire_alpha_size];
    memset(grid, 0, sizeof(grid));
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            for (int r = 0; r < 8; r++)
                for (int c = 0; c < 8; c++)
                    grid[j + r][i + c] += expf(-(float)((r - 4) * (r - 4) + (c - 4) * (c - 4)) / 10.0f);
    for (int r = 0; r < fire_alpha_size; r++)
        for (int c = 0; c < fire_alpha_size; c++)
            fire_alpha[r][c] = (int32_t)util_clamp_float(grid[r][c] * intensity * 15.9375f, 0.0f, fire_weight_max);
}

uint8_t *render_build_gradient(uint32_t *colours, float *positions, int count, int n)
{
    if (count < 2 || n < 1)
        return NULL;
    // Bubble sort: stable, moves each colour with its position.
    for (int pass = 0; pass < count - 1; pass++) {
        for (int k = 0; k < count - 1 - pass; k++) {
            if (positions[k] > positions[k + 1]) {
                float p = positions[k];
                positions[k] = positions[k + 1];
                positions[k + 1] = p;
                uint32_t c = colours[k];
                colours[k] = colours[k + 1];
                colours[k + 1] = c;
            }
        }
    }
    uint8_t *ramp = (uint8_t *)malloc((size_t)n * 3);
    if (!ramp)
        return NULL;
    int lo = 0, hi = 1;
    for (int k = 0; k < n; k++) {
        float t = (float)k / (float)n;
        if (t > positions[hi] && hi + 1 < count) {
            lo++;
            hi++;
        }
        float h = (t - positions[lo]) / (positions[hi] - positions[lo]);
        if (h > 1.0f)
            h = 1.0f;
        for (int ch = 0; ch < 3; ch++) {
            int shift = 16 - 8 * ch;
            float upper = (float)((colours[hi] >> shift) & 0xFF);
            float lower = (float)((colours[lo] >> shift) & 0xFF);
            ramp[k * 3 + ch] = (uint8_t)(int)(h * upper + (1.0f - h) * lower);
        }
    }
    return ramp;
}

// Stops are listed from the top down; the builder sorts them.
static void render_fill_gradient(uint8_t (*dest)[3], const uint32_t *colours, const float *positions,
                                 int count)
{
    uint32_t c[8];
    float p[8];
    memcpy(c, colours, sizeof(uint32_t) * (size_t)count);
    memcpy(p, positions, sizeof(float) * (size_t)count);
    uint8_t *ramp = render_build_gradient(c, p, count, gradient_size);
    if (!ramp)
        return;
    memcpy(dest, ramp, gradient_size * 3);
    free(ramp);
}

void render_init_fire_gradients(void)
{
    static const uint32_t flame_colours[4] = {0xAF9F0F, 0xDFBF6F, 0x60300F, 0x000000};
    static const float flame_positions[4] = {1.0f, 0.9f, 0.5f, 0.0f};
    static const uint32_t plasma_colours[5] = {0xAFFFFF, 0xAFFFFF, 0x301060, 0x301040, 0x000000};
    static const float plasma_positions[5] = {1.0f, 0.9f, 0.5f, 0.25f, 0.0f};
    render_fill_gradient(flame_gradient, flame_colours, flame_positions, 4);
    render_fill_gradient(plasma_gradient, plasma_colours, plasma_positions, 5);
}

static inline uint32_t render_fire_add(uint32_t old, int r, int g, int b, int a)
{
    uint32_t nr = ((uint32_t)r * (uint32_t)a + ((old >> 16) & 0xFF) * 255u) >> 8;
    uint32_t ng = ((uint32_t)g * (uint32_t)a + ((old >> 8) & 0xFF) * 255u) >> 8;
    uint32_t nb = ((uint32_t)b * (uint32_t)a + (old & 0xFF) * 255u) >> 8;
    if (nr > 255)
        nr = 255;
    if (ng > 255)
        ng = 255;
    if (nb > 255)
        nb = 255;
    return (nr << 16) | (ng << 8) | nb;
}

// Stamps cell (cx, cy) onto the pixel rows [first, end) only.
static void render_fire_stamp(uint32_t *buf, int cx, int cy, int r, int g, int b,
                              const int32_t (*alpha)[fire_alpha_size], int first, int end)
{
    int x0 = cx * 4 - 4, y0 = cy * 4 - 4;
    int first_col = x0 < 0 ? -x0 : 0;
    int first_row = first - y0 > 0 ? first - y0 : 0;
    int end_row = end - y0 < fire_alpha_size ? end - y0 : fire_alpha_size;
    for (int row = first_row; row < end_row; row++) {
        uint32_t *line = buf + (y0 + row) * screen_width + x0;
        const int32_t *w = alpha[row];
        for (int col = first_col; col < fire_alpha_size; col++)
            line[col] = render_fire_add(line[col], r, g, b, w[col]);
    }
}

// The pixel rows stamps reach: the last cell row's spot ends 8 rows below it.
enum { fire_pixel_rows = cell_rows * 4 + 4 };

struct fire_stamp_job {
    uint32_t *buf;
    const int32_t (*alpha)[fire_alpha_size];
};

// Every lit cell whose spot meets the band's rows, in row order: each pixel
// takes its stamps in the same order as in one piece.
static void render_fire_stamp_band(void *arg, int band, int bands)
{
    const fire_stamp_job *job = (const fire_stamp_job *)arg;
    int first, end;
    sim_band_rows(band, bands, fire_pixel_rows, &first, &end);
    // Cell cy's spot covers the rows [4 * cy - 4, 4 * cy + 8).
    int cy_first = first >= 8 ? (first - 8) / 4 + 1 : 0;
    int cy_end = (end + 7) / 4;
    if (cy_end > cell_rows)
        cy_end = cell_rows;
    for (int cy = cy_first; cy < cy_end; cy++)
        for (int cx = 0; cx < cell_cols; cx++) {
            int r = fire_maps[0][cy][cx], g = fire_maps[1][cy][cx], b = fire_maps[2][cy][cx];
            if (r || g || b)
                render_fire_stamp(job->buf, cx, cy, r, g, b, job->alpha, first, end);
        }
}

// Spreads one map in place, row by row. A cell's sum takes the three cells
// above (already spread) and the three below (not yet) as column sums, so
// each cell reads five values; cells beyond the edges count 0.
static void render_fire_spread_map(uint8_t (*map)[cell_cols])
{
    static const uint8_t none[cell_cols] = {0};
    int column[cell_cols + 2];
    column[0] = column[cell_cols + 1] = 0;
    for (int cy = 0; cy < cell_rows; cy++) {
        const uint8_t *up = cy > 0 ? map[cy - 1] : none;
        const uint8_t *down = cy + 1 < cell_rows ? map[cy + 1] : none;
        uint8_t *row = map[cy];
        for (int cx = 0; cx < cell_cols; cx++)
            column[cx + 1] = up[cx] + down[cx];
        int left = 0;
        for (int cx = 0; cx < cell_cols; cx++) {
            int right = cx + 1 < cell_cols ? row[cx + 1] : 0;
            int s = (8 * row[cx] + column[cx] + column[cx + 1] + column[cx + 2] + left + right) >> 4;
            left = s > 4 ? s - 4 : 0;
            row[cx] = (uint8_t)left;
        }
    }
}

void render_fire(uint32_t *buf)
{
    // While elements are searched for, the spots are half as bright.
    int32_t halved[fire_alpha_size][fire_alpha_size];
    const int32_t (*alpha)[fire_alpha_size] = fire_alpha;
    if (find_mode & ~0x8) {
        for (int r = 0; r < fire_alpha_size; r++)
            for (int c = 0; c < fire_alpha_size; c++)
                halved[r][c] = fire_alpha[r][c] / 2;
        alpha = halved;
    }
    // A cell's stamp reads its value before its own spread, and a spread
    // writes only its own cell: all stamps read the maps as they stand now.
    fire_stamp_job job = {buf, alpha};
    sim_run_bands(render_fire_stamp_band, &job);
    for (int ch = 0; ch < 3; ch++)
        render_fire_spread_map(fire_maps[ch]);
}
