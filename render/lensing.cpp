// Gravity lensing over the simulation area.
//
// Red samples 0.75 of the field back, green 0.875 and blue all of it, so a
// strong field both bends the picture and splits its colours.
#include "render/lensing.h"

#include "render/frame_buffer.h"
#include "sim/gravity/gravity.h"
#include "sim/sim_state.h"

// Truncated sample coordinate v in 1..limit - 1, tested as a float so that
// no out-of-range (or not-a-number) value is converted.
static inline int lens_coordinate(float v, int limit, int *out)
{
    if (!(v >= 1.0f && v < (float)limit))
        return 0;
    *out = (int)v;
    return 1;
}

static inline uint32_t lens_add(uint32_t d, uint32_t s)
{
    uint32_t v = d + s;
    return v > 255 ? 255 : v;
}

static void lens_pixel(const uint32_t *src, uint32_t *dst, int x, int y, float gx, float gy)
{
    float fx = x + 0.5f, fy = y + 0.5f;
    int rx, ry, gxs, gys, bx, by;
    if (!lens_coordinate(fx - 0.75f * gx, grid_width, &rx) ||
        !lens_coordinate(fy - 0.75f * gy, grid_height, &ry) ||
        !lens_coordinate(fx - 0.875f * gx, grid_width, &gxs) ||
        !lens_coordinate(fy - 0.875f * gy, grid_height, &gys) ||
        !lens_coordinate(fx - gx, grid_width, &bx) || !lens_coordinate(fy - gy, grid_height, &by))
        return;
    uint32_t *d = &dst[y * screen_width + x];
    uint32_t r = lens_add(*d >> 16 & 0xFF, src[ry * screen_width + rx] >> 16 & 0xFF);
    uint32_t g = lens_add(*d >> 8 & 0xFF, src[gys * screen_width + gxs] >> 8 & 0xFF);
    uint32_t b = lens_add(*d & 0xFF, src[by * screen_width + bx] & 0xFF);
    *d = r << 16 | g << 8 | b;
}

static inline void lens_field(int x, int y, float *gx, float *gy)
{
    if (!grav_x_map || !grav_y_map) {
        *gx = *gy = 0.0f;
        return;
    }
    int cell = (y / cell_size) * cell_cols + x / cell_size;
    *gx = grav_x_map[cell];
    *gy = grav_y_map[cell];
}

// One cell's pixels x0 .. x0 + 3 of row y: the vertical samples depend on
// the row and the cell only, so they are found once.
static void lens_cell_row(const uint32_t *src, uint32_t *dst, int x0, int y, float gx, float gy)
{
    float fy = y + 0.5f;
    int ry, gys, by;
    if (!lens_coordinate(fy - 0.75f * gy, grid_height, &ry) ||
        !lens_coordinate(fy - 0.875f * gy, grid_height, &gys) || !lens_coordinate(fy - gy, grid_height, &by))
        return;
    const uint32_t *red_row = src + ry * screen_width, *green_row = src + gys * screen_width;
    const uint32_t *blue_row = src + by * screen_width;
    uint32_t *d = dst + y * screen_width;
    for (int x = x0; x < x0 + cell_size; x++) {
        float fx = x + 0.5f;
        int rx, gxs, bx;
        if (!lens_coordinate(fx - 0.75f * gx, grid_width, &rx) ||
            !lens_coordinate(fx - 0.875f * gx, grid_width, &gxs) || !lens_coordinate(fx - gx, grid_width, &bx))
            continue;
        uint32_t r = lens_add(d[x] >> 16 & 0xFF, red_row[rx] >> 16 & 0xFF);
        uint32_t g = lens_add(d[x] >> 8 & 0xFF, green_row[gxs] >> 8 & 0xFF);
        uint32_t b = lens_add(d[x] & 0xFF, blue_row[bx] & 0xFF);
        d[x] = r << 16 | g << 8 | b;
    }
}

void render_warp_effect(const uint32_t *src, uint32_t *dst)
{
    float gx, gy;
    if (src == dst) {
        // In place the order of visits shows: column by column.
        for (int x = 0; x < grid_width; x++)
            for (int y = 0; y < grid_height; y++) {
                lens_field(x, y, &gx, &gy);
                lens_pixel(src, dst, x, y, gx, gy);
            }
        return;
    }
    // Separate pictures give the same result in any order; rows are faster.
    for (int y = 0; y < grid_height; y++)
        for (int x = 0; x < grid_width; x += cell_size) {
            lens_field(x, y, &gx, &gy);
            lens_cell_row(src, dst, x, y, gx, gy);
        }
}
