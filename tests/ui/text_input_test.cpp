// Text prompt, copy-text box and drop-down list: keys pushed into SDL's
// queue under the dummy driver, and real clicks and typing through xdotool
// on a private Xvfb.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <string>
#include <thread>

#include "../sdl_key_feeder.h"
#include "../xvfb_display.h"
#include "app/app_state.h"
#include "app/util_clipboard.h"
#include "render/frame_buffer.h"
#include "render/window.h"
#include "ui/text_input.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"

namespace {

// Runs the text prompt, the copy-text box and the open drop-down list to their end, then checks
// what they return, what the clipboard holds and which pixels they leave. These calls block the
// test thread, so their input comes from a second thread that is started before the call and
// joined after it. TextInput feeds keys through sdl_key_feeder, while TextInputX11 opens a window
// on its own Xvfb and lets xdotool click and type. Both fixtures zero input_state, open the window
// at scale 1 and empty the clipboard, so no test sees what an earlier one left.
uint32_t pixel(int x, int y)
{
    return video_buffer[y * screen_width + x];
}

struct TextInput : testing::Test {
    void SetUp() override
    {
        memset(&input_state, 0, sizeof(input_state));
        fastquit = 0;
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        window_scale = 1;
        ASSERT_EQ(gfx_open_window(), 1);
        // CopyTextBoxEndsOnEscapeWithoutCopying expects a null clipboard text, which holds only if
        // each test starts with none.
        util_set_clipboard_text(NULL);
    }
    void TearDown() override { SDL_Quit(); }
};

TEST_F(TextInput, EscapeAndEnterReturnTheTextOfTheUnfocusedBox)
{
    // Escape (27) and Enter (13) both end the prompt and hand back the text; neither returns null.
    for (int key : {27, 13}) {
        sdl_key_feeder keys;
        keys.start({{'x', 'x'}, {key, key}});
        char *answer = ui_show_text_input_dialog(video_buffer, "Title", "Prompt", "12", "[n]");
        keys.join();
        ASSERT_NE(answer, nullptr);
        EXPECT_STREQ(answer, "12") << "typing reaches no box before a click";
        // The prompt's answer belongs to the caller, who must free it.
        free(answer);
    }
}

TEST_F(TextInput, LongInitialTextIsCutAndNullIsEmpty)
{
    std::string long_text(400, 'a');
    sdl_key_feeder keys;
    // One Escape for each prompt: the first ends a, the second ends b. With a single key the
    // second call would keep waiting.
    keys.start({{27, 27}, {27, 27}}, 300, 400);
    char *a = ui_show_text_input_dialog(video_buffer, "T", "P", long_text.c_str(), NULL);
    char *b = ui_show_text_input_dialog(video_buffer, NULL, NULL, NULL, NULL);
    keys.join();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // 400 letters go in and 254 come back, so an overlong initial text is cut and not refused.
    EXPECT_EQ(strlen(a), 254u);
    EXPECT_STREQ(b, "");
    free(a);
    free(b);
}

TEST_F(TextInput, ClosingTheWindowEndsThePrompt)
{
    sdl_key_feeder keys;
    keys.start({{-1, 0}});
    char *a = ui_show_text_input_dialog(video_buffer, "T", "P", "kept", NULL);
    keys.join();
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a, "kept");
    free(a);
}

TEST_F(TextInput, CopyTextBoxEndsOnEscapeWithoutCopying)
{
    // A black buffer makes sure the grey pixels checked below were drawn by this dialog.
    memset(video_buffer, 0, sizeof(uint32_t) * screen_words);
    sdl_key_feeder keys;
    keys.start({{27, 27}});
    ui_show_copy_text_dialog(video_buffer, "Save ID", "Saved successfully!", "1234");
    keys.join();
    EXPECT_EQ(util_held_clipboard_text(), nullptr);
    // The frame and its OK button stay drawn.
    EXPECT_EQ(pixel(184, 127), 0xC0C0C0u);
    EXPECT_EQ(pixel(184, 201), 0xC0C0C0u);
}

const char *const twelve[] = {"e0", "e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8", "e9", "e10", "e11"};

