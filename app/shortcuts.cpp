// Keyboard shortcuts of the main screen.
//
// The key is the SDL code of the last key pressed this frame (letters in
// lower case whatever Shift does); the modifiers are SDL's bits as the pump
// last read them. Rows of one key are tested top to bottom and several may
// act; after a dialog nothing more acts in the same frame, since the dialog
// ran frames of its own.
#include "app/shortcuts.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <SDL.h>

#include "app/app_state.h"
#include "app/frame_loop.h"
#include "app/mouse_input.h"
#include "app/selection.h"
#include "app/startup.h"
#include "app/util_desktop.h"
#include "base/util.h"
#include "elements/stickman.h"
#include "render/frame_buffer.h"
#include "render/frame_passes.h"
#include "render/hud/hud.h"
#include "render/render_modes.h"
#include "render/render_state.h"
#include "save/save_decoder.h"
#include "save/stamp_library.h"
#include "save/tab_files.h"
#include "sim/element_table.h"
#include "sim/life.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"
#include "ui/bottom_bar.h"
#include "ui/dialogs.h"
#include "ui/element_menu.h"
#include "ui/element_search.h"
#include "ui/item_descriptions.h"
#include "ui/local_saves.h"
#include "ui/stamp_browser.h"
#include "ui/ui_state.h"

// Turns the key pressed in this frame into changes of shared state. app_handle_shortcuts first
// deals with what needs no new key press, the hidden menu and the release of the zoom key, then
// passes the key to shortcut_key, whose rows flip globals, open dialogs or start the selection and
// paste operations of app/selection. The result is 1 only when a quit was confirmed. Modifiers are
// read through small helpers; some rows test the left and right Ctrl bits separately, because the
// two sides do different things there.
int deco_saved_tool = 1;

enum {
    mod_left_ctrl = 0x40,
    mod_right_ctrl = 0x80,
    // Right Ctrl and right Shift together, 0x80 | 0x02; a test must compare with the whole value
    // to demand both.
    mod_right_ctrl_shift = 0x82,
    mod_alt_any = 0x300,
    deco_menu = 15,
    hidden_menu = 16,
    hidden_menu_door = 17,
    zoom_size_min = 2,
    zoom_size_max = 60,
    intro_toggle_frames = 8047,
    intro_cut_frames = 50,
};

static int mods(void)
{
    return input_state.modifiers;
}
static int ctrl_held(void)
{
    return (mods() & mod_ctrl) != 0;
}
static int shift_held(void)
{
    return (mods() & mod_shift) != 0;
}
static int alt_held(void)
{
    return (mods() & mod_alt_any) != 0;
}

static void notice(const char *text, int frames)
{
    // The text goes through "%s", so a percent sign in it stays literal, and one longer than
    // info_message is cut off.
    snprintf(info_message, sizeof(info_message), "%s", text);
    info_timer = frames;
}

static void cut_intro(void)
{
    // Only shortens: a timer at 8047 drops to 50, one at 30 runs on unchanged.
    if (intro_timer > intro_cut_frames)
        intro_timer = intro_cut_frames;
}

static int toggled(int v)
{
    // Any value but 0 counts as on, so a setting that holds 3 goes to 0 and the result is 0 or 1.
    return v ? 0 : 1;
}

// --- Rows that ask first ----------------------------------------------------

// 1 when the player confirmed the quit.
static int ask_quit(void)
{
    return ui_show_confirm_dialog(video_buffer, "You are about to quit",
                                  "Are you sure you want to quit?", "Quit");
}

static void ask_install(void)
{
    if (!ui_show_confirm_dialog(video_buffer, "Install Grovix", "You are about to install The Grovix",
                                "Install"))
        return;
    if (util_install_desktop_integration())
        ui_show_info_dialog(video_buffer, "Install success", "Grovix has been installed!");
    else
        ui_show_error_dialog(video_buffer, 0,
                             "Install failed - You may not have permission or you may be on a "
                             "platform that does not support installation");
}

// --- Fields and particles ---------------------------------------------------

static void air_negate(void)
{
    for (int y = 0; y < cell_rows; y++)
        for (int x = 0; x < cell_cols; x++) {
            pressure_map[y][x] = -pressure_map[y][x];
            velocity_x_map[y][x] = -velocity_x_map[y][x];
            velocity_y_map[y][x] = -velocity_y_map[y][x];
        }
}

