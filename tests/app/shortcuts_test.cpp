// Keyboard shortcuts through the key handler, in a scratch working
// directory (presets write the preferences, "p" dumps frames, tabs are
// files), and keys fed through SDL or typed by xdotool into whole frames
// under Xvfb.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "../program_session.h"
#include "app/app_state.h"
#include "app/frame_loop.h"
#include "app/mouse_input.h"
#include "app/selection.h"
#include "app/shortcuts.h"
#include "app/startup.h"
#include "elements/stickman.h"
#include "render/frame_buffer.h"
#include "render/frame_passes.h"
#include "render/render_modes.h"
#include "render/render_state.h"
#include "render/window.h"
#include "save/save_encoder.h"
#include "save/stamp_library.h"
#include "save/tab_files.h"
#include "sim/element_table.h"
#include "sim/gravity/gravity.h"
#include "sim/life.h"
#include "sim/balls.h"
#include "sim/frame_update.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"
#include "ui/bottom_bar.h"
#include "ui/dialogs.h"
#include "ui/frame_limiter.h"
#include "ui/element_menu.h"
#include "ui/item_descriptions.h"
#include "ui/ui_state.h"

namespace {

// Bits of input_state.modifiers. Left and right Ctrl are separate because several shortcuts treat
// them differently.
enum { lctrl = 0x40, rctrl = 0x80, lshift = 0x1, lalt = 0x100 };

// Calls the key handler directly, with no window and no SDL events. Each test runs in a fresh
// scratch directory, so a file found or missing there is the test's own doing.
struct Shortcuts : testing::Test {
    std::string dir;
    char old_dir[4096];
    void SetUp() override
    {
        ASSERT_NE(getcwd(old_dir, sizeof(old_dir)), nullptr);
        dir = program_make_dir("grovix_keys_");
        ASSERT_FALSE(dir.empty());
        ASSERT_EQ(chdir(dir.c_str()), 0);
        sim_reset();
        render_init_mode_lists();
        memset(&input_state, 0, sizeof(input_state));
        paused = step_once = 0;
        // The second figure takes some letter keys for steering, so it is absent unless a test
        // asks for it.
        stk2_figure.present = 0;
        zoom_select = 0;
        zoom_size = 16;
        zoom_factor = 16;
        brush_rx = brush_ry = 2;
        info_timer = 0;
        intro_timer = 0;
        color_mode = 0;
        debug_mode = 0;
        // With this set the dialogs answer Cancel by themselves; otherwise a key that opens a box
        // would wait for a user.
        ui_dialogs_unattended = 1;
    }
    void TearDown() override
    {
        ui_dialogs_unattended = 0;
        memset(&input_state, 0, sizeof(input_state));
        // The directory is left before it is removed, and the next test starts from the old one.
        EXPECT_EQ(chdir(old_dir), 0);
        program_remove_dir(dir);
    }
    // One frame's key with the modifiers; the handler's result.
    int key(int sym, int mods = 0)
    {
        input_state.key_down = sym;
        input_state.modifiers = mods;
        return app_handle_shortcuts();
    }
};

// Keys that step one setting, and the notice they give.
TEST_F(Shortcuts, SettingsTable)
{
    // Each row writes its own starting value, so rows for the same setting do not depend on one
    // another. The pairs show the ends of the ranges too: grid_size steps from 9 to 0, and with
    // Shift from 0 back to 9, while airMode goes from 4 to 0.
    struct row {
        int sym, mods;
        // Points at the global the key changes, which lets one loop serve settings of different
        // modules.
        int *setting;
        int before, after;
        const char *notice; // NULL: the notice is left alone
        int notice_frames;
    } rows[] = {
        {' ', 0, &paused, 0, 1, NULL, 0},
        {' ', 0, &paused, 1, 0, NULL, 0},
        {'u', 0, &aheat_enable, 0, 1, NULL, 0},
        {'t', 0, &vine_mode, 1, 0, NULL, 0},
        {'n', 0, &sand_effect, 0, 1, NULL, 0},
        {';', 0, &replace_mode, 0, 1, NULL, 0},
        {SDLK_INSERT, 0, &replace_mode, 1, 0, NULL, 0},
        {'h', 0, &hud_enable, 1, 0, NULL, 0},
        {'h', rctrl, &hud_enable, 0, 1, NULL, 0},
        {'h', lctrl, &intro_timer, 0, 8047, NULL, 0},
        {'h', lctrl, &intro_timer, 300, 0, NULL, 0},
        {SDLK_F1, 0, &intro_timer, 0, 8047, NULL, 0},
        {'o', 0, &old_menu, 0, 1, NULL, 0},
        {'g', 0, &grid_size, 9, 0, NULL, 0},
        {'g', lshift, &grid_size, 0, 9, NULL, 0},
        {'g', lctrl, &drawgrav_enable, 0, 1, NULL, 0},
        {'g', lctrl, &grid_size, 4, 4, NULL, 0},
        {'f', lctrl, &find_mode, 0, 0x1, NULL, 0},
        {'f', rctrl, &find_mode, 0, 0x2, NULL, 0},
        {'f', lctrl | rctrl, &find_mode, 0x1, 0, NULL, 0},
        {'f', lshift, &find_mode, 0x8, 0xC, NULL, 0},
        {'f', 0, &step_once, 0, 1, NULL, 0},
        {'f', lshift, &step_once, 0, 0, NULL, 0},
        {'\t', 0, &brush_shape, 2, 0, NULL, 0},
        {'\t', 0, &brush_shape, 0, 1, NULL, 0},
        {'d', 0, &debug_mode, 0, 1, NULL, 0},
        {'r', 0, &life_generation, 77, 0, NULL, 0},
        {'r', lctrl, &life_generation, 77, 77, NULL, 0},
        {'y', 0, &airMode, 0, 1, "Air: Pressure Off", 52},
        {'y', 0, &airMode, 3, 4, "Air: No Update", 52},
        {'y', 0, &airMode, 4, 0, "Air: On", 52},
        {'w', 0, &gravityMode, 0, 1, "Gravity: Off", 51},
        {'w', 0, &gravityMode, 1, 2, "Gravity: Radial", 51},
        {'w', 0, &gravityMode, 2, 0, "Gravity: Vertical", 51},
        {'b', lctrl, &decorations_shown, 1, 0, "Decorations layer: Off", 51},
        {'b', lctrl, &decorations_shown, 0, 1, "Decorations layer: On", 51},
        {'z', 0, &zoom_select, 0, 1, NULL, 0},
        {'z', lalt, &zoom_select, 0, 2, NULL, 0},
        {'z', lalt, &zoom_select, 2, 0, NULL, 0},
        {'z', lctrl, &zoom_select, 0, 0, NULL, 0},
        {'x', 0, &paused, 0, 0, NULL, 0}, // a key without rows
    };
    for (const row &r : rows) {
        *r.setting = r.before;
        // A marker text and a zero timer go in before the key, so a notice left by an earlier row
        // cannot pass for this one's.
        snprintf(info_message, sizeof(info_message), "%s", "[?]");
        info_timer = 0;
        // The result is 0 for every row: none of these keys ends the program.
        EXPECT_EQ(key(r.sym, r.mods), 0);
        EXPECT_EQ(*r.setting, r.after) << "key " << r.sym << " mods " << r.mods;
        if (r.notice) {
            EXPECT_STREQ(info_message, r.notice) << "key " << r.sym;
            EXPECT_EQ(info_timer, r.notice_frames) << "key " << r.sym;
        }
    }
}

TEST_F(Shortcuts, SecondFigureTakesItsSteeringKeys)
{
    stk2_figure.present = 1;
    debug_mode = 0;
    gravityMode = 0;
    select_state = 0;
    // With the figure present the plain letters steer it, so none of the three settings may move.
    // Either Ctrl key hands the letter back to the shortcuts, as the next two calls show with the
    // left one for "d" and the right one for "w".
    key('d');
    key('w');
    key('s');
    EXPECT_EQ(debug_mode, 0);
    EXPECT_EQ(gravityMode, 0);
    EXPECT_EQ(select_state, 0);
    key('d', lctrl);
    key('w', rctrl);
    EXPECT_EQ(debug_mode, 1);
    EXPECT_EQ(gravityMode, 1);
    stk2_figure.present = 0;
    key('s');
    EXPECT_EQ(select_state, 1) << "without the figure \"s\" starts a selection";
    select_state = 0;
}

TEST_F(Shortcuts, CtrlSWritesTheTabUnlessTheFigureHoldsLeftCtrl)
{
    current_tab = 3;
    intro_timer = 2047;
    stk2_figure.present = 1;
    // The file must not appear, yet the key still brings the intro timer down from 2047 to 50.
    key('s', lctrl);
    EXPECT_NE(access("tabs/3.stm", F_OK), 0);
    EXPECT_EQ(intro_timer, 50);
    // Right Ctrl is not held by the figure, so the same letter now writes the file of tab 3.
    key('s', rctrl);
    EXPECT_EQ(access("tabs/3.stm", F_OK), 0);
    select_state = 0;
    current_tab = 1;
}

TEST_F(Shortcuts, BrushAndZoomSizes)
{
    // Plain brackets change both radii by a step that grows with the radius: 10 goes to 13, but 4
    // goes to 5. Alt makes the step 1. Shift alone changes x by 1 and Ctrl alone changes y by 1,
    // while both together act like neither. The results stay within 0 and 1180, so 1000 stops at
    // 1180 in the last row.
    struct row {
        int sym, mods, rx, ry, rx_after, ry_after;
    } rows[] = {
        {']', 0, 0, 0, 1, 1},
        {']', 0, 10, 10, 13, 13},
        {'[', 0, 10, 10, 7, 7},
        {']', 0, 10, 4, 13, 5},
        {']', lshift, 10, 10, 11, 10},
        {']', lctrl, 10, 10, 10, 11},
        {'[', lshift | lctrl, 10, 10, 7, 7},
        {']', lalt, 10, 4, 11, 5},
        {']', lalt | lshift, 10, 10, 11, 10},
        {']', lalt | lctrl, 10, 10, 10, 11},
        {'[', 0, 0, 0, 0, 0},
        {']', 0, 1180, 1000, 1180, 1180},
    };
    for (const row &r : rows) {
        brush_rx = r.rx;
        brush_ry = r.ry;
        key(r.sym, r.mods);
        EXPECT_EQ(brush_rx, r.rx_after) << (char)r.sym << " mods " << r.mods << " from " << r.rx;
        EXPECT_EQ(brush_ry, r.ry_after) << (char)r.sym << " mods " << r.mods << " from " << r.ry;
    }

    // The factor follows from the size as 256 / size in whole numbers: 256 / 17 = 15 and 256 / 15
    // = 17. The size stays within 2 and 60, so the first two rows change nothing but still set the
    // factor, to 128 and 4.
    struct zoom_row {
        int sym, size, size_after, factor_after;
    } zooms[] = {{'[', 2, 2, 128}, {']', 60, 60, 4}, {']', 16, 17, 15}, {'[', 16, 15, 17}};
    // Both radii get a value that the zoom keys must leave alone; it is checked after the loop.
    brush_rx = brush_ry = 5;
    for (const zoom_row &z : zooms) {
        zoom_select = 1;
        zoom_size = z.size;
        key(z.sym);
        EXPECT_EQ(zoom_size, z.size_after) << (char)z.sym << " from " << z.size;
        EXPECT_EQ(zoom_factor, z.factor_after);
    }
    EXPECT_EQ(brush_rx, 5) << "the zoom selector takes the brush keys";

    // Releasing "z" ends a held selector only.
    zoom_select = 1;
    input_state.key_up = 'z';
    key(0);
    EXPECT_EQ(zoom_select, 0);
    // 2 is the selector that Alt+z switches on. It stays until it is switched off, so the same
    // release leaves it in place.
    zoom_select = 2;
    key(0);
    EXPECT_EQ(zoom_select, 2);
    input_state.key_up = 0;
}

TEST_F(Shortcuts, DigitsPickPresetsAndCtrlTogglesDisplayBits)
{
    // The debug column matters for Shift+1: it picks the life gradient in debug mode and the plain
    // preset 1 otherwise. Presets 4 and 8 both leave display_mode at 0 here, so the notice is what
    // tells them apart.
    struct row {
        int sym, mods, debug;
        int display_after, colour_after;
        const char *notice;
    } rows[] = {
        {'1', 0, 0, DISP_AIR_VELOCITY, 0, "Velocity Display"},
        {'3', 0, 0, DISP_PERSISTENT, 0, "Persistent Display"},
        {'6', 0, 0, DISP_AIR_HEAT, colour_mode_heat, "Heat Display"},
        {'0', 0, 0, DISP_AIR_MIXED, 0, "Alternate Velocity Display"},
        {'4', lctrl, 0, 0, 0, "Fire Display"},
        {'8', rctrl, 0, 0, 0, "Nothing Display"},
        {'1', lshift, 1, 0, colour_mode_life, "Life Gradient Display"},
        {'1', lshift, 0, DISP_AIR_VELOCITY, 0, "Velocity Display"},
    };
    for (const row &r : rows) {
        debug_mode = r.debug;
        key(r.sym, r.mods);
        EXPECT_EQ(display_mode, r.display_after) << (char)r.sym << " mods " << r.mods;
        EXPECT_EQ(color_mode, r.colour_after) << (char)r.sym << " mods " << r.mods;
        EXPECT_STREQ(info_message, r.notice);
    }

    // Ctrl + digit: a clear bit is added, a set one clears every bit.
    ui_set_display_preset(7); // nothing shown, plain colours
    // A marker in the persistence buffer. Switching the persistent display on has to clear the
    // buffer, or old trails would show up again.
    persistence_buffer[100] = 0x123456;
    key('3', lctrl);
    EXPECT_EQ(display_mode, DISP_PERSISTENT);
    EXPECT_EQ(persistence_buffer[100], 0u);
    key('2', lctrl);
    EXPECT_EQ(display_mode, DISP_PERSISTENT | DISP_AIR_PRESSURE);
    // The bits add up: after these three keys, five are set, including the two from before.
    key('5', lctrl);
    key('7', lctrl);
    key('0', lctrl);
    EXPECT_EQ(display_mode, DISP_PERSISTENT | DISP_AIR_PRESSURE | DISP_BLOB | DISP_WARP | DISP_AIR_MIXED);
    // Bit 3's display is already on, so this takes the other branch and clears all five bits, not
    // just its own.
    key('3', lctrl);
    EXPECT_EQ(display_mode, 0) << "a set bit clears them all";
    key('1', lctrl);
    EXPECT_EQ(display_mode, DISP_AIR_VELOCITY);
    // Works out display_mode again from the option list. If the key had changed the mode without
    // the list, the mode would be lost here.
    render_update_modes();
    EXPECT_EQ(display_mode, DISP_AIR_VELOCITY) << "the option list holds what the key set";

    // Colour modes replace one another and do not add up: Ctrl+6 over the life colours gives heat,
    // and Ctrl+6 over heat gives 0. The life gradient needs debug mode, so the last row changes
    // nothing.
    struct colour_row {
        int sym, mods, debug, before, after;
    } colours[] = {
        {'6', lctrl, 0, 0, colour_mode_heat},
        {'6', lctrl, 0, colour_mode_heat, 0},
        {'6', lctrl, 0, colour_mode_life, colour_mode_heat},
        {'9', lctrl, 0, 0, colour_mode_heat_gradient},
        {'9', lctrl, 0, colour_mode_heat_gradient, 0},
        {'1', lctrl | lshift, 1, 0, colour_mode_life},
        {'1', lctrl | lshift, 1, colour_mode_life, 0},
        {'1', lctrl | lshift, 0, 0, 0},
    };
    for (const colour_row &c : colours) {
        debug_mode = c.debug;
        color_mode = c.before;
        key(c.sym, c.mods);
        EXPECT_EQ(color_mode, c.after) << (char)c.sym << " mods " << c.mods << " from " << c.before;
    }
}

TEST_F(Shortcuts, QuitAsksOnceAndInstallAsksFirst)
{
    // An unattended box writes its text to stderr, and that is how the test sees whether a
    // question was asked.
    struct row {
        int sym, mods;
        const char *asked; // NULL: no box
    } rows[] = {
        {SDLK_ESCAPE, 0, "You are about to quit"},
        {'q', 0, "You are about to quit"},
        {'q', lctrl, NULL}, // the event pump asked already
        {'i', lctrl, "Install Grovix"},
        {'i', 0, NULL},
    };
    for (const row &r : rows) {
        // Captured anew for each row, so that one box's text cannot count for the next key.
        testing::internal::CaptureStderr();
        EXPECT_EQ(key(r.sym, r.mods), 0) << "unattended, every box answers Cancel";
        std::string err = testing::internal::GetCapturedStderr();
        if (r.asked)
            EXPECT_NE(err.find(r.asked), std::string::npos) << r.sym << ": " << err;
        else
            EXPECT_EQ(err, "") << r.sym;
    }
}

TEST_F(Shortcuts, AirKeys)
{
    // The three maps get values of different sign and place, so a key that misses one of them is
    // noticed. Changing a float's sign is exact, hence the plain equality below.
    pressure_map[10][10] = 3.0f;
    velocity_x_map[10][10] = -2.0f;
    velocity_y_map[5][7] = 1.5f;
    key('i');
    EXPECT_EQ(pressure_map[10][10], -3.0f);
    EXPECT_EQ(velocity_x_map[10][10], 2.0f);
    EXPECT_EQ(velocity_y_map[5][7], -1.5f);
    key('=');
    EXPECT_EQ(pressure_map[10][10], 0.0f);
    EXPECT_EQ(velocity_x_map[10][10], 0.0f);
    EXPECT_EQ(velocity_y_map[5][7], 0.0f);
}

// A spark's ctype comes from saves and scripts: only an enabled element
// 1..180 brings the particle back.
TEST_F(Shortcuts, CtrlEqualsTurnsSparksBack)
{
    // Looks for the first element that is switched off. If there is none, disabled stays -1, which
    // is outside 1..180 too, so its row still expects the particle to be removed.
    int disabled = -1;
    for (int t = 1; t < element_count && disabled < 0; t++)
        if (!element_table[t].enabled)
            disabled = t;
    // The rows lie on both sides of the range: 0 and -5 below it, 181 just past it and 100000 far
    // past it. Looking such a value up in the element table unchecked would read outside it.
    struct row {
        int ctype;
        int type_after; // 0: removed
    } rows[] = {
        {EL_WATR, EL_WATR}, {EL_METL, EL_METL}, {0, 0},       {-5, 0},
        {181, 0},           {100000, 0},       {disabled, 0},
    };
    for (const row &r : rows) {
        sim_reset();
        int i = sim_create_particle(create_normal, 100, 100, EL_METL);
        ASSERT_GE(i, 0);
        // The spark is made by hand from a metal particle, since this lets the test give ctype any
        // value. The map word holds the index and the type together, so it has to be rewritten
        // with the new type.
        parts[i].type = EL_SPRK;
        parts[i].ctype = r.ctype;
        parts[i].life = 4;
        particle_map[100][100] = map_word(i, EL_SPRK);
        key('=', rctrl);
        EXPECT_EQ(parts[i].type, r.type_after) << "ctype " << r.ctype;
        if (r.type_after) {
            // Turning back must also end the spark's life count and put the new type into the map,
            // or map and store would disagree.
            EXPECT_EQ(parts[i].life, 0);
            EXPECT_EQ(particle_map[100][100], map_word(i, r.type_after));
        }
    }
}

TEST_F(Shortcuts, UndoRestoresTheCopyTakenAtTheStroke)
{
    // Right after start-up the copy is empty.
    memset(parts_undo, 0, sizeof(parts_undo));
    memset(particle_map_undo, 0, sizeof(particle_map_undo));
    memset(wall_map_undo, 0, sizeof(wall_map_undo));
    ASSERT_GE(sim_create_particle(create_normal, 50, 50, EL_DUST), 0);
    wall_map[3][3] = 1;
    key('z', lctrl);
    // The particle made after the reset is in slot 0, and the empty copy has to overwrite it.
    EXPECT_EQ(parts[0].type, 0);
    EXPECT_EQ(particle_map[50][50], 0);
    EXPECT_EQ(wall_map[3][3], 0);
    // The undo replaces the whole store, so any slot may be in use afterwards. The last index
    // therefore goes to the top and no restored particle is left out of the loops.
    EXPECT_EQ(last_index, max_parts - 1);
    EXPECT_EQ(stack_check_request, 1);

    // A stroke's copy, then more drawing, then undo.
    sim_reset();
    int a = sim_create_particle(create_normal, 60, 60, EL_WATR);
    ASSERT_GE(a, 0);
    pressure_map[8][8] = 4.0f;
    // What comes before this line must return and what comes after it must go: the water and the
    // pressure of 4 are in the copy, the dust at (70, 70) is not.
    app_take_undo_copy();
    ASSERT_GE(sim_create_particle(create_normal, 70, 70, EL_DUST), 0);
    pressure_map[8][8] = 0.0f;
    key('z', lctrl);
    EXPECT_EQ(parts[a].type, EL_WATR);
    EXPECT_EQ(map_elem(particle_map[70][70]), 0);
    EXPECT_EQ(pressure_map[8][8], 4.0f);
}

// A buffer named by the copy but freed since must not come back (the
// sanitizer build catches a use after free); one the slot still holds stays.
TEST_F(Shortcuts, UndoKeepsOnlyFramesBuffersStillOwned)
{
    int kept = sim_create_particle(create_normal, 80, 80, EL_DUST);
    int gone = sim_create_particle(create_normal, 90, 90, EL_DUST);
    ASSERT_GE(kept, 0);
    ASSERT_GE(gone, 0);
    // The undo copy takes the particle records with their frames pointers, not the buffers behind
    // them. After an undo a pointer is good only if its buffer was not freed in between.
    parts[kept].frames = sim_alloc_frames(4);
    parts[gone].frames = sim_alloc_frames(4);
    parts[kept].frames[2] = 77;
    app_take_undo_copy();
    // The new buffer is taken while the other still lives, so the two
    // addresses differ whatever the allocator reuses later.
    int fresh = sim_create_particle(create_normal, 100, 100, EL_DUST);
    ASSERT_GE(fresh, 0);
    ASSERT_NE(fresh, kept);
    ASSERT_NE(fresh, gone);
    int32_t *drawn = sim_alloc_frames(4);
    parts[fresh].frames = drawn;
    // Frees this particle's buffer, while the undo copy still holds its address. The undo has to
    // bring the particle back with a null pointer.
    sim_kill_particle(gone);
    key('z', lctrl);
    EXPECT_EQ(parts[gone].type, EL_DUST);
    EXPECT_EQ(parts[gone].frames, nullptr);
    ASSERT_NE(parts[kept].frames, nullptr);
    EXPECT_EQ(parts[kept].frames[2], 77);
    // The slot was empty when the copy was taken, so the undo has to release the buffer as well as
    // the particle; otherwise no pointer to it would be left.
    EXPECT_EQ(parts[fresh].frames, nullptr) << "the buffer drawn after the copy is freed";
    sim_reset();
}

// The store changes completely between the copy and the undo: figures,
// fighters, soap, animations, carried data and balls come back over records
// whose side state is gone, and the simulation runs on (under the sanitizer
// build: without touching freed memory).
TEST_F(Shortcuts, UndoOverAChangedStoreRunsOn)
{
    // Any enabled element with the moving solid property will do for a ball. If there is none,
    // ball stays -1 and the ball steps are left out.
    int ball = -1;
    for (int t = 1; t < element_count && ball < 0; t++)
        if (elem_has(t, prop_moving_solid) && element_table[t].enabled)
            ball = t;
    const int kinds[] = {EL_STKM, EL_FIGH, EL_SOAP, EL_ANIM, EL_INDI, EL_DUST, EL_WATR};
    // Four of each kind, 20 pixels apart: kind 0 at x 100 to 103, kind 6 at 220 to 223.
    for (int k = 0; k < 7; k++)
        for (int j = 0; j < 4; j++)
            sim_create_particle(create_normal, 100 + 20 * k + j, 200, kinds[k]);
    if (ball > 0)
        sim_create_ball(300, 100, 4, 4, ball);
    // A few frames let the figures, soap and balls build up the state they keep outside their
    // particle records before the copy is taken.
    for (int f = 0; f < 5; f++)
        sim_update_frame();
    app_take_undo_copy();
    sim_reset();
    // The kinds are made in reverse order and in another place, so that slots come to hold other
    // kinds than in the copy.
    for (int k = 6; k >= 0; k--)
        for (int j = 0; j < 4; j++)
            sim_create_particle(create_normal, 400 - 20 * k - j, 150, kinds[k]);
    if (ball > 0)
        sim_create_ball(200, 300, 6, 3, ball);
    for (int f = 0; f < 5; f++)
        sim_update_frame();
    key('z', lctrl);
    for (int f = 0; f < 30; f++)
        sim_update_frame();
    // An undo does not use the copy up: the same one is restored again, now over a store that has
    // run 30 frames.
    key('z', lctrl);
    for (int f = 0; f < 10; f++)
        sim_update_frame();
    int live = 0;
    for (int i = 0; i < max_parts; i++)
        live += parts[i].type != 0;
    // The result of so many frames is not predictable, so it is enough that something lives. The
    // real check is that the frames ran without a crash or a sanitizer report.
    EXPECT_GT(live, 0);
    sim_reset();
}

TEST_F(Shortcuts, DecorationSectionAndBack)
{
    active_menu = 3;
    selected_left = EL_WATR;
    last_selected_tool = EL_WATR;
    // Paused and the layer start switched off, so the test sees that opening the section turns
    // both on.
    paused = 0;
    decorations_shown = 0;
    key('b');
    EXPECT_EQ(active_menu, 15);
    EXPECT_EQ(selected_left, TOOL_DECO_DRAW);
    EXPECT_EQ(last_selected_tool, TOOL_DECO_DRAW);
    EXPECT_EQ(deco_saved_tool, EL_WATR);
    EXPECT_EQ(paused, 1);
    EXPECT_EQ(decorations_shown, 1);
    key('b');
    EXPECT_EQ(active_menu, 3);
    EXPECT_EQ(selected_left, EL_WATR);

    // Opened again with a decoration tool in hand, the saved tool stays.
    selected_left = TOOL_DECO_SMDG;
    key('b');
    EXPECT_EQ(deco_saved_tool, EL_WATR);
    key('b');
    selected_left = 1;
    deco_saved_tool = 1;
    active_menu = 0;
}

TEST_F(Shortcuts, SwapToolsAndHiddenSection)
{
    selected_left = EL_WATR;
    selected_right = EL_DUST;
    key('m');
    EXPECT_EQ(selected_left, EL_DUST);
    EXPECT_EQ(selected_right, EL_WATR);

    // The chord is read from the modifiers alone, so the key is 0 in both calls. 0x2 is right
    // Shift; with right Ctrl it moves the menu from 17 to 16.
    active_menu = 17;
    key(0, rctrl);
    EXPECT_EQ(active_menu, 17) << "right Shift is needed too";
    key(0, rctrl | 0x2);
    EXPECT_EQ(active_menu, 16) << "no key press is needed";
    active_menu = 0;
    selected_left = 1;
    selected_right = 0;
}

TEST_F(Shortcuts, FrameDumpAndTabReload)
{
    key('p');
    key('p');
    char name[32];
    // The dump counter runs on through the whole program, so the name of the last file is worked
    // out from it instead of being fixed.
    snprintf(name, sizeof(name), "frame%04d.ppm", frame_dump_count - 1);
    std::string ppm = program_read_file(name);
    ASSERT_FALSE(ppm.empty()) << name;
    // Found at position 0, the text must be the start of the file: a binary PPM header for 612 x
    // 384 pixels.
    EXPECT_EQ(ppm.rfind("P6\n612 384\n255\n", 0), 0u);

    current_tab = 2;
    int i = sim_create_particle(create_normal, 120, 120, EL_WATR);
    ASSERT_GE(i, 0);
    // The tab is written with the water in it. The changes after this are what the reload has to
    // throw away.
    tab_write(2);
    sim_kill_particle(i);
    ASSERT_GE(sim_create_particle(create_normal, 130, 130, EL_DUST), 0);
    key('r', lshift);
    int watr = 0, dust = 0;
    // Particles are counted by type, since a reload may put them into other slots.
    for (int k = 0; k < max_parts; k++) {
        watr += parts[k].type == EL_WATR;
        dust += parts[k].type == EL_DUST;
    }
    EXPECT_EQ(watr, 1);
    EXPECT_EQ(dust, 0);
    current_tab = 1;
}

// Copy and cut start a selection with their action; Ctrl+V pastes the held
// copy; Ctrl+R turns and Ctrl+Shift+R mirrors the paste, Ctrl+arrows move it;
// "l" pastes the newest stamp.
TEST_F(Shortcuts, CopyPasteTransformAndStampKeys)
{
    key('c', lctrl);
    EXPECT_EQ(select_state, 1);
    EXPECT_EQ(select_action, select_copy);
    // Cleared by hand: no mouse frames run here that could finish or cancel the selection.
    select_state = 0;
    key('x', lctrl);
    EXPECT_EQ(select_state, 1);
    EXPECT_EQ(select_action, select_cut);
    select_state = 0;
    select_action = select_stamp;

    // Nothing copied or pasting: an earlier test may have left a copy.
    app_drop_paste();
    free(clipboard_save_data);
    clipboard_save_data = NULL;
    clipboard_save_ready = 0;
    ASSERT_GE(sim_create_particle(create_normal, 102, 101, EL_DUST), 0);
    key('v', lctrl);
    EXPECT_EQ(paste_active, 0) << "nothing copied yet";
    // Builds the copy straight from the simulation's maps, without going through a mouse
    // selection. The area is 16 x 8 at (100, 100) and includes the dust at (102, 101).
    clipboard_save_data = save_build(&clipboard_save_size, 100, 100, 16, 8, wall_map,
                                     velocity_x_map, velocity_y_map, pressure_map, fan_vx_map,
                                     fan_vy_map, signs, parts, 0);
    ASSERT_NE(clipboard_save_data, nullptr);
    // The flag is set after the data exists, and the same key now starts a paste.
    clipboard_save_ready = 1;
    key('v', lctrl);
    ASSERT_EQ(paste_active, 1);
    EXPECT_EQ(paste_w, 16);
    EXPECT_EQ(paste_h, 8);
    key('r', lctrl);
    EXPECT_EQ(paste_w, 8) << "a quarter turn";
    EXPECT_EQ(paste_h, 16);
    // Compared by content: the new data may lie where the old was freed.
    std::vector<uint8_t> before(paste_data, paste_data + paste_size);
    key('r', lctrl | lshift);
    EXPECT_EQ(paste_w, 8) << "a mirror keeps the size";
    EXPECT_NE(std::vector<uint8_t>(paste_data, paste_data + paste_size), before)
        << "new data replaces the old";
    key(SDLK_RIGHT, lctrl);
    EXPECT_EQ(paste_active, 1);
    // The paste is dropped before the copy behind it is freed.
    app_drop_paste();
    free(clipboard_save_data);
    clipboard_save_data = NULL;
    clipboard_save_ready = 0;

    key('l');
    EXPECT_EQ(paste_active, 0) << "no stamps";
    char *name = stamp_write_new(100, 100, 16, 8);
    ASSERT_NE(name, nullptr);
    // The returned name belongs to the caller; the stamp itself stays in the library.
    free(name);
    key('l');
    EXPECT_EQ(paste_active, 1);
    EXPECT_EQ(paste_w, 16);
    app_drop_paste();
    // Removes the one stamp made here, so later tests find the library as it was.
    stamp_delete(0);
}

// Keys pressed into SDL's queue run through the event pump, the scripts'
// key step and the shortcuts of whole frames on a real X window.
struct ShortcutsThroughSdl : Shortcuts {
    xvfb_display x;
    // The X server must be running before the window opens, and the gravity maps must exist before
    // a frame runs. TearDown goes the other way: SDL closes its connection while the server is
    // still there.
    void SetUp() override
    {
        Shortcuts::SetUp();
        ui_dialogs_unattended = 0;
        ASSERT_EQ(x.start("800x600x24"), 1);
        grav_alloc_maps();
        ASSERT_EQ(gfx_open_window(), 1);
        SDL_SetModState(KMOD_NONE);
    }
    void TearDown() override
    {
        SDL_SetModState(KMOD_NONE);
        SDL_Quit();
        x.stop();
        Shortcuts::TearDown();
    }
    void press(int sym, SDLMod mods = KMOD_NONE)
    {
        // The modifiers are set both in SDL's own state and in the event, as a real key press
        // would do. They are released after the frame, so the next press starts without them. No
        // key release is sent.
        SDL_SetModState(mods);
        SDL_Event e;
        memset(&e, 0, sizeof(e));
        e.type = SDL_KEYDOWN;
        e.key.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = (SDLKey)sym;
        e.key.keysym.mod = mods;
        SDL_PushEvent(&e);
        ASSERT_EQ(app_run_frame(), 0);
        SDL_SetModState(KMOD_NONE);
    }
    void frames(int n)
    {
        for (int k = 0; k < n; k++)
            ASSERT_EQ(app_run_frame(), 0);
    }
    // A byte copy of the first 2000 slots, which is enough to notice a change in the few dozen
    // particles these tests make.
    std::string store() { return std::string((const char *)parts, sizeof(particle) * 2000); }
};

TEST_F(ShortcutsThroughSdl, SpacePausesAndResumes)
{
    for (int x = 100; x < 140; x++)
        sim_create_particle(create_normal, x, 50, EL_DUST);
    frames(2);
    press(' ');
    EXPECT_EQ(paused, 1);
    std::string before = store();
    frames(10);
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both byte strings on a failure.
    EXPECT_TRUE(store() == before) << "paused: the particles stay as they are";
    press(' ');
    EXPECT_EQ(paused, 0);
    frames(10);
    EXPECT_FALSE(store() == before) << "running again: the dust falls";
}

TEST_F(ShortcutsThroughSdl, NumberKeysSwitchTheDisplay)
{
    struct row {
        int sym, display;
    } rows[] = {{'2', DISP_AIR_PRESSURE}, {'5', DISP_BLOB}, {'1', DISP_AIR_VELOCITY},
                {'8', 0},                 {'7', DISP_WARP}};
    for (const row &r : rows) {
        press(r.sym);
        EXPECT_EQ(display_mode, r.display) << (char)r.sym;
    }
    // The loop ended on "7", so the warp bit is set and Ctrl+3 adds to it.
    press('3', KMOD_LCTRL);
    EXPECT_EQ(display_mode, DISP_WARP | DISP_PERSISTENT);
}

TEST_F(ShortcutsThroughSdl, CtrlZUndoesTheLastStroke)
{
    // Paused, so the dust is still as it was drawn when the undo comes.
    paused = 1;
    ASSERT_GE(sim_create_particle(create_normal, 200, 200, EL_METL), 0);
    // Stands in for the copy a mouse stroke takes before it draws: the metal is in it, the dust is
    // not.
    app_take_undo_copy();
    for (int x = 300; x < 310; x++)
        sim_create_particle(create_normal, x, 150, EL_DUST);
    frames(1);
    press('z', KMOD_LCTRL);
    frames(1);
    int wall = 0, dust = 0;
    for (int k = 0; k < max_parts; k++) {
        wall += parts[k].type == EL_METL;
        dust += parts[k].type == EL_DUST;
    }
    EXPECT_EQ(wall, 1);
    EXPECT_EQ(dust, 0);
    EXPECT_EQ(zoom_select, 0) << "Ctrl+z does not pick the zoom square";
    press('z');
    EXPECT_EQ(zoom_select, 1);
}

TEST_F(ShortcutsThroughSdl, ZShowsTheZoomWindow)
{
    paused = 1;
    for (int x = 100; x < 140; x++)
        sim_create_particle(create_normal, x, 50, EL_DUST);
    frames(2);
    // The frame without the zoom, kept to compare with the later one.
    std::vector<uint32_t> plain(video_buffer, video_buffer + screen_words);
    // Alt makes the selector stay on by itself, so the frames that follow need no held key.
    press('z', KMOD_LALT);
    EXPECT_EQ(zoom_select, 2);
    frames(2);
    EXPECT_EQ(zoom_state, 1) << "the zoom square follows the mouse";
    EXPECT_FALSE(std::equal(plain.begin(), plain.end(), video_buffer)) << "the zoom window is drawn";
    press('z', KMOD_LALT);
    frames(2);
    EXPECT_EQ(zoom_select, 0);
    EXPECT_EQ(zoom_state, 0);
}

// Keys from the X server's keyboard, sent by xdotool while frames run at
// the game's 60 a second: a chord's presses and releases reach the window
// within one frame.
struct ShortcutsFromTheKeyboard : ShortcutsThroughSdl {
    int saved_cap = 0;
    void SetUp() override
    {
        ShortcutsThroughSdl::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here before the window is used.
        if (HasFatalFailure())
            return;
        // Without the tool the test is skipped, not failed.
        if (system("command -v xdotool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "needs xdotool";
        saved_cap = frame_limiter.fps_cap;
        frame_limiter.fps_cap = 60;
        std::string window = program_find_window(x);
        ASSERT_FALSE(window.empty());
        // The pointer is put over the window because, with no window manager to set the focus, the
        // server sends keys to the window under the pointer.
        std::string move = "xdotool mousemove --window " + window + " 300 200 >/dev/null 2>&1";
        ASSERT_EQ(system(move.c_str()), 0);
        frames(10);
    }
    void TearDown() override
    {
        frame_limiter.fps_cap = saved_cap;
        find_mode = 0;
        ShortcutsThroughSdl::TearDown();
    }
    // Runs 30 frames while xdotool sends the keys; `each` after every frame.
    template <typename F> void keys_during_frames(const std::string &keys, F each)
    {
        // system() waits until xdotool has finished, so it runs on a thread of its own while this
        // one keeps drawing frames. The keys are captured by value, so the thread has its own
        // string.
        std::thread t([keys]() {
            std::string cmd = "xdotool key " + keys + " >/dev/null 2>&1";
            if (system(cmd.c_str()) != 0)
                fprintf(stderr, "xdotool failed: %s\n", keys.c_str());
        });
        // 30 frames at 60 a second leave about half a second for the press and the release to
        // arrive.
        for (int k = 0; k < 30; k++) {
            ASSERT_EQ(app_run_frame(), 0);
            each();
        }
        t.join();
    }
};

TEST_F(ShortcutsFromTheKeyboard, AQuickCtrlFTogglesFindModeAndStepsNothing)
{
    paused = 1;
    for (int x = 100; x < 140; x++)
        sim_create_particle(create_normal, x, 50, EL_DUST);
    frames(2);
    std::string before = store();
    find_mode = 0;
    // Odd presses switch the find mode on and even ones off. A plain "f" would step one frame
    // while paused, so an unchanged store shows that Ctrl was seen together with the letter each
    // time.
    for (int k = 1; k <= 4; k++) {
        keys_during_frames("ctrl+f", [] {});
        EXPECT_EQ(find_mode, k % 2 ? 0x1 : 0) << "Ctrl+F number " << k;
        EXPECT_TRUE(store() == before) << "Ctrl+F number " << k << " stepped a frame";
    }
}

TEST_F(ShortcutsFromTheKeyboard, AQuickZTapShowsTheZoomWindowAndTakesItAway)
{
    paused = 1;
    for (int k = 1; k <= 3; k++) {
        int shown = 0;
        // The window is there only while the key is down and is gone when the 30 frames end. Each
        // frame is therefore looked at, and one with zoom_state 1 is enough.
        keys_during_frames("z", [&shown] { shown |= zoom_state == 1; });
        EXPECT_EQ(shown, 1) << "tap " << k;
        EXPECT_EQ(zoom_select, 0) << "tap " << k;
        EXPECT_EQ(zoom_state, 0) << "tap " << k;
    }
}

} // namespace
