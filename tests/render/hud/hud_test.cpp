// The HUD: layouts, the top line, the particle and coordinates texts, the
// boxes' fade and placement, and the wavelength bar.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "app/app_state.h"
#include "app/selection.h"
#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/hud/hud.h"
#include "render/hud/play_stats.h"
#include "render/render_state.h"
#include "sim/element_table.h"
#include "sim/life.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"
#include "ui/bottom_bar.h"
#include "ui/frame_limiter.h"
#include "ui/ui_state.h"

namespace {

// Shared state for the HUD tests. hud_layout is a working copy of the table chosen by style and
// debug mode, so a test calls use() first and edits slots afterwards; the next use() overwrites
// those edits.
struct Hud : testing::Test {
    // Also called directly by CursorTexts to start a case afresh, so it has to work repeatedly
    // within one test.
    void SetUp() override
    {
        sim_reset();
        hud_reset_layouts();
        hud_style = 1;
        debug_mode = 0;
        hud_select_layout();
        replace_mode = 0;
        find_mode = 0;
        grid_size = 0;
        input_state.modifiers = 0;
        zoom_state = zoom_select = 0;
        tip_alpha = 0;
        hud_wavelength = 0;
        part_count = 0;
        life_generation = 0;
        gravityMode = airMode = 0;
        aheat_enable = 0;
    }
    // Puts the default style and layout back, so code that runs after this fixture does not see a
    // test's choice.
    void TearDown() override
    {
        sim_reset();
        hud_style = 1;
        debug_mode = 0;
        hud_reset_layouts();
        hud_select_layout();
    }
    void use(int style, int debug)
    {
        hud_style = style;
        debug_mode = debug;
        hud_select_layout();
    }
    // Builds a particle by hand in slot i, bypassing the creation code and leaving part_count
    // alone. The map entry is what lets the HUD find it under the cursor, so x and y have to lie
    // inside the map. 293.15 K is the 20.00 C in the expected texts.
    particle *place(int i, int t, int x, int y)
    {
        particle *p = &parts[i];
        memset(p, 0, sizeof(*p));
        p->type = t;
        p->x = (float)x;
        p->y = (float)y;
        p->temp = 293.15f;
        particle_map[y][x] = map_word(i, t);
        return p;
    }
};

TEST_F(Hud, LayoutsSelectedByStyleAndDebugMode)
{
    struct {
        int style, debug;
        const int *stored;
    } cases[] = {
        {0, 0, hud_normal}, {0, 1, hud_debug}, {1, 0, hud_modnormal}, {1, 1, hud_moddebug},
        {2, 0, hud_normal},
    };
    for (auto &c : cases) {
        use(c.style, c.debug);
        EXPECT_EQ(memcmp(hud_layout, c.stored, sizeof(hud_layout)), 0) << c.style << c.debug;
    }
    // Spot checks of the built-in tables.
    EXPECT_EQ(hud_modnormal[0], 1);
    EXPECT_EQ(hud_normal[0], 0);
    // This slot holds the number of decimals of the frame rate, hence FPS:60.00 in the modded
    // debug line.
    EXPECT_EQ(hud_moddebug[3], 2);
    EXPECT_EQ(hud_moddebug[18], 4);
    EXPECT_EQ(hud_normal[9], 1);
    EXPECT_EQ(hud_modnormal[49], 1);
}

TEST_F(Hud, TopLine)
{
    // Each row changes at most one slot of the chosen layout. Slot 0 is the version, 1 the build,
    // 2 the frame rate and 5 the generation. The build's wording depends on slot 0: after a
    // version it is a bare (192), without one it reads Build 192.
    struct {
        int style, debug;
        int slot, value; // one slot changed, -1 none
        const char *text;
    } cases[] = {
        {0, 0, -1, 0, "FPS:60"},
        {1, 0, -1, 0, "Version 83.0 FPS:60"},
        {1, 0, 1, 1, "Version 83.0 (192) FPS:60"},
        {1, 0, 0, 0, "FPS:60"},
        {0, 0, 1, 1, "Build 192 FPS:60"},
        {1, 1, -1, 0, "Version 83.0 (192) FPS:60.00 Parts:0"},
        {0, 1, -1, 0, "Build 192 FPS:60 Parts:0 Gravity:0 Air:0"},
        {1, 0, 5, 1, "Version 83.0 FPS:60 Generation:0"},
        {1, 0, 2, 0, "Version 83.0"},
    };
    for (auto &c : cases) {
        use(c.style, c.debug);
        // Edits the working copy after use() has loaded it, so a change does not leak into the
        // next row.
        if (c.slot >= 0)
            hud_layout[c.slot] = c.value;
        hud_build_top_line(60.0f);
        EXPECT_STREQ(hud_top_text, c.text) << c.style << c.debug << " slot " << c.slot;
    }
}

TEST_F(Hud, TopLineMarksAndGrid)
{
    use(0, 0);
    replace_mode = 1;
    input_state.modifiers = mod_caps;
    find_mode = 1;
    grid_size = 3;
    // 59.6 is rounded, not cut, when no decimals are shown, so the line reads 60.
    hud_build_top_line(59.6f);
    EXPECT_STREQ(hud_top_text, "FPS:60 [REPLACE MODE] [CAPS LOCK] [FIND] [GRID: 3]");
    find_mode = 8; // the alternate look alone finds nothing
    replace_mode = 0;
    input_state.modifiers = 0;
    hud_build_top_line(59.6f);
    EXPECT_STREQ(hud_top_text, "FPS:60 [GRID: 3]");
}

TEST_F(Hud, TopLineDateAndPlayTimes)
{
    use(1, 0);
    hud_layout[37] = 1; // time of day
    hud_build_top_line(60.0f);
    std::string line = hud_top_text;
    // The time is unknown to the test, so only its surroundings are checked: the line starts with
    // the version and a comma, and the clock ends in the M of AM or PM.
    EXPECT_EQ(line.rfind("Version 83.0, ", 0), 0u) << line;
    EXPECT_NE(line.find("M, FPS:60"), std::string::npos) << line;

    // A day slot of 2 shows the date only when it is not today: nothing here.
    use(1, 0);
    hud_layout[36] = 2;
    hud_build_top_line(60.0f);
    EXPECT_STREQ(hud_top_text, "Version 83.0 FPS:60");

    use(1, 0);
    // The live frame rate is switched off so that the line holds only the version and the three
    // statistics.
    hud_layout[2] = 0;
    hud_layout[39] = hud_layout[40] = hud_layout[41] = 1;
    // Milliseconds: 3723004 is 62 minutes and 3 seconds, with the last 4 ms dropped. Added to the
    // stored 3000000000 it makes 3003723 whole seconds, which is 834 hours, 22 minutes and 3
    // seconds. The average is 100.0 / 4 = 25.00.
    frame_limiter.last_tick = 3723004;
    play_time_stored = 3000000000LL; // beyond 32 bits
    play_frames = 4;
    play_fps_sum = 100.0;
    hud_build_top_line(60.0f);
    EXPECT_STREQ(hud_top_text, "Version 83.0 Time Played: 62 minutes, 3 seconds Total Time Played: "
                               "834 hours, 22 minutes, 3 seconds Average FPS: 25.00");
    // SetUp does not touch the play counters, so they are cleared here for the tests that follow.
    frame_limiter.last_tick = 0;
    play_time_stored = 0;
    play_frames = 0;
    play_fps_sum = 0;
}

TEST_F(Hud, HugeDecimalCountsStayInTheBuffers)
{
    use(1, 1);
    // These slots are decimal counts. Passed on unchecked, two thousand million digits would
    // overrun any of the text buffers.
    for (int s : {3, 18, 23, 25, 27, 31, 33, 35, 42, 44})
        hud_layout[s] = 2000000000;
    hud_layout[22] = hud_layout[24] = hud_layout[32] = hud_layout[34] = hud_layout[43] = 1;
    aheat_enable = 1;
    place(3, EL_WATR, 100, 100);
    hud_build_top_line(60.0f);
    hud_build_cursor_info(100, 100);
    // Strictly less, because the terminating zero needs a place as well.
    EXPECT_LT(strlen(hud_top_text), (size_t)hud_top_size);
    EXPECT_LT(strlen(hud_particle_text), (size_t)hud_particle_size);
    EXPECT_LT(strlen(hud_coords_text), (size_t)hud_coords_size);
    std::string line = hud_top_text;
    // The space after the zeros shows that the count was cut to a limit and that the rest of the
    // line still follows.
    EXPECT_NE(line.find("FPS:60.00000000000000000000 "), std::string::npos) << line;
    aheat_enable = 0;
}

TEST_F(Hud, CursorTexts)
{
    // A slot of -1 leaves the layout alone. The ctype is shown by name when it is an element, as
    // in WATR (DUST). Otherwise the modded debug style prints the number, such as 500 or -3, and
    // the normal one leaves the brackets empty. Lava is named after its ctype, and a pipe shows
    // the element held in its tmp.
    struct {
        int style, debug;
        int type, ctype, tmp;
        int slot, value;
        const char *particle_text;
    } cases[] = {
        {0, 0, EL_WATR, 0, 0, -1, 0, "WATR, Temp: 20.00 C, Pressure: 0.00"},
        {1, 1, EL_WATR, 0, 0, -1, 0, "WATR (), Temp: 20.0000 C, Life: 0, Pressure: 0.0000"},
        {0, 1, EL_LIFE, 0, 0, -1, 0, "LIFE (GOL), Temp: 20.00 C, Life: 0, Tmp: 0, Pressure: 0.00"},
        {0, 1, EL_LIFE, 0, 0, 49, 1, "GOL, Temp: 20.00 C, Life: 0, Tmp: 0, Pressure: 0.00"},
        {0, 0, EL_LAVA, EL_STNE, 0, -1, 0, "Molten STNE, Temp: 20.00 C, Pressure: 0.00"},
        {0, 1, EL_PHOT, 0x3FFFFFFF, 0, -1, 0, "PHOT (), Temp: 20.00 C, Life: 0, Tmp: 0, Pressure: 0.00"},
        {0, 1, EL_PIPE, 0, EL_WATR, -1, 0, "PIPE (WATR), Temp: 20.00 C, Life: 0, Tmp: 2, Pressure: 0.00"},
        {1, 1, EL_WATR, 500, 0, -1, 0, "WATR (500), Temp: 20.0000 C, Life: 0, Pressure: 0.0000"},
        {1, 1, EL_WATR, -3, 0, -1, 0, "WATR (-3), Temp: 20.0000 C, Life: 0, Pressure: 0.0000"},
        {0, 1, EL_WATR, 900, 0, -1, 0, "WATR (), Temp: 20.00 C, Life: 0, Tmp: 0, Pressure: 0.00"},
        {1, 0, EL_WATR, EL_DUST, 0, 10, 0, "Temp: 20.00 C, Pressure: 0.00"},
        {1, 0, EL_WATR, EL_DUST, 0, 11, 1, "WATR (DUST), Temp: 20.00 C, Pressure: 0.00"},
        {0, 0, EL_WATR, 0, 0, 17, 1, "WATR, Temp: 20.00 C, Temp: 293.15 K, Pressure: 0.00"},
    };
    for (auto &c : cases) {
        // Clears the previous row's particle, layout edit and wavelength, since every row reuses
        // slot 7 and the same pixel.
        SetUp();
        use(c.style, c.debug);
        if (c.slot >= 0)
            hud_layout[c.slot] = c.value;
        // place() zeroes the slot, so ctype and tmp have to be set after it.
        particle *p = place(7, c.type, 50, 60);
        p->ctype = c.ctype;
        p->tmp = c.tmp;
        hud_build_cursor_info(50, 60);
        EXPECT_STREQ(hud_particle_text, c.particle_text) << c.type << " slot " << c.slot;
    }
    SetUp();
    use(0, 1);
    place(7, EL_PHOT, 50, 60)->ctype = 0x3FFFFFFF;
    hud_build_cursor_info(50, 60);
    // The photon's ctype is handed to the drawing step as the bit mask of the wavelength bar.
    // SetUp had set it to 0, so the value comes from this call.
    EXPECT_EQ(hud_wavelength, 0x3FFFFFFF);
    EXPECT_STREQ(hud_coords_text, "#7, X:50 Y:60");
}

TEST_F(Hud, EmptyPixelsWallsAndOutside)
{
    use(1, 1);
    // Outside the simulation there is no cell to read, so the pressure is left out, while the
    // coordinates are printed as given.
    hud_build_cursor_info(-5, 10);
    EXPECT_STREQ(hud_particle_text, "Empty");
    EXPECT_STREQ(hud_coords_text, "X:-5 Y:10");

    hud_build_cursor_info(20, 20);
    EXPECT_STREQ(hud_particle_text, "Empty, Pressure: 0.0000");
    EXPECT_STREQ(hud_coords_text, "X:20 Y:20") << "no index without a particle";

    // Cell (5, 5) starts at pixel (20, 20), the point queried. The wall's name replaces Empty.
    wall_map[5][5] = WL_WALL;
    hud_build_cursor_info(20, 20);
    EXPECT_STREQ(hud_particle_text, "WALL, Pressure: 0.0000");
    use(0, 0); // wall names off
    hud_build_cursor_info(20, 20);
    EXPECT_STREQ(hud_particle_text, "Empty, Pressure: 0.00");
}

TEST_F(Hud, InvisiblePipeLinkIsChecked)
{
    use(0, 0);
    place(9, EL_WATR, 30, 30);
    particle *p = place(4, EL_PINV, 31, 30);
    // tmp2 holds a map word, index and type together, naming the particle inside the pipe. The HUD
    // then describes that particle instead of the pipe.
    p->tmp2 = map_word(9, EL_WATR);
    hud_build_cursor_info(31, 30);
    EXPECT_STREQ(hud_particle_text, "WATR, Temp: 20.00 C, Pressure: 0.00");
    // Links that have to be refused: an index with all its upper bits set, type 250 for slot 9
    // although that slot holds WATR, and all bits set. The text then falls back to the pipe's own
    // name.
    struct {
        int32_t tmp2;
    } bad[] = {{(int32_t)0xFFFFFF00 | EL_WATR}, {map_word(9, 250)}, {-1}};
    for (auto &b : bad) {
        p->tmp2 = b.tmp2;
        hud_build_cursor_info(31, 30);
        EXPECT_STREQ(hud_particle_text, "PINV, Temp: 20.00 C, Pressure: 0.00") << b.tmp2;
    }
}

uint32_t px(int x, int y)
{
    return video_buffer[y * screen_width + x];
}

// Counts the pixels that are not black in a rectangle, both corners included. It only makes sense
// on a frame that was cleared to zero first.
int lit(int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            n += px(x, y) != 0;
    return n;
}

// The boxes are dark and translucent, so their alpha can be read only from how much they dim a
// bright frame.
void fill_white(void)
{
    for (int k = 0; k < screen_words; k++)
        video_buffer[k] = 0xFFFFFF;
}

TEST_F(Hud, TopLineFadesInAtTheEndOfTheIntro)
{
    use(1, 0);
    hud_build_top_line(60.0f);
    // Empties the other two texts so that the top line alone is drawn.
    hud_particle_text[0] = hud_coords_text[0] = 0;
    fill_white();
    // The argument is what remains of the intro: 2047 still hides the HUD, 25 shows the box at
    // half strength and 0 at full.
    hud_draw(2047);
    EXPECT_EQ(px(13, 13), 0xFFFFFFu) << "nothing shows during the intro";
    fill_white();
    hud_draw(0);
    // A black box of alpha 125 over white leaves about 255 - 125 = 130. The tolerance of 2 allows
    // for rounding in the blend.
    int grey = px(13, 13) & 0xFF;
    EXPECT_NEAR(grey, 255 - 125, 2) << "box alpha 125";
    fill_white();
    hud_draw(25);
    EXPECT_NEAR(px(13, 13) & 0xFF, 255 - 62, 2) << "half way: alpha 62";
}

TEST_F(Hud, ParticleBoxPlacementAndWavelengthBar)
{
    use(0, 1);
    place(7, EL_PHOT, 50, 60)->ctype = 1; // bit 0 only: the right-most column
    hud_build_cursor_info(50, 60);
    int w1 = gfx_measure_text(hud_particle_text);
    memset(video_buffer, 0, sizeof(uint32_t) * screen_words);
    hud_draw(0);
    // The text ends at x = 596, so its start depends on its measured width. The box and the bar
    // begin 4 pixels further left, and the bar's column 29 stands for bit 0.
    int x = 596 - w1;
    EXPECT_EQ(px(x - 4 + 29, 11), px(x - 4 + 29, 12));
    EXPECT_NE(px(x - 4 + 29, 11), 0x404040u) << "bit 0 lights the right end";
    EXPECT_EQ(px(x - 4, 11), 0x404040u);
    EXPECT_EQ(px(x - 4 + 30, 11), 0u) << "the bar is 30 wide";
    // Drawing consumes the mask, so the cursor text has to be built again before each draw that
    // should show the bar.
    EXPECT_EQ(hud_wavelength, 0) << "cleared after drawing";

    // With the zoom window the box moves down, and left when the zoom looks
    // at the right half.
    zoom_state = 1;
    // A source at x = 400 is in the right half, which sends the box to the left side.
    zoom_source_x = 400;
    hud_build_cursor_info(50, 60);
    memset(video_buffer, 0, sizeof(uint32_t) * screen_words);
    hud_draw(0);
    EXPECT_GT(lit(16, 270, 200, 279), 20) << "the text at the left, lower down";
    EXPECT_EQ(lit(300, 11, 611, 27), 0) << "nothing at the top right";
    zoom_state = 0;
    // SetUp resets the zoom state but not the source position, so it is put back here.
    zoom_source_x = 298;
}

TEST(WavelengthBar, ColoursOfTheBits)
{
    // Static because a whole frame is large for the stack. It is cleared on the next line, since a
    // static array keeps its content between runs.
    static uint32_t buf[screen_words];
    memset(buf, 0, sizeof(buf));
    // Bit b lands in column 100 + 29 - b, so bits 0, 15 and 29 appear at x = 129, 114 and 100.
    // Each set bit's colour comes from a five-bit window around it, clipped at 255.
    gfx_draw_wavelength_bar(buf, 100, 50, 3, (1 << 0) | (1 << 15) | (1 << 29));
    // Bit 0: window 31 >> 2 = 7, three blue bits: 624 / 4 * 3 = 468 -> 255.
    EXPECT_EQ(buf[50 * screen_width + 129], 0x0000FFu);
    // Bit 15: window bits 13..17, green only: 624 / 6 * 5 = 520 -> 255.
    EXPECT_EQ(buf[52 * screen_width + 114], 0x00FF00u);
    // Bit 29: window bits 27..31, of which 27..29 red: 624 / 4 * 3 -> 255.
    EXPECT_EQ(buf[51 * screen_width + 100], 0xFF0000u);
    // Column 101 is bit 28, which is clear. It stays at the bar's grey although its neighbour, bit
    // 29, is set.
    EXPECT_EQ(buf[50 * screen_width + 101], 0x404040u);
    EXPECT_EQ(buf[53 * screen_width + 129], 0u) << "h rows only";
    // Clipped at the frame's edge.
    gfx_draw_wavelength_bar(buf, 610, 422, 5, -1);
}

} // namespace
