// Headless utilities: ramps, signs, colour conversion, matrices, border walls.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include "base/util.h"
#include "sim/border_walls.h"

namespace {

TEST(Util, ClampsSignsAndRamps)
{
    const float nan = nanf("");
    EXPECT_EQ(util_clamp_float(5, 0, 5), 5);
    EXPECT_EQ(util_clamp_float(-1, 0, 5), 0);
    // Comparisons with NaN are false, yet the result must still lie in the range: the low bound.
    EXPECT_EQ(util_clamp_float(nan, 0, 5), 0);
    // NaN counts as negative, while minus zero counts as plain zero.
    EXPECT_EQ(util_get_sign(nan), -1);
    EXPECT_EQ(util_get_sign(-0.0f), 0);
    EXPECT_EQ(util_get_sign(1e-30f), 1);

    // The span maps to 0..255 with the fraction cut: 300 in 273..373 gives 0.27 * 255 = 68.85, so
    // 68. Values outside stop at the ends, and NaN gives 0.
    struct { float v, lo, hi; int out; } ramps[] = {
        {50, 0, 100, 127}, {-1, 0, 100, 0}, {nan, 0, 100, 0}, {101, 0, 100, 255},
        {100, 0, 100, 255}, {0, 0, 100, 0}, {300, 273, 373, 68},
    };
    for (auto &c : ramps)
        EXPECT_EQ(util_ramp_to_byte(c.v, c.lo, c.hi), c.out) << c.v;
}

TEST(Util, RgbToHsv)
{
    // Hue is in degrees; saturation and value run 0..255. For 255, 128, 0 the hue is 60 * 128 /
    // 255 = 30.1, cut to 30. Black has no hue or saturation and gives zeros.
    struct { int r, g, b, h, s, v; } cases[] = {
        {255, 128, 0, 30, 255, 255}, {255, 0, 0, 0, 255, 255},   {255, 255, 0, 60, 255, 255},
        {0, 255, 0, 120, 255, 255},  {0, 255, 255, 180, 255, 255}, {0, 0, 255, 240, 255, 255},
        {255, 0, 255, 300, 255, 255}, {0, 0, 0, 0, 0, 0},
    };
    for (auto &c : cases) {
        int h, s, v;
        util_convert_rgb_to_hsv(c.r, c.g, c.b, &h, &s, &v);
        EXPECT_EQ(h, c.h) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(s, c.s) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(v, c.v) << c.r << "," << c.g << "," << c.b;
    }
    int r, g, b;
    // The way back does not return 128: half of 255 is 127.5, cut to 127.
    util_convert_hsv_to_rgb(30, 255, 255, &r, &g, &b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 127);
    EXPECT_EQ(b, 0);
}

TEST(Util, HsvRoundTrips)
{
    // Truncation in both directions costs at most a couple of steps.
    for (int h = 0; h < 360; h += 3) {
        // The step of 191 gives just 64 and 255. With both at 64 the channels span about 64 * 64 /
        // 255 = 16 steps, so one step is worth almost 4 degrees of hue.
        for (int s = 64; s <= 255; s += 191) {
            for (int v = 64; v <= 255; v += 191) {
                int r, g, b, h2, s2, v2;
                util_convert_hsv_to_rgb(h, s, v, &r, &g, &b);
                ASSERT_TRUE(r >= 0 && r <= 255 && g >= 0 && g <= 255 && b >= 0 && b <= 255);
                util_convert_rgb_to_hsv(r, g, b, &h2, &s2, &v2);
                // Hue is a circle: 359 against 0 differs by 359, which folds to 1.
                int dh = abs(h2 - h);
                if (dh > 180)
                    dh = 360 - dh;
                EXPECT_LE(dh, 3) << h << " " << s << " " << v;
                EXPECT_LE(abs(s2 - s), 4) << h << " " << s << " " << v;
                EXPECT_LE(abs(v2 - v), 2) << h << " " << s << " " << v;
            }
        }
    }
    // And from RGB: every colour of a coarse cube comes back within a step.
    for (int r = 0; r < 256; r += 51)
        for (int g = 0; g < 256; g += 51)
            for (int b = 0; b < 256; b += 51) {
                int h, s, v, r2, g2, b2;
                util_convert_rgb_to_hsv(r, g, b, &h, &s, &v);
                util_convert_hsv_to_rgb(h, s, v, &r2, &g2, &b2);
                // 6 is far below the 51 between neighbouring cube colours, so none can pass as its
                // neighbour.
                EXPECT_LE(abs(r2 - r), 6) << r << "," << g << "," << b;
                EXPECT_LE(abs(g2 - g), 6) << r << "," << g << "," << b;
                EXPECT_LE(abs(b2 - b), 6) << r << "," << g << "," << b;
            }
}

TEST(Util, MatrixTurnsAndMoves)
{
    // a and b form the upper row, c and d the lower, so (1, 0) gives (a, c) = (0, -1), a quarter
    // turn.
    mat2 turn = util_make_mat2(0, 1, -1, 0);
    vec2 v = util_mul_mat2_vec2(turn, util_make_vec2(1, 0));
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, -1);

    // One turn times three more makes a full circle, the identity.
    mat2 full = turn;
    for (int k = 0; k < 3; k++)
        full = util_mul_mat2(full, turn);
    EXPECT_EQ(full.a, 1);
    EXPECT_EQ(full.b, 0);
    EXPECT_EQ(full.c, 0);
    EXPECT_EQ(full.d, 1);

    // Row times column: a = 1 * 5 + 2 * 7 = 19. Swapped operands would give 23, so the order is
    // tested too.
    mat2 p = util_mul_mat2(util_make_mat2(1, 2, 3, 4), util_make_mat2(5, 6, 7, 8));
    EXPECT_EQ(p.a, 19);
    EXPECT_EQ(p.b, 22);
    EXPECT_EQ(p.c, 43);
    EXPECT_EQ(p.d, 50);

    // Halves are exact in binary, so plain equality holds.
    vec2 s = util_add_vec2(util_make_vec2(1.5f, 2), util_make_vec2(-0.5f, 3));
    vec2 d = util_sub_vec2(util_make_vec2(1.5f, 2), util_make_vec2(-0.5f, 3));
    EXPECT_EQ(s.x, 1);
    EXPECT_EQ(s.y, 5);
    EXPECT_EQ(d.x, 2);
    EXPECT_EQ(d.y, -1);
}

} // namespace
