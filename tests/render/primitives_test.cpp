// Drawing primitives: rounding, clipping and the exact pixels each one plots.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "render/frame_buffer.h"
#include "render/primitives.h"

namespace {

// Holds each point once and in sorted order, so comparing two sets ignores drawing order and
// cannot show a pixel written twice; tests that care about that check the colour as well.
typedef std::set<std::pair<int, int>> point_set;

// buf is initialised from pic, so pic must stay declared first and must not be resized afterwards.
// brush_shape is a global that the ellipse test changes, hence the reset before each test.
struct PrimitivesTest : testing::Test {
    std::vector<uint32_t> pic = std::vector<uint32_t>(screen_words, 0);
    uint32_t *buf = pic.data();
    void SetUp() override { brush_shape = 0; }
    uint32_t at(int x, int y) const { return pic[y * screen_width + x]; }
    point_set changed(uint32_t background = 0) const
    {
        point_set s;
        for (int i = 0; i < screen_words; i++)
            if (pic[i] != background)
                s.insert({i % screen_width, i / screen_width});
        return s;
    }
    void fill(uint32_t c) { std::fill(pic.begin(), pic.end(), c); }
};

TEST_F(PrimitivesTest, PixelClipsToTheFrame)
{
    // The frame is 629 x 424. Without a test on x, (629, 0) would land on (0, 1) and (-1, 5) on
    // (628, 4), both valid memory, so only the check for changed pixels can expose it.
    gfx_draw_pixel(buf, 629, 0, 255, 255, 255, 255);
    gfx_draw_pixel(buf, 0, 424, 255, 255, 255, 255);
    gfx_draw_pixel(buf, -1, 5, 255, 255, 255, 255);
    gfx_blend_pixel(buf, 629, 0, 255, 255, 255, 255);
    gfx_add_pixel(buf, 0, -1, 255, 255, 255, 255);
    EXPECT_TRUE(changed().empty());
    gfx_draw_pixel(buf, 628, 423, 1, 2, 3, 255);
    EXPECT_EQ(pic.back(), 0x010203u);
}

TEST_F(PrimitivesTest, BlendingDividesBy256)
{
    // 255 * 254 >> 8 = 253, or 0xFD: dividing by 256 instead of 255 loses a step.
    gfx_draw_pixel(buf, 0, 0, 255, 255, 255, 254);
    EXPECT_EQ(at(0, 0), 0xFDFDFDu);

    fill(0xFFFFFF);
    gfx_draw_pixel(buf, 1, 0, 0, 0, 0, 0);
    EXPECT_EQ(at(1, 0), 0xFFFFFFu) << "draw_pixel at alpha 0 does nothing";
    // The old colour is weighted by 255 - 0, so white becomes 255 * 255 >> 8 = 254.
    gfx_blend_pixel(buf, 2, 0, 0, 0, 0, 0);
    EXPECT_EQ(at(2, 0), 0xFEFEFEu) << "blend_pixel at alpha 0 still darkens";
    gfx_blend_line(buf, 10, 5, 12, 5, 0, 0, 0, 0);
    EXPECT_EQ(at(11, 5), 0xFEFEFEu);
    // Alpha 255 has to store the colour as it is; the blend formula would turn red 1 into 1 * 255
    // >> 8 = 0.
    gfx_blend_pixel(buf, 3, 0, 1, 2, 3, 255);
    EXPECT_EQ(at(3, 0), 0x010203u);
}

TEST_F(PrimitivesTest, AddSaturatesAndLosesAStep)
{
    fill(0x808080);
    gfx_add_pixel(buf, 0, 0, 255, 255, 255, 255);
    EXPECT_EQ(at(0, 0), 0xFFFFFFu);
    fill(0xFFFFFF);
    // Adding black still scales the old value: 255 * 255 >> 8 = 254.
    gfx_add_pixel(buf, 0, 0, 0, 0, 0, 255);
    EXPECT_EQ(at(0, 0), 0xFEFEFEu);
}

TEST_F(PrimitivesTest, ContrastPixelThresholdAndArea)
{
    gfx_xor_pixel(0, 0, buf);
    EXPECT_EQ(at(0, 0), 0xC0C0C0u);
    // The second call does not bring back black. The pixel is now light grey, whose weighted sum
    // is over the threshold, so it turns dark grey.
    gfx_xor_pixel(0, 0, buf);
    EXPECT_EQ(at(0, 0), 0x404040u);
    // Red counts twice and blue once. A sum of 511 still gets light grey, and 512 is the first to
    // get dark grey.
    pic[1] = 0xFF0001; // 2 * 255 + 1 = 511
    pic[2] = 0xFF0002; // 512
    gfx_xor_pixel(1, 0, buf);
    gfx_xor_pixel(2, 0, buf);
    EXPECT_EQ(at(1, 0), 0xC0C0C0u);
    EXPECT_EQ(at(2, 0), 0x404040u);
    // Both points lie inside the frame but just outside the 612 x 384 simulation area, which is
    // the limit for contrast pixels.
    gfx_xor_pixel(612, 0, buf);
    gfx_xor_pixel(0, 384, buf);
    EXPECT_EQ(at(612, 0), 0u);
    EXPECT_EQ(at(0, 384), 0u);
}

TEST_F(PrimitivesTest, IntegerLinePlotsExactPoints)
{
    // The minor axis steps straight after the first point: 0,0 to 4,1 is already on row 1 at x =
    // 1. The pairs given from high to low must plot the same points as they would from low to
    // high.
    struct { int x1, y1, x2, y2; point_set points; } cases[] = {
        {0, 0, 1, 4, {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}},
        {5, 5, 5, 5, {{5, 5}}},
        {10, 0, 0, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}}},
        {0, 0, 4, 1, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {4, 4, 0, 0, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
    };
    for (auto &c : cases) {
        fill(0);
        gfx_draw_line(buf, c.x1, c.y1, c.x2, c.y2, 255, 255, 255);
        EXPECT_EQ(changed(), c.points) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    }
    fill(0);
    // Both ends are off the frame, yet the part that crosses it has to be drawn.
    gfx_draw_line(buf, -50, -50, 700, 700, 1, 1, 1);
    EXPECT_EQ(at(0, 0), 0x010101u);
}

TEST_F(PrimitivesTest, StrideLineStaysInsideASmallerPicture)
{
    const int w = 50, h = 20, guard = 64;
    // The guard words on each side outnumber a 50-word row, so a line that strays one row above or
    // below the picture changes one of them.
    std::vector<uint32_t> small(w * h + 2 * guard, 0xABCDEF);
    uint32_t *p = small.data() + guard;
    std::fill(p, p + w * h, 0);
    gfx_draw_line_stride(p, -30, -40, 300, 500, 255, 0, 0, w, h);
    gfx_draw_line_stride(p, 0, 19, 49, 0, 0, 255, 0, w, h);
    for (int i = 0; i < guard; i++) {
        EXPECT_EQ(small[i], 0xABCDEFu);
        EXPECT_EQ(small[guard + w * h + i], 0xABCDEFu);
    }
    EXPECT_EQ(p[19 * w + 0], 0x00FF00u);
    EXPECT_EQ(p[0 * w + 49], 0x00FF00u);
}

TEST_F(PrimitivesTest, FloatLineStepsAtHalfAPixel)
{
    // Row values along x are 0, 0.25, 0.5, 0.75 and 1, and 0.5 already counts as the next row, so
    // the step falls at x = 2 where the integer line has it at x = 1.
    point_set expect = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}};
    gfx_blend_line(buf, 0, 0, 4, 1, 255, 255, 255, 255);
    EXPECT_EQ(changed(), expect);
    fill(0);
    gfx_blend_line(buf, 4, 1, 0, 0, 255, 255, 255, 255);
    EXPECT_EQ(changed(), expect) << "ends are ordered along the major axis";
    fill(0);
    gfx_xor_line(0, 0, 1, 4, buf);
    EXPECT_EQ(changed(), (point_set{{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}}));
    fill(0);
    // Only x = 600 to 611 lie in the simulation area, which makes 12 points.
    gfx_xor_line(600, 10, 620, 10, buf);
    EXPECT_EQ(changed().size(), 12u) << "contrast lines stop at the simulation area";
}

