// Standard dialogs: their layout and texts, the keys and clicks that close
// them, and the busy box.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "../xvfb_display.h"
#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/primitives.h"
#include "render/window.h"
#include "render/window_x11.h"
#include "ui/dialogs.h"
#include "ui/event_pump.h"
#include "ui/frame_limiter.h"
#include "ui/ui_state.h"

namespace {

// Runs the dialogs on a frame held in a vector, then checks their return values, the time they
// took and the pixels they left behind. A dialog blocks the test's thread, so its input is
// arranged beforehand: the first fixture uses SDL's dummy driver with timers or queued events, the
// second a private X server with a background shell script of xdotool steps. Expected text is
// drawn by the same font functions into a black reference picture and compared by rectangle. The
// backdrop colour differs from both the cleared black and the outline, which shows how far a box
// reaches.
const uint32_t backdrop = 0x203040;
const uint32_t outline = 0xC0C0C0;

void push_key(int sym)
{
    SDL_Event e;
    memset(&e, 0, sizeof(e));
    e.type = SDL_KEYDOWN;
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = (SDLKey)sym;
    SDL_PushEvent(&e);
}

// Runs as an SDL timer callback, with the key symbol carried in the pointer itself so that nothing
// has to outlive the caller. Returning 0 stops the timer from repeating, so one key arrives per
// timer.
Uint32 push_key_later(Uint32, void *param)
{
    push_key((int)(intptr_t)param);
    return 0;
}

void push_quit(void)
{
    SDL_Event e;
    memset(&e, 0, sizeof(e));
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

// Does no bounds check; x and y must lie inside the frame.
uint32_t at(const uint32_t *frame, int x, int y)
{
    return frame[y * screen_width + x];
}

// 1 when the rectangle of two pictures holds the same pixels.
int same_region(const uint32_t *a, const uint32_t *b, int x, int y, int w, int h)
{
    // The far edges are exclusive: x 187 with w 238 compares columns 187 to 424. The rectangle
    // must lie inside both pictures.
    for (int row = y; row < y + h; row++)
        for (int col = x; col < x + w; col++)
            if (a[row * screen_width + col] != b[row * screen_width + col])
                return 0;
    return 1;
}

class DialogsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(gfx_open_window(), 1); // the dummy driver
        // SDL_AddTimer works only once the timer subsystem is running.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0);
        memset(&input_state, 0, sizeof(input_state));
        frame_limiter.fps_cap = 0;
        frame.assign(screen_words, backdrop);
    }
    void TearDown() override { SDL_Quit(); }
    // Runs the confirm box with one key arriving once its loop runs.
    int confirm_with_key(int key, const char *message = "Are you sure?")
    {
        SDL_TimerID t = SDL_AddTimer(80, push_key_later, (void *)(intptr_t)key);
        int r = ui_show_confirm_dialog(frame.data(), "Title", message, "Go");
        // If the dialog returned before the 80 ms were over, this keeps the late key from
        // answering the next dialog. A timer that has already fired is gone, and removing it does
        // nothing.
        SDL_RemoveTimer(t);
        return r;
    }
    std::vector<uint32_t> frame;
};

TEST_F(DialogsTest, ConfirmAnswersByKeyAndByClosingTheWindow)
{
    EXPECT_EQ(confirm_with_key(key_enter), 1);
    EXPECT_EQ(confirm_with_key(key_escape), 0);
    push_quit();
    EXPECT_EQ(ui_show_confirm_dialog(frame.data(), "Title", "Message", "Go"), 0);
    // The dialog takes the quit event as its own "no" and does not leave a request behind that
    // would end the program too.
    EXPECT_EQ(input_state.quit_requested, 0);
}

TEST_F(DialogsTest, OneLineConfirmBoxStartsAtRow160)
{
    confirm_with_key(key_enter);
    int h = 12, top;
    // The height goes in and comes back, cut if the box would be too tall, together with the box's
    // top row. One line of 12 fits and is unchanged.
    ui_message_box_layout(&h, &top);
    EXPECT_EQ(top, 160);
    EXPECT_EQ(h, 12);
    EXPECT_EQ(at(frame.data(), 186, 160), outline);
    EXPECT_EQ(at(frame.data(), 426, 160 + 60), outline); // bottom right of the box
    EXPECT_EQ(at(frame.data(), 200, 165), 0u);           // cleared inside
    EXPECT_EQ(at(frame.data(), 184, 200), backdrop);     // the clear's own border stays
    EXPECT_EQ(at(frame.data(), 183, 200), backdrop);
    // The button row starts 32 below the message's end, here at 204, and is 16 high, ending at
    // 220. Column 346 divides it into Cancel on the left and the confirming button on the right.
    int row = 160 + 12 + 32;
    EXPECT_EQ(at(frame.data(), 186, row), outline); // Cancel's outline
    EXPECT_EQ(at(frame.data(), 346, row + 8), outline);
    EXPECT_EQ(at(frame.data(), 426, row + 8), outline);
}

