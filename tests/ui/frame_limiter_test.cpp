// Frame limiter: when it sleeps, and when the shown rate changes.
#include <gtest/gtest.h>

#include <SDL.h>

#include "ui/frame_limiter.h"

namespace {

// Runs ui_limit_frame_rate against SDL's real millisecond clock, with the global frame_limiter
// refilled before each test. A test sets the fields it needs, moves last_tick or last_fps_update
// into the past to stand for elapsed time, calls the limiter, then checks how long the call took
// or which rate is shown. Since the time is real, durations are checked against ranges.
class FrameLimiterTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_TIMER), 0);
        frame_limiter = frame_limiter_t{60, SDL_GetTicks(), 0, 0, 0, 0, SDL_GetTicks(), 0, 0, 2};
    }
    void TearDown() override { SDL_Quit(); }
    // Milliseconds one limiter run takes after `work` ms of frame work.
    uint32_t run_after_work(uint32_t work)
    {
        frame_limiter.last_tick = SDL_GetTicks() - work;
        uint32_t start = SDL_GetTicks();
        ui_limit_frame_rate();
        return SDL_GetTicks() - start;
    }
};

TEST_F(FrameLimiterTest, SmallCapsNeverSleep)
{
    for (int cap : {0, 1, 2, -5}) {
        frame_limiter.fps_cap = cap;
        // Cleared so that no earlier average hides a sleep: a cap of 2 taken literally would give
        // a 500 ms frame, far beyond the 5 ms allowed.
        frame_limiter.fast_avg = 0;
        EXPECT_LT(run_after_work(0), 5u) << cap;
    }
}

TEST_F(FrameLimiterTest, SleepsTheRestOfTheFrameByTheQuickAverage)
{
    frame_limiter.fps_cap = 60;
    frame_limiter.fast_avg = 0;
    uint32_t slept = run_after_work(0);
    // 1000 / 60 = 16.7 ms less an average of 0 leaves about 16 ms to sleep; the upper bound leaves
    // room for a late wake-up.
    EXPECT_GE(slept, 14u);
    EXPECT_LE(slept, 40u);
    EXPECT_GE(frame_limiter.frame_time, 14.0f); // measured again after the sleep

    // 20 ms of work leaves nothing to sleep: d = 16.7 - (0.2 * 20 + 0.8 * 20) < 0.
    frame_limiter.fast_avg = 20;
    EXPECT_LT(run_after_work(20), 5u);
    EXPECT_GE(frame_limiter.frame_time, 20.0f);
    EXPECT_NEAR(frame_limiter.fast_avg, 20.0f, 1.0f);
}

TEST_F(FrameLimiterTest, ShownRateWaitsForHalfASecondOfTicks)
{
    frame_limiter.fps_cap = 100;
    uint32_t start = SDL_GetTicks();
    while (SDL_GetTicks() - start < 300)
        ui_limit_frame_rate();
    EXPECT_EQ(frame_limiter.fps, 0.0f);
    while (SDL_GetTicks() - start < 800)
        ui_limit_frame_rate();
    EXPECT_GT(frame_limiter.fps, 20.0f);
    EXPECT_LT(frame_limiter.fps, 200.0f);
}

TEST_F(FrameLimiterTest, RateFreezesWhileADialogRuns)
{
    frame_limiter.fps_cap = 200;
    frame_limiter.fps = 42.0f;
    frame_limiter.fps_hold = 2;
    frame_limiter.dialog_marker = 0; // inside a dialog
    // Half a second is already overdue, so only the dialog marker can hold the rate at 42.
    frame_limiter.last_fps_update = SDL_GetTicks() - 600;
    for (int k = 0; k < 5; k++)
        ui_limit_frame_rate();
    EXPECT_EQ(frame_limiter.fps, 42.0f);
    EXPECT_EQ(frame_limiter.fps_hold, 2);
    // Back on the main screen the next two half-second updates are skipped.
    frame_limiter.dialog_marker = 2;
    for (int update = 0; update < 2; update++) {
        // Makes an update due on this call; each skipped one lowers fps_hold, from 2 to 1 to 0.
        frame_limiter.last_fps_update = frame_limiter.last_tick - 600;
        ui_limit_frame_rate();
        EXPECT_EQ(frame_limiter.fps, 42.0f);
    }
    EXPECT_EQ(frame_limiter.fps_hold, 0);
    frame_limiter.last_fps_update = frame_limiter.last_tick - 600;
    ui_limit_frame_rate();
    EXPECT_NE(frame_limiter.fps, 42.0f);
}

TEST_F(FrameLimiterTest, ZeroFrameTimesKeepTheShownRate)
{
    frame_limiter.fps_cap = 0;
    int seen = 0;
    // The millisecond tick may turn between setting last_tick and the measurement, so a 0 ms frame
    // can need several tries.
    for (int attempt = 0; attempt < 100 && !seen; attempt++) {
        frame_limiter.fps = 30.0f;
        frame_limiter.slow_avg = 0;
        frame_limiter.last_fps_update = SDL_GetTicks() - 1000;
        frame_limiter.last_tick = SDL_GetTicks();
        ui_limit_frame_rate();
        if (frame_limiter.frame_time == 0.0f) { // a frame of 0 ms: the average is still 0
            seen = 1;
            EXPECT_EQ(frame_limiter.fps, 30.0f);
        }
    }
    EXPECT_TRUE(seen);
}

} // namespace