TEST_F(PrimitivesTest, RectangleOutlineAndInterior)
{
    // Width and height are distances to the far edge, so w = 10 covers 11 columns, 5 to 15, and h
    // = 1 covers two rows.
    gfx_draw_rect(buf, 5, 5, 10, 1, 255, 255, 255, 255);
    point_set rows;
    for (int x = 5; x <= 15; x++) {
        rows.insert({x, 5});
        rows.insert({x, 6});
    }
    EXPECT_EQ(changed(), rows);

    fill(0);
    // Top and bottom edge are the same row here. The first pass gives 255 * 128 >> 8 = 127, the
    // second (255 * 128 + 127 * 127) >> 8 = 190, or 0xBE.
    gfx_draw_rect(buf, 5, 5, 3, 0, 255, 255, 255, 128);
    EXPECT_EQ(at(5, 5), 0xBEBEBEu) << "with h = 0 the row is combined twice";
    EXPECT_EQ(changed().size(), 4u);

    fill(0);
    gfx_draw_rect(buf, 2, 2, 3, 3, 255, 255, 255, 0);
    gfx_fill_rect(buf, 2, 2, 3, 3, 255, 255, 255, 0);
    EXPECT_TRUE(changed().empty());

    // The fill covers only what the outline leaves free: 2 x 2 pixels inside the 12 of the border,
    // together the full 4 x 4 square.
    gfx_fill_rect(buf, 2, 2, 3, 3, 255, 255, 255, 255);
    EXPECT_EQ(changed(), (point_set{{3, 3}, {4, 3}, {3, 4}, {4, 4}}));
    fill(0);
    gfx_draw_rect(buf, 2, 2, 3, 3, 255, 255, 255, 255);
    EXPECT_EQ(changed().size(), 12u);
}

