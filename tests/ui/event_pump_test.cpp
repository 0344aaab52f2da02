// Event pump: the per-poll input fields, quitting, the quit confirmation,
// key repeat in dialogs, the zoom mapping, the player keys and the answers to
// other programs' clipboard requests.
#include <gtest/gtest.h>

#include <string.h>

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>

#include "../xvfb_display.h"
#include "app/app_state.h"
#include "app/util_clipboard.h"
#include "elements/stickman.h"
#include "render/frame_buffer.h"
#include "render/window.h"
#include "render/window_x11.h"
#include "script/script_state.h"
#include "ui/dialogs.h"
#include "ui/event_pump.h"
#include "ui/frame_limiter.h"
#include "ui/ui_state.h"

namespace {

void push_key(int type, int sym, int unicode = 0)
{
    SDL_Event e;
    memset(&e, 0, sizeof(e));
    e.type = (Uint8)type;
    e.key.type = (Uint8)type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = (SDLKey)sym;
    e.key.keysym.unicode = (Uint16)unicode;
    SDL_PushEvent(&e);
}

void push_button(int button)
{
    SDL_Event e;
    memset(&e, 0, sizeof(e));
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = (Uint8)button;
    e.button.state = SDL_PRESSED;
    SDL_PushEvent(&e);
}

void push_quit(void)
{
    SDL_Event e;
    memset(&e, 0, sizeof(e));
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

// Key presses delivered later from SDL's timer thread, so that they reach a
// dialog's loop and not the poll that waits for the mouse buttons.
Uint32 push_later(Uint32, void *param)
{
    push_key(SDL_KEYDOWN, (int)(intptr_t)param);
    return 0;
}

class EventPumpTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(gfx_open_window(), 1); // the dummy driver
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0);
        memset(&input_state, 0, sizeof(input_state));
        fastquit = 0;
        frame_limiter.fps_cap = 0; // no sleeping in tests
        frame_limiter.dialog_marker = 2;
        SDL_SetModState(KMOD_NONE);
        ui_confirm_hook = ui_show_confirm_dialog; // as start-up wires it
    }
    void TearDown() override
    {
        ui_confirm_hook = nullptr;
        SDL_Quit();
    }
};

TEST_F(EventPumpTest, KeysAndWheelLastOnePoll)
{
    push_key(SDL_KEYDOWN, key_plus, '+');
    EXPECT_EQ(ui_poll_events(), 0);
    EXPECT_EQ(input_state.key_down, key_plus);
    EXPECT_EQ(input_state.key_char, '+');
    EXPECT_EQ(input_state.wheel, 1);

    push_key(SDL_KEYDOWN, 'a', 'a');
    push_key(SDL_KEYDOWN, key_minus, '-');
    push_key(SDL_KEYUP, 'a');
    EXPECT_EQ(ui_poll_events(), 0);
    EXPECT_EQ(input_state.key_down, key_minus); // only the last press is kept
    EXPECT_EQ(input_state.key_char, '-');
    EXPECT_EQ(input_state.key_up, 'a');
    EXPECT_EQ(input_state.wheel, -1);

    push_button(SDL_BUTTON_WHEELUP);
    push_button(SDL_BUTTON_WHEELUP);
    push_button(SDL_BUTTON_WHEELDOWN);
    push_button(SDL_BUTTON_LEFT);
    EXPECT_EQ(ui_poll_events(), 0);
    EXPECT_EQ(input_state.wheel, 1);
    EXPECT_EQ(input_state.key_down, 0);
    EXPECT_EQ(input_state.key_up, 0);

    EXPECT_EQ(ui_poll_events(), 0);
    EXPECT_EQ(input_state.wheel, 0);
}

TEST_F(EventPumpTest, ModifiersAreReadAtTheEndOfThePoll)
{
    SDL_SetModState((SDLMod)(KMOD_LSHIFT | KMOD_CAPS));
    EXPECT_EQ(ui_poll_events(), 0);
    EXPECT_EQ(input_state.modifiers, KMOD_LSHIFT | KMOD_CAPS);
}

