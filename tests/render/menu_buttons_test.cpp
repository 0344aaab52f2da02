// Menu buttons: tool buttons (fill, label colour, wall patterns, pictures),
// section buttons and icon buttons.
#include <gtest/gtest.h>

#include <string.h>

#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/menu_buttons.h"
#include "sim/element_table.h"
#include "sim/wall_table.h"
#include "ui/ui_state.h"

namespace {

// Draws menu buttons into a cleared video_buffer and reads the pixels back. The fixture also sets
// the globals that the drawing depends on: the number of visible sections, the alternative section
// and the decoration colour. The tests either probe single pixels at a border or count a colour
// inside a rectangle; counting is used where a label or icon covers an unknown part of the button.
// Tests that draw twice use another spot or clear the frame in between, so that old pixels cannot
// satisfy a later check.
struct MenuButtons : testing::Test {
    void SetUp() override
    {
        memset(video_buffer, 0, sizeof(uint32_t) * screen_words);
        visible_sections = 16;
        alt_section_shown = 0;
        deco_colour = 0xFFFF0000;
    }
};

uint32_t pixel(int x, int y)
{
    return video_buffer[y * screen_width + x];
}

// Both corners are included, so 101..126 by 201..214 is 26 * 14 = 364 pixels.
int count_in(int x0, int y0, int x1, int y1, uint32_t colour)
{
    int n = 0;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            n += pixel(x, y) == colour;
    return n;
}

TEST_F(MenuButtons, NothingPastTheLastPlace)
{
    // A fill spans x + 1 to x + 26. From 586 it ends at column 612 and is drawn; from 587 it would
    // end at 613 and is left out, though the width of 26 is still returned.
    EXPECT_EQ(gfx_draw_tool_button(video_buffer, 587, 385, EL_DUST, 0xFFE0A0), 26);
    for (int i = 0; i < screen_words; i++)
        ASSERT_EQ(video_buffer[i], 0u);
    EXPECT_EQ(gfx_draw_tool_button(video_buffer, 586, 385, EL_DUST, 0xFFE0A0), 26);
    EXPECT_EQ(pixel(587, 386), 0xFFE0A0u);
}

TEST_F(MenuButtons, FillCoversExactlyTheButton)
{
    // An id without a record has no label: the fill alone.
    gfx_draw_tool_button(video_buffer, 100, 200, 200, 0x123456);
    EXPECT_EQ(count_in(101, 201, 126, 214, 0x123456), 26 * 14);
    // The same count over a wider rectangle shows that no fill pixel fell outside the button.
    EXPECT_EQ(count_in(90, 190, 140, 225, 0x123456), 26 * 14);
}

TEST_F(MenuButtons, LabelColourThresholds)
{
    // The sums in the rows follow 2 * red + 3 * green + blue; the brush-tool measure counts blue
    // twice. A label is white at 540 and black at 546, so the two greys pin the limit from both
    // sides.
    struct { uint32_t colour; int brush, white; } cases[] = {
        {0xFFFF00, 0, 0}, // brightness 1275
        {0x0000FF, 0, 1}, // 255
        {0x0064C8, 0, 1}, // 300 + 200 = 500
        {0x0064C8, 1, 0}, // 300 + 400 = 700 by the brush-tool measure
        {0x5A5A5A, 0, 1}, // 6 * 90 = 540
        {0x5B5B5B, 0, 0}, // 546
    };
    for (auto &c : cases)
        EXPECT_EQ(gfx_label_is_white(c.colour, c.brush), c.white)
            << std::hex << c.colour << " brush " << c.brush;

    gfx_draw_tool_button(video_buffer, 100, 200, 302, 0xFFFF00); // an option item
    EXPECT_GT(count_in(101, 201, 126, 214, 0x000000), 0);
    gfx_draw_tool_button(video_buffer, 200, 200, 302, 0x0000FF);
    EXPECT_GT(count_in(201, 201, 226, 214, 0xFFFFFF), 0);
}

TEST_F(MenuButtons, ElementLabelIsCentredOnTheButton)
{
    gfx_draw_tool_button(video_buffer, 100, 200, EL_DUST, element_table[EL_DUST].colour);
    int w = gfx_measure_text("DUST");
    int left = 100 + 14 - (w - 1) / 2;
    int first = -1, last = -1;
    for (int x = 101; x <= 126; x++)
        for (int y = 204; y < 214; y++)
            if (pixel(x, y) != element_table[EL_DUST].colour) {
                // Columns are scanned from left to right, so the first hit is the label's left end
                // and the latest hit its right end. With no label first stays -1 and the check
                // against left fails.
                if (first < 0)
                    first = x;
                last = x;
            }
    EXPECT_GE(first, left);
    EXPECT_LE(last, left + w);
}

TEST_F(MenuButtons, EraserGetsARedCross)
{
    gfx_draw_tool_button(video_buffer, 100, 200, EL_NONE, 0x000000);
    EXPECT_GT(count_in(101, 201, 126, 214, 0xFF0000), 10);
}

TEST_F(MenuButtons, GravityWallStripes)
{
    const int item = WL_GRAVWALL + 100;
    const wall_type &w = wall_table[WL_GRAVWALL - wall_first];
    gfx_draw_tool_button(video_buffer, 100, 200, item, w.colour);
    for (int r = 1; r <= 14; r++) {
        for (int c = 1; c <= 26; c++) {
            uint32_t expect = 0x202020;
            // The stripes move one column per row, and the glow lies just right of the colour. On
            // rows where r % 4 is 3 that neighbour has c % 4 equal to 0, not 4, so the general
            // rule below would miss it. Row 1 has colour at columns 1, 5, 9 and glow at 2, 6, 10.
            if (r % 4 == 3) {
                if (c % 4 == 3) expect = w.colour;
                if (c % 4 == 0) expect = w.glow_colour;
            } else {
                if (c % 4 == r % 4) expect = w.colour;
                if (c % 4 == r % 4 + 1) expect = w.glow_colour;
            }
            // The label may cover rows 4..13.
            if (r < 4) {
                EXPECT_EQ(pixel(100 + c, 200 + r), expect) << c << "," << r;
            }
        }
    }
    // Without a label the pattern holds 92 colour and 91 glow pixels; the lower limits leave room
    // for what the label covers.
    EXPECT_GT(count_in(101, 201, 126, 214, w.colour), 40);
    EXPECT_GT(count_in(101, 201, 126, 214, w.glow_colour), 30);
}

TEST_F(MenuButtons, DotPatternsLeaveTheOtherPixels)
{
    const int item = WL_DETECTOR + 100; // style 1
    const uint32_t c = wall_table[WL_DETECTOR - wall_first].colour;
    gfx_draw_tool_button(video_buffer, 100, 200, item, c);
    EXPECT_EQ(pixel(101, 201), c);   // row 1 from column 1
    EXPECT_EQ(pixel(102, 201), 0u);
    EXPECT_EQ(pixel(101, 203), 0u);  // row 3 from column 2
    EXPECT_EQ(pixel(102, 203), c);
    EXPECT_EQ(pixel(101, 202), 0u);  // even rows stay
}

TEST_F(MenuButtons, DecorationDrawShowsTheDecorationColour)
{
    deco_colour = 0x80123456;
    gfx_draw_tool_button(video_buffer, 100, 200, TOOL_DECO_DRAW, 0xFF0000);
    // The top byte 0x80 is dropped and the colour passed in the call is not used. The full 364
    // pixels also mean that no label is drawn over it.
    EXPECT_EQ(count_in(101, 201, 126, 214, 0x123456), 26 * 14);
}

TEST_F(MenuButtons, SectionFrameAndActiveFill)
{
    gfx_draw_section_button(video_buffer, 0, 3);
    EXPECT_EQ(pixel(613, 152), 0xFFFFFFu);
    EXPECT_EQ(pixel(627, 152), 0xFFFFFFu);
    EXPECT_EQ(pixel(613, 166), 0xFFFFFFu);
    EXPECT_EQ(pixel(613, 151), 0u);
    EXPECT_EQ(pixel(613, 167), 0u);
    EXPECT_EQ(pixel(612, 160), 0u);
    EXPECT_EQ(pixel(628, 160), 0u);
    EXPECT_EQ(pixel(614, 153), 0u) << "not active: no fill";

    gfx_draw_section_button(video_buffer, 3, 3);
    // Sections are 16 rows apart with a frame 15 rows high, which leaves one free row between
    // neighbours.
    int top = 3 * 16 + 152;
    EXPECT_EQ(pixel(614, top + 1), 0xFFFFFFu);
    EXPECT_EQ(pixel(626, top + 13), 0xFFFFFFu);
    EXPECT_GT(count_in(614, top + 1, 626, top + 13, 0x000000), 0) << "black icon";
}

TEST_F(MenuButtons, FilterSectionIsCyanAndFavoriteLitOnItsPages)
{
    alt_section_shown = 5;
    gfx_draw_section_button(video_buffer, 5, 0);
    EXPECT_EQ(pixel(613, 5 * 16 + 152), 0x00FFFFu);
    alt_section_shown = 0;
    gfx_draw_section_button(video_buffer, 0, 1);
    EXPECT_EQ(pixel(613, 152), 0xFFFFFFu) << "section 0 is never cyan";

    // Section 14 lights up for pages 17 and 18 although neither number equals its own. Clearing
    // the frame keeps the first page's fill from passing for the second's.
    for (int page : {17, 18}) {
        memset(video_buffer, 0, sizeof(uint32_t) * screen_words);
        gfx_draw_section_button(video_buffer, 14, page);
        EXPECT_EQ(pixel(614, 14 * 16 + 153), 0xFFFFFFu) << page;
    }
    visible_sections = 17;
    memset(video_buffer, 0, sizeof(uint32_t) * screen_words);
    gfx_draw_section_button(video_buffer, 0, 0);
    // One more visible section moves section 0 up by 16 rows, from 152 to 136.
    EXPECT_EQ(pixel(613, 136), 0xFFFFFFu);
}

TEST_F(MenuButtons, IconButtonNormalAndInverted)
{
    gfx_draw_icon_button(video_buffer, 100, 100, 0xAA, 0);
    EXPECT_EQ(pixel(100, 100), 0xFFFFFFu);
    EXPECT_EQ(pixel(115, 115), 0xFFFFFFu);
    EXPECT_EQ(pixel(116, 115), 0u);
    EXPECT_EQ(pixel(101, 101), 0u);
    gfx_draw_icon_button(video_buffer, 200, 100, 0xAA, 1);
    // Inverting swaps the roles: the inside, black in the normal button, turns white and the icon
    // is cut out in black.
    EXPECT_EQ(pixel(201, 101), 0xFFFFFFu);
    EXPECT_GT(count_in(203, 102, 214, 112, 0x000000), 0);
}

} // namespace