static void air_clear(void)
{
    // sizeof covers the whole map only while these are true arrays; with pointers it would clear
    // just a few bytes.
    memset(pressure_map, 0, sizeof(pressure_map));
    memset(velocity_x_map, 0, sizeof(velocity_x_map));
    memset(velocity_y_map, 0, sizeof(velocity_y_map));
}

// Every spark turns back into what it sparked. Its ctype comes from saves
// and scripts, so only an enabled element 1..180 is trusted; any other
// spark goes.
static void sparks_revert(void)
{
    for (int i = 0; i < max_parts; i++) {
        particle *p = &parts[i];
        if (p->type != EL_SPRK)
            continue;
        int t = p->ctype;
        int x = sim_round(p->x), y = sim_round(p->y);
        // sim_change_type is given a grid position, so a spark outside the grid is removed even
        // when its ctype is good.
        if (t >= 1 && t < element_count && element_table[t].enabled && sim_in_grid(x, y)) {
            sim_change_type(i, x, y, t);
            // The restored element must not take over the life value the spark had.
            p->life = 0;
        } else {
            sim_kill_particle(i);
        }
    }
}

// Puts back the particles and maps held in the undo copies. The hard part is the frames buffers: a
// slot with live buffer B whose copy names A ends with NULL and B is freed; one where both name A
// keeps A; one with no live buffer ends with NULL, since A may be gone.
void app_undo(void)
{
    for (int i = 0; i < max_parts; i++) {
        // Both pointers are read before the slot is overwritten, otherwise the live buffer could
        // no longer be found and freed. A slot of type 0 counts as having none, whatever its
        // frames field holds.
        int32_t *now = parts[i].type ? parts[i].frames : NULL;
        int32_t *then = parts_undo[i].type ? parts_undo[i].frames : NULL;
        parts[i] = parts_undo[i];
        // A buffer the copy names may have been freed since: only the slot
        // that still holds it owns it.
        if (!then || then != now)
            parts[i].frames = NULL;
        if (now && now != then)
            sim_free_frames(now);
    }
    // The slots were overwritten directly, not through sim_change_type or sim_kill_particle, so
    // the types are synchronised for the whole array.
    sim_sync_types(max_parts);
    // The largest index parts can have, so no restored particle lies above it.
    last_index = max_parts - 1;
    // Fan velocities and signs are not restored here and stay as they are.
    memcpy(particle_map, particle_map_undo, sizeof(particle_map));
    memcpy(velocity_x_map, velocity_x_undo, sizeof(velocity_x_map));
    memcpy(velocity_y_map, velocity_y_undo, sizeof(velocity_y_map));
    memcpy(pressure_map, pressure_undo, sizeof(pressure_map));
    memcpy(aheat_map, aheat_undo, sizeof(aheat_map));
    memcpy(wall_map, wall_map_undo, sizeof(wall_map));
    memcpy(elec_map, elec_map_undo, sizeof(elec_map));
    stack_check_request = 1;
}

static void tab_reload(void)
{
    int size = 0;
    char *data = tab_read(current_tab, &size);
    // A tab that cannot be read leaves the simulation as it is.
    if (!data)
        return;
    save_load((const uint8_t *)data, size, load_restore, 0, 0, wall_map, velocity_x_map,
              velocity_y_map, pressure_map, fan_vx_map, fan_vy_map, signs, parts, particle_map);
    free(data);
}

// --- Display ----------------------------------------------------------------

// Ctrl + digit: adds a clear display bit; a set one clears them all. The
// list is changed with the mask so the options dialog and the preferences
// see the same choice.
static void display_toggle(int bit)
{
    if (display_mode & bit) {
        // An empty list stands for no display modes. If the list cannot be changed, the mask alone
        // is cleared, so the key still has its effect.
        if (!render_set_mode_list(&display_mode_list, NULL, 0)) {
            display_mode = 0;
            return;
        }
        render_update_modes();
        return;
    }
    int n = 0;
    // The list ends with a 0 entry; a missing list counts as empty.
    while (display_mode_list && display_mode_list[n])
        n++;
    // Room for the n old entries and the new bit. No closing 0 is added, since the count is passed
    // along.
    int32_t *values = (int32_t *)malloc(sizeof(int32_t) * (size_t)(n + 1));
    if (values) {
        for (int k = 0; k < n; k++)
            values[k] = display_mode_list[k];
        values[n] = bit;
    }
    // Without memory or a new list the bit is set in the mask only. The array is freed on success
    // too, so the list must not go on pointing to it.
    if (!values || !render_set_mode_list(&display_mode_list, values, n + 1)) {
        free(values);
        display_mode |= bit;
        return;
    }
    free(values);
    render_update_modes();
}

