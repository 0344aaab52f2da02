// Selection, copy, cut, stamp and paste through the frame's mouse state, the
// paste's placement near the edges, the paste transforms, the zoom
// placement, and a screenshot of a paste preview and the zoom window.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <vector>

#include "../xvfb_display.h"
#include "app/app_state.h"
#include "app/bar_buttons.h"
#include "app/mouse_input.h"
#include "app/selection.h"
#include "render/frame_buffer.h"
#include "render/frame_passes.h"
#include "render/render_modes.h"
#include "render/render_state.h"
#include "render/window.h"
#include "render/window_x11.h"
#include "save/bson/bson.h"
#include "save/save_host.h"
#include "save/save_state.h"
#include "save/stamp_library.h"
#include "script/script_settings.h"
#include "sim/element_table.h"
#include "sim/gravity/gravity.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"
#include "ui/ui_state.h"

namespace {

// Takes the place of printf in bson_print_func, so it has the same variadic signature. It returns
// 0 and prints nothing, which keeps the library's messages out of the test output.
int quiet(const char *, ...)
{
    return 0;
}

void no_box(const char *)
{
}

// Each test drives the selection, paste and zoom globals directly, so SetUp puts every one of them
// into a known state. A test sets select_action before it calls drag(), because drag() begins the
// selection itself.
struct Selection : testing::Test {
    void SetUp() override
    {
        grav_alloc_maps();
        sim_build_move_table();
        sim_reset();
        memset(&input_state, 0, sizeof(input_state));
        // The previous buttons are cleared with the current ones. A value left from another test
        // would make the first frame look like a release or a held button.
        mouse_buttons = mouse_buttons_prev = mouse_buttons_raw = 0;
        zoom_select = zoom_state = select_state = 0;
        select_action = select_stamp;
        app_drop_paste();
        // The copy is a malloc'd buffer held in a global. It is freed and set to NULL together
        // with the ready flag, so that pointer and flag agree.
        free(clipboard_save_data);
        clipboard_save_data = NULL;
        clipboard_save_ready = 0;
        // 16 source pixels at a factor of 16 give a zoom window 256 pixels wide. That is where the
        // expected window position 612 - 256 = 356 comes from.
        zoom_size = 16;
        zoom_factor = 16;
        // Copies and transforms succeed in mode 3. Tests that need a refused save change this to
        // 2.
        save_mode = 3;
        paused = 1;
        shortcuts_enabled = 1;
        bson_print_func = quiet;
        saved_error = save_show_error;
        save_show_error = no_box;
    }
    void TearDown() override
    {
        app_drop_paste();
        bson_print_func = printf;
        save_show_error = saved_error;
        sim_reset();
    }
    // One frame of the area actions with these buttons at (x, y).
    int frame(int buttons, int x, int y, int mods = 0)
    {
        input_state.modifiers = mods;
        mouse_buttons = mouse_buttons_raw = buttons;
        mouse_x = x;
        mouse_y = y;
        app_update_zoom_state();
        int took = app_handle_area_actions();
        mouse_buttons_prev = mouse_buttons_raw;
        return took;
    }
    // Chooses the rectangle from (x0, y0) to (x1, y1) with the left button.
    void drag(int x0, int y0, int x1, int y1, int mods = 0)
    {
        app_begin_selection();
        frame(0, x0, y0, mods);
        frame(1, x0, y0, mods);
        frame(1, x1, y1, mods);
        frame(0, x1, y1, mods);
    }
    // Places the paste with the mouse at (x, y).
    void place(int x, int y)
    {
        frame(1, x, y);
        frame(0, x, y);
    }
    void (*saved_error)(const char *);
};

// Returns the slot as a pointer so that ASSERT_TRUE can test it. A negative index, meaning no
// particle was made, becomes NULL.
particle *put(int t, int x, int y)
{
    int i = sim_create_particle(-1, x, y, t);
    return i >= 0 ? &parts[i] : NULL;
}

// By the store: a paste fills the pixel map only at the next frame.
int type_at(int x, int y)
{
    // Positions are stored as floats, so they are rounded before the comparison. The lowest
    // matching slot wins, and 0 means that no particle lies there.
    for (int i = 0; i < max_parts; i++)
        if (parts[i].type && sim_round(parts[i].x) == x && sim_round(parts[i].y) == y)
            return parts[i].type;
    return 0;
}

int count_particles(void)
{
    int n = 0;
    for (int i = 0; i < max_parts; i++)
        n += parts[i].type != 0;
    return n;
}

// A 20 x 8 area at (40, 40): DUST, WATR, a wall cell and a sign.
void build_area(void)
{
    ASSERT_TRUE(put(EL_DUST, 41, 41));
    ASSERT_TRUE(put(EL_WATR, 50, 45));
    // This is the last column and row of the area, 40 + 20 - 1 = 59 and 40 + 8 - 1 = 47. It is
    // lost if the far corner of a rectangle is not counted in.
    ASSERT_TRUE(put(EL_DUST, 59, 47));
    // Walls are indexed by row, then column, in cells of 4 pixels. This cell covers x 48 to 51 and
    // y 44 to 47.
    wall_map[11][12] = WL_WALL;
    strcpy(signs[0].text, "here");
    signs[0].x = 45;
    signs[0].y = 42;
}

TEST_F(Selection, CopyAndPasteMoveEverythingInTheArea)
{
    build_area();
    select_action = select_copy;
    drag(40, 40, 59, 47);
    EXPECT_EQ(select_state, 0);
    EXPECT_EQ(select_action, select_stamp) << "every end sets the action back";
    ASSERT_EQ(clipboard_save_ready, 1);
    EXPECT_EQ(count_particles(), 3) << "a copy leaves the area";
    ASSERT_EQ(app_paste_clipboard(), 1);
    EXPECT_EQ(paste_w, 20);
    EXPECT_EQ(paste_h, 8);
    // The expected corner fits a paste centred on the mouse and moved to the 4-pixel cells: 208 -
    // 10 = 198 goes to 200, and 102 - 4 = 98 goes to 100. Everything in the area therefore moves
    // by (160, 60).
    place(208, 102); // the area's corner lands at (200, 100)
    EXPECT_EQ(paste_active, 0);
    EXPECT_EQ(paste_data, nullptr);
    EXPECT_EQ(type_at(201, 101), EL_DUST);
    EXPECT_EQ(type_at(210, 105), EL_WATR);
    EXPECT_EQ(type_at(219, 107), EL_DUST);
    EXPECT_EQ(count_particles(), 6);
    // The wall moves by whole cells: 160 / 4 = 40 columns and 60 / 4 = 15 rows, from [11][12] to
    // [26][52].
    EXPECT_EQ(wall_map[26][52], WL_WALL);
    EXPECT_STREQ(signs[1].text, "here");
    EXPECT_EQ(signs[1].x, 205);
    EXPECT_EQ(signs[1].y, 102);
    EXPECT_EQ(clipboard_save_ready, 1) << "the copy is held for the next paste";
}

TEST_F(Selection, PastesNearTheEdgesStayInTheGrid)
{
    // One particle in the area's top left corner is enough, since its place after the paste is the
    // paste's corner.
    ASSERT_TRUE(put(EL_DUST, 40, 40));
    select_action = select_copy;
    drag(40, 40, 59, 47);
    // Mouse position, then the expected corner. The largest corner is 612 - 20 = 592 and 384 - 8 =
    // 376, and a mouse outside the grid, as in the last case, is held to the same limits.
    struct { int mx, my, px, py; } cases[] = {
        {3, 3, 0, 0}, {611, 383, 592, 376}, {300, 200, 292, 196}, {-50, 500, 0, 376},
    };
    for (auto &c : cases) {
        sim_reset();
        ASSERT_EQ(app_paste_clipboard(), 1);
        place(c.mx, c.my);
        EXPECT_EQ(type_at(c.px, c.py), EL_DUST) << c.mx << "," << c.my;
        EXPECT_EQ(count_particles(), 1);
    }
}

TEST_F(Selection, CutClearsAndShiftKeepsThePressure)
{
    build_area();
    // Cell [10][10] begins at pixel (40, 40), so it lies inside the selected area.
    pressure_map[10][10] = 6.0f;
    select_action = select_cut;
    drag(40, 40, 59, 47, mod_shift);
    EXPECT_EQ(count_particles(), 0);
    EXPECT_EQ(wall_map[11][12], 0);
    ASSERT_EQ(clipboard_save_ready, 1);
    // Cleared by hand, so that the 6.0 found below can come from the paste alone.
    pressure_map[10][10] = 0;
    ASSERT_EQ(app_paste_clipboard(), 1);
    // 48 - 10 = 38 and 42 - 4 = 38 both go to 40, which puts the paste back over the area it was
    // cut from.
    place(48, 42);
    EXPECT_NEAR(pressure_map[10][10], 6.0f, 0.1f);
    EXPECT_EQ(count_particles(), 3);

    // Without Shift the copy holds no pressure.
    select_action = select_copy;
    drag(40, 40, 59, 47);
    pressure_map[10][10] = 0;
    ASSERT_EQ(app_paste_clipboard(), 1);
    place(48, 42);
    EXPECT_EQ(pressure_map[10][10], 0.0f);
    // A save mode that forbids saving cancels the cut: nothing is cut and
    // the held copy stays.
    uint8_t *held = clipboard_save_data;
    save_mode = 2;
    int before = count_particles();
    select_action = select_cut;
    drag(40, 40, 59, 47);
    EXPECT_EQ(count_particles(), before);
    EXPECT_EQ(clipboard_save_data, held);
    EXPECT_EQ(clipboard_save_ready, 1);
}

TEST_F(Selection, RectanglesNormaliseClipAndCancel)
{
    select_action = select_copy;
    // Dragged to the left, the rectangle still starts at its smaller x, and its width counts both
    // ends: 100 - 90 + 1 = 11.
    drag(100, 50, 90, 60);
    EXPECT_EQ(select_x, 90);
    EXPECT_EQ(select_w, 11);
    EXPECT_EQ(clipboard_save_ready, 1);
    free(clipboard_save_data);
    clipboard_save_data = NULL;
    clipboard_save_ready = 0;

    // The cancelled case has to come first, while the ready flag is still 0, because the loop does
    // not clear it between cases. Its x and w are not checked.
    struct { int x0, x1, ready, x, w; } cases[] = {
        {100, 99, 0, 0, 0},    // one column left of the start: width 0, cancelled
        {611, 628, 1, 611, 1}, // dragged off the right edge: one column
        {20, 5, 1, 5, 16},
    };
    for (auto &c : cases) {
        select_action = select_copy;
        drag(c.x0, 50, c.x1, 60);
        EXPECT_EQ(clipboard_save_ready, c.ready) << c.x0 << " to " << c.x1;
        if (c.ready) {
            EXPECT_EQ(select_x, c.x);
            EXPECT_EQ(select_w, c.w);
        }
    }

    // A right press while choosing cancels and draws nothing.
    clipboard_save_ready = 0;
    select_action = select_cut;
    app_begin_selection();
    // Fills each pixel with 0x40404040, so a later read shows whether the frame drew over it.
    memset(video_buffer, 0x40, sizeof(video_buffer));
    EXPECT_EQ(frame(4, 30, 30), 1);
    EXPECT_EQ(select_state, 0);
    EXPECT_EQ(select_action, select_stamp);
    EXPECT_EQ(video_buffer[10 * screen_width + 10], 0x40404040u);
}

TEST_F(Selection, ChoosingDarkensTheRestAndShowsTheTip)
{
    select_action = select_cut;
    app_begin_selection();
    frame(0, 10, 10);
    frame(1, 10, 10);
    // The grey goes in after the press, so the pixels below show the drawing of a single frame.
    // The rectangle is then x 10 to 29 and y 10 to 19, with (100, 100) outside it and (20, 15)
    // inside.
    for (int k = 0; k < screen_words; k++)
        video_buffer[k] = 0xC8C8C8;
    frame(1, 29, 19);
    EXPECT_EQ(select_state, 2);
    EXPECT_EQ(bar_tip, 0x116);
    EXPECT_EQ(bar_tip_fade, 51);
    EXPECT_LT(video_buffer[100 * screen_width + 100] & 0xFF, 0xC8u) << "outside is darkened";
    EXPECT_EQ(video_buffer[15 * screen_width + 20], 0xC8C8C8u) << "inside is not";
    frame(4, 29, 19); // the right button only drags on
    EXPECT_EQ(select_state, 2);
}

TEST_F(Selection, StampsComeFromSelectionsAndPasteBack)
{
    char home[4096];
    ASSERT_NE(getcwd(home, sizeof(home)), nullptr);
    char tmpl[] = "/tmp/grovix_sel_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    // The stamp list is loaded after the change of directory, so the test works on an empty
    // library instead of the one in the starting directory.
    ASSERT_EQ(chdir(tmpl), 0);
    stamp_list_load();
    build_area();
    // No action is set here: select_stamp is the fixture's default, so the drag writes a stamp.
    drag(40, 40, 59, 47);
    EXPECT_EQ(stamp_count, 1);
    sim_reset();
    ASSERT_EQ(app_paste_stamp(0), 1);
    EXPECT_EQ(paste_w, 20);
    // 8 - 10 and 2 - 4 are both -2, which goes to 0. The paste's corner is (0, 0), and (41, 41) in
    // the area becomes (1, 1).
    place(8, 2);
    EXPECT_EQ(type_at(1, 1), EL_DUST);
    EXPECT_EQ(type_at(10, 5), EL_WATR);
    EXPECT_EQ(app_paste_stamp(1), 0);
    // The list outlives the test, so its thumbnails are freed and its entries zeroed before the
    // files are removed.
    for (int i = 0; i < stamp_list_size; i++) {
        free(stamp_list[i].thumbnail);
        memset(&stamp_list[i], 0, sizeof(stamp_list[i]));
    }
    stamp_count = 0;
    EXPECT_EQ(chdir(home), 0);
    EXPECT_EQ(system((std::string("rm -rf ") + tmpl).c_str()), 0);
}

TEST_F(Selection, PasteButtonsAndTransforms)
{
    build_area();
    select_action = select_copy;
    drag(40, 40, 59, 47);
    ASSERT_EQ(app_paste_clipboard(), 1);
    frame(2, 100, 100);
    frame(0, 100, 100);
    EXPECT_EQ(paste_active, 1) << "the middle button neither places nor drops";
    uint8_t *before = paste_data;
    // A quarter turn, which swaps the 20 x 8 size to 8 x 20.
    ASSERT_EQ(app_transform_paste(util_make_mat2(0, 1, -1, 0), util_make_vec2(0, 0)), 1);
    EXPECT_NE(paste_data, before);
    EXPECT_EQ(paste_w, 8);
    EXPECT_EQ(paste_h, 20);
    save_mode = 2;
    before = paste_data;
    // The transform has to build new save data, which mode 2 refuses. It returns 0 and the turned
    // paste stays as it was.
    EXPECT_EQ(app_transform_paste(util_make_mat2(-1, 0, 0, 1), util_make_vec2(0, 0)), 0);
    EXPECT_EQ(paste_data, before) << "no new data keeps the paste";
    EXPECT_EQ(paste_active, 1);
    save_mode = 3;
    frame(4, 100, 100);
    frame(0, 100, 100);
    EXPECT_EQ(paste_active, 0) << "a right release drops the paste";
    EXPECT_EQ(count_particles(), 3);

    // Data that gives no preview is never pasted.
    uint8_t *junk = (uint8_t *)malloc(20);
    memset(junk, 'X', 20);
    EXPECT_EQ(app_begin_paste(junk, 20), 0);
    EXPECT_EQ(paste_active, 0);
}

TEST_F(Selection, ZoomPlacementFollowsThenFixes)
{
    zoom_select = 1;
    // The square is centred on the mouse and held in the grid: 5 - 8 = -3 becomes 0. With the
    // mouse on the left, the window goes to the right side.
    EXPECT_EQ(frame(0, 5, 5), 1);
    EXPECT_EQ(zoom_state, 1);
    EXPECT_EQ(zoom_source_x, 0);
    EXPECT_EQ(zoom_source_y, 0);
    EXPECT_EQ(zoom_window_x, 356);
    // 400 - 8 = 392 fits, but 383 - 8 = 375 is held to 384 - 16 = 368. The window changes to the
    // left side, away from the mouse.
    frame(0, 400, 383);
    EXPECT_EQ(zoom_source_x, 392);
    EXPECT_EQ(zoom_source_y, 368);
    EXPECT_EQ(zoom_window_x, 0);
    frame(1, 400, 300);
    frame(0, 400, 300);
    EXPECT_EQ(zoom_state, 2);
    EXPECT_EQ(zoom_select, 0);
    EXPECT_EQ(frame(1, 10, 10), 0) << "a fixed window leaves the mouse to drawing";

    input_state.key_down = 'z';
    zoom_select = 1;
    app_update_zoom_state();
    EXPECT_EQ(zoom_state, 1) << "z on a fixed window follows again";
    input_state.key_down = 0;
    zoom_select = 0;
    app_update_zoom_state();
    EXPECT_EQ(zoom_state, 0) << "released without a click";
}

// The zoom window and a paste preview shown in a real window over a drawn
// scene: the pixels read back from the X server carry both.
class SelectionScreenshot : public Selection {
protected:
    void SetUp() override
    {
        Selection::SetUp();
        // The window must open on this display, not on a video system an
        // earlier test started with the dummy driver.
        SDL_Quit();
        ASSERT_EQ(x.start("800x600x24"), 1) << "Xvfb did not start";
        // Xvfb needs a moment before it accepts connections, so this tries up to 200 times, 25 ms
        // apart, about 5 seconds in all.
        for (int tries = 0; tries < 200 && !hold; tries++) {
            hold = XOpenDisplay(x.name().c_str());
            if (!hold)
                xvfb_display::sleep_ms(25);
        }
        ASSERT_NE(hold, nullptr) << "Xvfb takes no connections";
        // At scale 1 one window pixel is one buffer pixel, which the comparison with the X image
        // depends on.
        window_scale = 1;
        kiosk_enable = 0;
    }
    void TearDown() override
    {
        // SDL and the extra connection are closed while the server still runs; stopping it first
        // would break both connections.
        SDL_Quit();
        if (hold)
            XCloseDisplay(hold);
        x.stop();
        Selection::TearDown();
    }
    xvfb_display x;
    Display *hold = NULL;
};

TEST_F(SelectionScreenshot, PastePreviewAndZoomWindow)
{
    ASSERT_EQ(gfx_open_window(), 1);
    display_mode = 0;
    render_mode = 0;
    for (int y = 40; y < 48; y++)
        for (int x2 = 40; x2 < 60; x2++)
            ASSERT_TRUE(put(EL_WATR, x2, y));
    // Row 80 covers y 320 to 323 and columns 10 to 19 cover x 40 to 79, so the wall crosses the
    // zoom source square at (40, 316).
    for (int cx = 10; cx < 20; cx++)
        wall_map[80][cx] = WL_WALL;
    select_action = select_copy;
    drag(40, 40, 59, 47);
    ASSERT_EQ(app_paste_clipboard(), 1);
    zoom_state = 2;
    zoom_source_x = 40;
    zoom_source_y = 316;
    zoom_window_x = 612 - 256;
    zoom_window_y = 0;

    memset(video_buffer, 0, sizeof(video_buffer));
    render_background(video_buffer);
    render_scene(video_buffer, video_buffer);
    // The order matters: the preview is drawn over the finished scene, the zoom window over both,
    // and the blit then sends the result to the window. No button is down, so nothing is placed.
    frame(0, 208, 202); // the preview at (200, 200)
    app_draw_zoom_window();
    gfx_blit_screen(0, 0, screen_width, screen_height, video_buffer, screen_width);

    uint32_t water = element_table[EL_WATR].colour & 0xFFFFFF;
    uint32_t half = ((water >> 16 & 0xFF) * 128 / 255) << 16;
    EXPECT_NEAR((double)(video_buffer[204 * screen_width + 210] >> 16 & 0xFF), (double)(half >> 16), 2.0)
        << "the preview at half strength";
    EXPECT_EQ(type_at(210, 204), 0) << "not yet placed";
    // Source row 322 is 6 rows below the square's top, so it starts 6 * 16 = 96 pixels down the
    // window. Column 5 starts 80 pixels in, and the 3 more stay inside that magnified pixel.
    EXPECT_EQ(video_buffer[(322 - 316) * 16 * screen_width + 612 - 256 + 5 * 16 + 3], 0x808080u)
        << "a magnified wall pixel";
    EXPECT_EQ(video_buffer[256 * screen_width + 612 - 256], 0xC0C0C0u) << "the zoom frame";

    ASSERT_EQ(clipboard_selection.ready, 1);
    SDL_SysWMinfo &info = clipboard_selection.info;
    info.info.x11.lock_func();
    Display *d = info.info.x11.display;
    // Waits until the server has handled the requests sent on this connection, so that the image
    // is not read too early.
    XSync(d, False);
    XImage *img = XGetImage(d, info.info.x11.window, 0, 0, screen_width, screen_height, AllPlanes,
                            ZPixmap);
    info.info.x11.unlock_func();
    ASSERT_NE(img, nullptr);
    // Mismatches are counted and checked once, as one expectation per pixel could print 612 * 384
    // failures.
    int bad = 0;
    for (int y = 0; y < screen_height; y++)
        for (int x2 = 0; x2 < screen_width; x2++)
            bad += (XGetPixel(img, x2, y) & 0xFFFFFF) != video_buffer[y * screen_width + x2];
    XDestroyImage(img);
    EXPECT_EQ(bad, 0);
}

} // namespace
