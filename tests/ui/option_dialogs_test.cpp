// The simulation options dialog and the display options pop-up, played
// with real clicks and keys: what each control changes, when the settings
// are applied, and where the texts and boxes are drawn.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <thread>
#include <vector>

#include "dialog_driver.h"
#include "render/font.h"
#include "render/primitives.h"
#include "render/render_modes.h"
#include "render/render_state.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"
#include "app/app_state.h"
#include "app/bar_buttons.h"
#include "app/mouse_input.h"
#include "ui/display_options.h"
#include "ui/sim_options.h"

namespace {

struct SimOptions : DialogX11 {
    void SetUp() override
    {
        DialogX11::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        sim_reset();
        legacyEnable = 0;
        aheat_enable = 0;
        waterEEnabled = 0;
        airMode = 0;
        gravityMode = 0;
        edgeloop = 0;
        bframe = 0;
        fastquit = 0;
    }
    void run(const std::string &steps)
    {
        std::atomic<int> done(0);
        std::thread t = drive(steps, &done);
        ui_show_simulation_options(video_buffer);
        done = 1;
        t.join();
        EXPECT_EQ(forced, 0) << "the dialog did not close by itself: " << steps;
    }
};

TEST_F(SimOptions, SwitchesHoldAfterClosing)
{
    // Heat off, edge loop on, gravity mode "Radial" from the drop-down's list
    // (rows 167 + 16 i), a click at x 453 on the fast-quit row, then Escape.
    run(click(446, 57) + ";" + click(446, 275) + ";" + click(416, 199) + ";" + click(400, 207) +
        ";" + click(453, 289) + ";key Escape");
    EXPECT_EQ(legacyEnable, 1);
    EXPECT_EQ(edgeloop, 1);
    EXPECT_EQ(gravityMode, 2);
    EXPECT_EQ(airMode, 0); // the air drop-down was never opened
    EXPECT_EQ(fastquit, 0);
    EXPECT_EQ(window_scale, 1);
}

TEST_F(SimOptions, AirModeByClickAndOkBar)
{
    // "Off" is entry 3 of the air list (rows 123 + 16 i), then the OK bar.
    run(click(416, 171) + ";" + click(400, 180) + ";" + click(300, 308));
    EXPECT_EQ(airMode, 3);
    EXPECT_EQ(legacyEnable, 0);
}

TEST_F(SimOptions, BlockFrameDrawsOnlyWhenSwitchedOn)
{
    bframe = 1; // on, though no walls are there: keeping it on draws none
    run("key Return");
    EXPECT_EQ(wall_map[0][0], 0);
    EXPECT_EQ(bframe, 1);
    bframe = 0;
    run(click(446, 261) + ";key Return");
    EXPECT_EQ(bframe, 1);
    EXPECT_EQ(wall_map[0][0], WL_WALL);
    EXPECT_EQ(wall_map[cell_rows - 1][cell_cols - 1], WL_WALL);
    run(click(446, 261) + ";key Return");
    EXPECT_EQ(bframe, 0);
    EXPECT_EQ(wall_map[0][0], 0);
}

TEST_F(SimOptions, Layout)
{
    aheat_enable = 1;
    run("mousemove --window @W 10 10;key Escape");
    std::vector<uint32_t> shown = window_picture();
    EXPECT_EQ(frame_at(shown.data(), 156, 28), 0xC0C0C0u);
    EXPECT_EQ(frame_at(shown.data(), 456, 316), 0xC0C0C0u);
    EXPECT_EQ(frame_at(shown.data(), 156, 300), 0xC0C0C0u); // the OK bar
    EXPECT_EQ(frame_at(shown.data(), 300, 222), 0x969696u); // the rule
    EXPECT_EQ(frame_at(shown.data(), 440, 79), 0x808080u);  // a check box
    std::vector<uint32_t> ref(screen_words, 0);
    gfx_draw_text(ref.data(), 164, 36, "Simulation options", 255, 216, 32, 255);
    gfx_draw_text(ref.data(), 164, 54, "Heat simulation", 255, 255, 255, 255);
    gfx_draw_text(ref.data(), 164 + gfx_measure_text("Heat simulation") + 4, 54,
                  "Introduced in version 34.", 255, 255, 255, 180);
    gfx_draw_text(ref.data(), 161, 305, "OK", 255, 255, 255, 255);
    gfx_draw_text(ref.data(), 442, 81, "\xCF", 128, 128, 128, 255); // ambient heat is on
    EXPECT_TRUE(same_pixels(shown.data(), ref.data(), 160, 34, 280, 30));
    EXPECT_TRUE(same_pixels(shown.data(), ref.data(), 160, 303, 30, 12));
    EXPECT_TRUE(same_pixels(shown.data(), ref.data(), 441, 80, 10, 10));
}

// The pop-up at (611, 406): colour column x 511, render 546, display 581,
// rows from y 277 in steps of 16.
struct DisplayOptions : DialogX11 {
    void SetUp() override
    {
        DialogX11::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        sim_reset();
        gravityEnable = 0;
        render_init_mode_lists();
        color_mode = 0;
    }
    void TearDown() override
    {
        render_init_mode_lists();
        color_mode = 0;
        DialogX11::TearDown();
    }
    void run(const std::string &steps)
    {
        std::atomic<int> done(0);
        std::thread t = drive(steps, &done);
        ui_show_display_options(video_buffer, 611, 406);
        done = 1;
        t.join();
        EXPECT_EQ(forced, 0) << "the dialog did not close by itself: " << steps;
    }
    static std::vector<int32_t> list(const int32_t *l)
    {
        std::vector<int32_t> v;
        for (; l && *l; l++)
            v.push_back(*l);
        return v;
    }
};

TEST_F(DisplayOptions, PickedModesShowAtOnceAndStay)
{
    pressure_map[50][50] = 20.0f;
    // Air: Heat, then Air: Pressure (the later one wins), render "Effects",
    // colour "Heat" then "Heat Gradient"; a click outside closes.
    run(click(587, 331) + ";" + click(587, 299) + ";" + click(552, 283) + ";" + click(517, 315) +
        ";" + click(517, 331) + ";mousemove --window @W 300 150;" + click(300, 150));
    EXPECT_EQ(list(display_mode_list), std::vector<int32_t>({0x02}));
    EXPECT_EQ(display_mode, 0x02);
    EXPECT_EQ(list(render_mode_list), std::vector<int32_t>({(int32_t)0xFF00F270, 0xFFF381}));
    EXPECT_EQ(render_mode, (int)(0xFF00F270u | 0xFFF381u));
    EXPECT_EQ(color_mode, 4);
    // The last frame drawn shows the pressure cell and a calm one.
    EXPECT_NE(frame_at(video_buffer, 201, 201), 0u);
    EXPECT_EQ(frame_at(video_buffer, 101, 101), 0u);
    pressure_map[50][50] = 0;
}

TEST_F(DisplayOptions, RadioButtonsUncheckAndListsEmpty)
{
    // "Fire" off leaves no render preset; "Air: Pressure" twice leaves no air
    // view; the display "Effects" is one entry of 0xF0.
    run(click(552, 315) + ";" + click(587, 299) + ";" + click(587, 299) + ";" + click(587, 395) +
        ";" + click(517, 315) + ";" + click(517, 315) + ";key Escape");
    EXPECT_TRUE(list(render_mode_list).empty());
    ASSERT_NE(render_mode_list, nullptr);
    EXPECT_EQ(render_mode, 0);
    EXPECT_EQ(list(display_mode_list), std::vector<int32_t>({0xF0}));
    EXPECT_EQ(color_mode, 0);
}

TEST_F(DisplayOptions, ClickInsideTheBoxKeepsItOpen)
{
    run(click(530, 380) + ";mousemove --window @W 587 299;key Return");
    std::vector<uint32_t> shown = window_picture();
    EXPECT_EQ(frame_at(shown.data(), 506, 272), 0xC0C0C0u);
    EXPECT_EQ(frame_at(shown.data(), 611, 406), 0xC0C0C0u);
    // Hovering "Air: Pressure" writes its label left of the box.
    std::vector<uint32_t> ref(screen_words, 0);
    int w = gfx_measure_text("Air: Pressure");
    gfx_draw_text(ref.data(), 611 - 115 - w, 295, "Air: Pressure", 255, 255, 255, 255);
    EXPECT_NE(frame_at(shown.data(), 300, 300), 0xFFFFFFu);
    int white = 0;
    for (int y = 295; y < 305; y++)
        for (int x = 611 - 115 - w; x < 611 - 115; x++)
            white += frame_at(ref.data(), x, y) == 0xFFFFFFu &&
                     frame_at(shown.data(), x, y) == 0xFFFFFFu;
    EXPECT_GT(white, 20);
}

} // namespace

