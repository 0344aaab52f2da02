// Headless utilities used by the engine and the front end alike.
#include "base/util.h"

#include <math.h>
#include <xmmintrin.h>

// Small numeric helpers that work on their arguments and keep no state between calls, except this
// first one. It changes the calling thread's MXCSR register, ORing its two bits in so that the
// rounding mode and exception masks stay as they were. Colours convert both ways between RGB and
// HSV, with results written through pointers. The matrix and vector functions build each result
// through the two make functions and leave their operands untouched.
void util_enable_flush_denormals(void)
{
    // 0x8000 flush to zero, 0x0040 denormals are zero.
    _mm_setcsr(_mm_getcsr() | 0x8040);
}

int util_get_sign(float v)
{
    if (v > 0)
        return 1;
    if (v == 0)
        return 0;
    return -1;
}

int util_ramp_to_byte(float v, float low, float high)
{
    if (!(v >= low))
        return 0;
    if (v > high)
        return 255;
    return (int)((v - low) * 255 / (high - low));
}

// Hue in degrees, saturation and value 0..255. A hue of 360 or more adds only
// v - c to what the outputs already hold.
void util_convert_hsv_to_rgb(int h, int s, int v, int *r, int *g, int *b)
{
    float c = (v / 255.0f) * (s / 255.0f) * 255.0f;
    float hh = h / 60.0f;
    // x is the second strongest channel, rising and falling across each pair of sectors. Hue 90 at
    // full saturation and value gives c = 255, hh = 1.5 and x = 127.5, so sector 1 yields 127,
    // 255, 0.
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

// Red is hue 0, yellow 60, green 120, cyan 180, blue 240, magenta 300.
void util_convert_rgb_to_hsv(int r, int g, int b, int *h, int *s, int *v)
{
    float rf = r * 0.003921569f, gf = g * 0.003921569f, bf = b * 0.003921569f;
    float mx = fmaxf(rf, fmaxf(gf, bf));
    float mn = fminf(rf, fminf(gf, bf));
    // Greys leave here because d would be 0 in the hue divisions; black does too, so mx is never 0
    // in d / mx.
    if (mx == mn) {
        *h = 0;
        *s = 0;
        *v = (int)(mn * 255);
        return;
    }
    float d = mx - mn;
    float hue;
    if (rf == mn)
        hue = (3 - (gf - bf) / d) * 60;
    else if (bf != mn)
        hue = (5 - (bf - rf) / d) * 60;
    else
        hue = (1 - (rf - gf) / d) * 60;
    *h = (int)hue;
    *s = (int)(d / mx * 255);
    *v = (int)(mx * 255);
}

int util_is_brush_tool(int code)
{
    switch (code) {
    // 240, 242 and 245 are not in the set, so a plain range test would not do.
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
    // The mask repeats: with length 5 and mask_length 2, its bytes are used in the order 0, 1, 0,
    // 1, 0.
    for (int i = 0; i < length; i++)
        dest[i] &= mask[i % mask_length];
}

mat2 util_make_mat2(float a, float b, float c, float d)
{
    mat2 m = {a, b, c, d};
    return m;
}

vec2 util_make_vec2(float x, float y)
{
    vec2 v = {x, y};
    return v;
}

// Rows of m times columns of n, so applying the product to a vector equals applying n first and
// then m.
mat2 util_mul_mat2(mat2 m, mat2 n)
{
    return util_make_mat2(m.a * n.a + m.b * n.c, m.a * n.b + m.b * n.d,
                          m.c * n.a + m.d * n.c, m.c * n.b + m.d * n.d);
}

vec2 util_mul_mat2_vec2(mat2 m, vec2 v)
{
    return util_make_vec2(m.a * v.x + m.b * v.y, m.c * v.x + m.d * v.y);
}

vec2 util_add_vec2(vec2 v, vec2 w)
{
    return util_make_vec2(v.x + w.x, v.y + w.y);
}

vec2 util_sub_vec2(vec2 v, vec2 w)
{
    return util_make_vec2(v.x - w.x, v.y - w.y);
}