TEST_F(PrimitivesTest, ClearRectStaysInsideThePicture)
{
    // More than one 629-word row on each side, so clearing a row too many in either direction is
    // noticed.
    const int guard = 1024;
    std::vector<uint32_t> big(screen_words + 2 * guard, 0x123456);
    uint32_t *p = big.data() + guard;
    gfx_clear_rect(p, -1000, -1000, 5000, 5000);
    gfx_clear_rect(p, 620, 400, 200, 200);
    for (int i = 0; i < guard; i++) {
        ASSERT_EQ(big[i], 0x123456u);
        ASSERT_EQ(big[guard + screen_words + i], 0x123456u);
    }
    for (int i = 0; i < screen_words; i++)
        ASSERT_EQ(p[i], 0u);

    fill(0xFFFFFF);
    // Clears the interior only, w - 1 by h - 1 pixels from (11, 11), like the filled rectangle.
    gfx_clear_rect(buf, 10, 10, 3, 2);
    EXPECT_EQ(changed(0xFFFFFF), (point_set{{11, 11}, {12, 11}}));
    fill(0xFFFFFF);
    gfx_clear_rect(buf, 10, 10, 1, 5);
    EXPECT_TRUE(changed(0xFFFFFF).empty()) << "w = 1 clears nothing";
}

TEST_F(PrimitivesTest, DottedVerticalLine)
{
    gfx_draw_dotted_vline(buf, 3, 10, 5, 255, 255, 255, 255);
    EXPECT_EQ(changed(), (point_set{{3, 10}, {3, 12}, {3, 14}}));
    fill(0);
    gfx_draw_dotted_vline(buf, 3, 10, -1, 255, 255, 255, 255);
    gfx_draw_dotted_vline(buf, 3, 10, 6, 255, 255, 255, 0);
    EXPECT_TRUE(changed().empty());
}

TEST_F(PrimitivesTest, ContrastRectangleCornersAndEdges)
{
    // Here w and h are pixel counts, unlike in gfx_draw_rect: 4 x 3 spans columns 20 to 23 and
    // rows 30 to 32. Only pixels whose offsets from the corner add up to an even number are
    // plotted.
    gfx_xor_rect(buf, 20, 30, 4, 3);
    EXPECT_EQ(changed(), (point_set{{20, 30}, {22, 30}, {22, 32}, {20, 32}, {23, 31}}));
    fill(0);
    gfx_xor_rect(buf, 20, 30, 1, 1);
    EXPECT_EQ(changed(), (point_set{{20, 30}}));

    // Every size: exactly the even-offset outline pixels, each written once
    // (twice would turn the light grey dark again).
    for (int w = 1; w <= 7; w++) {
        for (int h = 1; h <= 7; h++) {
            fill(0);
            gfx_xor_rect(buf, 10, 10, w, h);
            point_set expect;
            for (int dy = 0; dy < h; dy++)
                for (int dx = 0; dx < w; dx++)
                    if ((dx == 0 || dy == 0 || dx == w - 1 || dy == h - 1) && (dx + dy) % 2 == 0)
                        expect.insert({10 + dx, 10 + dy});
            EXPECT_EQ(changed(), expect) << w << " x " << h;
            for (auto &pt : expect)
                EXPECT_EQ(at(pt.first, pt.second), 0xC0C0C0u) << w << " x " << h;
        }
    }
    fill(0);
    gfx_xor_rect(buf, 605, 380, 20, 20);
    for (auto &pt : changed())
        EXPECT_TRUE(pt.first < 612 && pt.second < 384);
}