TEST_F(DialogsTest, TallMessageIsCutAtTheEndOfTheSimulationArea)
{
    std::string text;
    for (int k = 0; k < 60; k++)
        text += "many words that wrap onto lines of their own ";
    int h = gfx_measure_wrapped_text(text.c_str(), 224), top;
    ASSERT_GT(h, 400);
    ui_message_box_layout(&h, &top);
    EXPECT_EQ(top, 2);
    // The box is 48 rows taller than its message, so with top 2 the message is cut to 332 rows.
    EXPECT_EQ(top + h + 48, 382);
    confirm_with_key(key_escape, text.c_str());
    EXPECT_EQ(at(frame.data(), 186, 382), outline);
    // Covers the box's columns with a margin on both sides, from the first row below the
    // simulation area. ASSERT stops at the first wrong pixel instead of reporting thousands.
    for (int y = 384; y < screen_height; y++)
        for (int x = 180; x < 430; x++)
            ASSERT_EQ(at(frame.data(), x, y), backdrop) << x << "," << y;
}

TEST_F(DialogsTest, ErrorBoxShowsTheStatusCodeBeforeTheMessage)
{
    struct {
        int code;
        const char *title, *shown;
    } cases[] = {
        {0, "Error:", "Server unreachable"},
        {7, "HTTP error:", "007 Server unreachable"},
        {404, "HTTP error:", "404 Server unreachable"},
    };
    for (const auto &c : cases) {
        frame.assign(screen_words, backdrop);
        SDL_TimerID t = SDL_AddTimer(80, push_key_later, (void *)(intptr_t)key_enter);
        ui_show_error_dialog(frame.data(), c.code, "Server unreachable");
        SDL_RemoveTimer(t);
        // Measured with the status code included, since the code is part of the wrapped text and
        // can change the number of lines. Code 7 is padded to three digits.
        int h = gfx_measure_wrapped_text(c.shown, 224), top;
        ui_message_box_layout(&h, &top);
        // The same texts drawn alone at the box's places.
        std::vector<uint32_t> ref(screen_words, 0);
        gfx_draw_text(ref.data(), 194, top + 8, c.title, 255, 64, 32, 255);
        gfx_draw_wrapped_text(ref.data(), 194, top + 26, 224, c.shown, 255, 255, 255, 255);
        gfx_draw_rect(ref.data(), 186, top + h + 32, 240, 16, 192, 192, 192, 255);
        gfx_draw_text(ref.data(), 191, top + h + 37, "Dismiss", 255, 255, 255, 255);
        // Starts one pixel inside the box and stops short of its right and bottom edges, because
        // the reference has no outer outline.
        EXPECT_TRUE(same_region(frame.data(), ref.data(), 187, top + 1, 238, h + 46)) << c.code;
    }
}

// A 10 MB message is laid out once: the box shows what the whole text
// would show, and Escape closes it without a frame that wraps it all again.
TEST_F(DialogsTest, HugeErrorTextIsWrappedOnce)
{
    // Words of many lengths, so that some run across the box's last line.
    std::string text;
    // The lengths run from 1 to 53 and, as 7 and 53 share no factor, take every value in between
    // before repeating. Every fifth word ends in a full stop.
    for (int k = 0; text.size() < 10 * 1024 * 1024; k++)
        text += std::string((size_t)(1 + k * 7 % 53), (char)('a' + k % 26)) + (k % 5 ? " " : ". ");
    frame.assign(screen_words, backdrop);
    int h = gfx_measure_wrapped_text(text.c_str(), 224), top;
    ui_message_box_layout(&h, &top);
    // The box gets two seconds to lay out the text and start its loop. From then on a frame that
    // wrapped 10 MB again would hold up the key and break the 200 ms margin below.
    const Uint32 escape_at = 2000;
    Uint32 start = SDL_GetTicks();
    SDL_TimerID t = SDL_AddTimer(escape_at, push_key_later, (void *)(intptr_t)key_escape);
    ui_show_error_dialog(frame.data(), 0, text.c_str());
    Uint32 spent = SDL_GetTicks() - start;
    SDL_RemoveTimer(t);
    EXPECT_LT(spent, escape_at + 200) << "milliseconds until the box closed";
    std::vector<uint32_t> ref(screen_words, 0);
    // The first 20000 characters are far more than a box 224 wide can show, so the reference needs
    // no more. Only the h rows of the message are compared.
    gfx_draw_wrapped_text(ref.data(), 194, top + 26, 224, text.substr(0, 20000).c_str(), 255, 255,
                          255, 255);
    EXPECT_TRUE(same_region(frame.data(), ref.data(), 194, top + 26, 224, h));
}

