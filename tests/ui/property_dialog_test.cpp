// The property tool dialog: how each kind of value text is read, what is
// refused, and the dialog worked by real clicks and keys (xdotool on a
// private Xvfb) feeding the PROP tool's flood fill.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <string>
#include <thread>

#include "../xvfb_display.h"
#include "app/app_state.h"
#include "render/frame_buffer.h"
#include "render/window.h"
#include "sim/element_table.h"
#include "sim/flood_fill.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"
#include "ui/property_dialog.h"
#include "ui/ui_state.h"

namespace {

// The parser tests hand a text and a list position to ui_parse_property_value and check the return
// value, the bytes written and the error text. The dialog test goes the whole way: a second thread
// plays clicks and keys while ui_show_property_dialog blocks the test's own thread, and the
// accepted value ends up in the prop_tool_ globals that a TOOL_PROP flood fill then applies. The
// enumerators are positions in the dialog's list, used both as parser entries and to work out
// which row to click, so their order must match the list, with vy before vx.
enum { e_type, e_life, e_ctype, e_temp, e_tmp, e_tmp2, e_vy, e_vx, e_x, e_y, e_dcolour, e_flags };

// Copies the bytes in host order, which avoids the alignment and aliasing trouble of casting the
// byte pointer.
uint32_t as_word(const uint8_t v[4])
{
    uint32_t u;
    memcpy(&u, v, 4);
    return u;
}

float as_float(const uint8_t v[4])
{
    float f;
    memcpy(&f, v, 4);
    return f;
}

TEST(PropertyValue, IntegerColourAndElementTexts)
{
    struct {
        int entry;
        const char *text;
        uint32_t word;
    } cases[] = {
        {e_life, "-12", (uint32_t)-12},
        {e_tmp2, "7 apples", 7}, // read as "%d" reads it
        {e_dcolour, "#FF", 255},
        {e_dcolour, "0xff00ff00", 0xFF00FF00u},
        {e_dcolour, "0XFF", 0}, // only a lower-case x is hexadecimal; "%d" reads the 0
        {e_flags, "300", 300},
    };
    for (const auto &c : cases) {
        uint8_t v[4] = {0, 0, 0, 0};
        const char *error = nullptr;
        // The assertion ends the test at the first refused text, so the bytes are compared only
        // after a successful parse.
        ASSERT_EQ(ui_parse_property_value(c.entry, c.text, v, &error), 1) << c.text;
        EXPECT_EQ(as_word(v), c.word) << c.text;
    }

    struct {
        int entry;
        const char *text;
        uint8_t byte;
    } elements[] = {
        {e_ctype, "DUST", EL_DUST},
        {e_ctype, "1", 1},
        {e_ctype, "watr", EL_WATR},
        {e_ctype, "257", 1}, // ctype takes the lowest byte
        {e_type, "180", 180},
    };
    for (const auto &c : elements) {
        // The 0xAA filling makes stray writes visible: 257 is 0x101, so v[0] becomes 1, and a
        // wider write would also change v[1].
        uint8_t v[4] = {0xAA, 0xAA, 0xAA, 0xAA};
        const char *error = nullptr;
        ASSERT_EQ(ui_parse_property_value(c.entry, c.text, v, &error), 1) << c.text;
        EXPECT_EQ(v[0], c.byte) << c.text;
        EXPECT_EQ(v[1], 0xAA) << "a byte format writes one byte only";
    }

    uint8_t v[4];
    const char *error = nullptr;
    ASSERT_EQ(ui_parse_property_value(e_temp, "373.15", v, &error), 1);
    EXPECT_FLOAT_EQ(as_float(v), 373.15f);
}

TEST(PropertyValue, RefusedTextsSayWhy)
{
    // With 180 accepted above, 181 and 0 mark both ends of the number range. "-5" gets the name
    // error, so a leading minus is not taken as a number. The last two rows lie just outside the
    // list on either side.
    struct {
        int entry;
        const char *text, *error;
    } cases[] = {
        {e_type, "200", "Invalid element number"},
        {e_type, "181", "Invalid element number"},
        {e_type, "0", "Invalid element number"},
        {e_type, "99999999999999999999", "Invalid element number"},
        {e_type, "-5", "Invalid element name"},
        {e_type, "NONE", "Invalid element name"},
        {e_ctype, "NOTANELEMENT", "Invalid element name"},
        {e_ctype, "", "Invalid element name"},
        {e_life, "", "Invalid value"},
        {e_tmp, "abc", "Invalid value"},
        {e_temp, "hot", "Invalid value"},
        {e_x, "nan", "Invalid value"},
        {e_y, "inf", "Invalid value"},
        {e_dcolour, "#zz", "Invalid value"},
        {e_flags, "red", "Invalid value"},
        {-1, "1", "Invalid property"},
        {prop_entry_count, "1", "Invalid property"},
    };
    for (const auto &c : cases) {
        uint8_t v[4] = {0, 0, 0, 0};
        // Starting from null means a refusal that sets no message fails the comparison too.
        const char *error = nullptr;
        EXPECT_EQ(ui_parse_property_value(c.entry, c.text, v, &error), 0) << c.text;
        EXPECT_STREQ(error, c.error) << c.text;
    }
}

// List rows: the open list of 12 entries starts at row 57, 16 rows each.
int entry_row(int entry)
{
    // The added 8 is half a row, so the click lands mid-row: e_temp is 3, giving 57 + 48 + 8 =
    // 113.
    return 57 + 16 * entry + 8;
}

// The display must run before SDL opens a window on it, and the window must exist before xdotool
// can find it. TearDown goes the other way, so SDL lets go of the display before the server stops.
struct PropertyDialogX11 : testing::Test {
    xvfb_display x;
    std::string window;

