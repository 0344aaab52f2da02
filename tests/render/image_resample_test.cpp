// Image resampling: block averages that treat black as transparent, edge
// blocks, nearest neighbour, and the passes of the stepped bilinear shrink.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "render/image_resample.h"

namespace {

// Checks the resampling functions on small pictures with hand-worked results and on large ones
// against a slow reference. The reference has two layers: reference_pass does one bilinear pass,
// and reference_resize decides how many passes a size change takes.
// BilinearGivesTheReferencePixels runs both sides over several pictures and sizes and demands
// equal pixels, so a change to rounding or to the choice of passes shows up there. The resampling
// functions hand back a buffer that the caller releases with free, or null for a refused request.
uint32_t rgb(int r, int g, int b)
{
    return (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b;
}

TEST(ImageResample, ShrinkAveragesColouredPixelsOnly)
{
    struct {
        std::vector<uint32_t> block; // a 2 x 2 picture shrunk by 2
        uint32_t expected;
    } cases[] = {
        {{rgb(200, 0, 0), 0, 0, 0}, rgb(200, 0, 0)},                        // one pixel stays whole
        {{rgb(10, 0, 0), rgb(11, 0, 0), 0, 0}, rgb(11, 0, 0)},              // (21 + 1) / 2
        {{0, 0, 0, 0}, 0},
        {{rgb(1, 2, 3), rgb(2, 3, 4), rgb(3, 4, 5), rgb(4, 5, 6)}, rgb(3, 4, 5)}, // (10 + 2) / 4
    };
    for (auto &c : cases) {
        int w = 0, h = 0;
        uint32_t *out = gfx_shrink_image(c.block.data(), 2, 2, &w, &h, 2);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(w, 1);
        EXPECT_EQ(h, 1);
        EXPECT_EQ(out[0], c.expected);
        free(out);
    }
}

TEST(ImageResample, ShrinkCutsTheLastBlocksAtTheEdges)
{
    // A side of 5 shrunk by 2 gives 3 blocks, the last one a single pixel wide. Black at index 4
    // is pixel (4, 0), which shares its block with (4, 1) alone; were black averaged in, out[2]
    // would have blue 25 instead of 50.
    std::vector<uint32_t> src(25, rgb(0, 0, 50));
    src[24] = rgb(90, 0, 0);
    src[4] = 0;
    int w = 0, h = 0;
    uint32_t *out = gfx_shrink_image(src.data(), 5, 5, &w, &h, 2);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(out[8], rgb(90, 0, 0)) << "the corner block is the single pixel (4, 4)";
    EXPECT_EQ(out[2], rgb(0, 0, 50)) << "column 4 of rows 0..1 holds one coloured pixel";
    EXPECT_EQ(out[0], rgb(0, 0, 50));
    free(out);
    EXPECT_EQ(gfx_shrink_image(src.data(), 5, 5, &w, &h, 0), nullptr);
}

TEST(ImageResample, NearestTakesTheTruncatedSourcePixel)
{
    std::vector<uint32_t> src = {1, 2, 3, 4, 5, 6}; // 3 x 2
    uint32_t *out = gfx_resize_image_nearest(src.data(), 3, 2, 6, 1);
    ASSERT_NE(out, nullptr);
    std::vector<uint32_t> got(out, out + 6);
    // Output x reads source x * 3 / 6 cut to a whole number: 0, 0.5, 1, 1.5, 2, 2.5 become 0, 0,
    // 1, 1, 2, 2. The single output row comes from source row 0.
    EXPECT_EQ(got, (std::vector<uint32_t>{1, 1, 2, 2, 3, 3}));
    free(out);
}

TEST(ImageResample, BilinearCopiesGrowsAndShrinks)
{
    std::vector<uint32_t> src(612 * 384);
    for (int y = 0; y < 384; y++)
        for (int x = 0; x < 612; x++)
            src[y * 612 + x] = rgb(x * 255 / 611, y * 255 / 383, 77);
    // In order: a plain copy, a stepped shrink, one side kept while the other halves, growth on
    // both sides, and the smallest result. The smaller sources read the start of the same buffer
    // with their own row length, which is fine here because blue is 77 throughout.
    struct { int sw, sh, dw, dh; } cases[] = {
        {612, 384, 612, 384}, {612, 384, 153, 96}, {100, 50, 100, 25}, {10, 10, 20, 30}, {612, 384, 1, 1},
    };
    for (auto &c : cases) {
        uint32_t *out = gfx_resize_image_bilinear(src.data(), c.sw, c.sh, c.dw, c.dh);
        ASSERT_NE(out, nullptr) << c.dw << "x" << c.dh;
        // Blue is constant, so every pass keeps it exactly.
        for (int k = 0; k < c.dw * c.dh; k++)
            ASSERT_EQ(out[k] & 0xFF, 77u) << k;
        free(out);
    }
    uint32_t *same = gfx_resize_image_bilinear(src.data(), 612, 384, 612, 384);
    EXPECT_EQ(0, memcmp(same, src.data(), src.size() * 4));
    free(same);
    // A smooth ramp shrunk stays a ramp: the right end is redder than the left.
    uint32_t *small = gfx_resize_image_bilinear(src.data(), 612, 384, 153, 96);
    // The limits are loose because each pass samples at j * w / w2, so the last output pixel lands
    // a little left of the source's right edge and the error adds up over the steps.
    EXPECT_LT((small[0] >> 16) & 0xFF, 5u);
    EXPECT_GT((small[152] >> 16) & 0xFF, 240u);
    free(small);
}

TEST(ImageResample, BilinearOnePassInterpolates)
{
    // 2 x 1 to 4 x 1: positions 0, 0.5, 1 and 1.5 (the last clamps to x 1).
    std::vector<uint32_t> src = {rgb(0, 0, 0), rgb(100, 200, 40)};
    // The height doubles as well; the four checks read the first output row, which lies exactly on
    // the only source row.
    uint32_t *out = gfx_resize_image_bilinear(src.data(), 2, 1, 4, 2);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out[0], rgb(0, 0, 0));
    EXPECT_EQ(out[1], rgb(50, 100, 20));
    EXPECT_EQ(out[2], rgb(100, 200, 40));
    EXPECT_EQ(out[3], rgb(100, 200, 40));
    free(out);
}

// The bilinear pass as first written, one float position per pixel: the fast
// pass must give exactly its pixels.
void reference_pass(const uint32_t *src, int w, int h, int w2, int h2, std::vector<uint32_t> *out)
{
    out->assign((size_t)w2 * h2, 0);
    for (int i = 0; i < h2; i++) {
        float py = (float)i * (float)h / (float)h2;
        // On a whole position floor and ceil agree and the fraction is 0, so the pixel is copied
        // unblended. Past the last row's centre ceil points outside: h = 2, h2 = 4, i = 3 gives
        // 1.5, and y1 = 2 is pulled back to 1.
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
                int c00 = (p00 >> shift) & 0xFF, c10 = (p10 >> shift) & 0xFF;
                int c01 = (p01 >> shift) & 0xFF, c11 = (p11 >> shift) & 0xFF;
                float v = fy * (fx * c11 + (1 - fx) * c01) + (1 - fy) * (fx * c10 + (1 - fx) * c00);
                // The cast cuts the fraction off, so halfway between 0 and 255 gives 127. Adding
                // rounding here, or regrouping the float expression above, can change pixels and
                // break the exact comparison.
                c |= (uint32_t)(int)v << shift;
            }
            (*out)[(size_t)i * w2 + j] = c;
        }
    }
}

