// Brush outlines: the flood-fill cross, the wall square and the brush
// shapes, each pixel written once.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "render/brush_outline.h"
#include "render/frame_buffer.h"
#include "render/primitives.h"
#include "sim/element_table.h"
#include "sim/wall_table.h"
#include "ui/ui_state.h"

namespace {

// Renders an outline on a black frame, gathers the lit pixels into a set of (x, y) pairs and
// compares that set with a shape built by hand or by another drawing routine. Sets ignore order
// and duplicates, so double writes are caught separately, through the pixel's colour, while the
// frame is scanned. The modifiers, the tool and the brush shape decide which outline appears; the
// fixture resets the first and last of these, and tests change them before calling outline().
typedef std::set<std::pair<int, int>> pixel_set;

class BrushOutlineTest : public testing::Test {
protected:
    void SetUp() override
    {
        input_state.modifiers = 0;
        brush_shape = 0;
        frame.assign(screen_words, 0);
    }
    // Draws on black and returns the pixels drawn; fails when a pixel was
    // written twice (it would be dark grey).
    pixel_set outline(int x, int y, int tool, int rx, int ry)
    {
        // Clearing on each call matters because a pixel's result depends on what lies beneath it:
        // leftovers of an earlier outline would look like double writes.
        frame.assign(screen_words, 0);
        render_brush_outline(frame.data(), x, y, tool, rx, ry);
        pixel_set s;
        for (int py = 0; py < screen_height; py++)
            for (int px = 0; px < screen_width; px++) {
                uint32_t c = frame[py * screen_width + px];
                // One write on black gives exactly 0xC0C0C0, so another non-black value means the
                // outline crossed itself. The whole screen is scanned, which also brings stray
                // pixels into the set.
                EXPECT_TRUE(c == 0 || c == 0xC0C0C0u) << px << "," << py << " written twice";
                if (c)
                    s.insert({px, py});
            }
        return s;
    }
    std::vector<uint32_t> frame;
};

// Four arms of five pixels around (x, y). The centre is left out, which makes 4 * 5 = 20 pixels.
pixel_set cross_at(int x, int y)
{
    pixel_set s;
    for (int d = -5; d <= 5; d++)
        if (d) {
            s.insert({x + d, y});
            s.insert({x, y + d});
        }
    return s;
}

// The one-pixel border of a rectangle with both corners inclusive. Corner pixels are inserted
// twice and the set keeps one.
pixel_set square(int x0, int y0, int x1, int y1)
{
    pixel_set s;
    for (int x = x0; x <= x1; x++) {
        s.insert({x, y0});
        s.insert({x, y1});
    }
    for (int y = y0; y <= y1; y++) {
        s.insert({x0, y});
        s.insert({x1, y});
    }
    return s;
}

TEST_F(BrushOutlineTest, CtrlShiftShowsTheFloodFillCross)
{
    input_state.modifiers = 0x40 | 0x1;
    // Elements, walls and tools share one number range, with walls offset by 100. For the tools
    // marked 0 the test asks only that the picture is not the cross, not which shape it is.
    struct {
        int tool;
        int cross;
    } cases[] = {
        {EL_DUST, 1}, {TOOL_PROP, 1}, {WL_WALL + 100, 1}, {TOOL_DECO_DRAW, 1},
        {TOOL_AIR, 0}, {TOOL_HEAT, 0}, {TOOL_SIGN, 0},
    };
    for (auto &c : cases) {
        pixel_set s = outline(100, 100, c.tool, 4, 4);
        if (c.cross)
            EXPECT_EQ(s, cross_at(100, 100)) << c.tool;
        else
            EXPECT_NE(s, cross_at(100, 100)) << c.tool;
    }
    EXPECT_EQ(cross_at(100, 100).size(), 20u);
    // Both modifiers are needed for the cross; with one of them the dust brush must keep another
    // outline.
    input_state.modifiers = 0x40; // Ctrl alone
    EXPECT_NE(outline(100, 100, EL_DUST, 4, 4), cross_at(100, 100));
}

TEST_F(BrushOutlineTest, WallToolsShowTheCoveredCells)
{
    // A side covers rx / 4 + 1 whole cells, so radii 0, 6 and 8 give 4, 8 and 12 pixels, and the
    // start is rounded down to a cell edge. For rx = 8 at 50: 50 - 8 / 2 = 46 rounds down to 44,
    // and the last pixel is 44 + 12 - 1 = 55. For rx = 6 at 100: 100 - 2 + 2 = 100.
    struct {
        int x, y, rx;
        int x0, y0, x1, y1;
    } cases[] = {
        {100, 100, 6, 100, 100, 107, 107}, // s = 4, odd: offset 2
        {101, 103, 0, 100, 100, 103, 103}, // one cell
        {50, 50, 8, 44, 44, 55, 55},       // s = 8, even: no offset
    };
    for (auto &c : cases)
        EXPECT_EQ(outline(c.x, c.y, WL_WALL + 100, c.rx, c.rx), square(c.x0, c.y0, c.x1, c.y1)) << c.rx;
    // Tools drawn with the brush keep the brush shape.
    for (int tool : {(int)TOOL_AIR, (int)TOOL_SIGN, (int)TOOL_DECO_DRAW, EL_LIFE | (3 << 8)})
        EXPECT_NE(outline(100, 100, tool, 6, 6), square(100, 100, 107, 107)) << tool;
}

// The general ellipse routine serves as the reference, with round, wide and tall radii. Its white
// differs from the outline's grey, so only positions are compared.
TEST_F(BrushOutlineTest, EllipseMatchesTheShapeOutline)
{
    brush_shape = 0;
    for (auto r : {std::pair<int, int>{1, 1}, {3, 3}, {5, 2}, {2, 7}, {10, 10}}) {
        pixel_set s = outline(200, 200, EL_DUST, r.first, r.second);
        std::vector<uint32_t> ref(screen_words, 0);
        gfx_draw_ellipse(ref.data(), 200, 200, r.first, r.second, 255, 255, 255, 255);
        pixel_set expect;
        // Turns a linear frame index back into a column (remainder) and a row (quotient).
        for (int i = 0; i < screen_words; i++)
            if (ref[i])
                expect.insert({i % screen_width, i / screen_width});
        EXPECT_EQ(s, expect) << r.first << "x" << r.second;
    }
}

TEST_F(BrushOutlineTest, RectangleHasWholeSides)
{
    brush_shape = 1;
    // The radii extend to both sides of the centre: 50 - 3 to 50 + 3 across and 50 - 2 to 50 + 2
    // down, 7 by 5 pixels.
    EXPECT_EQ(outline(50, 50, EL_DUST, 3, 2), square(47, 48, 53, 52));
}

// With radius 4 at (100, 100) the base lies on row 104 and the apex on row 96. The slanted sides
// are held only to the bounding box, so their exact steps are left open.
TEST_F(BrushOutlineTest, TriangleHasItsBaseAndApex)
{
    brush_shape = 2;
    pixel_set s = outline(100, 100, EL_DUST, 4, 4);
    for (int x = 96; x <= 104; x++)
        EXPECT_TRUE(s.count({x, 104})) << x;
    EXPECT_TRUE(s.count({100, 96}));
    EXPECT_FALSE(s.count({100, 100})); // inside
    for (auto &p : s)
        EXPECT_TRUE(p.second >= 96 && p.second <= 104 && p.first >= 96 && p.first <= 104);
}

TEST_F(BrushOutlineTest, ThinBrushIsAColumn)
{
    // A zero x radius collapses the shape to a single column, 2 * 5 + 1 = 11 pixels high, and its
    // two sides must not write it twice.
    pixel_set expect;
    for (int y = 95; y <= 105; y++)
        expect.insert({100, y});
    EXPECT_EQ(outline(100, 100, EL_DUST, 0, 5), expect);
}

TEST_F(BrushOutlineTest, ClippedToTheSimulationArea)
{
    for (int shape = 0; shape < 3; shape++) {
        brush_shape = shape;
        // Radius 20 around (608, 380) would reach column 628 and row 400, past the area's last
        // column 611 and last row 383.
        pixel_set s = outline(608, 380, EL_DUST, 20, 20);
        for (auto &p : s)
            EXPECT_TRUE(p.first < 612 && p.second < 384) << p.first << "," << p.second;
        // Without this check an outline that drew nothing would pass the loop above.
        EXPECT_FALSE(s.empty());
    }
}

} // namespace