static void colour_toggle(int mode)
{
    // Colour modes exclude one another: choosing the current one goes back to 0, another one
    // replaces it.
    color_mode = color_mode == mode ? 0 : mode;
}

// What Ctrl does with each digit: a display bit, or a colour mode.
struct digit_row {
    int preset;       // without Ctrl
    int display_bit;  // with Ctrl, 0 none
    int colour;       // with Ctrl, 0 none
    int ctrl_preset;  // with Ctrl the preset runs as without
};

// Indexed by the digit itself. Presets run one behind the digits, except that 0 gives preset 10;
// preset 9 has no row and is reached with Shift+1 in debug mode. Digits 4 and 8 have no Ctrl
// meaning of their own, so they run their preset with or without Ctrl.
static const digit_row digit_rows[10] = {
    /* 0 */ {10, DISP_AIR_MIXED, 0, 0},
    /* 1 */ {0, DISP_AIR_VELOCITY, 0, 0},
    /* 2 */ {1, DISP_AIR_PRESSURE, 0, 0},
    /* 3 */ {2, DISP_PERSISTENT, 0, 0},
    /* 4 */ {3, 0, 0, 1},
    /* 5 */ {4, DISP_BLOB, 0, 0},
    /* 6 */ {5, 0, colour_mode_heat, 0},
    /* 7 */ {6, DISP_WARP, 0, 0},
    /* 8 */ {7, 0, 0, 1},
    /* 9 */ {8, 0, colour_mode_heat_gradient, 0},
};

static void digit_key(int digit)
{
    const digit_row *r = &digit_rows[digit];
    int shifted_debug = shift_held() && debug_mode;
    if (!ctrl_held() || r->ctrl_preset) {
        ui_set_display_preset(r->preset);
        // Preset 0 from the row has been applied by now, and preset 9 is set after it.
        if (digit == 1 && shifted_debug)
            ui_set_display_preset(9);
        return;
    }
    if (r->display_bit)
        display_toggle(r->display_bit);
    // Cleared whether the bit was just set or cleared, so an old picture does not show up when
    // persistence is turned on again.
    if (r->display_bit == DISP_PERSISTENT)
        memset(persistence_buffer, 0, sizeof(persistence_buffer));
    if (r->colour)
        colour_toggle(r->colour);
    // Comes on top of the row's display bit, so Ctrl+Shift+1 in debug mode changes both the air
    // display and the colour mode.
    if (digit == 1 && shifted_debug)
        colour_toggle(colour_mode_life);
}

// --- Brush and zoom size ----------------------------------------------------

