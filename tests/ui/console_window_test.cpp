// The console window: completion of typed fragments, and the window's own
// loop driven by keys pushed into SDL's queue under the dummy driver.
#include <gtest/gtest.h>

#include <SDL.h>
#include <string.h>

#include <string>
#include <vector>

#include "../sdl_key_feeder.h"
#include "app/app_state.h"
#include "app/frame_loop.h"
#include "render/frame_buffer.h"
#include "render/window.h"
#include "ui/console_window.h"
#include "ui/event_pump.h"
#include "ui/ui_state.h"

namespace {

// Checks the console at two levels. A table of inputs exercises the completion lookup alone, while
// the fixture runs the console's blocking loop and examines the line it returns, the two history
// lists, console_open and the pixels left in video_buffer. The key feeder is started before the
// loop, because the test's thread stays inside ui_show_console until the console ends. The
// histories are globals that carry over from one show() to the next, so the order of calls within
// a test matters; SetUp empties them between tests.
struct completion_case {
    std::string input;
    const char *completion; // NULL: none applies
    int at;
};

TEST(ConsoleCompletion, OffersTheFirstEntryThatFits)
{
    const std::string filler(244, 'a');
    // The last column is the index where the replaced fragment starts: "x = 1 " is 6 characters
    // long, so "gvx.dr" starts at 6. A completion must keep the whole line within 255 characters:
    // 242 + 13 just fits, 244 + 13 does not.
    const completion_case cases[] = {
        {"gvx.dr", "gvx.drawtext(", 0},
        {"x = 1 gvx.dr", "gvx.drawtext(", 6},
        {"gvx.drawtext(", NULL, 0},
        {"tem", "temp", 0},
        {"tempL", "tempLow", 0},
        {"tempLow", "tempLowType", 0},
        {"gvx.el.dust.hco", "hconduct", 12},
        {"gvx.el.dust.tem", "temp", 12},
        {"zzz", NULL, 0},
        {filler + "gvx.dr", NULL, 0},               // 250 + 13 - 6 > 255
        {filler.substr(0, 242) + "gvx.dr", "gvx.drawtext(", 242}, // exactly 255
    };
    for (const completion_case &c : cases) {
        int at = -1;
        int e = ui_console_find_completion(c.input.c_str(), &at);
        if (!c.completion) {
            EXPECT_EQ(e, -1) << c.input << " got " << (e >= 0 ? ui_console_completion_text(e) : "");
            continue;
        }
        // Fatal, because a negative index must not reach ui_console_completion_text below.
        ASSERT_GE(e, 0) << c.input;
        EXPECT_STREQ(ui_console_completion_text(e), c.completion) << c.input;
        EXPECT_EQ(at, c.at) << c.input;
    }
}

struct ConsoleWindow : testing::Test {
    void SetUp() override
    {
        memset(&input_state, 0, sizeof(input_state));
        fastquit = 0;
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        // SDL 1.2 resets character translation when it initialises video, so this has to come
        // after SDL_Init.
        SDL_EnableUNICODE(1);
        window_scale = 1;
        ASSERT_EQ(gfx_open_window(), 1);
        util_free_text_list(&console_command_history);
        util_free_text_list(&console_output_history);
        console_open = 1;
    }
    void TearDown() override
    {
        util_free_text_list(&console_command_history);
        util_free_text_list(&console_output_history);
        console_open = 0;
        SDL_Quit();
    }

    // Runs the console with these keys pushed; its result as a string
    // ("<none>" when it returned nothing).
    std::string show(std::vector<sdl_key_feeder::key> keys, const char *output = "")
    {
        sdl_key_feeder feeder;
        feeder.start(keys, 200, 60);
        const char *line = ui_show_console(video_buffer, output, 0);
        // Joined before returning, so that no key of this run is pushed into the queue of the next
        // one.
        feeder.join();
        // The marker keeps a closed console apart from an empty line accepted with Enter, which
        // gives "".
        return line ? line : "<none>";
    }

