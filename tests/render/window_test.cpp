// The window: opening at both scales, the copy to the screen, mode changes.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <SDL.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "../saved_env.h"
#include "../xvfb_display.h"
#include "render/frame_buffer.h"
#include "render/window.h"
#include "ui/confirm_hook.h"
#include "ui/dialogs.h"

namespace {

// Opens real SDL windows and reads their surfaces back to check size, pixel copying and the rules
// for changing mode. The requested mode travels through the globals window_scale and kiosk_enable,
// which gfx_open_window reads, so a test sets them before opening. The first tests use whatever
// video driver is configured, while the WindowX11Test ones start their own X display of known
// size, because whether a window is too large depends on the desktop. Surface pixels are read as
// 32-bit words, with the row length taken from the pitch, which is in bytes and may include
// padding.
uint32_t surface_pixel(SDL_Surface *s, int x, int y)
{
    return ((uint32_t *)s->pixels)[y * (s->pitch / 4) + x];
}

// Gives neighbouring pixels unrelated colours, so a copy shifted by a column or a row is noticed.
// The product wraps in unsigned arithmetic, and the mask keeps the top byte zero: i = 1 gives
// 0x9E3779B1, stored as 0x3779B1. The multiplier is odd, so values do not repeat within the first
// 2^24 pixels.
void fill_pattern(void)
{
    for (int i = 0; i < screen_words; i++)
        video_buffer[i] = (uint32_t)(i * 2654435761u) & 0xFFFFFF;
}

TEST(Window, OpensAtBothScalesWithItsCaption)
{
    window_scale = 1;
    ASSERT_EQ(gfx_open_window(), 1);
    SDL_Surface *s = SDL_GetVideoSurface();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 629);
    EXPECT_EQ(s->h, 424);
    EXPECT_EQ(s->format->BitsPerPixel, 32);
    char *title = NULL, *icon = NULL;
    SDL_WM_GetCaption(&title, &icon);
    EXPECT_STREQ(title, "Orwen5's Mod");
    EXPECT_STREQ(icon, "Grovix");
    // SDL ignores these window system events by default, so opening the window has to enable them.
    // SDL_QUERY reads the state without changing it.
    EXPECT_NE(SDL_EventState(SDL_SYSWMEVENT, SDL_QUERY), SDL_IGNORE);

    window_scale = 2;
    ASSERT_EQ(gfx_open_window(), 1);
    // Setting a new video mode can replace the surface, so the old pointer must not be used after
    // reopening.
    s = SDL_GetVideoSurface();
    EXPECT_EQ(s->w, 1258);
    EXPECT_EQ(s->h, 848);
}

TEST(Window, BlitCopiesEveryPixelAtEachScale)
{
    fill_pattern();
    for (int scale = 1; scale <= 2; scale++) {
        window_scale = scale;
        ASSERT_EQ(gfx_open_window(), 1);
        gfx_blit_screen(0, 0, 629, 424, video_buffer, 629);
        SDL_Surface *s = SDL_GetVideoSurface();
        // Pixels of a screen surface may be read directly only while it is locked.
        ASSERT_EQ(SDL_LockSurface(s), 0);
        int bad = 0;
        // Each source pixel becomes a scale x scale block, so integer division leads back to it:
        // at scale 2, (1257, 847) comes from (628, 423). Mismatches are counted because a check
        // per pixel could print over a million failures.
        for (int y = 0; y < 424 * scale; y++)
            for (int x = 0; x < 629 * scale; x++)
                bad += surface_pixel(s, x, y) != video_buffer[(y / scale) * 629 + x / scale];
        SDL_UnlockSurface(s);
        EXPECT_EQ(bad, 0) << "scale " << scale;
    }
}

TEST(Window, CopyConvertsToAnyChannelOrder)
{
    // The three channels of 0x112233 differ, so a swapped pair cannot go unnoticed. With red in
    // the lowest byte, 0x11 moves to the end and the result is 0x332211.
    struct { uint32_t rm, gm, bm; uint32_t expect; } orders[] = {
        {0xFF, 0xFF00, 0xFF0000, 0x332211},             // blue-green-red
        {0xFF000000, 0xFF0000, 0xFF00, 0x11223300},     // red first, alpha low
        {0xFF0000, 0xFF00, 0xFF, 0x112233},             // the frame buffer's own order
    };
    uint32_t src[6] = {0x112233, 0x112233, 0x112233, 0x112233, 0x112233, 0x112233};
    for (auto &o : orders) {
        for (int scale = 1; scale <= 2; scale++) {
            SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, 6 * scale, 1 * scale, 32, o.rm, o.gm,
                                                  o.bm, 0);
            ASSERT_NE(s, nullptr);
            SDL_FillRect(s, NULL, 0);
            gfx_copy_to_surface(s, 0, 0, 6, 1, src, 6, scale);
            for (int y = 0; y < scale; y++)
                for (int x = 0; x < 6 * scale; x++)
                    EXPECT_EQ(surface_pixel(s, x, y), o.expect) << std::hex << o.rm << " scale " << scale;
            SDL_FreeSurface(s);
        }
    }
    // A surface smaller than the region only gets what fits.
    SDL_Surface *small = SDL_CreateRGBSurface(SDL_SWSURFACE, 7, 5, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    ASSERT_NE(small, nullptr);
    fill_pattern();
    gfx_copy_to_surface(small, 0, 0, 629, 424, video_buffer, 629, 2);
    gfx_copy_to_surface(small, 0, 0, 629, 424, video_buffer, 629, 1);
    EXPECT_EQ(surface_pixel(small, 6, 4), video_buffer[4 * 629 + 6]);
    SDL_FreeSurface(small);
}

