// Wall patterns, charged looks, find colours, halos, fire glow and streamlines.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "../engine_settings.h"
#include "render/frame_buffer.h"
#include "render/render_modes.h"
#include "render/render_state.h"
#include "render/walls.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"
#include "ui/ui_state.h"

namespace {

// Paints single walls with render_walls into a private, black frame and compares the resulting
// pixels with hand-worked values. A test places wall codes in wall_map, often adds charge,
// velocity or fire values and find settings, renders, then reads the result back through at or
// cell. Those inputs are globals, so SetUp puts them back before each test, and a test that
// renders several cases clears the frame itself between them. Maps are indexed row first,
// [cy][cx], while the pixel helpers take x first, and a cell is 4 pixels wide and high. So
// wall_map[2][3] starts at pixel (12, 8).
class WallsTest : public testing::Test {
protected:
    void SetUp() override
    {
        test_default_engine_settings(); // no border walls from an earlier test's bframe
        sim_reset();
        find_mode = 0;
        display_mode = 0;
        show_hidden = 0;
        selected_left = 1;
        selected_right = 0;
        selected_alt = 0;
        // Black everywhere, so a non-zero pixel after rendering means that something painted it.
        frame.assign(screen_words, 0);
    }
    uint32_t at(int x, int y) const { return frame[y * screen_width + x]; }
    // The 4 x 4 pixels of cell (cx, cy), row by row.
    std::vector<uint32_t> cell(int cx, int cy) const
    {
        std::vector<uint32_t> v;
        for (int dy = 0; dy < 4; dy++)
            for (int dx = 0; dx < 4; dx++)
                v.push_back(at(cx * 4 + dx, cy * 4 + dy));
        return v;
    }
    // Counts lit pixels that do not belong to the given cell. It relies on a frame that was black
    // before rendering. The last two conditions also count anything lit at x 612 or beyond, or y
    // 384 or below, so painting outside the wall area shows up whichever cell is asked for.
    int changed_outside_cell(int cx, int cy) const
    {
        int n = 0;
        for (int y = 0; y < screen_height; y++)
            for (int x = 0; x < screen_width; x++)
                if (x / 4 != cx || y / 4 != cy || x >= 612 || y >= 384)
                    n += at(x, y) != 0;
        return n;
    }
    std::vector<uint32_t> frame;
};

// The table starts at code wall_first, so the code has to be shifted down before it can index.
// Codes below wall_first must not be passed.
uint32_t colour_of(int code)
{
    return wall_table[code - wall_first].colour;
}

TEST_F(WallsTest, WallFillsItsCellAndFadesWhileFindingSomethingElse)
{
    // Bit 0 of find_mode turns on the search for selected_left, and bit 3 (0x8) selects the
    // alternate look. Walls are searched for by code + 100. A wall that is not being searched for
    // has each channel divided by ten: 0x80 is 128, 128 / 10 = 12 = 0x0C.
    struct {
        int find, left;
        uint32_t expect;
    } cases[] = {
        {0, 1, 0x808080},
        {0x1, 1, 0x0C0C0C},                 // searching DUST: the wall fades
        {0x9, 1, 0x808080},                 // alternate look: no fading
        {0x1, WL_WALL + 100, 0xFF0000},     // searching this wall
    };
    for (auto &c : cases) {
        frame.assign(screen_words, 0);
        find_mode = c.find;
        selected_left = c.left;
        wall_map[0][0] = WL_WALL;
        render_walls(frame.data());
        EXPECT_EQ(cell(0, 0), std::vector<uint32_t>(16, c.expect)) << "find " << c.find;
        EXPECT_EQ(changed_outside_cell(0, 0), 0);
    }
}

TEST_F(WallsTest, FindColoursFollowTheButtonOrder)
{
    wall_map[2][3] = WL_FAN;
    // All three selections name the same wall, so the colour shows which active bit wins. With 0x7
    // bit 0 gives red; without it, bit 1 gives blue; bit 2 alone gives green.
    selected_left = selected_right = selected_alt = WL_FAN + 100;
    struct {
        int find;
        uint32_t expect;
    } cases[] = {{0x7, 0xFF0000}, {0x6, 0x0000FF}, {0x4, 0x00FF00}};
    for (auto &c : cases) {
        frame.assign(screen_words, 0);
        find_mode = c.find;
        render_walls(frame.data());
        // Pixel (12, 8) is the top left one of cell (3, 2), which the dot pattern of this wall
        // lights.
        EXPECT_EQ(at(12, 8), c.expect) << c.find;
    }
}

TEST_F(WallsTest, DotStylesAndToolsByCode)
{
    const uint32_t W = 1, o = 0; // placeholder marks turned into colours below
    // The masks list the cell row by row. The first three codes shift the dots of the third row
    // one pixel to the right, to columns 1 and 3, while the next two keep them in columns 0 and 2.
    // The last two codes must leave the cell black, because SetUp turned show_hidden off.
    struct {
        int code;
        uint32_t mask[16];
    } cases[] = {
        {WL_DETECTOR, {W, o, W, o, o, o, o, o, o, W, o, W, o, o, o, o}},
        {WL_FAN, {W, o, W, o, o, o, o, o, o, W, o, W, o, o, o, o}},
        {WL_GASWALL, {W, o, W, o, o, o, o, o, o, W, o, W, o, o, o, o}},
        {WL_LIQUIDWALL, {W, o, W, o, o, o, o, o, W, o, W, o, o, o, o, o}},
        {WL_ELECWALL2, {W, o, W, o, o, o, o, o, W, o, W, o, o, o, o, o}},
        {WL_SIGN, {o, o, o, o, o, o, o, o, o, o, o, o, o, o, o, o}},
        {WL_HEAT, {o, o, o, o, o, o, o, o, o, o, o, o, o, o, o, o}},
    };
    for (auto &c : cases) {
        frame.assign(screen_words, 0);
        sim_reset();
        wall_map[5][7] = (uint8_t)c.code;
        render_walls(frame.data());
        std::vector<uint32_t> expect;
        // A marked pixel must have the table colour of the wall, and an unmarked one must still be
        // black.
        for (uint32_t m : c.mask)
            expect.push_back(m ? colour_of(c.code) : 0);
        EXPECT_EQ(cell(7, 5), expect) << wall_table[c.code - wall_first].name;
        EXPECT_EQ(changed_outside_cell(7, 5), 0);
    }
}

TEST_F(WallsTest, ToolCodesShowOnlyWithHiddenItems)
{
    // With this set the whole cell is filled, even for WL_SIGN, which draws nothing in the test
    // above. Each pass overwrites the same cell, so the map needs no reset in between.
    show_hidden = 1;
    for (int code : {WL_SIGN, WL_ERASE, WL_AIR, WL_PROP, WL_DECO_SMDG}) {
        frame.assign(screen_words, 0);
        wall_map[1][1] = (uint8_t)code;
        render_walls(frame.data());
        EXPECT_EQ(cell(1, 1), std::vector<uint32_t>(16, colour_of(code))) << code;
    }
}

TEST_F(WallsTest, GravwallStripes)
{
    wall_map[3][4] = WL_GRAVWALL;
    render_walls(frame.data());
    const uint32_t W = 0xFFEE00, G = 0xAA9900, K = 0x202020;
    // The stripes run diagonally: (dx - dy) mod 4 gives W for 0, G for 1 and K for 2 and 3. At dx
    // 0, dy 3 that is -3 mod 4 = 1, hence the G that opens the last row. K is painted dark grey,
    // not left black.
    std::vector<uint32_t> expect = {W, G, K, K, K, W, G, K, K, K, W, G, G, K, K, W};
    EXPECT_EQ(cell(4, 3), expect);
}

TEST_F(WallsTest, ElectronicWallsShowTheirCharge)
{
    const uint32_t W = 0x808080, C = 0xC0C0C0, M = 0x808080, H = 0x242424, o = 0;
    // The pixels with even dx and even dy are treated apart in several of these looks. Charge
    // inverts the pattern of WL_EWALL, and for WL_EHOLE it moves the grey from those four pixels
    // to the other twelve.
    struct {
        int code, charged;
        std::vector<uint32_t> expect;
    } cases[] = {
        {WL_EWALL, 0, {W, W, W, W, W, o, W, o, W, W, W, W, W, o, W, o}},
        {WL_EWALL, 1, {o, o, o, o, o, W, o, W, o, o, o, o, o, W, o, W}},
        {WL_ELECWALL, 0, {C, M, C, M, M, M, M, M, C, M, C, M, M, M, M, M}},
        {WL_EHOLE, 0, {H, o, H, o, o, o, o, o, H, o, H, o, o, o, o, o}},
        {WL_EHOLE, 1, {o, H, o, H, H, H, H, H, o, H, o, H, H, H, H, H}},
    };
    for (auto &c : cases) {
        sim_reset();
        frame.assign(screen_words, 0);
        // Under EHOLE's black holes a lit background shows they are written.
        for (int i = 0; i < 16; i++)
            frame[(8 + i / 4) * screen_width + 8 + i % 4] = c.code == WL_EHOLE ? 0x111111 : 0;
        wall_map[2][2] = (uint8_t)c.code;
        elec_map[2][2] = (uint8_t)(c.charged ? 5 : 0);
        render_walls(frame.data());
        std::vector<uint32_t> expect = c.expect;
        // Without charge the gaps are not written, so the lit background must show through. With
        // charge the zeros stay in the expectation, since there the black is really painted.
        if (c.code == WL_EHOLE && !c.charged)
            for (auto &e : expect)
                e = e ? e : 0x111111;
        EXPECT_EQ(cell(2, 2), expect) << c.code << " charged " << c.charged;
    }
}

TEST_F(WallsTest, ElecwallGreyIsNotDimmedWhileFinding)
{
    find_mode = 0x1;
    // Column 1 of the map starts at x = 4. The wall is not the one searched for, yet just its
    // lighter pixels are divided by ten (192 / 10 = 19 = 0x13).
    wall_map[0][1] = WL_ELECWALL;
    render_walls(frame.data());
    EXPECT_EQ(at(4, 0), 0x131313u); // 0xC0 / 10
    EXPECT_EQ(at(5, 0), 0x808080u);
}

TEST_F(WallsTest, GlowPointHalosItsNeighboursAndClipsAtTheEdge)
{
    render_glow_point(frame.data(), 0, 0, 255, 255, 255);
    // The point itself is left alone; the light goes to its neighbours, more to the sides than to
    // the diagonals.
    EXPECT_EQ(at(0, 0), 0u);
    EXPECT_EQ(at(1, 0), 0x6F6F6Fu); // 255 * 112 >> 8
    EXPECT_EQ(at(0, 1), 0x6F6F6Fu);
    EXPECT_EQ(at(1, 1), 0x3F3F3Fu); // 255 * 64 >> 8
    // The last pixel of the 629 x 424 frame. Its right and lower neighbours do not exist and must
    // be skipped.
    render_glow_point(frame.data(), 628, 423, 255, 0, 0);
    EXPECT_EQ(at(627, 423), 0x6F0000u);
    EXPECT_EQ(at(627, 422), 0x3F0000u);
}

TEST_F(WallsTest, BlobModeHalosThePatternPixels)
{
    display_mode = DISP_BLOB;
    wall_map[5][5] = WL_DETECTOR; // pixels (20,20) (22,20) (21,22) (23,22)
    render_walls(frame.data());
    // Above (20,20): one side halo of the wall colour 0xFF8080.
    EXPECT_EQ(at(20, 19), (uint32_t)((255 * 112) >> 8 << 16 | (128 * 112) >> 8 << 8 | (128 * 112) >> 8));
    EXPECT_EQ(at(20, 20), 0xFF8080u);
    EXPECT_NE(at(21, 21), 0u);

    // Charged EHOLE keeps its four black holes after the halos.
    sim_reset();
    frame.assign(screen_words, 0);
    wall_map[5][5] = WL_EHOLE;
    elec_map[5][5] = 1;
    render_walls(frame.data());
    // The holes are the pixels with even offsets in the cell. Halos from the lit pixels around
    // them would brighten them if the black were not written last.
    EXPECT_EQ(at(20, 20), 0u);
    EXPECT_EQ(at(22, 22), 0u);
    EXPECT_NE(at(21, 20), 0u);
    EXPECT_NE(at(20, 19), 0u);
}

TEST_F(WallsTest, ChargedWallsLightTheFireLayer)
{
    wall_map[4][4] = WL_DETECTOR;
    wall_map[4][5] = WL_DETECTOR;
    wall_map[4][6] = WL_WALL; // no glow colour
    elec_map[4][4] = 3;
    elec_map[4][6] = 3;
    // Starting values chosen to tell adding from overwriting: green goes from 250 to the limit,
    // while blue starts at 0 and shows the bare amount, 8.
    fire_maps[0][4][4] = 10;
    fire_maps[1][4][4] = 250;
    render_walls(frame.data());
    EXPECT_EQ(fire_maps[0][4][4], 255);
    EXPECT_EQ(fire_maps[1][4][4], 255); // 250 + 32 saturates
    EXPECT_EQ(fire_maps[2][4][4], 8);
    for (int c = 0; c < 3; c++) {
        EXPECT_EQ(fire_maps[c][4][5], 0) << "uncharged";
        EXPECT_EQ(fire_maps[c][4][6], 0) << "no glow colour";
    }
    // The glow is the table's, not the find colour.
    find_mode = 0x1;
    // Both strong channels are at 255 by now, so without clearing them the second render could not
    // show its own contribution.
    memset(fire_maps, 0, sizeof(fire_maps));
    render_walls(frame.data());
    EXPECT_EQ(fire_maps[0][4][4], 255);
    EXPECT_EQ(fire_maps[1][4][4], 32);
}

TEST_F(WallsTest, StreamlineInStillAirSaturatesOneDot)
{
    // Cell (10, 10) covers pixels 40 to 43 both ways, and its line starts at (42, 42). With no
    // velocity each step falls on that same pixel.
    wall_map[10][10] = WL_STREAM;
    render_walls(frame.data());
    // 1024 adds of grey 64 reach white; the mark's full pixel then blends
    // white at alpha 128 over it.
    EXPECT_EQ(at(42, 42), 0xFEFEFEu);
    EXPECT_EQ(at(43, 44), 0u);
    EXPECT_EQ(at(46, 42), 0u);
}

TEST_F(WallsTest, StreamlineStopsAtTheEdgeOfTheArea)
{
    // A uniform field keeps the line on row 42, so each pixel it crosses gets a single add.
    for (int cy = 0; cy < cell_rows; cy++)
        for (int cx = 0; cx < cell_cols; cx++)
            velocity_x_map[cy][cx] = 8.0f; // one pixel per step to the right
    // The line starts at x = 602. The pixels checked lie beyond the wall's own cell, and 611 is
    // the last column of the area.
    wall_map[10][150] = WL_STREAM;
    render_walls(frame.data());
    for (int x = 605; x <= 611; x++)
        EXPECT_EQ(at(x, 42), 0x3F3F3Fu) << x; // (64 * 255) >> 8
    EXPECT_EQ(at(612, 42), 0u);
}

TEST_F(WallsTest, StreamlineStopsOnlyAtStreamCellsOffItsRowAndColumn)
{
    for (int cy = 0; cy < cell_rows; cy++)
        for (int cx = 0; cx < cell_cols; cx++)
            velocity_x_map[cy][cx] = 8.0f;
    wall_map[10][10] = WL_STREAM;
    wall_map[10][12] = WL_STREAM; // same row: passed through
    render_walls(frame.data());
    // Here just the first line has passed, since the second one starts at x = 50.
    EXPECT_EQ(at(47, 42), 0x3F3F3Fu);
    EXPECT_EQ(at(60, 42), 0x7E7E7Eu); // both lines: 63, then (63 * 255 + 64 * 255) >> 8

    sim_reset();
    frame.assign(screen_words, 0);
    for (int cy = 0; cy < cell_rows; cy++)
        for (int cx = 0; cx < cell_cols; cx++)
            velocity_x_map[cy][cx] = velocity_y_map[cy][cx] = 8.0f;
    // Still air in the diagonal STREAM cell: a line that did not stop there
    // would stay on its first pixel and brighten it 1024 times.
    velocity_x_map[12][12] = velocity_y_map[12][12] = 0.0f;
    wall_map[10][10] = WL_STREAM;
    wall_map[12][12] = WL_STREAM;
    render_walls(frame.data());
    EXPECT_EQ(at(47, 47), 0x3F3F3Fu);
    // The line paints the first pixel of the cell it stops in. The other wall's own line stays at
    // (50, 50) and adds nothing here.
    EXPECT_EQ(at(48, 48), 0x3F3F3Fu);
}

TEST_F(WallsTest, RunawayVelocitiesEndTheLine)
{
    // A huge value and a NaN, each in the cell where a line starts, so the very first step leads
    // to an unusable position.
    velocity_x_map[10][10] = 1e30f;
    velocity_x_map[20][20] = __builtin_nanf("");
    wall_map[10][10] = WL_STREAM;
    wall_map[20][20] = WL_STREAM;
    render_walls(frame.data());
    // One add of grey 64, then the mark's full pixel at alpha 128.
    EXPECT_EQ(at(42, 42), 0x9E9E9Eu);
    EXPECT_EQ(at(82, 82), 0x9E9E9Eu);
}

} // namespace