TEST_F(DialogsTest, InfoBoxClosesOnEscape)
{
    SDL_TimerID t = SDL_AddTimer(80, push_key_later, (void *)(intptr_t)key_escape);
    uint32_t start = SDL_GetTicks();
    ui_show_info_dialog(frame.data(), "Saved", "Saved to disk\nsecond line");
    SDL_RemoveTimer(t);
    // A little under the timer's 80 ms, as the clock is read after the timer is set and ticks are
    // coarse. It shows that the box waited for the key.
    EXPECT_GE(SDL_GetTicks() - start, 70u);
    EXPECT_EQ(at(frame.data(), 186, 172), outline);
    EXPECT_EQ(at(frame.data(), 186, 216), outline);
    std::vector<uint32_t> ref(screen_words, 0);
    gfx_draw_text(ref.data(), 194, 180, "Saved", 160, 160, 255, 255);
    gfx_draw_text(ref.data(), 194, 198, "Saved to disk\nsecond line", 255, 255, 255, 255);
    gfx_draw_text(ref.data(), 191, 221, "OK", 255, 255, 255, 255);
    EXPECT_TRUE(same_region(frame.data(), ref.data(), 187, 173, 238, 42));
}

TEST_F(DialogsTest, BusyBoxIsCentredOverTheSimulationArea)
{
    const char *text = "Loading...";
    // The box is 16 wider than its text, so this centres it over 612 columns: a text 60 wide gives
    // 268, and the box spans 268 to 344 around column 306.
    int w = gfx_measure_text(text), bx = (596 - w) / 2;
    ui_draw_busy_box(frame.data(), text);
    EXPECT_EQ(at(frame.data(), bx, 180), outline);
    EXPECT_EQ(at(frame.data(), bx + w + 16, 204), outline);
    EXPECT_EQ(at(frame.data(), bx - 1, 181), 0u);      // cleared from bx - 1
    EXPECT_EQ(at(frame.data(), bx - 2, 190), backdrop); // the clear's border stays
    EXPECT_EQ(at(frame.data(), bx + 1, 205), 0u);
    EXPECT_EQ(at(frame.data(), bx + 1, 206), backdrop);
    ui_show_busy_box(frame.data(), text); // no poll, no wait: returns at once
}

TEST_F(DialogsTest, BusyBoxWiderThanTheFrameStaysInsideIt)
{
    // Filled margins before and after the frame show writes that leave it at either end.
    std::vector<uint32_t> memory(1024 + screen_words + 1024, 0x5A5A5A5Au);
    uint32_t *guarded = memory.data() + 1024;
    std::string text(2000, 'W');
    ui_draw_busy_box(guarded, text.c_str());
    for (int k = 0; k < 1024; k++) {
        ASSERT_EQ(memory[k], 0x5A5A5A5Au);
        ASSERT_EQ(memory[1024 + screen_words + k], 0x5A5A5A5Au);
    }
    // The box's left edge is at a negative column here. An unclipped write there would land near
    // the end of the row before, which the margins cannot show but this pixel can.
    EXPECT_EQ(guarded[177 * screen_width + 628], 0x5A5A5A5Au); // row above the box
}