TEST_F(EventPumpTest, EveryPollRestartsTheScriptLoopTimer)
{
    script_loop_timer = 0;
    SDL_Delay(5);
    ui_poll_events();
    EXPECT_GE(script_loop_timer, 5u);
    EXPECT_LE(script_loop_timer, SDL_GetTicks());
}

TEST_F(EventPumpTest, ClosingTheWindowQuitsForGoodOnlyWithFastQuit)
{
    push_quit();
    EXPECT_EQ(ui_poll_events(), 1);
    EXPECT_EQ(input_state.quit_requested, 0);
    EXPECT_EQ(ui_poll_events(), 0);

    fastquit = 1;
    push_quit();
    EXPECT_EQ(ui_poll_events(), 1);
    EXPECT_EQ(input_state.quit_requested, 1);
    push_key(SDL_KEYDOWN, 'x');
    EXPECT_EQ(ui_poll_events(), 1);
    EXPECT_EQ(input_state.key_down, 0); // nothing read any more
    SDL_Event e;
    EXPECT_EQ(SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_ALLEVENTS), 1);
}

TEST_F(EventPumpTest, CtrlQAsksBeforeQuitting)
{
    struct {
        int answer;
        int quits;
    } cases[] = {{key_escape, 0}, {key_enter, 1}};
    for (const auto &c : cases) {
        input_state.modifiers = 0x40; // left Ctrl, as the previous poll left it
        push_key(SDL_KEYDOWN, key_q, 'q');
        SDL_TimerID timer = SDL_AddTimer(150, push_later, (void *)(intptr_t)c.answer);
        int r = ui_poll_events();
        SDL_RemoveTimer(timer);
        EXPECT_EQ(r, c.quits);
        EXPECT_EQ(input_state.quit_requested, c.quits);
    }
    EXPECT_EQ(ui_poll_events(), 1);
}

TEST_F(EventPumpTest, QWithoutCtrlIsAPlainKey)
{
    push_key(SDL_KEYDOWN, key_q, 'q');
    EXPECT_EQ(ui_poll_events(), 0);
    EXPECT_EQ(input_state.key_down, key_q);
    EXPECT_EQ(input_state.quit_requested, 0);
}

TEST_F(EventPumpTest, CtrlQInsideADialogEndsTheDialogAndTheProgram)
{
    SDL_SetModState(KMOD_LCTRL);
    SDL_TimerID t1 = SDL_AddTimer(100, push_later, (void *)(intptr_t)key_q);
    SDL_TimerID t2 = SDL_AddTimer(350, push_later, (void *)(intptr_t)key_enter);
    uint32_t start = SDL_GetTicks();
    ui_show_info_dialog(video_buffer, "Title", "Message");
    SDL_RemoveTimer(t1);
    SDL_RemoveTimer(t2);
    EXPECT_EQ(input_state.quit_requested, 1);
    EXPECT_GE(SDL_GetTicks() - start, 300u);
}

TEST_F(EventPumpTest, ClosingTheWindowInADialogClosesOnlyTheDialog)
{
    push_quit(); // read by the dialog's first poll
    int r = ui_show_confirm_dialog(video_buffer, "T", "M", "OK");
    EXPECT_EQ(r, 0);
    EXPECT_EQ(input_state.quit_requested, 0);
    EXPECT_EQ(ui_poll_events(), 0);
}