namespace {

// The bar's buttons open the dialogs: the frame's mouse state is set as the
// frame loop leaves it, the dialog then runs on the real window.
struct BarOpensDialogs : SimOptions {
    void press(int x, int mods, const std::string &steps)
    {
        input_state.modifiers = mods;
        mouse_x = x;
        mouse_y = 415;
        mouse_buttons = mouse_buttons_raw = 1;
        mouse_buttons_prev = 0;
        stroke_button = 0;
        std::atomic<int> done(0);
        std::thread t = drive(steps, &done);
        app_handle_bar_buttons();
        done = 1;
        t.join();
        EXPECT_EQ(forced, 0) << "no dialog closed by these steps: " << steps;
        input_state.modifiers = 0;
    }
};

TEST_F(BarOpensDialogs, OptionsDisplayAndSaveButtons)
{
    press(477, 0, click(446, 275) + ";key Escape"); // simulation options: edge loop
    EXPECT_EQ(edgeloop, 1);
    render_init_mode_lists();
    press(600, 0, click(587, 299) + ";key Escape"); // display options: Air: Pressure
    EXPECT_EQ(display_mode, 0x02);
    render_init_mode_lists();
    press(100, 0x40, "key --delay 100 b a r;" + click(300, 300)); // Ctrl: save to disk
    struct stat st;
    EXPECT_EQ(stat("Saves/bar.cgs", &st), 0);
    press(10, 0x40, "key Escape"); // Ctrl: the local save browser
}

} // namespace
