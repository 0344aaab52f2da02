// Picture resampling: integer shrink, nearest neighbour and stepped bilinear.
//
// Sizes are checked before anything is allocated: w x h is computed in 64
// bits and refused above image_max_pixels, so no byte count wraps on the
// 32-bit build.
#include "render/image_resample.h"

#include <math.h>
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

static inline int image_channel(uint32_t c, int shift)
{
    return (int)((c >> shift) & 0xFF);
}

// One bilinear pass from (w, h) to (w2, h2), positions in single precision.
static uint32_t *image_bilinear_pass(const uint32_t *src, int w, int h, int w2, int h2)
{
    uint32_t *out = image_alloc(w2, h2);
    if (!out)
        return NULL;
    for (int i = 0; i < h2; i++) {
        float py = (float)i * (float)h / (float)h2;
        int y0 = (int)floorf(py), y1 = (int)ceilf(py);
        if (y1 > h - 1)
            y1 = h - 1;
        float fy = py - floorf(py);
        for (int j = 0; j < w2; j++) {
            float px = (float)j * (float)w / (float)w2;
            int x0 = (int)floorf(px), x1 = (int)ceilf(px);
            if (x1 > w - 1)
                x1 = w - 1;
            float fx = px - floorf(px);
            uint32_t p00 = src[y0 * w + x0], p10 = src[y0 * w + x1];
            uint32_t p01 = src[y1 * w + x0], p11 = src[y1 * w + x1];
            uint32_t c = 0;
            for (int shift = 16; shift >= 0; shift -= 8) {
                float v = fy * (fx * image_channel(p11, shift) + (1 - fx) * image_channel(p01, shift)) +
                          (1 - fy) * (fx * image_channel(p10, shift) + (1 - fx) * image_channel(p00, shift));
                c |= (uint32_t)(int)v << shift;
            }
            out[i * w2 + j] = c;
        }
    }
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