TEST_F(EventPumpTest, KeyRepeatIsOnFromTheSecondPollOfADialog)
{
    int delay, interval;
    frame_limiter.dialog_marker = 2; // the frame loop's mark after its poll
    frame_limiter.fps_hold = 0;
    ui_poll_events();
    SDL_GetKeyRepeat(&delay, &interval);
    EXPECT_EQ(delay, 0);
    EXPECT_EQ(frame_limiter.dialog_marker, 1);
    ui_poll_events(); // a dialog's second poll
    SDL_GetKeyRepeat(&delay, &interval);
    EXPECT_EQ(delay, 500);
    EXPECT_EQ(interval, 30);
    EXPECT_EQ(frame_limiter.dialog_marker, 0);
    EXPECT_EQ(frame_limiter.fps_hold, 2);
    frame_limiter.fps_hold = 0;
    ui_poll_events();
    EXPECT_EQ(frame_limiter.dialog_marker, 0);
    EXPECT_EQ(frame_limiter.fps_hold, 0);
}

TEST(EventPumpZoomTest, MapsPointsInsideTheShownZoomWindow)
{
    zoom_state = 2;
    zoom_size = 16;
    zoom_factor = 16;
    zoom_window_x = 356;
    zoom_window_y = 0;
    zoom_source_x = 10;
    zoom_source_y = 20;
    struct {
        int x, y, out_x, out_y;
    } cases[] = {
        {356, 0, 10, 20}, {356 + 15, 15, 10, 20}, {356 + 16, 33, 11, 22},
        {611, 255, 25, 35}, {612, 100, 612, 100}, {355, 10, 355, 10}, {400, 256, 400, 256},
    };
    for (const auto &c : cases) {
        int ox, oy;
        ui_map_zoom_point(&ox, &oy, c.x, c.y);
        EXPECT_EQ(ox, c.out_x) << c.x << "," << c.y;
        EXPECT_EQ(oy, c.out_y) << c.x << "," << c.y;
    }
    zoom_state = 0;
    int ox, oy;
    ui_map_zoom_point(&ox, &oy, 360, 5);
    EXPECT_EQ(ox, 360);
    EXPECT_EQ(oy, 5);
}

TEST(EventPumpPlayerKeysTest, CommandBitsFollowThePlayersKeys)
{
    struct {
        int down, up;
        uint8_t before, after, previous;
    } cases[] = {
        {key_left_arrow, 0, 0x0, 0x1, 0},   {key_right_arrow, 0, 0x1, 0x3, 0},
        {key_up_arrow, 0, 0x0, 0x4, 0},     {key_down_arrow, 0, 0x0, 0x8, 0},
        {0, key_left_arrow, 0xF, 0xC, 0xF}, {0, key_right_arrow, 0x7, 0x4, 0x7},
        {0, key_up_arrow, 0xF, 0xB, 0},     {0, key_down_arrow, 0xF, 0x7, 0},
    };
    for (const auto &c : cases) {
        stkm_figure.command = c.before;
        stkm_figure.previous_command = 0;
        stk2_figure.command = 0x5;
        input_state.key_down = c.down;
        input_state.key_up = c.up;
        ui_update_player_keys();
        EXPECT_EQ(stkm_figure.command, c.after) << c.down << " " << c.up;
        EXPECT_EQ((uint8_t)stkm_figure.previous_command, c.previous);
        EXPECT_EQ(stk2_figure.command, 0x5); // the arrows belong to player 1
    }
    const int keys2[4] = {'a', 'd', 'w', 's'};
    for (int k = 0; k < 4; k++) {
        stk2_figure.command = 0;
        stkm_figure.command = 0;
        input_state.key_down = keys2[k];
        input_state.key_up = 0;
        ui_update_player_keys();
        EXPECT_EQ(stk2_figure.command, 1 << k);
        EXPECT_EQ(stkm_figure.command, 0);
    }
    stk2_figure.command = 0xF;
    input_state.key_down = 0;
    input_state.key_up = 'd';
    ui_update_player_keys();
    EXPECT_EQ(stk2_figure.command, 0xC);
    EXPECT_EQ((uint8_t)stk2_figure.previous_command, 0xF);
}

