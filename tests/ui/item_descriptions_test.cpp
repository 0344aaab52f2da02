// Item descriptions, the date formats and the display presets.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "../program_session.h"
#include "app/app_state.h"
#include "app/frame_loop.h"
#include "app/prefs.h"
#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/hud/hud.h"
#include "render/render_modes.h"
#include "render/render_state.h"
#include "sim/element_table.h"
#include "sim/sim_state.h"
#include "ui/element_menu.h"
#include "ui/item_descriptions.h"
#include "ui/menu_items.h"
#include "ui/ui_state.h"

namespace {

// Runs in UTC, so that the dates below are the same everywhere.
struct Dates : testing::Test {
    saved_env tz;
    void SetUp() override
    {
        tz.save("TZ");
        setenv("TZ", "UTC", 1);
        tzset();
        date_format = 7;
    }
    void TearDown() override
    {
        date_format = 7;
        // TZ has to be back before tzset runs, or the C library would read UTC again and keep it
        // for later tests.
        tz.restore();
        tzset();
    }
    // The formatter takes the time as decimal text and hands back a string that is freed here. A
    // NULL result becomes "(null)", since a std::string cannot be built from NULL and the failed
    // comparison stays readable.
    std::string short_form(long long when)
    {
        char text[32];
        snprintf(text, sizeof(text), "%lld", when);
        char *out = NULL;
        ui_format_date_time_short(text, &out);
        std::string s = out ? out : "(null)";
        free(out);
        return s;
    }
    std::string full_form(long long when, int date, int year, int time)
    {
        char text[32];
        snprintf(text, sizeof(text), "%lld", when);
        char *out = NULL;
        ui_format_date_time(text, &out, date, year, time);
        std::string s = out ? out : "(null)";
        free(out);
        return s;
    }
    // Today at the given hour, minute and second.
    long long today_at(int h, int m, int s)
    {
        time_t now = time(NULL);
        struct tm t;
        gmtime_r(&now, &t);
        t.tm_hour = h;
        t.tm_min = m;
        t.tm_sec = s;
        // timegm reads the fields as UTC, matching gmtime_r above, so only the time of day differs
        // from now.
        return (long long)timegm(&t);
    }
};

TEST_F(Dates, ShortFormByDateFormat)
{
    // 1300000000 is Sunday 13 March 2011, 07:06:40 UTC. A day of 13 cannot be taken for a month,
    // so swapped day and month orders show up.
    struct {
        int format;
        const char *text;
    } cases[] = {
        {0, "Sun Mar 13 2011 7:06:40 AM"}, {1, "Sun 3/13/11 7:06:40 AM"},
        {2, "Sun 13/3/11 7:06:40 AM"},     {3, "Mar 13 2011 7:06:40 AM"},
        {5, "13/3/11 7:06:40 AM"},         {6, "Sun Mar 13 2011"},
        {7, "Sun 3/13/11"},                {8, "Sun 13/3/11"},
        {9, "Mar 13 2011"},                {10, "3/13/11"},
        {11, "13/3/11"},
    };
    for (auto &c : cases) {
        date_format = c.format;
        EXPECT_EQ(short_form(1300000000), c.text) << c.format;
    }
    // Six hours later it is 13:06:40, which checks the step from 13 to 1 PM on a date that is not
    // today.
    date_format = 1;
    EXPECT_EQ(short_form(1300000000 + 6 * 3600), "Sun 3/13/11 1:06:40 PM");
}

TEST_F(Dates, TodayShowsOnlyTheTime)
{
    // The edges of the 12-hour clock: hour 0 and hour 12 both print as 12, and only AM or PM tells
    // them apart.
    struct {
        int h, m, s;
        const char *text;
    } cases[] = {
        {15, 4, 5, "3:04:05 PM"}, {0, 0, 0, "12:00:00 AM"}, {12, 0, 0, "12:00:00 PM"},
        {11, 59, 59, "11:59:59 AM"},
    };
    // Format 7 prints no time for older dates, yet for today it must give the time alone, just as
    // 1 and 0 do.
    for (int format : {7, 1, 0}) {
        date_format = format;
        for (auto &c : cases)
            EXPECT_EQ(short_form(today_at(c.h, c.m, c.s)), c.text) << format;
    }
}

TEST_F(Dates, FullFormChoosesEachPart)
{
    long long today = today_at(15, 4, 5);
    // For each part 0 leaves it out, 1 asks for it, and 2 lets the formatter decide. With 2, 2, 2
    // today gives only the time, while the 2011 date gives day and year without a time, because
    // date_format is 7.
    struct {
        long long when;
        int date, year, time;
        const char *text;
    } cases[] = {
        {today, 0, 0, 1, "3:04:05 PM"},
        {today, 2, 2, 2, "3:04:05 PM"},
        {1300000000, 1, 0, 0, "Sun 3/13"},
        {1300000000, 1, 1, 0, "Sun 3/13/11"},
        {1300000000, 0, 1, 0, "2011"},
        {1300000000, 2, 2, 2, "Sun 3/13/11"},
        {1300000000, 0, 0, 0, ""},
        {1300000000, 0, 0, 1, "7:06:40 AM"},
    };
    for (auto &c : cases)
        EXPECT_EQ(full_form(c.when, c.date, c.year, c.time), c.text)
            << c.when << " " << c.date << c.year << c.time;
    std::string year = full_form(today, 1, 1, 1);
    EXPECT_NE(year.find("/"), std::string::npos) << year << ": a year part asked for always";
}

// The description line drawn into the frame, compared with the expected
// texts drawn where the line puts them.
struct Description : Dates {
    // A second frame of the same size as video_buffer. The expected text is drawn here, and same()
    // compares both frames whole, so a stray pixel anywhere fails too.
    static uint32_t expected[screen_words];
    void SetUp() override
    {
        // Called by hand because this SetUp overrides the base one; the date example of item 313
        // relies on UTC and on date_format 7.
        Dates::SetUp();
        memset(video_buffer, 0, sizeof(uint32_t) * screen_words);
        memset(expected, 0, sizeof(expected));
        old_menu = 0;
        // At 51 a hovered item's text is expected at full alpha; at 0 the section name is.
        menu_fade = 51;
        heatmode = 0;
        hud_style = 1;
        debug_mode = 0;
        hud_reset_layouts();
        hud_select_layout();
    }
    void TearDown() override
    {
        heatmode = 0;
        heat_scale_min = heat_scale_max = 0;
        menu_fade = 0;
        Dates::TearDown();
    }
    // The line is right-aligned: its text ends at x 595, so a text 100 pixels wide starts at 495.
    void expect_line(const char *text, int a, int y = 375)
    {
        gfx_draw_text(expected, 595 - gfx_measure_text(text), y, text, 255, 255, 255, a);
    }
    int same(void) { return memcmp(video_buffer, expected, sizeof(expected)) == 0; }
};
uint32_t Description::expected[screen_words];

TEST_F(Description, OptionItemsShowTheirValues)
{
    struct {
        int item;
        const char *text;
    } cases[] = {
        {306, "Changes heat display mode. Current mode: automatic: 0C - 100C"},
        {302, "Left click to toggle a different HUD. Now using the alternate HUD"},
        {313, "Change date and time format. Example: Sun 3/13/11"},
        {310, "Sets how often your work is autosaved. Currently: off"},
    };
    heatmode = 1;
    // The limits are in kelvin and the text is in Celsius: 273 - 273 = 0C and 373 - 273 = 100C.
    heat_scale_min = 273;
    heat_scale_max = 373;
    for (auto &c : cases) {
        // Both frames start black in each round, or the text of the previous item would stay under
        // the new one.
        memset(video_buffer, 0, sizeof(uint32_t) * screen_words);
        memset(expected, 0, sizeof(expected));
        menu_draw_description(c.item, 1);
        expect_line(c.text, 255);
        EXPECT_TRUE(same()) << c.item;
    }
    // A decimal-places item (FPS#, slot 3) shows the current layout's count.
    ASSERT_NE(strchr(hud_menu_items[8].name, '#'), nullptr);
    // Item 408 is entry 8 of hud_menu_items, and its number of decimals is read from slot 3 of the
    // layout in use, so 5 here must appear at the end of the description.
    hud_layout[3] = 5;
    memset(video_buffer, 0, sizeof(uint32_t) * screen_words);
    memset(expected, 0, sizeof(expected));
    menu_draw_description(408, 18);
    std::string t = std::string(hud_menu_items[8].description) + " 5 decimal places";
    expect_line(t.c_str(), 255);
    EXPECT_TRUE(same());
}

TEST_F(Description, SectionNameFadesAgainstTheItem)
{
    menu_fade = 0;
    menu_draw_description(-1, 7);
    expect_line(menu_sections[7].name, 255);
    EXPECT_TRUE(same()) << "nothing hovered: the section name at full strength";

    memset(video_buffer, 0, sizeof(uint32_t) * screen_words);
    memset(expected, 0, sizeof(expected));
    menu_fade = 51;
    menu_draw_description(2, 7);
    expect_line(element_table[2].description, 255);
    EXPECT_TRUE(same()) << "an element's own description";
}

// The working directory is a scratch one: presets write the preferences.
struct Presets : testing::Test {
    std::string dir;
    char old_dir[4096];
    void SetUp() override
    {
        // The old directory is noted before chdir, because TearDown needs it to find the way back.
        ASSERT_NE(getcwd(old_dir, sizeof(old_dir)), nullptr);
        dir = program_make_dir("grovix_presets_");
        ASSERT_FALSE(dir.empty());
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override
    {
        color_mode = 0;
        render_init_mode_lists();
        info_timer = 0;
        // Leaves the scratch directory before it is removed, so the process does not stay in a
        // deleted one.
        EXPECT_EQ(chdir(old_dir), 0);
        program_remove_dir(dir);
    }
};

TEST_F(Presets, EachPresetSetsTheModes)
{
    // The expected modes are bit masks joined with OR: 0xFF00F270 | 0xF381 = 0xFF00F3F1. The cast
    // is needed because 0xFF00F270 does not fit an int and braces refuse a narrowing constant. The
    // numbers 11 and -1 name no preset: they give the error text and the same plain modes as
    // preset 7.
    struct {
        int n;
        const char *name;
        int render, display, colour;
    } cases[] = {
        {0, "Velocity Display", (int)0xFF00F270 | 0xF381, 0x04, 0},
        {1, "Pressure Display", (int)0xFF00F270 | 0xF381, 0x02, 0},
        {3, "Fire Display", 0xFFF381 | (int)0xFF00F270, 0, 0},
        {4, "Blob Display", 0xFFF381 | (int)0xFF00F270, 0x80, 0},
        {5, "Heat Display", 0xF381, 0x08, 1},
        {6, "Fancy Display", 0xFFF381 | 0xF389 | 0xF385 | (int)0xFF00F270, 0x10, 0},
        {7, "Nothing Display", 0xF381, 0, 0},
        {8, "Heat Gradient Display", 0xF381, 0, 4},
        {9, "Life Gradient Display", 0xF381, 0, 2},
        {10, "Alternate Velocity Display", (int)0xFF00F270 | 0xF381, 0x01, 0},
        {11, "Error: Incorrect Display Number", 0xF381, 0, 0},
        {-1, "Error: Incorrect Display Number", 0xF381, 0, 0},
    };
    for (auto &c : cases) {
        // Starts from a colour mode other than 0, so a preset that expects 0 has to write it; the
        // zeroed timer likewise shows that the call itself sets 51.
        color_mode = 4;
        info_timer = 0;
        ui_set_display_preset(c.n);
        EXPECT_STREQ(info_message, c.name) << c.n;
        EXPECT_EQ(info_timer, 51);
        EXPECT_EQ(render_mode, c.render) << c.n;
        EXPECT_EQ(display_mode, c.display) << c.n;
        EXPECT_EQ(color_mode, c.colour) << c.n;
    }
    EXPECT_EQ(access(prefs_file, F_OK), 0) << "a preset writes the preferences";
}

TEST_F(Presets, PersistentAndFirePresetsClearTheirPictures)
{
    // One marked pixel and one marked fire cell show what each preset wipes. Preset 0 keeps both,
    // preset 2 clears only the persistent picture, and the fire cell must survive until preset 6
    // clears it.
    persistence_buffer[1000] = 0xFFFFFF;
    fire_maps[0][10][10] = 200;
    ui_set_display_preset(0);
    EXPECT_EQ(persistence_buffer[1000], 0xFFFFFFu);
    EXPECT_EQ(fire_maps[0][10][10], 200);
    ui_set_display_preset(2);
    EXPECT_EQ(persistence_buffer[1000], 0u);
    EXPECT_EQ(fire_maps[0][10][10], 200);
    ui_set_display_preset(6);
    EXPECT_EQ(fire_maps[0][10][10], 0);
}

} // namespace
