// Mouse input and drawing: the wheel, the scripts' mouse functions, strokes
// (free, line with snapping, box), floods, sampling, fighters, fans and
// wind, the undo copy, and the brush outline's conditions, with the frame's
// mouse state set directly; then the real program played under Xvfb.
#include <gtest/gtest.h>

#include <string.h>

#include "../program_session.h"
#include "app/app_state.h"
#include "app/frame_loop.h"
#include "app/mouse_input.h"
#include "app/selection.h"
#include "app/startup.h"
#include "render/frame_buffer.h"
#include "script/script_host.h"
#include "sim/element_table.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"
#include "ui/ui_state.h"

namespace {

struct MouseInput : testing::Test {
    void SetUp() override
    {
        // The move table is built before any test creates or moves particles.
        sim_build_move_table();
        sim_reset();
        memset(&input_state, 0, sizeof(input_state));
        // Radius 0 makes the brush a single pixel, which the exact particle counts in the tests
        // rely on.
        brush_rx = brush_ry = 0;
        brush_shape = 0;
        replace_mode = 0;
        selected_left = EL_DUST;
        selected_right = EL_NONE;
        selected_alt = 0;
        stroke_button = stroke_mode = 0;
        mouse_buttons = mouse_buttons_prev = mouse_buttons_raw = 0;
        // Sign indices start at 0, so -1 means that no sign is being dragged.
        sign_moving = -1;
        zoom_select = zoom_state = select_state = paste_active = 0;
        intro_timer = 0;
    }

