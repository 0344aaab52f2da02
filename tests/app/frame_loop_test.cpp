// The frame loop: notice fades, statistics, idle time, autosave timing, the
// player figures' element, the intro text and paused frames.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/frame_loop.h"
#include "elements/stickman.h"
#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/hud/play_stats.h"
#include "render/window.h"
#include "sim/element_table.h"
#include "sim/gravity/gravity.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"
#include "ui/ui_state.h"

namespace {

// Each call counts the timer down first and then returns five times what is left, capped at 255.
// Starting from 51, the first call leaves 50 and returns 250, and the 51st leaves 0 and returns 0.
// The next call returns a negative value and the timer stays at 0, which is what ends the loop.
TEST(FrameLoop, NoticesFadeOverTheirLastFrames)
{
    int timer = 51;
    std::vector<int> alphas;
    for (int a; (a = app_fade_alpha(&timer)) >= 0;)
        alphas.push_back(a);
    ASSERT_EQ(alphas.size(), 51u);
    for (int k = 0; k < 51; k++)
        EXPECT_EQ(alphas[k], 250 - 5 * k);
    EXPECT_EQ(timer, 0);

    // The full-strength calls are those that leave the timer between 2046 and 51, which makes
    // 1996. The call that ends the loop has already taken the timer to 50 and returned 250.
    timer = 2047;
    int full = 0;
    while (app_fade_alpha(&timer) == 255)
        full++;
    EXPECT_EQ(full, 2047 - 51) << "full strength until 51 frames remain (5 x 51 = 255)";
}

TEST(FrameLoop, FrameRateSumIsKeptInSinglePrecision)
{
    play_frames = 0;
    // A sum carried in double would come out as 16777217, so the exact comparison below tells the
    // two precisions apart.
    play_fps_sum = 16777216.0; // 2^24: adding 1 in float changes nothing
    play_fps_max = 0;
    app_count_frame_rate(1.0f);
    EXPECT_EQ(play_fps_sum, 16777216.0);
    EXPECT_EQ(play_frames, 1);
    app_count_frame_rate(59.5f);
    EXPECT_EQ(play_fps_max, 59.5);
    app_count_frame_rate(30.0f);
    EXPECT_EQ(play_fps_max, 59.5);
    EXPECT_EQ(play_frames, 3);
}

// Idle time is what exceeds 30000 ms without movement. It gathers in the current counter and joins
// the session total only when the mouse moves.
TEST(FrameLoop, IdleTimeBeyondThirtySeconds)
{
    play_afk_current = play_afk_session = 0;
    app_track_idle(10, 10, 1000); // moved: remembered
    for (uint32_t t = 1000; t <= 32000; t += 500)
        app_track_idle(10, 10, t);
    // The mouse has rested from 1000 to 32000, which is 31000 ms, so 1000 ms lie beyond the limit.
    EXPECT_EQ(play_afk_current, 1000);
    EXPECT_EQ(play_afk_session, 0);
    // The move adds the 1000 ms counted up to the last call at 32000. The 500 ms since then are
    // not included.
    app_track_idle(11, 10, 32500);
    EXPECT_EQ(play_afk_session, 1000);
    EXPECT_EQ(play_afk_current, 0);
    for (uint32_t t = 32500; t <= 50000; t += 500)
        app_track_idle(11, 10, t);
    EXPECT_EQ(play_afk_current, 0) << "a short rest adds nothing";
}

TEST(FrameLoop, AutosaveFollowsTheClockNotTheFrames)
{
    autosave = 0;
    // An interval of 0 turns autosaving off, however late the clock is.
    EXPECT_EQ(app_autosave_due(100000), 0);
    // The interval is in seconds: 60000 ms hold six periods of 10000 ms.
    autosave = 10;
    int saves = 0;
    for (uint32_t t = 0; t <= 60000; t += 8) // 125 frames a second
        saves += app_autosave_due(t);
    EXPECT_EQ(saves, 6);
    saves = 0;
    // The first call repeats the time at which the previous loop ended. It must not report that
    // save again, or the count would be 7.
    for (uint32_t t = 60000; t <= 120000; t += 250) // 4 frames a second
        saves += app_autosave_due(t);
    EXPECT_EQ(saves, 6);
}

TEST(FrameLoop, PlayerFiguresTakeTheRightTool)
{
    // The listed elements and the air tool pass through unchanged. Walls, other elements, and
    // zero, negative or too large codes fall back to dust.
    struct { int tool; int elem; } cases[] = {
        {EL_WATR, EL_WATR}, {EL_DUST, EL_DUST}, {EL_NEUT, EL_NEUT}, {EL_PHOT, EL_PHOT},
        {EL_LIGH, EL_LIGH}, {TOOL_AIR, TOOL_AIR}, {WL_WALL + tool_code_offset, EL_DUST},
        {EL_METL, EL_DUST}, {EL_EXPL, EL_DUST}, {0, EL_DUST}, {-3, EL_DUST}, {999, EL_DUST},
    };
    for (auto &c : cases) {
        stkm_figure.present = 0;
        stk2_figure.present = 1;
        stk2_figure.elem = 77;
        selected_right = c.tool;
        app_update_player_elements();
        EXPECT_EQ(stkm_figure.elem, c.elem) << c.tool;
        EXPECT_EQ(stk2_figure.elem, 77) << "a figure in play keeps its element";
    }
}

TEST(FrameLoop, IntroTextEndsWithTheBuildFlags)
{
    std::string text = intro_text;
#if defined(GROVIX_ISA_sse2)
    const std::string flags = "\bt83.0.192 X86 X86_SSE2 LIN32 LUACONSOLE GRAVFFT ";
#else
    const std::string flags = "\bt83.0.192 X86 X86_SSE LIN32 LUACONSOLE GRAVFFT ";
#endif
    // Without this check a shorter text would make the subtraction below wrap around, and substr
    // would throw.
    ASSERT_GE(text.size(), flags.size());
    EXPECT_EQ(text.substr(text.size() - flags.size()), flags);
    // With a start position of 0, rfind can match only at the very beginning of the text.
    EXPECT_EQ(text.rfind("\blThe Grovix - Version 83.0 - ", 0), 0u);
    EXPECT_NE(text.find("\n" + std::string(19, '\x7F') + "\n"), std::string::npos);
    EXPECT_NE(text.find("\brO\blr\bow\bge\btn\bb5\bp'\bws \bbMod version 19.3\n"), std::string::npos);
    EXPECT_NE(text.find("Middle click or Alt+Click to \"sample\" the particles.\n"), std::string::npos);
    int lines = 1;
    for (char c : text)
        lines += c == '\n';
    EXPECT_EQ(lines, 29);
}

struct FrameLoopRun : testing::Test {
    void SetUp() override
    {
        // The simulation state, the gravity maps and the window must exist before app_run_frame is
        // called, since a frame touches all three.
        sim_reset();
        grav_alloc_maps();
        ASSERT_EQ(gfx_open_window(), 1);
    }
};

TEST_F(FrameLoopRun, PausedFramesSkipTheFieldsUntilOneStep)
{
    paused = 1;
    step_once = 0;
    // These two values act as markers: a frame that runs the fields clears the mass map and
    // changes the pressure.
    grav_mass_map[5] = 3.0f;
    pressure_map[40][40] = 10.0f;
    // The buffer is filled with a non-zero pattern so that the zeros found later must have been
    // written by the frame.
    memset(video_buffer, 0x55, sizeof(video_buffer));
    ASSERT_EQ(app_run_frame(), 0);
    EXPECT_EQ(grav_mass_map[5], 3.0f) << "paused: the mass map is kept";
    EXPECT_EQ(pressure_map[40][40], 10.0f) << "paused: the air does not move";
    EXPECT_EQ(video_buffer[0], 0u) << "the scene is drawn while paused";
    EXPECT_EQ(video_buffer[400 * screen_width + 3], 0u) << "the bar area is cleared";

    // A single step runs the fields for one frame, then clears its own flag and leaves the pause
    // on.
    step_once = 1;
    ASSERT_EQ(app_run_frame(), 0);
    EXPECT_EQ(grav_mass_map[5], 0.0f);
    EXPECT_NE(pressure_map[40][40], 10.0f);
    EXPECT_EQ(step_once, 0);
    EXPECT_EQ(paused, 1);

    float p = pressure_map[40][40];
    ASSERT_EQ(app_run_frame(), 0);
    EXPECT_EQ(pressure_map[40][40], p) << "paused again after the single step";
}

TEST_F(FrameLoopRun, IntroAndNoticeAreDrawn)
{
    intro_timer = 2047;
    snprintf(info_message, sizeof(info_message), "%s", "Gravity: Off");
    info_timer = 51;
    ASSERT_EQ(app_run_frame(), 0);
    EXPECT_EQ(intro_timer, 2046);
    EXPECT_EQ(info_timer, 50);
    int intro_ink = 0, notice_ink = 0;
    for (int y = 20; y < 30; y++)
        for (int x = 16; x < 200; x++)
            intro_ink += video_buffer[y * screen_width + x] != 0;
    // The notice is centred in a width of 612, so the searched columns follow from its measured
    // width, with one pixel to spare on both sides. A width of 60 gives columns 275 to 337.
    int w = gfx_measure_text(info_message);
    for (int y = 181; y < 193; y++)
        for (int x = (612 - w) / 2 - 1; x <= (612 + w) / 2 + 1; x++)
            notice_ink += video_buffer[y * screen_width + x] != 0;
    EXPECT_GT(intro_ink, 50);
    EXPECT_GT(notice_ink, 20);
}

// A key event as the window would deliver it.
static void push_key(int type, int sym)
{
    SDL_Event e;
    // Clearing the whole event leaves no stray modifier or character code in the fields not set
    // below.
    memset(&e, 0, sizeof(e));
    e.type = (Uint8)type;
    e.key.type = (Uint8)type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = (SDLKey)sym;
    // SDL copies the event into its queue, so the local variable may go out of scope. The next
    // app_run_frame picks it up.
    SDL_PushEvent(&e);
}

TEST_F(FrameLoopRun, PlayerKeysSteerTheFigures)
{
    stkm_figure.command = stk2_figure.command = 0;
    push_key(SDL_KEYDOWN, SDLK_RIGHT);
    ASSERT_EQ(app_run_frame(), 0);
    EXPECT_EQ(stkm_figure.command, 0x2) << "the right arrow walks player 1 right";
    // The right arrow is still held here, and the second figure's command shows only its own key.
    push_key(SDL_KEYDOWN, SDLK_w);
    ASSERT_EQ(app_run_frame(), 0);
    EXPECT_EQ(stk2_figure.command, 0x4) << "w makes player 2 jump";
    push_key(SDL_KEYUP, SDLK_RIGHT);
    ASSERT_EQ(app_run_frame(), 0);
    EXPECT_EQ(stkm_figure.command, 0);
    EXPECT_EQ((uint8_t)stkm_figure.previous_command, 0x2) << "the facing is kept for shots";
}

} // namespace