std::vector<uint32_t> reference_resize(const std::vector<uint32_t> &src, int sw, int sh, int dw, int dh)
{
    if (sw == dw && sh == dh)
        return src;
    std::vector<uint32_t> out;
    // Growth on both sides takes a single pass. With one side growing and the other shrinking, the
    // loop below does not run and the last pass does the whole change.
    if (dw > sw && dh > sh) {
        reference_pass(src.data(), sw, sh, dw, dh, &out);
        return out;
    }
    std::vector<uint32_t> cur = src;
    int w = sw, h = sh;
    // Shrinks by 0.7 at a time while both sides stay above the target. For a width of 612 going to
    // 102 the steps are 428, 299, 209 and 146, and the final pass does the rest. A target of 600 x
    // 10 takes no step, since 600 is not below 428.
    while (dh < (int)(0.7f * h) && dw < (int)(0.7f * w)) {
        int nw = (int)(0.7f * w), nh = (int)(0.7f * h);
        reference_pass(cur.data(), w, h, nw, nh, &out);
        // The pass reads one buffer while writing the other, so they must stay distinct; swapping
        // makes the result the next source without copying it.
        cur.swap(out);
        w = nw;
        h = nh;
    }
    reference_pass(cur.data(), w, h, dw, dh, &out);
    return out;
}