// Another X client asking for the clipboard while the pump runs.
class EventPumpSelectionTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!xvfb.start())
            GTEST_SKIP() << "no Xvfb";
        other = XOpenDisplay(xvfb.name().c_str());
        ASSERT_NE(other, nullptr);
        ASSERT_EQ(gfx_open_window(), 1);
        ASSERT_EQ(clipboard_selection.ready, 1);
        frame_limiter.fps_cap = 0;
        memset(&input_state, 0, sizeof(input_state));
        requestor = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
        clipboard = XInternAtom(other, "CLIPBOARD", False);
        targets = XInternAtom(other, "TARGETS", False);
        property = XInternAtom(other, "GROVIX_TEST_PROPERTY", False);
    }
    void TearDown() override
    {
        util_release_clipboard_text();
        if (other)
            XCloseDisplay(other);
        SDL_Quit();
        xvfb.stop();
    }
    // Asks for the selection in the given target and pumps until the reply.
    int request(Atom target, XSelectionEvent *reply)
    {
        XConvertSelection(other, clipboard, target, property, requestor, CurrentTime);
        XFlush(other);
        for (int k = 0; k < 400; k++) {
            ui_poll_events();
            while (XPending(other)) {
                XEvent e;
                XNextEvent(other, &e);
                if (e.type == SelectionNotify) {
                    *reply = e.xselection;
                    return 1;
                }
            }
            SDL_Delay(5);
        }
        return 0;
    }
    xvfb_display xvfb;
    Display *other = nullptr;
    Window requestor = 0;
    Atom clipboard = None, targets = None, property = None;
};

TEST_F(EventPumpSelectionTest, AnswersTargetsAndStringRequests)
{
    util_set_clipboard_text("sand and water");
    XSelectionEvent reply;
    ASSERT_TRUE(request(XA_STRING, &reply));
    EXPECT_EQ(reply.property, property);
    EXPECT_EQ(reply.target, XA_STRING);
    Atom type;
    int format;
    unsigned long count, left;
    unsigned char *data = nullptr;
    ASSERT_EQ(XGetWindowProperty(other, requestor, property, 0, 1024, True, AnyPropertyType, &type,
                                 &format, &count, &left, &data),
              Success);
    EXPECT_EQ(type, XA_STRING);
    EXPECT_EQ(format, 8);
    EXPECT_EQ(count, strlen("sand and water") + 1); // with its terminating zero
    EXPECT_STREQ((const char *)data, "sand and water");
    XFree(data);

    ASSERT_TRUE(request(targets, &reply));
    ASSERT_EQ(reply.property, property);
    ASSERT_EQ(XGetWindowProperty(other, requestor, property, 0, 1024, True, AnyPropertyType, &type,
                                 &format, &count, &left, &data),
              Success);
    EXPECT_EQ(type, XA_ATOM);
    EXPECT_EQ(format, 32);
    ASSERT_EQ(count, 2u);
    const long *atoms = (const long *)data;
    EXPECT_EQ((Atom)atoms[0], targets);
    EXPECT_EQ((Atom)atoms[1], XA_STRING);
    XFree(data);

    ASSERT_TRUE(request(XInternAtom(other, "UTF8_STRING", False), &reply));
    EXPECT_EQ(reply.property, (Atom)None);
}

TEST_F(EventPumpSelectionTest, StringWithoutHeldTextGetsNoProperty)
{
    util_set_clipboard_text("x"); // claims the selection
    util_release_clipboard_text();
    XSelectionEvent reply;
    ASSERT_TRUE(request(XA_STRING, &reply));
    EXPECT_EQ(reply.property, (Atom)None);
}

TEST_F(EventPumpSelectionTest, LosingTheSelectionDropsTheText)
{
    util_set_clipboard_text("grains");
    XSetSelectionOwner(other, clipboard, requestor, CurrentTime);
    XFlush(other);
    for (int k = 0; k < 400 && util_held_clipboard_text(); k++) {
        ui_poll_events();
        SDL_Delay(5);
    }
    EXPECT_EQ(util_held_clipboard_text(), nullptr);
}

} // namespace