TEST(Window, OpeningFailureIsReported)
{
    // SDL still up from an earlier test would not look at the driver again.
    SDL_Quit();
    saved_env driver;
    driver.save("SDL_VIDEODRIVER");
    // The third argument makes setenv replace a value that is already there.
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(gfx_open_window(), 0);
    std::string err = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match just at the start, so this checks the prefix
    // and leaves the driver's own message open.
    EXPECT_EQ(err.rfind("Initializing SDL: ", 0), 0u) << err;
}

struct WindowX11Test : testing::Test {
    xvfb_display x;
    void SetUp() override
    {
        // A failed assertion here skips the test body, but TearDown still runs.
        ASSERT_EQ(x.start("1024x768x24"), 1) << "Xvfb did not start";
        window_scale = 1;
        kiosk_enable = 0;
    }
    void TearDown() override
    {
        // SDL must close its connection before the display goes away, since Xlib ends the whole
        // process when it loses its server.
        SDL_Quit();
        x.stop();
    }
};

TEST_F(WindowX11Test, TooLargeIsJudgedAgainstTheFirstDesktopSize)
{
    ASSERT_EQ(gfx_open_window(), 1);
    EXPECT_EQ(gfx_window_too_large(), 0);
    window_scale = 2; // 848 rows do not fit 768
    ASSERT_EQ(gfx_open_window(), 1);
    EXPECT_EQ(gfx_window_too_large(), 1);
    EXPECT_EQ(SDL_GetVideoSurface()->w, 1258);

    // A full-screen window reports its own size; the desktop size read at
    // the first opening stays the reference.
    window_scale = 1;
    kiosk_enable = 1;
    ASSERT_EQ(gfx_open_window(), 1);
    kiosk_enable = 0;
    ASSERT_EQ(gfx_open_window(), 1);
    EXPECT_EQ(gfx_window_too_large(), 0);
    window_scale = 2;
    ASSERT_EQ(gfx_open_window(), 1);
    EXPECT_EQ(gfx_window_too_large(), 1);
}

std::string asked_title;
// The hook is a plain function pointer and cannot carry state, so the answer to give and the title
// it was asked with are kept in globals.
int hook_answer;

int answer_confirm(uint32_t *, const char *title, const char *, const char *)
{
    asked_title = title;
    return hook_answer;
}

// The window asks through the confirm hook: its answer decides, and with no
// hook set the oversized mode is refused.
TEST_F(WindowX11Test, SizeQuestionGoesThroughTheConfirmHook)
{
    // The last case prepares a yes that no hook can deliver, so the change must be refused and no
    // title recorded.
    const struct {
        ui_confirm_fn hook;
        int answer, kept;
        const char *asked;
    } cases[] = {
        {answer_confirm, 1, 1, "Confirm Size Change"},
        {answer_confirm, 0, 0, "Confirm Size Change"},
        {nullptr, 1, 0, ""},
    };
    for (const auto &c : cases) {
        // Each case starts again from the small window, because an accepted change leaves the
        // large one open.
        window_scale = 1;
        ASSERT_EQ(gfx_open_window(), 1);
        ui_confirm_hook = c.hook;
        hook_answer = c.answer;
        asked_title.clear();
        EXPECT_EQ(gfx_set_window_mode(2, 0), c.kept);
        EXPECT_EQ(asked_title, c.asked);
        EXPECT_EQ(window_scale, c.kept ? 2 : 1);
        EXPECT_EQ(SDL_GetVideoSurface()->w, c.kept ? 1258 : 629);
    }
    ui_confirm_hook = nullptr;
}

TEST_F(WindowX11Test, RefusedSizeChangeRestoresTheWindow)
{
    // The real dialog waits for input inside gfx_set_window_mode, which blocks this thread. The
    // answer therefore has to come from another one.
    ui_confirm_hook = ui_show_confirm_dialog;
    ASSERT_EQ(gfx_open_window(), 1);
    // Answers the size question with Escape for as long as it is asked.
    std::atomic<bool> done(false);
    std::thread answer([&] {
        std::string cmd = "DISPLAY=" + x.name() +
                          " sh -c 'xdotool mousemove 20 20 key Escape' >/dev/null 2>&1";
        // A key sent before the dialog is up can be lost, so it is sent again until the call has
        // returned.
        while (!done) {
            if (system(cmd.c_str()) != 0)
                xvfb_display::sleep_ms(50);
            xvfb_display::sleep_ms(200);
        }
    });
    int kept = gfx_set_window_mode(2, 0);
    done = true;
    // The thread uses locals of this test by reference, and destroying a std::thread that was not
    // joined ends the program. No fatal assertion may stand between its start and this line.
    answer.join();
    EXPECT_EQ(kept, 0);
    EXPECT_EQ(window_scale, 1);
    EXPECT_EQ(kiosk_enable, 0);
    EXPECT_EQ(SDL_GetVideoSurface()->w, 629);
    EXPECT_EQ(SDL_GetVideoSurface()->h, 424);

    // A mode that fits is kept without a question.
    EXPECT_EQ(gfx_set_window_mode(1, 1), 1);
    EXPECT_EQ(kiosk_enable, 1);
    ui_confirm_hook = nullptr;
}

} // namespace