drop_down make_drop_down(int y, int count)
{
    // Static because the returned drop_down keeps a pointer to the array. Labels repeat every 12
    // entries, so many[13] is "e1".
    static const char *many[40];
    for (int i = 0; i < 40; i++)
        many[i] = twelve[i % 12];
    drop_down d;
    memset(&d, 0, sizeof(d));
    d.x = 200, d.y = y, d.w = 100, d.h = 16;
    // Any count other than 12 reads the 40-entry array, so count must not exceed 40.
    d.entries = count == 12 ? twelve : many;
    d.count = count;
    d.selected = -1;
    return d;
}

TEST_F(TextInput, DropDownHoverIsStrictlyInside)
{
    drop_down d = make_drop_down(153, 12);
    // The box spans x 200 to 300 and y 153 to 169. The first two points lie inside; each of the
    // other four sits exactly on one edge and must not hover.
    struct { int mx, my, hover; } cases[] = {
        {250, 160, 1}, {201, 154, 1}, {200, 160, 0}, {300, 160, 0}, {250, 153, 0}, {250, 169, 0},
    };
    for (auto &c : cases) {
        ui_handle_dropdown(video_buffer, c.mx, c.my, 0, &d);
        EXPECT_EQ(d.hover, c.hover) << c.mx << "," << c.my;
    }
    d.selected = 12;
    ui_handle_dropdown(video_buffer, 0, 0, 0, &d);
    EXPECT_EQ(d.selected, -1) << "an index equal to the count is out of range";
}

// The list clears its own area after each frame; the cleared rows show
// where it was.
void expect_list_rows(int y, int count, int top, int bottom)
{
    // White everywhere, so that the rows the list clears to black stand out.
    for (int i = 0; i < screen_words; i++)
        video_buffer[i] = 0xFFFFFF;
    drop_down d = make_drop_down(y, count);
    d.selected = 1;
    strcpy(d.text, "stale");
    sdl_key_feeder keys;
    keys.start({{-1, 0}}); // closes the list without a choice
    // The button is down at a point inside the closed box, which opens the list; the call returns
    // only once the list is closed.
    ui_handle_dropdown(video_buffer, 250, y + 5, 1, &d);
    keys.join();
    EXPECT_EQ(d.selected, 1);
    EXPECT_STREQ(d.text, "e1") << "the text is rewritten from the selection";
    // The cleared area reaches one row beyond the list at either end: top - 1 is black and top - 2
    // still white.
    EXPECT_EQ(pixel(250, top - 1), 0u) << count;
    EXPECT_EQ(pixel(250, top - 2), 0xFFFFFFu) << count;
    // A list that runs past the foot of the screen has no untouched row below it, and reading one
    // would leave the buffer, so the last screen row is checked instead.
    if (bottom + 2 < screen_height) {
        EXPECT_EQ(pixel(250, bottom + 1), 0u) << count;
        EXPECT_EQ(pixel(250, bottom + 2), 0xFFFFFFu) << count;
    } else {
        EXPECT_EQ(pixel(250, screen_height - 1), 0u) << count;
    }
}

TEST_F(TextInput, DropDownListPlacement)
{
    // 12 rows of 16 make 192, and half of that above 153 gives 57, with the end at 57 + 192 = 249.
    // 40 rows make 640, which would start at 100 - 320 = -220, so the list starts at 5.
    expect_list_rows(153, 12, 57, 249);
    expect_list_rows(100, 40, 5, 5 + 640);
}

// Real input: a window on a private Xvfb and xdotool clicks and keys.
struct TextInputX11 : testing::Test {
    xvfb_display x;
    std::string window;

