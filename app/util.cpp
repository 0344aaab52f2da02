// Shared utilities used by the engine and the front end alike.
#include "app/util.h"

#include <math.h>
#include <xmmintrin.h>

#include "sim/sim_state.h"
#include "sim/wall_table.h"

void util_enable_flush_denormals(void)
{
    // 0x8000 flush to zero, 0x0040 denormals are zero.
    _mm_setcsr(_mm_getcsr() | 0x8040);
}

float util_clamp_float(float value, float min, float max)
{
    if (!(value >= min))
        return min;
    if (value >= max)
        return max;
    return value;
}

int util_get_sign(float v)
{
    if (v < 0)
        return -1;
    if (v > 0)
        return 1;
    return 0;
}

// Hue in degrees, saturation and value 0..255. A hue of 360 or more adds only
// v - c to what the outputs already hold.
void util_convert_hsv_to_rgb(int h, int s, int v, int *r, int *g, int *b)
{
    float c = (v / 255.0f) * (s / 255.0f) * 255.0f;
    float hh = h / 60.0f;
    float x = c * (1.0f - fabsf(fmodf(hh, 2.0f) - 1.0f));
    int ci = (int)c, xi = (int)x;
    int sector = h / 60;
    if (h >= 0 && h < 360) {
        switch (sector) {
        case 0: *r = ci; *g = xi; *b = 0; break;
        case 1: *r = xi; *g = ci; *b = 0; break;
        case 2: *r = 0; *g = ci; *b = xi; break;
        case 3: *r = 0; *g = xi; *b = ci; break;
        case 4: *r = xi; *g = 0; *b = ci; break;
        default: *r = ci; *g = 0; *b = xi; break;
        }
    }
    int m = (int)(v - c);
    *r += m;
    *g += m;
    *b += m;
}

int util_is_brush_tool(int code)
{
    switch (code) {
    case 236: case 237: case 238: case 239: case 241: case 243: case 244: case 246:
        return 1;
    default:
        return 0;
    }
}

int util_is_deco_tool(int code)
{
    return code >= 248 && code <= 252;
}

void util_mask_bytes(uint8_t *dest, const uint8_t *mask, int length, int mask_length)
{
    if (mask_length <= 0)
        return;
    for (int i = 0; i < length; i++)
        dest[i] &= mask[i % mask_length];
}

void util_set_border_walls(void)
{
    for (int x = 0; x < cell_cols; x++) {
        wall_map[0][x] = WL_WALL;
        wall_map[cell_rows - 1][x] = WL_WALL;
    }
    for (int y = 0; y < cell_rows; y++) {
        wall_map[y][0] = WL_WALL;
        wall_map[y][cell_cols - 1] = WL_WALL;
    }
}
