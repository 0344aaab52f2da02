// Picture resampling: integer shrink, nearest neighbour and stepped bilinear.
//
// Sizes are checked before anything is allocated: w x h is computed in 64
// bits and refused above image_max_pixels, so no byte count wraps on the
// 32-bit build.
#include "render/image_resample.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

// No picture handled here is larger than this (a 16-bit-sided preview is).
static const int64_t image_max_pixels = (int64_t)1 << 26;

static uint32_t *image_alloc(int w, int h)
{
    if (w <= 0 || h <= 0 || (int64_t)w * h > image_max_pixels)
        return NULL;
    return (uint32_t *)malloc((size_t)w * (size_t)h * sizeof(uint32_t));
}

uint32_t *gfx_shrink_image(const uint32_t *src, int w, int h, int *out_w, int *out_h, int n)
{
    if (!src || n < 1 || w <= 0 || h <= 0)
        return NULL;
    int ow = (w + n - 1) / n, oh = (h + n - 1) / n;
    uint32_t *out = image_alloc(ow, oh);
    if (!out)
        return NULL;
    for (int oy = 0; oy < oh; oy++) {
        for (int ox = 0; ox < ow; ox++) {
            uint32_t r = 0, g = 0, b = 0, k = 0;
            for (int y = oy * n; y < oy * n + n && y < h; y++) {
                for (int x = ox * n; x < ox * n + n && x < w; x++) {
                    uint32_t c = src[y * w + x];
                    r += (c >> 16) & 0xFF;
                    g += (c >> 8) & 0xFF;
                    b += c & 0xFF;
                    k += c != 0;
                }
            }
            if (k >= 2) {
                r = (r + k / 2) / k;
                g = (g + k / 2) / k;
                b = (b + k / 2) / k;
            }
            out[oy * ow + ox] = r << 16 | g << 8 | b;
        }
    }
    *out_w = ow;
    *out_h = oh;
    return out;
}

uint32_t *gfx_resize_image_nearest(const uint32_t *src, int sw, int sh, int dw, int dh)
{
    if (!src || sw <= 0 || sh <= 0)
        return NULL;
    uint32_t *out = image_alloc(dw, dh);
    if (!out)
        return NULL;
    for (int y = 0; y < dh; y++)
        for (int x = 0; x < dw; x++)
            out[y * dw + x] = src[(int)((int64_t)y * sh / dh) * sw + (int)((int64_t)x * sw / dw)];
    return out;
}

// Where one axis of a bilinear pass samples: for output index i the source
// position i * n / n2 in single precision, its two neighbours and the weight
// of the far one. Each is computed once per column or row, with the very
// float operations of a per-pixel evaluation, so the pixels stay the same.
struct image_axis_step {
    int lo, hi;
    float far, near; // the weights of hi and lo (near is 1 - far)
};

static void image_axis_steps(image_axis_step *steps, int n, int n2)
{
    for (int i = 0; i < n2; i++) {
        float p = (float)i * (float)n / (float)n2;
        // p >= 0, so truncation is floorf(p) and converting back is exact;
        // the library's floorf and ceilf took a fifth of a whole shrink.
        int lo = (int)p;
        float whole = (float)lo;
        int hi = lo + (whole != p);
        steps[i].lo = lo > n - 1 ? n - 1 : lo;
        steps[i].hi = hi > n - 1 ? n - 1 : hi;
        steps[i].far = p - whole;
        steps[i].near = 1 - steps[i].far;
    }
}

// Red, green, blue and an unused lane. Each lane is multiplied and added on
// its own in single precision, as a scalar channel would be; aligned(4) lets
// the arrays come from malloc.
typedef float image_rgb __attribute__((vector_size(16), aligned(4)));

// Each channel's 256 levels as a lane of its own, the other lanes 0: adding
// the three gives a pixel's floats exactly, cheaper than three conversions.
struct image_level_table {
    image_rgb red[256], green[256], blue[256];
};

static image_level_table image_make_levels(void)
{
    image_level_table t;
    for (int k = 0; k < 256; k++) {
        float v = (float)k;
        image_rgb red = {v, 0.0f, 0.0f, 0.0f}, green = {0.0f, v, 0.0f, 0.0f},
                  blue = {0.0f, 0.0f, v, 0.0f};
        t.red[k] = red;
        t.green[k] = green;
        t.blue[k] = blue;
    }
    return t;
}