static int clamp(int v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// d = -1 for "[", +1 for "]".
static void resize_brush_or_zoom(int d)
{
    if (zoom_select) {
        // The lower limit also keeps the division below away from 0. The factor holds the window
        // at 256 pixels or less: size 32 gives 8 and 256 pixels, size 60 gives 4 and 240.
        zoom_size = clamp(zoom_size + d, zoom_size_min, zoom_size_max);
        zoom_factor = 256 / zoom_size;
        return;
    }
    int shift = shift_held(), ctrl = ctrl_held();
    // Alt alone changes both radii by 1. No modifier, or Shift and Ctrl together, takes steps that
    // grow with the radius: 12 grows by 12 / 5 + 1 = 3 to 15. Shift without Ctrl changes only the
    // horizontal radius, Ctrl without Shift only the vertical one.
    if (alt_held() && !shift && !ctrl) {
        brush_rx += d;
        brush_ry += d;
    } else if (shift == ctrl) {
        brush_rx += d * (brush_rx / 5 + 1);
        brush_ry += d * (brush_ry / 5 + 1);
    } else if (shift) {
        brush_rx += d;
    } else {
        brush_ry += d;
    }
    // Limits are applied after the step, so a radius of 0 made smaller comes back to 0.
    brush_rx = clamp(brush_rx, 0, brush_radius_limit);
    brush_ry = clamp(brush_ry, 0, brush_radius_limit);
}

// --- Menus ------------------------------------------------------------------

static void deco_section_toggle(void)
{
    // Leaving restores the menu and the left tool but not the pause or the decorations layer,
    // which stay as they are.
    if (active_menu == deco_menu) {
        active_menu = last_drawn_menu;
        selected_left = deco_saved_tool;
        return;
    }
    decorations_shown = 1;
    paused = 1;
    // Must be saved before active_menu changes, as it is the way back.
    last_drawn_menu = active_menu;
    active_menu = deco_menu;
    // A decoration tool is not saved, or leaving the section would select it again instead of the
    // tool used before.
    if (!util_is_deco_tool(selected_left))
        deco_saved_tool = selected_left;
    selected_left = last_selected_tool = TOOL_DECO_DRAW;
}

static void gravity_mode_next(void)
{
    // Goes 0, 1, 2 and back to 0; an unexpected value also ends at 0.
    gravityMode++;
    if (gravityMode == 1) {
        notice("Gravity: Off", 51);
    } else if (gravityMode == 2) {
        notice("Gravity: Radial", 51);
    } else {
        gravityMode = 0;
        notice("Gravity: Vertical", 51);
    }
}

static void air_mode_next(void)
{
    static const char *const names[] = {"Air: On", "Air: Pressure Off", "Air: Velocity Off",
                                        "Air: Off", "Air: No Update"};
    airMode++;
    // Also keeps the index inside names: after 4 comes 5, which becomes 0.
    if (airMode < 1 || airMode > 4)
        airMode = 0;
    notice(names[airMode], 52);
}

// --- The table ---------------------------------------------------------------

// The second player figure takes "s", "w" and "d" (without Ctrl) to steer.
static int keys_free_of_figure(void)
{
    return ctrl_held() || !stk2_figure.present;
}

// Rows of the key; 1 when a quit was confirmed.
static int shortcut_key(int key)
{
    int ctrl = ctrl_held(), shift = shift_held();
    switch (key) {
    case SDLK_ESCAPE:
        return ask_quit();
    case SDLK_q:
        // With Ctrl the event pump has asked already.
        return !ctrl && ask_quit();
    case SDLK_i:
        if (ctrl)
            ask_install();
        else
            air_negate();
        return 0;
    case SDLK_f:
        // The three find bits are flipped independently, so several can be set at once. Left Ctrl
        // is tested first and wins when both are held; without Ctrl or Shift the key asks for a
        // single step instead.
        if (mods() & mod_left_ctrl)
            find_mode ^= 0x1;
        else if (mods() & mod_right_ctrl)
            find_mode ^= 0x2;
        else if (shift)
            find_mode ^= 0x4;
        else
            step_once = 1;
        return 0;
    case SDLK_k:
    case SDLK_l:
        if (stamp_count >= 1) {
            // app_paste_stamp expects its caller to have dropped the old paste. It happens before
            // the browser opens, so closing the browser without a choice still ends that paste.
            app_drop_paste();
            cut_intro();
            // Entry 0 is the front of the library: "l" takes it directly, and so does "k" when
            // there is only one stamp to choose from. A negative entry from the browser means no
            // choice.
            int entry = 0;
            if (key == SDLK_k && stamp_count >= 2)
                entry = ui_show_stamp_browser(video_buffer);
            if (entry >= 0)
                app_paste_stamp(entry);
        }
        return 0;
    case SDLK_s:
        if (!ctrl && !stk2_figure.present) {
            cut_intro();
            app_begin_selection();
        } else if (ctrl) {
            cut_intro();
            app_begin_selection();
            // While the second figure is present only right Ctrl writes the tab; left Ctrl then
            // just starts the selection.
            if ((mods() & mod_right_ctrl) || !stk2_figure.present)
                tab_write(current_tab);
        }
        return 0;
    case SDLK_r:
        // The tests are independent: Ctrl+Shift+R reloads the tab and also mirrors a paste in
        // progress. Without Shift, Ctrl gives the paste a quarter turn.
        if (shift)
            tab_reload();
        if (paste_active && ctrl)
            app_transform_paste(shift ? util_make_mat2(-1, 0, 0, 1) : util_make_mat2(0, 1, -1, 0),
                                util_make_vec2(0, 0));
        if (!ctrl && !shift)
            life_generation = 0;
        return 0;
    case SDLK_o:
        if (!ctrl)
            old_menu = toggled(old_menu);
        else
            ui_show_local_save_browser(video_buffer);
        return 0;
    case SDLK_e:
        ui_show_element_search(video_buffer, &selected_left, &selected_right);
        return 0;
    case SDLK_TAB:
        brush_shape = (brush_shape + 1) % 3;
        return 0;
    case SDLK_LEFTBRACKET:
        resize_brush_or_zoom(-1);
        return 0;
    case SDLK_RIGHTBRACKET:
        resize_brush_or_zoom(1);
        return 0;
    case SDLK_d:
        if (keys_free_of_figure()) {
            debug_mode = toggled(debug_mode);
            // Called after the flip, so the layout is chosen with the new debug_mode.
            hud_select_layout();
        }
        return 0;
    case SDLK_SEMICOLON:
    case SDLK_INSERT:
        replace_mode = toggled(replace_mode);
        return 0;
    case SDLK_BACKQUOTE:
        console_open = !console_open;
        return 0;
    case SDLK_b:
        if (!ctrl) {
            deco_section_toggle();
        } else {
            decorations_shown = toggled(decorations_shown);
            notice(decorations_shown ? "Decorations layer: On" : "Decorations layer: Off", 51);
        }
        return 0;
    case SDLK_g:
        if (!ctrl)
            grid_size = (grid_size + (shift ? 9 : 1)) % 10;
        else
            drawgrav_enable = toggled(drawgrav_enable);
        return 0;
    case SDLK_m:
        if (selected_left != selected_right) {
            int t = selected_left;
            selected_left = selected_right;
            selected_right = t;
        }
        return 0;
    case SDLK_EQUALS:
        if (ctrl)
            sparks_revert();
        else
            air_clear();
        return 0;
    case SDLK_w:
        if (keys_free_of_figure())
            gravity_mode_next();
        return 0;
    case SDLK_y:
        air_mode_next();
        return 0;
    case SDLK_t:
        vine_mode = toggled(vine_mode);
        return 0;
    case SDLK_SPACE:
        paused = toggled(paused);
        return 0;
    case SDLK_u:
        aheat_enable = toggled(aheat_enable);
        return 0;
    case SDLK_h:
        // Only left Ctrl reaches the intro text, as F1 does; right Ctrl with "h" switches the HUD
        // like the plain key.
        if (!(mods() & mod_left_ctrl)) {
            hud_enable = toggled(hud_enable);
            return 0;
        }
        intro_timer = intro_timer == 0 ? intro_toggle_frames : 0;
        return 0;
    case SDLK_F1:
        intro_timer = intro_timer == 0 ? intro_toggle_frames : 0;
        return 0;
    case SDLK_n:
        sand_effect = toggled(sand_effect);
        return 0;
    case SDLK_p:
        save_dump_frame(video_buffer, grid_width, grid_height, screen_width);
        return 0;
    case SDLK_v:
        if (ctrl)
            app_paste_clipboard();
        return 0;
    case SDLK_LEFT:
    case SDLK_RIGHT:
    case SDLK_UP:
    case SDLK_DOWN:
        // Moves the pasted data by one unit: the identity matrix keeps its shape and the vector
        // shifts it, (-1, 0) for the left arrow.
        if (paste_active && ctrl) {
            float dx = key == SDLK_LEFT ? -1 : key == SDLK_RIGHT ? 1 : 0;
            float dy = key == SDLK_UP ? -1 : key == SDLK_DOWN ? 1 : 0;
            app_transform_paste(util_make_mat2(1, 0, 0, 1), util_make_vec2(dx, dy));
        }
        return 0;
    case SDLK_x:
    case SDLK_c:
        if (ctrl) {
            // Set for this selection only: its end puts the action back to a stamp.
            select_action = key == SDLK_x ? select_cut : select_copy;
            app_begin_selection();
        }
        return 0;
    case SDLK_z:
        // Plain "z" zooms while held, and its release is handled in app_handle_shortcuts. With Alt
        // the value 2 survives the release until a click fixes the window or Alt+z is pressed
        // again.
        if (ctrl)
            app_undo();
        else if (!alt_held())
            zoom_select = 1;
        else
            zoom_select = zoom_select == 0 ? 2 : 0;
        return 0;
    default:
        break;
    }
    // The SDL codes of the digits follow one another, so the difference is 0 to 9 and a valid
    // index into digit_rows.
    if (key >= SDLK_0 && key <= SDLK_9)
        digit_key(key - SDLK_0);
    return 0;
}

int app_handle_shortcuts(void)
{
    if (active_menu == hidden_menu_door && (mods() & mod_right_ctrl_shift) == mod_right_ctrl_shift)
        active_menu = hidden_menu;
    // Tested before the new key, so if "z" is released and pressed within one frame, the press has
    // the last word. A zoom_select of 2 is left alone.
    if (input_state.key_up == SDLK_z && zoom_select == 1)
        zoom_select = 0;
    int key = input_state.key_down;
    return key ? shortcut_key(key) : 0;
}