    // One frame of drawing with these buttons at (x, y); the buttons become
    // the previous ones for the next frame.
    void frame(int buttons, int x, int y, int mods = 0)
    {
        input_state.modifiers = mods;
        // The tests that use this helper bypass app_read_mouse, so both the raw and the processed
        // button state have to be set by hand.
        mouse_buttons = mouse_buttons_raw = buttons;
        mouse_x = x;
        mouse_y = y;
        app_handle_drawing();
        // The drawing code tells a press, a drag and a release apart by comparing the buttons with
        // the previous ones. A test must therefore pass a frame with 0 buttons to end a stroke.
        mouse_buttons_prev = mouse_buttons_raw;
    }
};

int type_at(int x, int y)
{
    // A map word packs a particle index with its element, and map_elem takes out the element. The
    // map is indexed by row first.
    return map_elem(particle_map[y][x]);
}

int count_particles(void)
{
    int n = 0;
    // A slot of type 0 is free, so every slot has to be looked at rather than stopping at the
    // first gap.
    for (int i = 0; i < max_parts; i++)
        n += parts[i].type != 0;
    return n;
}

// Sampling takes the element a map word names only when it is one.
TEST_F(MouseInput, SamplingTakesOnlyAnElement)
{
    // The words name water, nothing, two numbers that are no element, and metal. Where no element
    // is named, the left tool must stay dust.
    struct { int32_t word; int left_after; } cases[] = {
        {map_word(7, EL_WATR), EL_WATR}, {map_word(7, 0), EL_DUST},
        {map_word(7, 181), EL_DUST},     {map_word(7, 255), EL_DUST},
        {map_word(7, EL_METL), EL_METL},
    };
    for (auto &c : cases) {
        selected_left = EL_DUST;
        particle_map[40][40] = c.word;
        app_sample_at(40, 40, EL_DUST);
        EXPECT_EQ(selected_left, c.left_after) << std::hex << c.word;
    }
    // The planted words were not made by creating a particle, so the cell is emptied again.
    particle_map[40][40] = 0;
}

TEST_F(MouseInput, WheelSizesTheBrushByModifier)
{
    // Every case starts from radii of 2. Shift limits the wheel to the horizontal radius and Ctrl
    // to the vertical one, while both together change neither. The last two cases show the limits:
    // 2 - 10 stops at 0 and 2 + 5000 stops at 1180.
    struct { int mods, wheel, rx, ry; } cases[] = {
        {0, 3, 5, 5}, {0x1, 3, 5, 2}, {0x40, -1, 2, 1}, {0x41, 3, 2, 2},
        {0x300, 1, 3, 3}, {0x100 | 0x2, 1, 3, 2}, {0, -10, 0, 0}, {0, 5000, 1180, 1180},
    };
    for (auto &c : cases) {
        brush_rx = brush_ry = 2;
        input_state.modifiers = c.mods;
        input_state.wheel = c.wheel;
        app_read_mouse();
        EXPECT_EQ(brush_rx, c.rx) << c.mods << " " << c.wheel;
        EXPECT_EQ(brush_ry, c.ry) << c.mods << " " << c.wheel;
    }
}

TEST_F(MouseInput, WheelSizesTheZoomWhileItsSelectorIsOn)
{
    zoom_select = 1;
    // The size is held between 2 and 60, so 16 - 20 gives 2 and 50 + 30 gives 60. The factor
    // matches 256 divided by the size, rounded down: 256 / 20 gives 12.
    struct { int start, wheel, size, factor; } cases[] = {
        {16, 4, 20, 12}, {16, -20, 2, 128}, {50, 30, 60, 4},
    };
    for (auto &c : cases) {
        brush_rx = brush_ry = 2;
        zoom_size = c.start;
        input_state.wheel = c.wheel;
        app_read_mouse();
        EXPECT_EQ(zoom_size, c.size);
        EXPECT_EQ(zoom_factor, c.factor);
        // While the zoom selector is on, the wheel must not reach the brush as well.
        EXPECT_EQ(brush_rx, 2);
    }
}

TEST_F(MouseInput, ScriptsSeeReleaseAndWheel)
{
    script_init();
    // The handler records button, event and wheel as one string, so both calls can be checked in
    // order afterwards.
    ASSERT_EQ(script_run_string("events = {}\n"
                                "gvx.register_mouseclick(function(x, y, b, e, w)\n"
                                "  events[#events + 1] = b .. ':' .. e .. ':' .. w\n"
                                "  return false end)"),
              0)
        << script_last_error();
    mouse_buttons_prev = 4;
    app_read_mouse(); // nothing is held now: a release of the right button
    EXPECT_EQ(mouse_buttons, 0);
    // Without this the second read would look like another release instead of a wheel turn alone.
    mouse_buttons_prev = 0;
    input_state.wheel = -2;
    app_read_mouse();
    // A failing Lua assert raises an error, which makes script_run_string return something other
    // than 0. The last assert shows that no further events were sent.
    ASSERT_EQ(script_run_string("assert(events[1] == '4:2:0', events[1])\n"
                                "assert(events[2] == '0:0:-2', events[2])\n"
                                "assert(#events == 2)"),
              0)
        << script_last_error();
    script_shutdown();
}

TEST_F(MouseInput, ShiftLineDrawsTheRowOnReleaseWithoutUndoCopy)
{
    paused = 1;
    // This marker in the undo copy would be overwritten if the stroke saved the current state.
    parts_undo[7].type = EL_MORT;
    frame(1, 100, 100, 0x1);
    EXPECT_EQ(stroke_mode, 1);
    frame(1, 150, 100, 0x1);
    frame(1, 200, 100, 0x1);
    EXPECT_EQ(count_particles(), 0) << "nothing is drawn while dragging";
    // Shift is no longer held at the release. The stroke keeps the mode it took at the press, so
    // it is still drawn as a line.
    frame(0, 200, 100);
    // Both ends are included: x from 100 to 200 makes 101 particles.
    EXPECT_EQ(count_particles(), 101);
    for (int x = 100; x <= 200; x++)
        EXPECT_EQ(type_at(x, 100), EL_DUST) << x;
    EXPECT_EQ(type_at(99, 100), 0);
    EXPECT_EQ(type_at(201, 100), 0);
    EXPECT_EQ(parts_undo[7].type, EL_MORT) << "a line takes no undo copy";
    EXPECT_EQ(stroke_mode, 0);
    EXPECT_EQ(stroke_button, 0);
}

TEST_F(MouseInput, AltSnapsTheLineTo45Degrees)
{
    // The angle goes to the nearest multiple of 45 degrees and the length is kept. For the second
    // case the offset (30, 28) is about 41 long, and 41 divided by the square root of 2 is about
    // 29 on each axis, which gives (129, 129).
    struct { int ex, ey, sx, sy; } cases[] = {
        {210, 104, 210, 100},  // nearly level: level, length kept
        {130, 128, 129, 129},  // near the diagonal
        {101, 150, 100, 150},  // nearly straight down
    };
    for (auto &c : cases) {
        // The stroke is dropped without a release, so that the next case begins with a fresh press
        // and no line is drawn in between.
        stroke_button = stroke_mode = 0;
        mouse_buttons_prev = 0;
        frame(1, 100, 100, 0x1 | 0x100);
        frame(1, c.ex, c.ey, 0x1 | 0x100);
        EXPECT_EQ(line_end_x, c.sx) << c.ex << "," << c.ey;
        EXPECT_EQ(line_end_y, c.sy) << c.ex << "," << c.ey;
        stroke_button = stroke_mode = 0;
    }
}

TEST_F(MouseInput, BoxDrawsTheRectangleOnRelease)
{
    frame(1, 10, 20, 0x40);
    EXPECT_EQ(stroke_mode, 2);
    frame(1, 14, 22, 0x40);
    frame(0, 14, 22);
    // Both corners belong to the box: x from 10 to 14 and y from 20 to 22 give 5 x 3 = 15.
    EXPECT_EQ(count_particles(), 15);
    EXPECT_EQ(type_at(14, 22), EL_DUST);
}

TEST_F(MouseInput, FreeStrokeTakesTheUndoCopyOfTheStateBefore)
{
    // One particle and one pressure value exist before the stroke, and the undo copy must hold
    // exactly these.
    sim_create_particle(-1, 300, 300, EL_WATR);
    pressure_map[10][10] = 3.5f;
    frame(1, 50, 50);
    EXPECT_EQ(stroke_button, 1);
    EXPECT_EQ(type_at(50, 50), EL_DUST) << "the first dab";
    int undo_parts = 0;
    for (int i = 0; i < max_parts; i++)
        undo_parts += parts_undo[i].type != 0;
    EXPECT_EQ(undo_parts, 1) << "the copy holds the state before the dab";
    EXPECT_EQ(map_elem(particle_map_undo[300][300]), EL_WATR);
    EXPECT_EQ(map_elem(particle_map_undo[50][50]), 0);
    EXPECT_EQ(pressure_undo[10][10], 3.5f);

    // A free stroke joins the previous position to the new one, so a jump of 10 pixels between two
    // frames leaves no gap.
    frame(1, 60, 50);
    for (int x = 50; x <= 60; x++)
        EXPECT_EQ(type_at(x, 50), EL_DUST) << x;
    frame(0, 60, 50);
    EXPECT_EQ(stroke_button, 0);
}

TEST_F(MouseInput, RightAndMiddleButtonsTakeTheRightTool)
{
    selected_right = EL_WATR;
    // Buttons are a bit mask: 1 is left, 2 is middle and 4 is right.
    frame(4, 40, 40);
    EXPECT_EQ(type_at(40, 40), EL_WATR);
    EXPECT_EQ(last_selected_tool, EL_WATR);
    // The release ends the right-button stroke, so that the middle button below counts as a new
    // press.
    frame(0, 40, 40);
    frame(2, 80, 80, 0x1); // middle with Shift: a line with the right tool
    frame(2, 85, 80, 0x1);
    frame(0, 85, 80);
    EXPECT_EQ(type_at(82, 80), EL_WATR);

    selected_left = TOOL_DECO_DRAW;
    frame(4, 120, 120);
    EXPECT_EQ(last_selected_tool, TOOL_DECO_ERASE) << "right button erases decorations";
}

TEST_F(MouseInput, SamplingSetsTheLeftTool)
{
    sim_create_particle(-1, 30, 30, EL_WATR);
    int life = sim_create_particle(-1, 31, 30, EL_LIFE);
    ASSERT_GE(life, 0);
    // For a Life particle the rule number in ctype decides the tool. Rule 3 gives 3 x 256 + 78 =
    // 846, while 900 below names no rule and gives the plain element.
    parts[life].ctype = 3;
    int odd = sim_create_particle(-1, 32, 30, EL_LIFE);
    parts[odd].ctype = 900;
    struct { int buttons, mods, x, expect; } cases[] = {
        {2, 0, 30, EL_WATR},           // middle button alone
        {1, 0x100, 31, 846},           // Alt: the Life rule's item 3 << 8 | 78
        {4, 0x200, 30, EL_WATR},       // right Alt, right button: still the left tool
        {1, 0x100, 32, EL_LIFE},       // not a known rule: the element
        {1, 0x100, 200, EL_WATR},      // empty: unchanged
    };
    for (auto &c : cases) {
        // The empty spot starts from water instead of dust, to show that the tool is left as it
        // was.
        selected_left = c.x == 200 ? EL_WATR : EL_DUST;
        frame(c.buttons, c.x, 30, c.mods);
        EXPECT_EQ(selected_left, c.expect) << c.x << " buttons " << c.buttons;
        EXPECT_EQ(stroke_button, 0) << "sampling starts no stroke";
        frame(0, c.x, 30);
    }
    // Only the three particles created above exist, so no sampling click drew anything.
    EXPECT_EQ(count_particles(), 3);
}

TEST_F(MouseInput, SamplingWithADecorationToolReadsThePicture)
{
    selected_left = TOOL_DECO_DRAW;
    deco_colour = 0xFF123456;
    video_buffer[5 * screen_width + 5] = 0;
    frame(1, 5, 5, 0x100);
    EXPECT_EQ(deco_colour, 0xFF123456u) << "black keeps the colour";
    frame(0, 5, 5);
    // The result has its top byte set to FF, and the red byte 0x0A comes back as 0x0B. The green
    // byte 0x00 and the blue byte 0xFF are unchanged.
    video_buffer[5 * screen_width + 6] = 0x0A00FF;
    frame(1, 6, 5, 0x100);
    EXPECT_EQ(deco_colour, 0xFF0B00FFu);
}

TEST_F(MouseInput, FloodFillsAndCapsLockErases)
{
    // The 25 water particles form one connected block, which a flood from its centre can reach
    // completely.
    for (int y = 60; y < 65; y++)
        for (int x = 60; x < 65; x++)
            sim_create_particle(-1, x, y, EL_WATR);
    selected_alt = EL_WATR; // Caps Lock deletes only the alternate element
    // Shift with Ctrl makes the press a flood, and 0x2000 is Caps Lock, which turns it into
    // erasing.
    frame(1, 62, 62, 0x1 | 0x40 | 0x2000);
    EXPECT_EQ(count_particles(), 0);
    EXPECT_EQ(stroke_button, 0) << "a flood starts no stroke";
    frame(0, 62, 62);

    // Wall tools are chosen by their wall number plus 100, which keeps them apart from element
    // numbers.
    selected_left = WL_STREAM + 100;
    sim_create_particle(-1, 100, 100, EL_WATR);
    frame(1, 100, 100, 0x1 | 0x40);
    EXPECT_EQ(count_particles(), 1) << "no flood of streamlines";
}

TEST_F(MouseInput, FighterOncePerClick)
{
    selected_left = EL_FIGH;
    frame(1, 200, 200);
    // The button stays down while the mouse moves on, and a fighter is placed only at the press.
    // The next one needs a release first.
    frame(1, 210, 200);
    frame(1, 220, 200);
    EXPECT_EQ(count_particles(), 1);
    frame(0, 220, 200);
    frame(1, 230, 200);
    EXPECT_EQ(count_particles(), 2);
}

TEST_F(MouseInput, FanLineSetsTheWholeFanAndDrawsNothing)
{
    // Cells are 4 pixels wide, so the press at (81, 81) below falls in cell (20, 20), the first of
    // these five.
    for (int cx = 20; cx <= 24; cx++)
        wall_map[20][cx] = WL_FAN;
    wall_map[30][30] = WL_FAN; // not connected
    selected_left = WL_FAN + 100;
    frame(1, 81, 81, 0x1);
    // The drag of (100, -40) pixels becomes the fan's velocity at 0.005 per pixel, which is (0.5,
    // -0.2). It spreads to all connected fan cells while the button is still held.
    frame(1, 181, 41, 0x1);
    for (int cx = 20; cx <= 24; cx++) {
        EXPECT_FLOAT_EQ(fan_vx_map[20][cx], 0.5f) << cx;
        EXPECT_FLOAT_EQ(fan_vy_map[20][cx], -0.2f) << cx;
        EXPECT_EQ(wall_map[20][cx], WL_FAN);
    }
    EXPECT_EQ(fan_vx_map[30][30], 0.0f);
    frame(0, 181, 41);
    int fans = 0, other = 0;
    for (int cy = 0; cy < cell_rows; cy++)
        for (int cx = 0; cx < cell_cols; cx++) {
            fans += wall_map[cy][cx] == WL_FAN;
            other += wall_map[cy][cx] != 0 && wall_map[cy][cx] != WL_FAN;
        }
    // The five joined cells and the separate one are all that may remain.
    EXPECT_EQ(fans, 6) << "the release draws no line";
    EXPECT_EQ(other, 0);
}

TEST_F(MouseInput, WindPushesTheAirUnderTheBrush)
{
    selected_left = TOOL_WIND;
    brush_rx = brush_ry = 1;
    frame(1, 100, 100);
    frame(1, 110, 100); // a free stroke: 10 pixels right, times 0.01
    // Pixels 109..111 x 99..101 of the cross brush: cells (27, 24) and (27, 25).
    float sum = 0.0f;
    // The pushes fall into two cells, so the whole map is summed. Five brush pixels at 0.1 each
    // give 0.5.
    for (int cy = 0; cy < cell_rows; cy++)
        for (int cx = 0; cx < cell_cols; cx++)
            sum += velocity_x_map[cy][cx];
    EXPECT_NEAR(sum, 0.1f * 5, 1e-4) << "one push per brush pixel";
    EXPECT_EQ(count_particles(), 0);

    // At the corner only the pixels from (1, 1) on count.
    memset(velocity_x_map, 0, sizeof(velocity_x_map));
    brush_rx = brush_ry = 1180;
    app_add_wind(0, 0, 1.0f, 0.0f);
    // Cell (0, 0) covers pixels 0 to 3 on both axes. Leaving out row 0 and column 0 gives 3 x 3 =
    // 9 pushes of 1.0.
    EXPECT_EQ(velocity_x_map[0][0], 9.0f);
}

TEST_F(MouseInput, PressesOutsideTheAreaDrawNothing)
{
    intro_timer = 2047;
    frame(1, 300, 390);
    // A press cuts the intro short, even outside the drawing area: its timer drops from 2047 to
    // 50, within the fade.
    EXPECT_EQ(intro_timer, 50);
    frame(1, 300, 410);
    // The earlier points lie below the drawing area, and this one lies to the right of it.
    frame(1, 615, 100);
    EXPECT_EQ(count_particles(), 0);
    EXPECT_EQ(stroke_button, 0);
}

TEST_F(MouseInput, BrushOutlinePlaceIsKeptUnlessAnAreaActionShows)
{
    mouse_x = 40, mouse_y = 50;
    // With no area action showing, the outline call stores the mouse position as the simulation
    // position.
    app_draw_brush_outline();
    EXPECT_EQ(mouse_sim_x, 40);
    EXPECT_EQ(mouse_sim_y, 50);
    // Each round turns on just one of zoom, selection and paste, so every one of them must hold
    // back the update by itself. The stored x stays 40 although the mouse is at 90.
    for (int which = 0; which < 3; which++) {
        zoom_state = which == 0;
        select_state = which == 1;
        paste_active = which == 2;
        mouse_x = 90;
        app_draw_brush_outline();
        EXPECT_EQ(mouse_sim_x, 40) << which;
    }
}

} // namespace