    // Uses each character as both key symbol and character, which agree for the lowercase letters,
    // digits and signs typed here.
    static std::vector<sdl_key_feeder::key> typed(const char *text)
    {
        std::vector<sdl_key_feeder::key> k;
        for (const char *p = text; *p; p++)
            k.push_back({*p, *p});
        return k;
    }
    static std::vector<sdl_key_feeder::key> then(std::vector<sdl_key_feeder::key> a,
                                                 std::vector<sdl_key_feeder::key> b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
};

// Pairs of key symbol and character; the arrows carry character 0 because they type nothing.
const sdl_key_feeder::key enter = {key_enter, 13}, escape = {key_escape, 27}, tab = {9, 9},
                          up = {key_up_arrow, 0}, down = {key_down_arrow, 0}, backquote = {96, 96};

TEST_F(ConsoleWindow, TabTakesTheCompletionAndEnterReturnsTheLine)
{
    EXPECT_EQ(show(then(typed("x = gvx.dr"), {tab, enter}), "first"), "x = gvx.drawtext(");
    ASSERT_NE(console_command_history, nullptr);
    EXPECT_STREQ(console_command_history->text, "x = gvx.drawtext(");
    EXPECT_STREQ(console_output_history->text, "first");
    EXPECT_EQ(console_open, 1);
    // The next call shows the previous line's output and starts empty.
    EXPECT_EQ(show({enter}, "second"), "");
    EXPECT_STREQ(console_output_history->text, "second");
}

TEST_F(ConsoleWindow, HistoryIsRecalledWithUpAndDown)
{
    EXPECT_EQ(show({up, enter}), "gvx.load(644543)") << "an empty history offers a line";
    // The recalled line was entered into the history by Enter. Left there, it would be the oldest
    // entry and the clamping check below would end on it instead of "a = 1".
    util_free_text_list(&console_command_history);
    show(then(typed("a = 1"), {enter}));
    show(then(typed("b = 2"), {enter}));
    EXPECT_EQ(show({up, enter}), "b = 2");                              // b, b, a
    EXPECT_EQ(show({up, up, up, up, up, up, enter}), "a = 1") << "clamped to the oldest";
    EXPECT_EQ(show({up, down, enter}), "") << "down from the newest empties the input";
    // "", a, b, b, a: down goes back toward the newest.
    EXPECT_EQ(show(then(typed("q"), {up, up, up, down, enter})), "a = 1");
}

TEST_F(ConsoleWindow, EscapeBackquoteAndQuitCloseIt)
{
    for (sdl_key_feeder::key close : {escape, backquote, sdl_key_feeder::key{-1, 0}}) {
        // The round before closed the console, so it is opened again to make the check for 0 mean
        // something.
        console_open = 1;
        EXPECT_EQ(show(then(typed("abc"), {close})), "<none>");
        EXPECT_EQ(console_open, 0);
    }
    EXPECT_EQ(console_command_history, nullptr) << "a closed console enters no line";
}

TEST_F(ConsoleWindow, KeepsTheTenNewestCommands)
{
    for (int k = 0; k < 11; k++)
        show(then(typed(std::to_string(k).c_str()), {enter}));
    // The eleventh command is entered as its run ends. This extra run draws the list once more,
    // which trims it to ten, and Escape adds no command of its own.
    show({escape});
    int n = 0;
    for (text_list *l = console_command_history; l; l = l->next)
        n++;
    EXPECT_EQ(n, 10);
    EXPECT_STREQ(console_command_history->text, "10");
    int outputs = 0;
    for (text_list *l = console_output_history; l; l = l->next)
        outputs++;
    EXPECT_LE(outputs, 11) << "drawing trims the outputs too";
}

TEST_F(ConsoleWindow, DrawsOverADarkenedCopyOfTheSimulation)
{
    for (int k = 0; k < screen_width * 384; k++)
        video_buffer[k] = 0xFFFFFF;
    show({escape});
    // Darkest at the top, the line at 219 and the untouched area below 220.
    uint32_t top = video_buffer[5 * screen_width + 300];
    // Only the low byte is compared, which is enough on a white fill and keeps the result to a
    // single channel.
    uint32_t middle = video_buffer[150 * screen_width + 300];
    EXPECT_LT(top & 0xFF, middle & 0xFF);
    EXPECT_EQ(video_buffer[219 * screen_width + 600], 0xE4E4E4u);
    EXPECT_EQ(video_buffer[300 * screen_width + 300], 0xFFFFFFu);
}

} // namespace
