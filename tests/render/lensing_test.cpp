// Gravity lensing: per-channel samples against the field, edges, saturation.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "render/frame_buffer.h"
#include "render/lensing.h"
#include "sim/gravity/gravity.h"
#include "sim/sim_state.h"

namespace {

uint32_t rgb(int r, int g, int b)
{
    return ((uint32_t)r << 16) | ((uint32_t)g << 8) | (uint32_t)b;
}

class LensingTest : public testing::Test {
protected:
    void SetUp() override
    {
        grav_alloc_maps();
        sim_reset();
        src.assign(screen_words, 0);
        dst.assign(screen_words, 0);
    }
    void set_field(int cx, int cy, float gx, float gy)
    {
        grav_x_map[cy * cell_cols + cx] = gx;
        grav_y_map[cy * cell_cols + cx] = gy;
    }
    uint32_t at(int x, int y) const { return dst[y * screen_width + x]; }
    std::vector<uint32_t> src, dst;
};

TEST_F(LensingTest, ZeroFieldAddsThePictureButForRowAndColumnZero)
{
    src.assign(screen_words, rgb(10, 20, 30));
    render_warp_effect(src.data(), dst.data());
    int bad = 0;
    for (int y = 0; y < screen_height; y++)
        for (int x = 0; x < screen_width; x++) {
            uint32_t expect = x >= 1 && x < 612 && y >= 1 && y < 384 ? rgb(10, 20, 30) : 0;
            bad += at(x, y) != expect;
        }
    EXPECT_EQ(bad, 0);
}

TEST_F(LensingTest, ChannelsSampleDifferentDistancesAgainstTheField)
{
    for (int y = 0; y < screen_height; y++)
        for (int x = 0; x < screen_width; x++)
            src[y * screen_width + x] = rgb(x & 0xFF, x & 0xFF, x & 0xFF);
    set_field(2, 5, 4, 0); // pixels x 8..11, y 20..23
    render_warp_effect(src.data(), dst.data());
    EXPECT_EQ(at(10, 21), rgb(7, 7, 6));
    EXPECT_EQ(at(13, 21), rgb(13, 13, 13)); // the next cell has no field
}

TEST_F(LensingTest, VerticalFieldAndSaturation)
{
    for (int y = 0; y < screen_height; y++)
        for (int x = 0; x < screen_width; x++)
            src[y * screen_width + x] = rgb(y & 0xFF, y & 0xFF, 200);
    dst.assign(screen_words, rgb(0, 100, 100));
    set_field(10, 10, 0, -8); // pulls the picture from below
    render_warp_effect(src.data(), dst.data());
    EXPECT_EQ(at(41, 40), rgb(46, 100 + 47, 255));
}

TEST_F(LensingTest, SamplesOutsideLeaveThePixel)
{
    src.assign(screen_words, rgb(50, 50, 50));
    set_field(1, 1, 4, 0);        // x = 4: blue would sample x = 0
    set_field(150, 1, -40, 0);    // samples past x = 611
    set_field(3, 3, NAN, 0);      // no usable field
    set_field(4, 3, 1e30f, 1e30f);
    render_warp_effect(src.data(), dst.data());
    EXPECT_EQ(at(4, 5), 0u);
    EXPECT_EQ(at(5, 5), rgb(50, 50, 50)); // blue from x = 1
    EXPECT_EQ(at(600, 5), 0u);
    EXPECT_EQ(at(13, 13), 0u);
    EXPECT_EQ(at(17, 13), 0u);
}

TEST_F(LensingTest, InPlaceVisitsColumnByColumn)
{
    // Source and target the same picture: every pixel samples its upper
    // right neighbour, which column order has not yet changed (row order
    // would have).
    dst.assign(screen_words, rgb(1, 1, 1));
    for (int cy = 0; cy < cell_rows; cy++)
        for (int cx = 0; cx < cell_cols; cx++)
            set_field(cx, cy, -1.0f, 1.0f);
    render_warp_effect(dst.data(), dst.data());
    EXPECT_EQ(at(5, 1), rgb(1, 1, 1)); // samples row 0
    EXPECT_EQ(at(5, 2), rgb(2, 2, 2));
    EXPECT_EQ(at(5, 3), rgb(2, 2, 2));
}

} // namespace
