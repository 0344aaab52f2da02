// Event pump: the per-poll input fields, quitting, the quit confirmation,
// key repeat in dialogs, the zoom mapping, the player keys, the answers to
// other programs' clipboard requests, and fast typing reaching the game's
// text boxes whole.
#include <gtest/gtest.h>

#include <string.h>

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "../dust_save.h"
#include "../program_session.h"
#include "../xvfb_display.h"
#include "app/app_state.h"
#include "app/util_clipboard.h"
#include "elements/stickman.h"
#include "render/frame_buffer.h"
#include "render/window.h"
#include "render/window_x11.h"
#include "save/save_encoder.h"
#include "script/script_state.h"
#include "sim/element_table.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "ui/dialogs.h"
#include "ui/event_pump.h"
#include "ui/frame_limiter.h"
#include "ui/ui_state.h"

namespace {

// mods as SDL fills them in: the state before a press, after a release.
void push_key(int type, int sym, int unicode = 0, int mods = 0)
{
    SDL_Event e;
    memset(&e, 0, sizeof(e));
    e.type = (Uint8)type;
    e.key.type = (Uint8)type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = (SDLKey)sym;
    e.key.keysym.unicode = (Uint16)unicode;
    e.key.keysym.mod = (SDLMod)mods;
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

Uint32 push_ctrl_q_later(Uint32, void *)
{
    push_key(SDL_KEYDOWN, key_q, 'q', KMOD_LCTRL);
    return 0;
}

class EventPumpTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(gfx_open_window(), 1); // the dummy driver
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0);
        memset(&input_state, 0, sizeof(input_state));
        ui_forget_pending_keys(); // an earlier test's window may have left some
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

struct poll_result {
    int key_down, key_char, key_up, modifiers, wheel;
};

poll_result poll_once(void)
{
    EXPECT_EQ(ui_poll_events(), 0);
    return {input_state.key_down, input_state.key_char, input_state.key_up, input_state.modifiers,
            input_state.wheel};
}

void expect_polls(const std::vector<poll_result> &want)
{
    for (size_t k = 0; k < want.size(); k++) {
        poll_result got = poll_once();
        EXPECT_EQ(got.key_down, want[k].key_down) << "poll " << k;
        EXPECT_EQ(got.key_char, want[k].key_char) << "poll " << k;
        EXPECT_EQ(got.key_up, want[k].key_up) << "poll " << k;
        EXPECT_EQ(got.modifiers, want[k].modifiers) << "poll " << k;
        EXPECT_EQ(got.wheel, want[k].wheel) << "poll " << k;
    }
}

// Keys that arrive together come out a press per poll, oldest first, a
// release alone or with the press right after it, each with the modifiers
// held when it happened; the wheel buttons of a poll add up.
TEST_F(EventPumpTest, KeysComeOutInOrderAPressAPoll)
{
    push_key(SDL_KEYDOWN, key_plus, '+');
    expect_polls({{key_plus, '+', 0, 0, 1}});

    push_key(SDL_KEYDOWN, 'a', 'a');
    push_key(SDL_KEYDOWN, key_minus, '-');
    push_key(SDL_KEYUP, 'a');
    push_button(SDL_BUTTON_WHEELUP);
    push_button(SDL_BUTTON_WHEELUP);
    push_button(SDL_BUTTON_LEFT);
    expect_polls({{'a', 'a', 0, 0, 2}, {key_minus, '-', 0, 0, -1}, {0, 0, 'a', 0, 0}, {0, 0, 0, 0, 0}});

    // Typing: each release goes out with the next letter.
    for (int c : {'x', 'y'}) {
        push_key(SDL_KEYDOWN, c, c);
        push_key(SDL_KEYUP, c);
    }
    expect_polls({{'x', 'x', 0, 0, 0}, {'y', 'y', 'x', 0, 0}, {0, 0, 'y', 0, 0}});

    // A quick Ctrl+F and a Z tapped within one frame, the present state
    // already without Ctrl.
    push_key(SDL_KEYDOWN, SDLK_LCTRL, 0, 0);
    push_key(SDL_KEYDOWN, 'f', 6, KMOD_LCTRL);
    push_key(SDL_KEYUP, 'f', 0, KMOD_LCTRL);
    push_key(SDL_KEYUP, SDLK_LCTRL, 0, 0);
    push_key(SDL_KEYDOWN, 'z', 'z');
    push_key(SDL_KEYUP, 'z');
    SDL_SetModState(KMOD_CAPS);
    expect_polls({{SDLK_LCTRL, 0, 0, KMOD_LCTRL, 0},
                  {'f', 6, 0, KMOD_LCTRL, 0},
                  {0, 0, 'f', KMOD_LCTRL, 0},
                  {'z', 'z', SDLK_LCTRL, 0, 0},
                  {0, 0, 'z', 0, 0},
                  {0, 0, 0, KMOD_CAPS, 0}});
}

TEST_F(EventPumpTest, ALongBurstOfKeysKeepsEveryCharacter)
{
    std::string typed = "print(\"the quick brown fox\") -- 0123456789";
    for (char c : typed) {
        push_key(SDL_KEYDOWN, (unsigned char)c, (unsigned char)c);
        push_key(SDL_KEYUP, (unsigned char)c);
    }
    std::string got;
    for (size_t k = 0; k < typed.size() + 2; k++) {
        ASSERT_EQ(ui_poll_events(), 0);
        if (input_state.key_char)
            got += (char)input_state.key_char;
    }
    EXPECT_EQ(got, typed);
}

// A dialog slower than the key repeat gets one press per poll while the key
// is held, and none once it is let go.
TEST_F(EventPumpTest, RepeatsOfAHeldKeyDoNotPileUp)
{
    for (int k = 0; k < 5; k++)
        push_key(SDL_KEYDOWN, SDLK_BACKSPACE, 8);
    push_key(SDL_KEYUP, SDLK_BACKSPACE);
    expect_polls({{SDLK_BACKSPACE, 8, 0, 0, 0}, {0, 0, SDLK_BACKSPACE, 0, 0}, {0, 0, 0, 0, 0}});
    for (int k = 0; k < 2; k++) {
        push_key(SDL_KEYDOWN, 'x', 'x');
        push_key(SDL_KEYDOWN, 'x', 'x');
        expect_polls({{'x', 'x', 0, 0, 0}});
    }
    push_key(SDL_KEYUP, 'x');
    expect_polls({{0, 0, 'x', 0, 0}, {0, 0, 0, 0, 0}});
}

// The polls that wait for the mouse to be let go leave the keys for the
// dialog loop after them.
TEST_F(EventPumpTest, WaitingForTheReleaseKeepsTheKeys)
{
    push_key(SDL_KEYDOWN, 'x', 'x');
    int buttons = -1;
    EXPECT_EQ(ui_wait_for_release(&buttons), 0);
    EXPECT_EQ(buttons, 0);
    EXPECT_EQ(input_state.key_down, 0);
    expect_polls({{'x', 'x', 0, 0, 0}});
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
        push_key(SDL_KEYDOWN, key_q, 'q', KMOD_LCTRL);
        SDL_TimerID timer = SDL_AddTimer(150, push_later, (void *)(intptr_t)c.answer);
        int r = ui_poll_events();
        SDL_RemoveTimer(timer);
        EXPECT_EQ(r, c.quits);
        EXPECT_EQ(input_state.quit_requested, c.quits);
        // The answer belonged to the question: an Escape left in key_down
        // would ask again on the main screen.
        if (!c.quits) {
            EXPECT_EQ(input_state.key_down, 0);
        }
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
    SDL_TimerID t1 = SDL_AddTimer(100, push_ctrl_q_later, NULL);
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
        // A poll's release came before its press: left let go, then right.
        {key_right_arrow, key_left_arrow, 0x1, 0x2, 0x1},
        {key_up_arrow, key_up_arrow, 0x4, 0x4, 0},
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

namespace {

// The game on a private Xvfb, typed into by xdotool at 10 ms a key: a frame
// takes 17 ms, so several keys fall into every poll.
struct FastTyping : testing::Test {
    program_session p;

    // Defines typed(text), which writes the text to "typed.txt"; `extra`
    // follows it.
    void start(const std::string &extra)
    {
        if (system("command -v xdotool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "needs xdotool";
        std::string autorun = "function typed(s)\n"
                              "  local f = io.open('typed.txt', 'w') f:write(s) f:close()\n"
                              "end\n" +
                              extra;
        ASSERT_EQ(p.start(autorun), 1) << "the program did not start: " << p.read_file("stderr.txt");
        p.move(300, 200);
    }
    void type(const std::string &text) { p.xdo("type --delay 10 '" + text + "'", 10); }
    // What typed() wrote, waiting up to 5 s for it.
    std::string typed_text(void)
    {
        std::string t;
        for (int k = 0; k < 100 && (t = p.read_file("typed.txt")).empty(); k++)
            xvfb_display::sleep_ms(50);
        return t;
    }
    // Waits, up to 20 s, until the window shows the same picture 400 ms
    // apart: the typed keys have all been handed out.
    void wait_until_still(void)
    {
        std::vector<uint32_t> last = p.screenshot("typing");
        for (int k = 0; k < 50; k++) {
            xvfb_display::sleep_ms(400);
            std::vector<uint32_t> now = p.screenshot("typing");
            if (now == last)
                return;
            last = now;
        }
        ADD_FAILURE() << "the window never stood still";
    }
    void wait_for_file(const std::string &name)
    {
        for (int k = 0; k < 200 && access((p.dir + "/" + name).c_str(), F_OK) != 0; k++)
            xvfb_display::sleep_ms(50);
        ASSERT_EQ(access((p.dir + "/" + name).c_str(), F_OK), 0) << name << " never appeared";
    }
};

// Capitals and punctuation need Shift, pressed and let go between letters.
const std::string forty = "Sphinx of black quartz, judge my vow: 42";

TEST_F(FastTyping, TheConsoleGetsTheWholeLine)
{
    start("");
    if (IsSkipped())
        return;
    p.xdo("key grave", 10);
    type("typed(\"" + forty + "\")");
    p.xdo("key Return", 10);
    EXPECT_EQ(typed_text(), forty);
}

TEST_F(FastTyping, AScriptInputBoxGetsTheWholeText)
{
    start("local asked = false\n"
          "gvx.register_step(function()\n"
          "  if asked then return end\n"
          "  asked = true\n"
          "  io.open('asking.txt', 'w'):close()\n"
          "  typed(gvx.input('Name', 'Type it'))\n"
          "end)\n");
    if (IsSkipped())
        return;
    wait_for_file("asking.txt");
    p.wait_frames(20);
    p.click(300, 180, 1); // into the text box
    type(forty);
    p.xdo("key Return", 10);
    EXPECT_EQ(typed_text(), forty);
}

// The search keeps the saves whose file name holds the typed text. Beside
// the save named with the whole text lie two whose names hold every shorter
// piece of it, so only the whole text leaves one save in the grid: a click
// on the second place opens nothing, one on the first opens that save.
TEST_F(FastTyping, TheLocalSaveSearchGetsTheWholeText)
{
    const std::string name = "Sphinx of black quartz judge my vow 1234";
    ASSERT_EQ(name.size(), 40u);
    struct {
        std::string file;
        int particles;
    } saves[] = {
        {name, 40},
        {name.substr(0, 39) + "#", 7},
        {"#" + name.substr(1), 9},
    };
    start(program_state_script(EL_DUST, ""));
    if (IsSkipped())
        return;
    ASSERT_EQ(mkdir((p.dir + "/Saves").c_str(), 0755), 0);
    for (const auto &s : saves) {
        std::string bytes = test_dust_save(s.particles);
        ASSERT_FALSE(bytes.empty());
        p.write_file("Saves/" + s.file + ".cgs", bytes);
    }
    ASSERT_EQ(p.state().at(2), 0);
    p.xdo("key ctrl+o", 20);
    p.click(300, 95, 1); // into the search box
    type(name);
    wait_until_still();
    p.click(258, 140, 1);
    p.wait_frames(10);
    EXPECT_EQ(p.state().at(2), 0) << "a second save is listed: the search lost a letter";
    p.click(148, 140, 1);
    p.wait_frames(10);
    EXPECT_EQ(p.state().at(2), 40) << "the save named with the whole text was not listed first";
}

} // namespace