    void SetUp() override
    {
        ASSERT_EQ(x.start("800x600x24"), 1) << "Xvfb did not start";
        // The input state is global, so keys or buttons left by an earlier test would otherwise
        // carry over.
        memset(&input_state, 0, sizeof(input_state));
        fastquit = 0;
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        window_scale = 1;
        ASSERT_EQ(gfx_open_window(), 1);
        // SDL 1.2 leaves the character code of key events at zero until this is switched on, and
        // typed text depends on it.
        SDL_EnableUNICODE(1);
        FILE *p = popen("xdotool search --name \"Orwen5's Mod\" 2>/dev/null", "r");
        ASSERT_NE(p, nullptr);
        char id[64] = {0};
        // Only the first matching id is kept, without its newline. If nothing is found, window
        // stays empty and the assertion below stops the test.
        if (fgets(id, sizeof(id), p))
            window = std::string(id, strcspn(id, "\n"));
        pclose(p);
        ASSERT_FALSE(window.empty());
        sim_reset();
    }
    void TearDown() override
    {
        SDL_Quit();
        x.stop();
        sim_reset();
    }

    // Chooses the entry, types the value into the emptied box and presses
    // Enter; `after` runs once the dialog ended (the error box's key).
    void choose(int entry, const std::string &typed, const std::string &after = "")
    {
        // Three clicks come before the typing: one opens the list, one picks the row and one goes
        // to the value box.
        std::string steps = "mousemove --window @W 300 160;mousedown 1;mouseup 1;"
                            "mousemove --window @W 300 " +
                            std::to_string(entry_row(entry)) +
                            ";mousedown 1;mouseup 1;"
                            "mousemove --window @W 414 181;mousedown 1;mouseup 1;"
                            "type --delay 120 " +
                            typed + ";key Return";
        if (!after.empty())
            steps += ";" + after;
        // The player thread holds the address of done, so it has to be joined before this function
        // returns.
        std::atomic<int> done(0);
        std::thread t = xvfb_play_xdotool(window, steps, &done, 200, 30);
        ui_show_property_dialog(video_buffer);
        done = 1;
        t.join();
    }
};

TEST_F(PropertyDialogX11, TempOfAWaterBodyByTheFillAndTypeTwoHundredRefused)
{
    for (int y = 100; y < 110; y++)
        for (int x = 100; x < 120; x++)
            ASSERT_GE(sim_create_particle(create_unchecked, x, y, EL_WATR), 0);
    // The water covers columns 100 to 119, so ten empty columns separate it from the stone and a
    // connected fill cannot reach it.
    int stone = sim_create_particle(create_unchecked, 130, 100, EL_STNE);
    float stone_temp = parts[stone].temp;

    choose(e_temp, "400");
    ASSERT_NE(prop_tool_value, nullptr);
    EXPECT_EQ(prop_tool_format, 2);
    sim_flood_fill(105, 105, TOOL_PROP, -1, -1, 0);
    for (int y = 100; y < 110; y++)
        for (int x = 100; x < 120; x++)
            ASSERT_FLOAT_EQ(parts[particle_map[y][x] >> 8].temp, 400.0f) << x << "," << y;
    EXPECT_EQ(parts[stone].temp, stone_temp) << "the fill stays on the body it started in";

    // Pointer, offset and format together describe what the tool writes, so all three must survive
    // a refused value.
    const void *kept = prop_tool_value;
    int offset = prop_tool_offset;
    choose(e_type, "200", "key Return"); // dismisses "Invalid element number"
    EXPECT_EQ(prop_tool_value, kept) << "the refused value replaced the tool's";
    EXPECT_EQ(prop_tool_offset, offset);
    EXPECT_EQ(prop_tool_format, 2);
    // The tool still holds the temperature, so this fill leaves the type alone. Had 200 been
    // accepted, the cell would no longer be water.
    sim_flood_fill(105, 105, TOOL_PROP, -1, -1, 0);
    EXPECT_EQ(parts[particle_map[105][105] >> 8].type, EL_WATR);
}

} // namespace