namespace {

// The real program: brush size by wheel, sampling with the middle button, a
// Shift-drag line, and a screenshot of the column, the bar and the scene.
TEST(MouseInputProgram, SampleLineAndScreenshot)
{
    program_session p;
    // A METL cup holding water, so that nothing runs off the grid.
    std::string setup = "gvx.create(50, 50, 'metl')\n"
                        "for x = 200, 400 do gvx.create(x, 375, 'metl') end\n"
                        "for y = 340, 374 do gvx.create(200, y, 'metl') gvx.create(400, y, 'metl') end\n"
                        "for y = 355, 373 do for x = 280, 320 do gvx.create(x, y, 'watr') end end\n";
    ASSERT_EQ(p.start(program_state_script(EL_METL, setup)), 1)
        << "the program did not start: " << p.read_file("stderr.txt");
    p.move(300, 200);
    // X reports a wheel turn downwards as button 5. The count of 101 below needs the brush shrunk
    // to a single pixel.
    p.xdo("click 5");
    p.xdo("click 5");
    p.xdo("key space");

    p.click(50, 50, 2);
    std::vector<long> st = p.state();
    ASSERT_GE(st.size(), 4u);
    EXPECT_EQ(st[0], EL_METL) << "the middle button samples";
    // The cup and the water are already counted, so only the difference from this number shows
    // what the line added.
    long before = st[2];
    EXPECT_EQ(st[3], 0);

    // Shift must go down before the button, since the press decides that the stroke is a line.
    p.xdo("keydown shift");
    p.move(100, 100);
    p.press(1);
    p.move(150, 100);
    p.move(200, 100);
    p.release(1);
    p.xdo("keyup shift");
    p.move(300, 250);
    st = p.state();
    EXPECT_EQ(st[3], 101) << "row 100 holds METL from x 100 to 200 only";
    EXPECT_EQ(st[2] - before, 101) << "and nothing else was made";

    // The water was created down to row 373, so finding it at row 374 means that it has fallen
    // onto the floor at 375.
    p.click(300, 374, 2);
    st = p.state();
    EXPECT_EQ(st[0], EL_WATR);

    p.move(618, 159 + 16 * 9); // the Solids section
    p.move(300, 250);
    p.wait_frames(60); // the intro text has faded
    std::vector<uint32_t> px = p.screenshot("painted_scene");
    // The size is checked first because everything below indexes the pixels directly.
    ASSERT_EQ(px.size(), (size_t)629 * 424);
    int row = 0;
    for (int x = 100; x <= 200; x++)
        row += px[100 * 629 + x] != 0;
    EXPECT_EQ(row, 101);
    // The pixels just beyond both ends must be black, so the line is neither longer nor shifted.
    EXPECT_EQ(px[100 * 629 + 99], 0u);
    EXPECT_EQ(px[100 * 629 + 201], 0u);
    // Every section button's frame, and items on the bar.
    for (int s = 0; s < 16; s++)
        EXPECT_EQ(px[(152 + 16 * s) * 629 + 613], 0xFFFFFFu) << s;
    int bar = 0;
    for (int y = 386; y <= 399; y++)
        for (int x = 0; x < 604; x++)
            bar += px[y * 629 + x] != 0;
    // The 14 rows of the bar must hold more lit pixels than five filled areas of 26 x 14, which is
    // 1820.
    EXPECT_GT(bar, 26 * 14 * 5);
    // Water is recognised by its strong blue, the low byte of a pixel. The setup made 41 x 19 =
    // 779 particles inside the cup, so 400 leaves room for variation.
    int water = 0;
    for (int y = 360; y < 375; y++)
        for (int x = 201; x < 400; x++)
            water += (px[y * 629 + x] & 0xFF) > 0x80;
    EXPECT_GT(water, 400);
}

} // namespace