TEST(ImageResample, BilinearGivesTheReferencePixels)
{
    uint32_t seed = 12345;
    // A fixed seed and unsigned arithmetic that wraps at 32 bits give the same pictures on each
    // run, so a mismatch can be reproduced.
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    // Noise and flat areas with black gaps at the size of a save's preview,
    // a smaller diagonal ramp, and a tiny picture.
    struct picture {
        int w, h;
        std::vector<uint32_t> px;
    };
    std::vector<picture> pictures;
    for (int kind = 0; kind < 3; kind++) {
        int w = kind == 2 ? 250 : 612, h = kind == 2 ? 170 : 384;
        picture p = {w, h, std::vector<uint32_t>(w * h)};
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                uint32_t c = next() & 0xFFFFFF;
                if (kind == 1)
                    c = ((x / 37 + y / 23) % 3 == 0) ? 0 : rgb(x % 256, 255 - y % 256, (x * y) % 251);
                if (kind == 2)
                    c = rgb((x + y) * 255 / (w + h), 255 - x * 255 / w, y * 255 / h);
                p.px[y * w + x] = c;
            }
        }
        pictures.push_back(p);
    }
    picture odd = {7, 3, std::vector<uint32_t>(21)};
    for (auto &c : odd.px)
        c = next() & 0xFFFFFF;
    pictures.push_back(odd);

    // These include sizes just under the preview (611 x 383), growth for each picture (700 x 500),
    // and mixed changes such as 7 x 3 to 5 x 9.
    struct { int dw, dh; } sizes[] = {
        {102, 64}, {204, 128}, {1, 1}, {611, 383}, {700, 500}, {600, 10}, {5, 9}, {13, 4},
    };
    for (const picture &p : pictures) {
        for (const auto &s : sizes) {
            std::vector<uint32_t> want = reference_resize(p.px, p.w, p.h, s.dw, s.dh);
            uint32_t *got = gfx_resize_image_bilinear(p.px.data(), p.w, p.h, s.dw, s.dh);
            ASSERT_NE(got, nullptr);
            // Mismatches are counted so that a failing size gives one message instead of one per
            // pixel.
            int differing = 0;
            for (int k = 0; k < s.dw * s.dh; k++)
                differing += got[k] != want[k];
            EXPECT_EQ(differing, 0) << p.w << "x" << p.h << " to " << s.dw << "x" << s.dh;
            free(got);
        }
    }
}

TEST(ImageResample, RefusedSizesGiveNoPicture)
{
    uint32_t px = 1;
    int w, h;
    EXPECT_EQ(gfx_resize_image_bilinear(&px, 1, 1, 0, 5), nullptr);
    // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits, so the size has to be judged in a wider
    // type or by its sides.
    EXPECT_EQ(gfx_resize_image_nearest(&px, 1, 1, 65536, 65536), nullptr);
    EXPECT_EQ(gfx_resize_image_bilinear(&px, 1, 1, 65536, 65536), nullptr);
    EXPECT_EQ(gfx_shrink_image(nullptr, 1, 1, &w, &h, 1), nullptr);
}

} // namespace
