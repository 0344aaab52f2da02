// Test helper for the modal dialogs: a real window on a private Xvfb, and
// xdotool steps run on a second thread while the dialog runs on the test's
// thread. A dialog still open after the steps is closed with quit events,
// so a failing test never hangs. The fixture works in a scratch directory.
#ifndef GROVIX_TESTS_UI_DIALOG_DRIVER_H
#define GROVIX_TESTS_UI_DIALOG_DRIVER_H

#include <gtest/gtest.h>

#include <SDL.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "../program_session.h"
#include "../xvfb_display.h"
#include "render/frame_buffer.h"
#include "render/window.h"
#include "ui/frame_limiter.h"
#include "ui/ui_state.h"

struct DialogX11 : testing::Test {
    xvfb_display x;
    std::string window, dir, old_dir;
    // Set when the steps ran out and the dialog had to be closed by a quit.
    std::atomic<int> forced{0};

    void SetUp() override
    {
        if (system("command -v xdotool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "needs xdotool";
        ASSERT_EQ(x.start("800x600x24"), 1) << "Xvfb did not start";
        memset(&input_state, 0, sizeof(input_state));
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        window_scale = 1;
        kiosk_enable = 0;
        frame_limiter.fps_cap = 60;
        ASSERT_EQ(gfx_open_window(), 1);
        SDL_EnableUNICODE(1);
        FILE *p = popen("xdotool search --name \"Orwen5's Mod\" 2>/dev/null", "r");
        ASSERT_NE(p, nullptr);
        char id[64] = {0};
        if (fgets(id, sizeof(id), p))
            window = std::string(id, strcspn(id, "\n"));
        pclose(p);
        ASSERT_FALSE(window.empty());
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        old_dir = cwd;
        dir = program_make_dir("grovix_dialog_");
        ASSERT_FALSE(dir.empty());
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override
    {
        if (!old_dir.empty()) {
            EXPECT_EQ(chdir(old_dir.c_str()), 0);
        }
        if (!dir.empty())
            program_remove_dir(dir);
        system("xdotool mouseup 1 >/dev/null 2>&1");
        SDL_Quit();
        x.stop();
    }

    // xdotool commands separated by ';' ("@W" is the window), 150 ms apart.
    std::thread drive(std::string steps, std::atomic<int> *done)
    {
        forced = 0;
        return xvfb_play_xdotool(window, steps, done, 150, 50, &forced);
    }

    // "mousemove --window W x y;mousedown 1;mouseup 1" as one step list.
    static std::string click(int x, int y, int button = 1)
    {
        return "mousemove --window @W " + std::to_string(x) + " " + std::to_string(y) +
               ";mousedown " + std::to_string(button) + ";mouseup " + std::to_string(button);
    }
};

// What the window shows (at scale 1) as 0x00RRGGBB words, the last frame a
// dialog showed even after it restored the frame buffer.
inline std::vector<uint32_t> window_picture(void)
{
    std::vector<uint32_t> out(screen_words, 0);
    SDL_Surface *s = SDL_GetVideoSurface();
    if (!s || s->format->BytesPerPixel != 4)
        return out;
    SDL_LockSurface(s);
    for (int y = 0; y < screen_height && y < s->h; y++) {
        const uint32_t *row = (const uint32_t *)((const uint8_t *)s->pixels + y * s->pitch);
        for (int x = 0; x < screen_width && x < s->w; x++) {
            Uint8 r, g, b;
            SDL_GetRGB(row[x], s->format, &r, &g, &b);
            out[y * screen_width + x] = (uint32_t)r << 16 | (uint32_t)g << 8 | b;
        }
    }
    SDL_UnlockSurface(s);
    return out;
}

inline uint32_t frame_at(const uint32_t *frame, int x, int y)
{
    return frame[y * screen_width + x];
}

// 1 when the rectangle of the two pictures holds the same pixels.
inline int same_pixels(const uint32_t *a, const uint32_t *b, int x, int y, int w, int h)
{
    for (int row = y; row < y + h; row++)
        for (int col = x; col < x + w; col++)
            if (a[row * screen_width + col] != b[row * screen_width + col])
                return 0;
    return 1;
}

#endif