    void SetUp() override
    {
        // The server comes first: start() sets DISPLAY and SDL_VIDEODRIVER, which SDL_Init reads.
        ASSERT_EQ(x.start("800x600x24"), 1) << "Xvfb did not start";
        memset(&input_state, 0, sizeof(input_state));
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        window_scale = 1;
        ASSERT_EQ(gfx_open_window(), 1);
        // SDL fills in the character of a key event only with this on, and typing into the box
        // needs it.
        SDL_EnableUNICODE(1);
        util_set_clipboard_text(NULL);
        FILE *p = popen("xdotool search --name \"Orwen5's Mod\" 2>/dev/null", "r");
        ASSERT_NE(p, nullptr);
        char id[64] = {0};
        // The first window found is used; strcspn drops the newline that fgets keeps.
        if (fgets(id, sizeof(id), p))
            window = std::string(id, strcspn(id, "\n"));
        pclose(p);
        ASSERT_FALSE(window.empty());
    }
    void TearDown() override
    {
        // SDL closes its connection while the server still runs; stop() then ends the server and
        // restores the environment.
        SDL_Quit();
        x.stop();
    }

    // Runs xdotool commands (separated by ';') on a second thread while the
    // dialog runs here. Clicks and keys go through the server's test input
    // like a real device; a dialog still open afterwards is closed with a
    // quit event, so a failing test never hangs.
    std::thread drive(std::string steps, std::atomic<int> *done)
    {
        // A copy, so the thread's lambda holds the id itself and not a pointer to the fixture.
        std::string w = window;
        return std::thread([w, steps, done]() {
            xvfb_display::sleep_ms(400);
            size_t from = 0;
            while (from < steps.size()) {
                size_t to = steps.find(';', from);
                if (to == std::string::npos)
                    to = steps.size();
                std::string cmd = "xdotool " + steps.substr(from, to - from);
                size_t at;
                while ((at = cmd.find("@W")) != std::string::npos)
                    cmd.replace(at, 2, w);
                if (system(cmd.c_str()) != 0)
                    fprintf(stderr, "xdotool failed: %s\n", cmd.c_str());
                xvfb_display::sleep_ms(150);
                from = to + 1;
            }
            // The dialog gets up to 50 x 100 ms, five seconds, to finish by itself before quit
            // events are pushed.
            for (int k = 0; k < 50 && !*done; k++)
                xvfb_display::sleep_ms(100);
            while (!*done) {
                SDL_Event e;
                e.type = SDL_QUIT;
                SDL_PushEvent(&e);
                xvfb_display::sleep_ms(100);
            }
        });
    }
};

TEST_F(TextInputX11, ClickTypeAndOk)
{
    std::atomic<int> done(0);
    // The first click focuses the box, since typing reaches none before that. The keys give
    // "-40x", BackSpace takes the x away, and the last click ends the prompt.
    std::thread t = drive("mousemove --window @W 250 181;mousedown 1;mouseup 1;"
                          "key --delay 150 minus 4 0 x BackSpace;"
                          "mousemove --window @W 300 209;mousedown 1;mouseup 1",
                          &done);
    char *a = ui_show_text_input_dialog(video_buffer, "Manual Heat Display",
                                        "Enter a Minimum Temperature in Celcius", "", NULL);
    // Set before the join: the thread loops until done is set, so joining first would never
    // return. The join in turn must precede the end of the test, because the thread points at this
    // local.
    done = 1;
    t.join();
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a, "-40");
    free(a);
}

TEST_F(TextInputX11, CopyBoxCopiesOnClick)
{
    std::atomic<int> done(0);
    std::thread t = drive("mousemove --window @W 306 186;mousedown 1;mouseup 1;key Return", &done);
    ui_show_copy_text_dialog(video_buffer, "Save ID", "Saved successfully!", "987654");
    done = 1;
    t.join();
    EXPECT_STREQ(util_held_clipboard_text(), "987654");
}

TEST_F(TextInputX11, DropDownChoiceByClick)
{
    drop_down d = make_drop_down(153, 12);
    // Entry 3's row is 57 + 48 .. 57 + 63.
    std::atomic<int> done(0);
    // y 110 is 53 below the list's top at 57, and 53 / 16 gives entry 3.
    std::thread t = drive("mousemove --window @W 250 110;mousedown 1;mouseup 1", &done);
    ui_handle_dropdown(video_buffer, 250, 158, 1, &d);
    done = 1;
    t.join();
    EXPECT_EQ(d.selected, 3);
    EXPECT_STREQ(d.text, "e3");
}

} // namespace
