// The sign editor: placing, typing, justifying, moving and deleting signs
// with real clicks and keys (xdotool on a private Xvfb), the full table,
// and a save round trip of what the editor stored.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <string>
#include <thread>

#include "../xvfb_display.h"
#include "app/app_state.h"
#include "render/frame_buffer.h"
#include "render/window.h"
#include "save/save_decoder.h"
#include "save/save_encoder.h"
#include "sim/sim_state.h"
#include "ui/sign_editor.h"
#include "ui/sign_geometry.h"
#include "ui/ui_state.h"

namespace {

// Points of the editor's box.
const char *const click_ok = "mousemove --window @W 300 224;mousedown 1;mouseup 1";
const char *const click_left = "mousemove --window @W 262 202;mousedown 1;mouseup 1";
const char *const click_right = "mousemove --window @W 298 202;mousedown 1;mouseup 1";
const char *const click_move = "mousemove --window @W 320 202;mousedown 1;mouseup 1";
const char *const click_delete = "mousemove --window @W 360 202;mousedown 1;mouseup 1";

struct SignEditorX11 : testing::Test {
    xvfb_display x;
    std::string window;

    void SetUp() override
    {
        ASSERT_EQ(x.start("800x600x24"), 1) << "Xvfb did not start";
        memset(&input_state, 0, sizeof(input_state));
        fastquit = 0;
        memset(signs, 0, sizeof(signs));
        sign_moving = -1;
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        window_scale = 1;
        ASSERT_EQ(gfx_open_window(), 1);
        SDL_EnableUNICODE(1);
        FILE *p = popen("xdotool search --name \"Orwen5's Mod\" 2>/dev/null", "r");
        ASSERT_NE(p, nullptr);
        char id[64] = {0};
        if (fgets(id, sizeof(id), p))
            window = std::string(id, strcspn(id, "\n"));
        pclose(p);
        ASSERT_FALSE(window.empty());
    }
    void TearDown() override
    {
        SDL_Quit();
        x.stop();
        memset(signs, 0, sizeof(signs));
        sign_moving = -1;
    }

