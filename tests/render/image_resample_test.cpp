// Image resampling: block averages that treat black as transparent, edge
// blocks, nearest neighbour, and the passes of the stepped bilinear shrink.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "render/image_resample.h"

namespace {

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
    EXPECT_EQ(got, (std::vector<uint32_t>{1, 1, 2, 2, 3, 3}));
    free(out);
}

TEST(ImageResample, BilinearCopiesGrowsAndShrinks)
{
    std::vector<uint32_t> src(612 * 384);
    for (int y = 0; y < 384; y++)
        for (int x = 0; x < 612; x++)
            src[y * 612 + x] = rgb(x * 255 / 611, y * 255 / 383, 77);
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
    EXPECT_LT((small[0] >> 16) & 0xFF, 5u);
    EXPECT_GT((small[152] >> 16) & 0xFF, 240u);
    free(small);
}

TEST(ImageResample, BilinearOnePassInterpolates)
{
    // 2 x 1 to 4 x 1: positions 0, 0.5, 1 and 1.5 (the last clamps to x 1).
    std::vector<uint32_t> src = {rgb(0, 0, 0), rgb(100, 200, 40)};
    uint32_t *out = gfx_resize_image_bilinear(src.data(), 2, 1, 4, 2);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out[0], rgb(0, 0, 0));
    EXPECT_EQ(out[1], rgb(50, 100, 20));
    EXPECT_EQ(out[2], rgb(100, 200, 40));
    EXPECT_EQ(out[3], rgb(100, 200, 40));
    free(out);
}

TEST(ImageResample, RefusedSizesGiveNoPicture)
{
    uint32_t px = 1;
    int w, h;
    EXPECT_EQ(gfx_resize_image_bilinear(&px, 1, 1, 0, 5), nullptr);
    EXPECT_EQ(gfx_resize_image_nearest(&px, 1, 1, 65536, 65536), nullptr);
    EXPECT_EQ(gfx_resize_image_bilinear(&px, 1, 1, 65536, 65536), nullptr);
    EXPECT_EQ(gfx_shrink_image(nullptr, 1, 1, &w, &h, 1), nullptr);
}

} // namespace
