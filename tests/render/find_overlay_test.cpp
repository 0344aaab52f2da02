// The alternate find look: darkened area, lit particles and walls.
#include <gtest/gtest.h>

#include <string.h>

#include "render/find_overlay.h"
#include "render/frame_buffer.h"
#include "render/render_state.h"
#include "sim/element_table.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"
#include "ui/ui_state.h"

namespace {

// Draws the find look into the shared video buffer, which the fixture fills with white so that
// darkened, lit and untouched pixels can be told apart. Bits 0x1, 0x2 and 0x4 of find_mode search
// for the left, right and alternate tool and light matches red, blue and green; bit 0x8 selects
// this look. Tests fill particle slots or wall cells after the reset, render, then read single
// pixels back.
class FindOverlayTest : public testing::Test {
protected:
    void SetUp() override
    {
        sim_reset();
        selected_left = EL_DUST;
        selected_right = EL_WATR;
        selected_alt = WL_WALL + 100;
        for (int i = 0; i < screen_words; i++)
            video_buffer[i] = 0xFFFFFF;
    }
    // Raises last_index to the highest slot filled but never lowers it, so slots may be added in
    // any order and with gaps between them.
    void add(int i, int type, float x, float y)
    {
        parts[i].type = type;
        parts[i].x = x;
        parts[i].y = y;
        if (i > last_index)
            last_index = i;
    }
    uint32_t at(int x, int y) const { return video_buffer[y * screen_width + x]; }
};

TEST_F(FindOverlayTest, OnlyTheAlternateBitDrawsNothing)
{
    // No tool is searched for here, so even the darkening must be left out.
    find_mode = 0x8;
    add(0, EL_DUST, 10, 10);
    render_find_overlay();
    EXPECT_EQ(at(10, 10), 0xFFFFFFu);
    EXPECT_EQ(at(300, 300), 0xFFFFFFu);
}

TEST_F(FindOverlayTest, DarkensTheAreaAndLightsTheSearchedParticles)
{
    find_mode = 0x8 | 0x1 | 0x2;
    // Positions round to the nearest pixel: (10.4, 20.6) lights (10, 21), not (10, 20).
    add(0, EL_DUST, 10.4f, 20.6f);
    add(3, EL_WATR, 30, 40);
    add(5, EL_SAND, 50, 50);
    add(7, EL_DUST, 1e9f, -1e9f); // stray position: skipped
    render_find_overlay();
    EXPECT_EQ(at(10, 21), 0xFF0000u);
    EXPECT_EQ(at(30, 40), 0x0000FFu);
    EXPECT_EQ(at(50, 50), 0x181818u); // (255 * 25) >> 8
    EXPECT_EQ(at(611, 383), 0x181818u);
    EXPECT_EQ(at(612, 0), 0xFFFFFFu);
    EXPECT_EQ(at(0, 384), 0xFFFFFFu);
}

TEST_F(FindOverlayTest, LeftToolWinsOverTheOthers)
{
    // Both buttons hold dust. With bit 0x2 alone it lights blue; once 0x1 is added, red takes
    // precedence.
    selected_right = selected_left;
    find_mode = 0x8 | 0x2;
    add(0, EL_DUST, 10, 10);
    render_find_overlay();
    EXPECT_EQ(at(10, 10), 0x0000FFu);
    find_mode = 0x8 | 0x2 | 0x1;
    // Renders over the already darkened frame; the exact red expected below shows that a lit pixel
    // replaces what was there.
    render_find_overlay();
    EXPECT_EQ(at(10, 10), 0xFF0000u);
}

TEST_F(FindOverlayTest, WallsOfTheSearchedToolLightTheirCell)
{
    find_mode = 0x8 | 0x4;
    // The map holds the bare wall number while the selected tool carries the offset of 100. Entry
    // [2][3] is row 2, column 3, so its pixels start at (12, 8); the fan beside it is merely
    // darkened.
    wall_map[2][3] = WL_WALL;
    wall_map[2][4] = WL_FAN;
    render_find_overlay();
    for (int dy = 0; dy < 4; dy++)
        for (int dx = 0; dx < 4; dx++)
            EXPECT_EQ(at(12 + dx, 8 + dy), 0x00FF00u);
    EXPECT_EQ(at(16, 8), 0x181818u);
}

} // namespace
