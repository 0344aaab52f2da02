// Play statistics: the duration styles, times beyond 32 bits and the box.
#include <gtest/gtest.h>

#include <string.h>

#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/hud/play_stats.h"
#include "sim/element_table.h"
#include "sim/sim_state.h"
#include "ui/frame_limiter.h"
#include "ui/ui_state.h"

namespace {

// Checks the play statistics from the arithmetic up to the pixels. The first two tests call the
// formatting and time functions directly, feeding them through globals and a shared text buffer.
// The tests on StatsBox draw the whole box into video_buffer and judge it row by row, either by
// counting lit pixels or by comparing a row with the same text drawn into a scratch frame. The
// inputs are globals that outlive a test, so they are set before drawing and put back afterwards.
TEST(PlayStats, DurationStyles)
{
    struct {
        int64_t ms;
        int style;
        const char *text;
    } cases[] = {
        {3723004, 1, "1 hour, 2 minutes, 3 seconds"},
        {3723004, 2, "62 minutes, 3 seconds"},
        {3723004, 0, "0 years, 0 days, 1 hour, 2 minutes, 3 seconds, 4 milliseconds"},
        {1000, 2, "0 minutes, 1 second"},
        {59999, 2, "0 minutes, 59 seconds"},
        {61000, 1, "0 hours, 1 minute, 1 second"},
        {0, 1, "0 hours, 0 minutes, 0 seconds"},
        {90061001, 0, "0 years, 1 day, 1 hour, 1 minute, 1 second, 1 millisecond"},
        {100 * 3600000LL, 1, "100 hours, 0 minutes, 0 seconds"},
        // Beyond a 32-bit count: 40 days, and a year and a day.
        {40LL * 86400000, 0, "0 years, 40 days, 0 hours, 0 minutes, 0 seconds, 0 milliseconds"},
        {31557600000LL + 86400000, 0,
         "1 year, 366 days, 6 hours, 0 minutes, 0 seconds, 0 milliseconds"},
        {3000000000LL, 2, "50000 minutes, 0 seconds"},
        {3723004, 3, ""},
        {3723004, -1, ""},
    };
    for (auto &c : cases) {
        // Styles 3 and -1 must give an empty text, so the buffer is filled first; text left by an
        // earlier case could otherwise hide a call that writes nothing.
        strcpy(stats_duration_text, "stale");
        stats_format_duration_static(c.ms, c.style);
        EXPECT_STREQ(stats_duration_text, c.text) << c.ms << " style " << c.style;
    }
}

TEST(PlayStats, DerivedTimesHoldMoreThan32Bits)
{
    frame_limiter.last_tick = 4000000000u; // 46 days into the session
    play_time_stored = 3000000000LL;
    play_afk_session = 1000;
    play_afk_current = 500;
    play_afk_stored = 2500000000LL;
    // Idle time is taken off the session: 4000000000 - 1000 - 500 = 3999998500. The stored
    // 3000000000 then brings the total to 6999998500. Both are past the signed 32-bit limit of
    // 2147483647.
    EXPECT_EQ(stats_session_time(), 3999998500LL);
    EXPECT_EQ(stats_total_time(), 6999998500LL);
    EXPECT_EQ(stats_total_afk_time(), 2500001500LL);
    frame_limiter.last_tick = 0;
    play_time_stored = play_afk_session = play_afk_current = play_afk_stored = 0;
}

struct StatsBox : testing::Test {
    void SetUp() override
    {
        memset(video_buffer, 0, sizeof(uint32_t) * screen_words);
        sim_reset();
        times_played = 1;
        play_frames = 0;
        selected_left = EL_WATR;
    }
    void TearDown() override
    {
        sim_reset();
        selected_left = 1;
        times_played = play_frames = 0;
    }
    // Lit pixels in the box row starting at y.
    int row_lit(int y)
    {
        int n = 0;
        for (int yy = y + 1; yy < y + 15; yy++)
            for (int x = 13; x < 400; x++)
                n += video_buffer[yy * screen_width + x] != 0;
        // Covers the 14 pixel rows y + 1 to y + 14, the spacing of neighbouring text lines, so
        // lines do not count towards each other.
        return n;
    }
    // 1 when the row at y shows exactly this text (the same lit pixels; the
    // black box leaves the black frame black).
    int row_shows(int y, const char *text)
    {
        static uint32_t scratch[screen_words];
        memset(scratch, 0, sizeof(scratch));
        gfx_draw_text(scratch, 16, y + 4, text, 255, 255, 255, 200);
        for (int yy = y + 4; yy < y + 14; yy++)
            for (int x = 16; x < 600; x++) {
                uint32_t want = scratch[yy * screen_width + x];
                uint32_t got = video_buffer[yy * screen_width + x];
                // Compares lit against unlit and ignores shades. Since the scan runs on to column
                // 599, a longer text that merely begins with the wanted one fails too.
                if ((want != 0) != (got != 0))
                    return 0;
            }
        return 1;
    }
};

TEST_F(StatsBox, NoParticlesLeavesOutTheTemperatureAndElementLines)
{
    stats_draw();
    EXPECT_GT(row_lit(226), 0);
    EXPECT_EQ(row_lit(268), 0) << "no average frame rate before the first counted frame";
    EXPECT_GT(row_lit(282), 0);
    EXPECT_EQ(row_lit(324), 0);
    EXPECT_GT(row_lit(338), 0);
    EXPECT_TRUE(row_shows(338, "Average Pressure: 0.000000"));
    // Water is selected in SetUp, so this row is blank for want of particles and not for want of a
    // selection.
    EXPECT_EQ(row_lit(352), 0);
    EXPECT_TRUE(row_shows(296, "Number of Times Played: 1"));
}

TEST_F(StatsBox, ElementShareAndAverageTemperature)
{
    for (int i = 0; i < 100; i++) {
        parts[i].type = i < 25 ? EL_WATR : EL_DUST;
        // 300 kelvin less 273.15 gives the 26.85 C expected below, and 25 water particles out of
        // 100 give the 25 percent.
        parts[i].temp = 300.0f;
    }
    play_frames = 2;
    play_fps_sum = 120.0;
    stats_draw();
    EXPECT_TRUE(row_shows(268, "Average FPS: 60.000000"));
    EXPECT_TRUE(row_shows(324, "Average Temp: 26.850000 C"));
    EXPECT_TRUE(row_shows(352, "%WATR: 25.000000"));
    EXPECT_FALSE(row_shows(352, "%WATR: 75.000000")) << "the comparison tells texts apart";
}

} // namespace