// Source row y interpolated across the output columns; levels receives the
// row's pixels as floats.
static void image_blend_row(image_rgb *out, image_rgb *levels, const uint32_t *row, int w,
                            const image_axis_step *cols, int w2)
{
    static const image_level_table table = image_make_levels();
    for (int x = 0; x < w; x++) {
        uint32_t c = row[x];
        levels[x] = table.red[(c >> 16) & 0xFF] + table.green[(c >> 8) & 0xFF] + table.blue[c & 0xFF];
    }
    for (int j = 0; j < w2; j++)
        out[j] = cols[j].far * levels[cols[j].hi] + cols[j].near * levels[cols[j].lo];
}

// The blended row of source row y in one of the two buffers, blending it only
// when neither holds it; consecutive output rows mostly share source rows.
static const image_rgb *image_blended_row(image_rgb *buf[2], int held[2], int y, int avoid,
                                          image_rgb *levels, const uint32_t *src, int w,
                                          const image_axis_step *cols, int w2)
{
    for (int k = 0; k < 2; k++)
        if (held[k] == y)
            return buf[k];
    int k = held[0] == avoid ? 1 : 0;
    image_blend_row(buf[k], levels, src + (size_t)y * w, w, cols, w2);
    held[k] = y;
    return buf[k];
}

// One bilinear pass from (w, h) to (w2, h2): columns blended within each
// source row, then the two rows blended per output row.
static uint32_t *image_bilinear_pass(const uint32_t *src, int w, int h, int w2, int h2)
{
    uint32_t *out = image_alloc(w2, h2);
    image_axis_step *cols = (image_axis_step *)malloc(sizeof(image_axis_step) * (size_t)w2);
    image_axis_step *rows = (image_axis_step *)malloc(sizeof(image_axis_step) * (size_t)h2);
    image_rgb *blend = (image_rgb *)malloc(sizeof(image_rgb) * (2 * (size_t)w2 + (size_t)w));
    if (!out || !cols || !rows || !blend) {
        free(out);
        free(cols);
        free(rows);
        free(blend);
        return NULL;
    }
    image_axis_steps(cols, w, w2);
    image_axis_steps(rows, h, h2);
    image_rgb *buf[2] = {blend, blend + w2}, *levels = blend + 2 * (size_t)w2;
    int held[2] = {-1, -1};
    for (int i = 0; i < h2; i++) {
        int lo = rows[i].lo, hi = rows[i].hi;
        const image_rgb *top = image_blended_row(buf, held, lo, hi, levels, src, w, cols, w2);
        const image_rgb *bottom = image_blended_row(buf, held, hi, lo, levels, src, w, cols, w2);
        float fy = rows[i].far, gy = rows[i].near;
        uint32_t *line = out + (size_t)i * w2;
        for (int j = 0; j < w2; j++) {
            image_rgb v = fy * bottom[j] + gy * top[j];
            line[j] = (uint32_t)(int)v[0] << 16 | (uint32_t)(int)v[1] << 8 | (uint32_t)(int)v[2];
        }
    }
    free(cols);
    free(rows);
    free(blend);
    return out;
}

uint32_t *gfx_resize_image_bilinear(const uint32_t *src, int sw, int sh, int dw, int dh)
{
    if (!src || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return NULL;
    if (sw == dw && sh == dh) {
        uint32_t *out = image_alloc(dw, dh);
        if (out)
            memcpy(out, src, (size_t)dw * (size_t)dh * sizeof(uint32_t));
        return out;
    }
    if (dw > sw && dh > sh)
        return image_bilinear_pass(src, sw, sh, dw, dh);
    const uint32_t *cur = src;
    uint32_t *owned = NULL;
    int w = sw, h = sh;
    while (dh < (int)(0.7f * h) && dw < (int)(0.7f * w)) {
        int nw = (int)(0.7f * w), nh = (int)(0.7f * h);
        uint32_t *next = image_bilinear_pass(cur, w, h, nw, nh);
        free(owned);
        if (!next)
            return NULL;
        cur = owned = next;
        w = nw;
        h = nh;
    }
    uint32_t *out = image_bilinear_pass(cur, w, h, dw, dh);
    free(owned);
    return out;
}