// Clicks need a real X server: xdotool moves and presses the pointer while
// the dialog runs.
class DialogClicksTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!xvfb.start() || system("command -v xdotool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "needs Xvfb and xdotool";
        hold = XOpenDisplay(xvfb.name().c_str()); // keeps the server from resetting
        window_scale = 1;
        ASSERT_EQ(gfx_open_window(), 1);
        ASSERT_EQ(clipboard_selection.ready, 1);
        frame_limiter.fps_cap = 60;
        memset(&input_state, 0, sizeof(input_state));
        frame.assign(screen_words, backdrop);
        // The X window id that the xdotool steps aim at; it can be read only once the check above
        // has found the window information ready.
        window = (unsigned long)clipboard_selection.info.info.x11.window;
    }
    void TearDown() override
    {
        // Releases a button that a failed test may have left pressed, while the server still runs.
        // Both connections are closed before the server stops, because Xlib ends the process when
        // it loses its server.
        system("xdotool mouseup 1 >/dev/null 2>&1");
        SDL_Quit();
        if (hold)
            XCloseDisplay(hold);
        xvfb.stop();
    }
    // Runs the xdotool steps in the background ("@X,Y" moves, "down", "up",
    // "wait MS", "key NAME").
    void script(const std::vector<std::string> &steps)
    {
        std::string cmd = "(";
        for (const auto &s : steps) {
            if (s[0] == '@') {
                int x, y;
                sscanf(s.c_str() + 1, "%d,%d", &x, &y);
                cmd += "xdotool mousemove --window " + std::to_string(window) + " " + std::to_string(x) +
                       " " + std::to_string(y) + "; ";
            } else if (s == "down") {
                cmd += "xdotool mousedown 1; ";
            } else if (s == "up") {
                cmd += "xdotool mouseup 1; ";
            } else if (s.compare(0, 5, "wait ") == 0) {
                // Dividing by 1000.0 keeps the fraction: "wait 300" becomes "sleep 0.300000".
                cmd += "sleep " + std::to_string(atoi(s.c_str() + 5) / 1000.0) + "; ";
            } else if (s.compare(0, 4, "key ") == 0) {
                cmd += "xdotool key --window " + std::to_string(window) + " " + s.substr(4) + "; ";
            }
        }
        // The parentheses keep the steps in order and the final & returns at once, so the caller
        // can open the dialog while they run. The status checked below therefore covers starting
        // the shell, not the steps themselves.
        cmd += ") >/dev/null 2>&1 &";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    xvfb_display xvfb;
    Display *hold = nullptr;
    unsigned long window = 0;
    std::vector<uint32_t> frame;
};

// One-line message: the button row spans rows 204..220.
TEST_F(DialogClicksTest, ClicksOnTheButtons)
{
    // The first wait lets the dialog open, and the button is held for 100 ms so that a frame at 60
    // per second sees it down. Column 380 lies right of the divider at 346, and 250 lies left of
    // it.
    script({"wait 300", "@380,210", "down", "wait 100", "up"});
    EXPECT_EQ(ui_show_confirm_dialog(frame.data(), "T", "Sure?", "Go"), 1);
    script({"wait 300", "@250,210", "down", "wait 100", "up"});
    EXPECT_EQ(ui_show_confirm_dialog(frame.data(), "T", "Sure?", "Go"), 0);
}

TEST_F(DialogClicksTest, OnlyAFreshPressCounts)
{
    // Pressed outside the buttons, released over "Go": nothing; then Escape.
    script({"wait 300", "@100,100", "down", "wait 150", "@380,210", "wait 150", "up", "wait 300",
            "key Escape"});
    uint32_t start = SDL_GetTicks();
    EXPECT_EQ(ui_show_confirm_dialog(frame.data(), "T", "Sure?", "Go"), 0);
    // Cancel would return 0 as well, so the time tells them apart: the release comes after about
    // 600 ms and Escape after about 900.
    EXPECT_GE(SDL_GetTicks() - start, 700u);
}

TEST_F(DialogClicksTest, WaitsForTheOpeningClickToBeReleased)
{
    // The button that opened the box is still held over "Go"; its release
    // there is no click, a later fresh click is.
    ASSERT_EQ(system(("xdotool mousemove --window " + std::to_string(window) + " 380 210 mousedown 1")
                         .c_str()),
              0);
    // Waits up to 200 ms until SDL itself sees the button down. Without this the dialog could open
    // with the button up and take the press for a fresh one.
    for (int k = 0; k < 20 && !(SDL_GetMouseState(NULL, NULL) & 1); k++) {
        SDL_PumpEvents();
        SDL_Delay(10);
    }
    script({"wait 400", "up", "wait 400", "down", "wait 100", "up"});
    uint32_t start = SDL_GetTicks();
    EXPECT_EQ(ui_show_confirm_dialog(frame.data(), "T", "Sure?", "Go"), 1);
    // The old button is released after about 400 ms and the new click begins after about 800, so
    // an answer before 700 would have come from the wrong release.
    EXPECT_GE(SDL_GetTicks() - start, 700u);
}

TEST_F(DialogClicksTest, InfoAndErrorBoxesCloseOnAClickOnTheirButton)
{
    script({"wait 300", "@300,224", "down", "wait 100", "up"});
    uint32_t start = SDL_GetTicks();
    ui_show_info_dialog(frame.data(), "T", "Done");
    EXPECT_GE(SDL_GetTicks() - start, 250u);
    int h = 12, top;
    ui_message_box_layout(&h, &top);
    // The error box's button row starts at top + h + 32 and is 16 high, so 40 aims at its middle.
    script({"wait 300", "@420," + std::to_string(top + h + 40), "down", "wait 100", "up"});
    start = SDL_GetTicks();
    ui_show_error_dialog(frame.data(), 0, "Oops");
    // The press comes no earlier than 300 ms, so this shows that the box stayed open until the
    // click.
    EXPECT_GE(SDL_GetTicks() - start, 250u);
}

} // namespace
