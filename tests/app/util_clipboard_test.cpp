// The clipboard: the held text and the X11 selection it claims.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "../xvfb_display.h"
#include "app/util_clipboard.h"
#include "render/window.h"
#include "render/window_x11.h"

namespace {

TEST(UtilClipboard, HoldsACopyWithoutAnX11Window)
{
    char text[] = "sand";
    util_set_clipboard_text(text);
    text[0] = 'b';
    EXPECT_STREQ(util_held_clipboard_text(), "sand");
    util_set_clipboard_text(NULL);
    EXPECT_EQ(util_held_clipboard_text(), nullptr);

    testing::internal::CaptureStdout();
    EXPECT_STREQ(util_get_clipboard_text(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Not implemented: get text from clipboard\n");
}

TEST(UtilClipboard, ClaimsTheSelectionUnderX11)
{
    // SDL still up on the dummy driver from an earlier test would stay on it.
    SDL_Quit();
    xvfb_display x;
    ASSERT_EQ(x.start(), 1) << "Xvfb did not start";
    ASSERT_EQ(gfx_open_window(), 1);
    ASSERT_EQ(clipboard_selection.ready, 1);
    util_set_clipboard_text("grains of sand");
    EXPECT_STREQ(util_held_clipboard_text(), "grains of sand");
    clipboard_selection_t *c = &clipboard_selection;
    c->info.info.x11.lock_func();
    Window owner = XGetSelectionOwner(c->info.info.x11.display, c->clipboard_atom);
    c->info.info.x11.unlock_func();
    EXPECT_EQ(owner, c->info.info.x11.window);
    util_release_clipboard_text();
    EXPECT_EQ(util_held_clipboard_text(), nullptr);
    SDL_Quit();
    x.stop();

    // The window system is gone: its display connection must not be used.
    util_set_clipboard_text("after the window");
    EXPECT_STREQ(util_held_clipboard_text(), "after the window");
    EXPECT_EQ(clipboard_selection.ready, 0);
    util_release_clipboard_text();
}

TEST(UtilClipboard, NoAtomsUnderTheDummyDriver)
{
    ASSERT_EQ(gfx_open_window(), 1);
    EXPECT_EQ(clipboard_selection.ready, 0);
    util_set_clipboard_text("x");
    EXPECT_STREQ(util_held_clipboard_text(), "x");
    util_release_clipboard_text();
}

} // namespace