TEST_F(PrimitivesTest, EllipseFiguresFollowTheBrush)
{
    gfx_fill_ellipse(buf, 50, 50, 0, 0, 255, 255, 255, 255);
    EXPECT_EQ(changed(), (point_set{{50, 50}}));
    fill(0);
    // A zero x radius leaves a single column of 2 * 5 + 1 pixels.
    gfx_fill_ellipse(buf, 50, 50, 0, 5, 255, 255, 255, 255);
    point_set column;
    for (int y = 45; y <= 55; y++)
        column.insert({50, y});
    EXPECT_EQ(changed(), column);

    for (int shape = 0; shape < 3; shape++) {
        brush_shape = shape;
        fill(0);
        gfx_fill_ellipse(buf, 100, 100, 6, 4, 255, 255, 255, 255);
        point_set filled = changed();
        EXPECT_TRUE(filled.count({100, 100}));
        // The centre is at 100, so 200 - x is the mirror image of x: 94 pairs with 106.
        for (auto &pt : filled) {
            EXPECT_EQ(filled.count({200 - pt.first, pt.second}), 1u) << "mirrored left-right";
            EXPECT_EQ(filled.count({pt.first, 200 - pt.second}), 1u) << "mirrored top-bottom";
        }
        fill(0);
        // Half alpha makes repeats visible: one pass over black gives 127, a second would give
        // 190.
        gfx_draw_ellipse(buf, 100, 100, 6, 4, 255, 255, 255, 128);
        for (auto &pt : changed()) {
            // The triangle's outer columns have tops below the centre row; their
            // mirrored outline rows lie outside the (empty) filled columns.
            if (shape != 2) {
                EXPECT_TRUE(filled.count(pt)) << "outline outside the figure, shape " << shape;
            }
            EXPECT_EQ(at(pt.first, pt.second), 0x7F7F7Fu) << "each outline pixel drawn once";
        }
    }
    brush_shape = 0;
    fill(0);
    gfx_fill_ellipse(buf, 100, 100, 3, 3, 255, 255, 255, 0);
    gfx_draw_ellipse(buf, 100, 100, 3, 3, 255, 255, 255, 0);
    EXPECT_TRUE(changed().empty());
}

TEST_F(PrimitivesTest, ImageBlits)
{
    // Two size bytes, width then height, come before four bytes per pixel. The second pixel has
    // alpha 0 and must leave the frame alone.
    uint8_t rgba[2 + 2 * 1 * 4] = {2, 1, 255, 255, 255, 255, 10, 20, 30, 0};
    // 255 * 0.5 is cut to 127, and 255 * 127 >> 8 = 126, or 0x7E.
    gfx_draw_rgba_image(buf, rgba, 5, 5, 0.5f);
    EXPECT_EQ(at(5, 5), 0x7E7E7Eu) << "alpha 255 at factor 0.5 blends at 127";
    EXPECT_EQ(at(6, 5), 0u);
    gfx_draw_rgba_image(buf, rgba, 7, 5, 1.0f);
    EXPECT_EQ(at(7, 5), 0xFFFFFFu);
    gfx_draw_rgba_image(buf, nullptr, 0, 0, 1.0f);

    uint32_t img[4] = {0x010203, 0x040506, 0x070809, 0x0A0B0C};
    fill(0);
    gfx_draw_image(buf, img, 627, 422, 2, 2, 255);
    EXPECT_EQ(at(628, 423), 0x0A0B0Cu);
    // Only the image's first pixel falls on the frame; the other three are past the right or
    // bottom edge.
    gfx_draw_image(buf, img, 628, 423, 2, 2, 255);
    EXPECT_EQ(at(628, 423), 0x010203u) << "clipped at the right and bottom";
    fill(0);
    gfx_draw_image(buf, img, 0, 0, 2, 2, 0);
    gfx_draw_image(buf, nullptr, 0, 0, 2, 2, 255);
    EXPECT_TRUE(changed().empty());
}

} // namespace
