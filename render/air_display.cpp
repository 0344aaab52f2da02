// Air views and gravity zones, one colour computation per cell.
#include "render/air_display.h"

#include <math.h>

#include "base/util.h"
#include "render/frame_buffer.h"
#include "render/heat_gradient.h"
#include "render/render_modes.h"
#include "render/render_state.h"
#include "sim/gravity/gravity.h"
#include "sim/sim_state.h"

// Paints the air view cell by cell and tints gravity zones over an existing picture. render_air
// overwrites every pixel of the cell grid, so anything meant to stay visible has to be drawn after
// it. render_gravity_zones reads the pixels it changes, so it must follow whatever should show
// through the tint.
static inline int air_ramp(float v, float high)
{
    return util_ramp_to_byte(v, 0.0f, high);
}

static inline int air_min255(int v)
{
    return v > 255 ? 255 : v;
}

// Each gradient triple spans 9 kelvin: 905 gives index 100 and offset 300. Clamping the
// temperature prevents a negative offset, and the second limit keeps all three bytes inside the
// table.
static uint32_t air_heat_colour(float kelvin)
{
    if (!aheat_enable)
        return 0;
    float t = util_clamp_float(kelvin, 0.0f, 9999.0f);
    int offset = 3 * (int)(t * 0.11111111f);
    if (offset > heat_gradient_bytes - 3)
        offset = heat_gradient_bytes - 3;
    const uint8_t *rgb = heat_gradient + offset;
    uint32_t r = (uint32_t)(rgb[0] * 0.7f), g = (uint32_t)(rgb[1] * 0.7f), b = (uint32_t)(rgb[2] * 0.7f);
    return r << 16 | g << 8 | b;
}

static uint32_t air_cell_colour(int cx, int cy, int mode)
{
    float p = pressure_map[cy][cx];
    float vx = fabsf(velocity_x_map[cy][cx]), vy = fabsf(velocity_y_map[cy][cx]);
    int r = 0, g = 0, b = 0;
    // The first matching flag wins, so several set at once do not mix; with none set the cell is
    // black.
    if (mode & DISP_AIR_PRESSURE) {
        if (p > 0)
            r = air_ramp(p, 8);
        else
            b = air_ramp(-p, 8);
    } else if (mode & DISP_AIR_VELOCITY) {
        r = air_ramp(vx, 8);
        g = air_ramp(p, 8);
        b = air_ramp(vy, 8);
    } else if (mode & DISP_AIR_HEAT) {
        return air_heat_colour(aheat_map[cy][cx]);
    } else if (mode & DISP_AIR_MIXED) {
        // The swapped ranges let vertical speed weigh more in red and blue, and horizontal speed
        // more in green. Sums can pass 255, hence the caps.
        int a = air_ramp(vx, 24) + air_ramp(vy, 20);
        int c = air_ramp(vx, 20) + air_ramp(vy, 24);
        g = air_min255(c);
        if (p > 0) {
            r = air_min255(a + air_ramp(p, 16));
            b = air_min255(a);
        } else {
            r = air_min255(a);
            b = air_min255(a + air_ramp(-p, 16));
        }
    }
    return (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b;
}

static inline uint32_t air_dim_by_ten(uint32_t c)
{
    return (((c >> 16) & 0xFF) / 10) << 16 | (((c >> 8) & 0xFF) / 10) << 8 | (c & 0xFF) / 10;
}

void render_air(uint32_t *buf)
{
    int mode = display_mode;
    // Dimmed so the particles being searched for stand out.
    int dim = find_mode != 0 && !(find_mode & 0x8);
    for (int cy = 0; cy < cell_rows; cy++) {
        for (int cx = 0; cx < cell_cols; cx++) {
            uint32_t c = air_cell_colour(cx, cy, mode);
            if (dim)
                c = air_dim_by_ten(c);
            uint32_t *p = buf + cy * cell_size * screen_width + cx * cell_size;
            // Each row is four fixed stores, so this relies on cells being 4 pixels wide.
            for (int dy = 0; dy < cell_size; dy++, p += screen_width)
                p[0] = p[1] = p[2] = p[3] = c;
        }
    }
}

// Keeps 135/256 of each channel and adds 15: 0 becomes 15 and 255 becomes 149.
static inline uint32_t zone_plain(uint32_t c)
{
    uint32_t r = (135 * ((c >> 16) & 0xFF) + 3840) >> 8;
    uint32_t g = (135 * ((c >> 8) & 0xFF) + 3840) >> 8;
    uint32_t b = (135 * (c & 0xFF) + 3840) >> 8;
    return r << 16 | g << 8 | b;
}

// Adds a warm offset instead, turning black into 119, 93, 0. Full red gives 254, so no clamp is
// needed.
static inline uint32_t zone_diagonal(uint32_t c)
{
    uint32_t r = (135 * ((c >> 16) & 0xFF) + 30600) >> 8;
    uint32_t g = (135 * ((c >> 8) & 0xFF) + 24000) >> 8;
    uint32_t b = (135 * (c & 0xFF)) >> 8;
    return r << 16 | g << 8 | b;
}

void render_gravity_zones(uint32_t *buf)
{
    if (!grav_mask)
        return;
    for (int cy = 0; cy < cell_rows; cy++) {
        for (int cx = 0; cx < cell_cols; cx++) {
            if (!grav_mask[cy * cell_cols + cx])
                continue;
            uint32_t *p = buf + cy * cell_size * screen_width + cx * cell_size;
            // Pixels with dx equal to dy form a stripe that continues into the diagonally adjacent
            // cell.
            for (int dy = 0; dy < cell_size; dy++, p += screen_width)
                for (int dx = 0; dx < cell_size; dx++)
                    p[dx] = dx == dy ? zone_diagonal(p[dx]) : zone_plain(p[dx]);
        }
    }
}