    // Runs the editor for a press at (px, py) while xdotool plays the steps
    // (separated by ';'); a box still open afterwards gets a quit event, so
    // a failing test never hangs.
    void edit(int px, int py, std::string steps)
    {
        std::atomic<int> done(0);
        std::thread t = xvfb_play_xdotool(window, steps, &done, 150, 30);
        ui_show_sign_editor(video_buffer, px, py);
        done = 1;
        t.join();
    }
};

TEST_F(SignEditorX11, PlaceTypeJustifyMoveAndDelete)
{
    edit(300, 100, "key --delay 120 H i space 5;key Return");
    EXPECT_STREQ(signs[0].text, "Hi 5");
    EXPECT_EQ(signs[0].x, 300);
    EXPECT_EQ(signs[0].y, 100);
    EXPECT_EQ(signs[0].justification, 1) << "a new sign starts centred";

    // A press on the sign's box edits it: type more, justify left (the
    // press outside the text box takes its focus), OK.
    int bx, by, bw, bh;
    ui_get_sign_box(0, &bx, &by, &bw, &bh);
    edit(bx + 2, by + 2, std::string("key --delay 120 End exclam;") + click_left + ";key z;" + click_ok);
    EXPECT_STREQ(signs[0].text, "Hi 5!");
    EXPECT_EQ(signs[0].justification, 0);

    // "Mv." stores the edited text and starts the move; the next press drops it.
    ui_get_sign_box(0, &bx, &by, &bw, &bh);
    edit(bx + 2, by + 2, std::string("key BackSpace;") + click_right + ";" + click_move);
    EXPECT_EQ(sign_moving, 0);
    EXPECT_STREQ(signs[0].text, "Hi 5");
    EXPECT_EQ(signs[0].justification, 2);
    signs[0].x = 150; // where the overlay left it under the mouse
    signs[0].y = 200;
    ui_show_sign_editor(video_buffer, 150, 200); // opens nothing
    EXPECT_EQ(sign_moving, -1);
    EXPECT_EQ(signs[0].x, 150);

    // Delete empties the text and keeps the rest of the record.
    ui_get_sign_box(0, &bx, &by, &bw, &bh);
    edit(bx + 1, by + 1, click_delete);
    EXPECT_EQ(signs[0].text[0], 0);
    EXPECT_EQ(signs[0].x, 150);
    EXPECT_EQ(signs[0].justification, 2);
}

TEST_F(SignEditorX11, EscapeTwiceLeavesANewSlotFreeAndKeepsAnEditedSign)
{
    edit(100, 100, std::string(click_left) + ";key --delay 120 a b Escape Escape");
    EXPECT_EQ(signs[0].text[0], 0) << "the first Escape only unfocuses the box";
    EXPECT_EQ(sign_moving, -1);

    snprintf(signs[3].text, sign_text_size, "%s", "kept");
    signs[3].x = 400;
    signs[3].y = 300;
    signs[3].justification = 1;
    int bx, by, bw, bh;
    ui_get_sign_box(3, &bx, &by, &bw, &bh);
    edit(bx + 1, by + 1, std::string("key --delay 120 x Escape Escape;") + click_delete);
    EXPECT_STREQ(signs[3].text, "kept") << "Escape closed the box before the delete click";
}

TEST_F(SignEditorX11, OverlappingBoxesEditTheLowerIndexAndTheSaveKeepsTheResult)
{
    for (int i : {2, 5}) {
        snprintf(signs[i].text, sign_text_size, "sign %d", i);
        signs[i].x = 300;
        signs[i].y = 200;
        signs[i].justification = 1;
    }
    edit(300, 190, "key --delay 120 BackSpace t w o;key Return");
    EXPECT_STREQ(signs[2].text, "sign two");
    EXPECT_STREQ(signs[5].text, "sign 5");

    int size = 0;
    uint8_t *data = save_build(&size, 0, 0, 612, 384, wall_map, velocity_x_map, velocity_y_map,
                               pressure_map, fan_vx_map, fan_vy_map, signs, parts, 0);
    ASSERT_NE(data, nullptr);
    sim_reset();
    ASSERT_EQ(signs[2].text[0], 0);
    EXPECT_EQ(save_load(data, size, load_open, 0, 0, wall_map, velocity_x_map, velocity_y_map,
                        pressure_map, fan_vx_map, fan_vy_map, signs, parts, particle_map),
              load_ok);
    free(data);
    int found = 0;
    for (int i = 0; i < max_signs; i++) {
        if (!strcmp(signs[i].text, "sign two")) {
            found = 1;
            EXPECT_EQ(signs[i].x, 300);
            EXPECT_EQ(signs[i].y, 200);
            EXPECT_EQ(signs[i].justification, 1);
        }
    }
    EXPECT_TRUE(found);
}

// No window needed: these return before the box opens.
TEST(SignEditor, FullTableOpensNothingAndAMoveEndsOnAnyPress)
{
    memset(signs, 0, sizeof(signs));
    for (int i = 0; i < max_signs; i++) {
        snprintf(signs[i].text, sign_text_size, "s%d", i);
        signs[i].x = 20 + 30 * i;
        signs[i].y = 50;
    }
    sign before[max_signs];
    memcpy(before, signs, sizeof(signs));
    ui_show_sign_editor(video_buffer, 500, 300);
    EXPECT_EQ(memcmp(before, signs, sizeof(signs)), 0);

    sign_moving = 4;
    ui_show_sign_editor(video_buffer, 30, 45);
    EXPECT_EQ(sign_moving, -1);
    EXPECT_EQ(memcmp(before, signs, sizeof(signs)), 0);
    memset(signs, 0, sizeof(signs));
}

} // namespace
