// Selection, copy, paste and zoom placement.
//
// The frame loop calls app_update_zoom_state and app_handle_area_actions in
// step 23 with the mouse already mapped through the zoom window, and
// app_draw_zoom_window in step 24.
#include "app/selection.h"

#include <stdlib.h>
#include <string.h>

#include "app/app_state.h"
#include "app/bar_buttons.h"
#include "app/mouse_input.h"
#include "render/frame_buffer.h"
#include "render/primitives.h"
#include "render/zoom_window.h"
#include "save/save_decoder.h"
#include "save/save_encoder.h"
#include "save/save_preview.h"
#include "save/save_transform.h"
#include "save/stamp_library.h"
#include "script/script_settings.h"
#include "sim/flood_fill.h"
#include "sim/sim_state.h"
#include "ui/ui_state.h"

// Places things on the grid with the mouse: a pasted save, a rectangle being chosen, or the zoom
// window. app_handle_area_actions serves at most one of them per frame, tried in that order, and
// returns 1 when one took the mouse. A click is read by comparing mouse_buttons with
// mouse_buttons_prev: no button now and one before is a release. The paste globals describe one
// owned buffer and its preview and change together, while the clipboard is a separate buffer that
// is copied for a paste, so it can be pasted again.
int zoom_select;
int select_state;
int select_action;
int select_x, select_y, select_w, select_h;
int paste_active;
int clipboard_save_ready;
uint8_t *clipboard_save_data;
int clipboard_save_size;
uint8_t *paste_data;
int paste_size;
uint32_t *paste_preview;
int paste_w, paste_h;

void app_update_zoom_state(void)
{
    // This test comes before the "z" test, so a fixed window that "z" sets back to 1 is hidden on
    // the next call at the earliest, and only if zoom_select is still 0 by then.
    if (zoom_select == 0 && zoom_state == 1)
        zoom_state = 0;
    if (input_state.key_down == 'z' && !(input_state.modifiers & mod_ctrl) && zoom_state == 2 &&
        shortcuts_enabled == 1)
        zoom_state = 1;
}

void app_draw_zoom_window(void)
{
    if (zoom_state)
        render_zoom_window(video_buffer);
}

void app_begin_selection(void)
{
    select_state = 1;
}

void app_drop_paste(void)
{
    // free accepts NULL and the pointers are cleared, so calling this with no paste in progress
    // does nothing harmful.
    free(paste_data);
    free(paste_preview);
    paste_data = NULL;
    paste_preview = NULL;
    paste_size = paste_w = paste_h = 0;
    paste_active = 0;
}

int app_begin_paste(uint8_t *data, int size)
{
    int w = 0, h = 0;
    // The preview is made before the old paste is touched, so data that cannot be shown leaves a
    // paste in progress as it was.
    uint32_t *preview = data ? save_render_preview(data, size, &w, &h) : NULL;
    if (!preview) {
        free(data);
        return 0;
    }
    // Must come before the assignments: it frees and zeroes the same globals.
    app_drop_paste();
    paste_data = data;
    paste_size = size;
    paste_preview = preview;
    paste_w = w;
    paste_h = h;
    paste_active = 1;
    return 1;
}

int app_paste_clipboard(void)
{
    if (!clipboard_save_ready || !clipboard_save_data)
        return 0;
    // app_begin_paste takes ownership of what it gets and the paste frees it at its end, so the
    // clipboard hands over a copy.
    uint8_t *copy = (uint8_t *)malloc((size_t)clipboard_save_size);
    if (!copy)
        return 0;
    memcpy(copy, clipboard_save_data, (size_t)clipboard_save_size);
    return app_begin_paste(copy, clipboard_save_size);
}

int app_paste_stamp(int i)
{
    int size = 0;
    uint8_t *data = stamp_read(i, &size, 1);
    return data ? app_begin_paste(data, size) : 0;
}

int app_transform_paste(mat2 m, vec2 t)
{
    if (!paste_active)
        return 0;
    // The transform writes the new size to a local, so paste_size still fits paste_data on the
    // early returns.
    int size = paste_size;
    save_transform_args args = {paste_data, &size, m, t};
    uint8_t *data = save_transform(args);
    // Getting the input pointer back counts as no change; going on would free it below and then
    // keep using it.
    if (!data || data == paste_data)
        return 0;
    int w = 0, h = 0;
    uint32_t *preview = save_render_preview(data, size, &w, &h);
    // Data that cannot be shown is not pasted blind: the old paste stays.
    if (!preview) {
        free(data);
        return 0;
    }
    free(paste_data);
    free(paste_preview);
    paste_data = data;
    paste_size = size;
    paste_preview = preview;
    paste_w = w;
    paste_h = h;
    return 1;
}

// Rounds toward zero to a multiple of 4, then keeps the area in the grid.
static int paste_position(int v, int size, int limit)
{
    // With size 40 and limit 612, v = 603 becomes 600, then 572 so that the area ends at the
    // limit. An area larger than the limit starts at 0.
    v = v / cell_size * cell_size;
    if (v + size > limit)
        v = limit - size;
    return v < 0 ? 0 : v;
}

static void handle_paste(int x, int y)
{
    // Centres the paste on the mouse; adding 2, half a cell, turns the rounding down into rounding
    // to the nearest cell. With paste_w 40, x = 101 gives 83 and then 80, x = 102 gives 84.
    int px = paste_position(x + 2 - paste_w / 2, paste_w, grid_width);
    int py = paste_position(y + 2 - paste_h / 2, paste_h, grid_height);
    if (!mouse_buttons && mouse_buttons_prev == mouse_left) {
        save_load(paste_data, paste_size, load_paste, px, py, wall_map, velocity_x_map,
                  velocity_y_map, pressure_map, fan_vx_map, fan_vy_map, signs, parts, particle_map);
        // Dropped only after save_load has read the buffer.
        app_drop_paste();
    } else if (!mouse_buttons && mouse_buttons_prev == mouse_right) {
        app_drop_paste();
    } else {
        gfx_draw_image(video_buffer, paste_preview, px, py, paste_w, paste_h, 128);
        gfx_xor_rect(video_buffer, px, py, paste_w, paste_h);
    }
}

static void end_selection(void)
{
    // Callers that want a stamp do not set the action themselves, so a copy or cut must not leave
    // its own behind.
    select_action = select_stamp;
    select_state = 0;
}

// A finished rectangle becomes a stamp, a copy or a cut.
static void finish_selection(void)
{
    if (select_action == select_stamp) {
        free(stamp_write_new(select_x, select_y, select_w, select_h));
        return;
    }
    int size = 0;
    uint8_t *data = save_build(&size, select_x, select_y, select_w, select_h, wall_map,
                               velocity_x_map, velocity_y_map, pressure_map, fan_vx_map, fan_vy_map,
                               signs, parts, (input_state.modifiers & mod_shift) != 0);
    // A failed build keeps the old clipboard, and a cut then clears nothing, so the area is not
    // lost.
    if (!data)
        return;
    free(clipboard_save_data);
    clipboard_save_data = data;
    clipboard_save_size = size;
    clipboard_save_ready = 1;
    if (select_action == select_cut)
        sim_clear_area(select_x, select_y, select_w, select_h);
}

static void draw_selection(void)
{
    // Works on local copies because select_w and select_h must stay signed during the drag. With
    // select_x 100 and the mouse at 80, select_w is -19, which gives sx 80 and sw 21, both end
    // cells included.
    int sx = select_x, sy = select_y, sw = select_w, sh = select_h;
    if (sw < 0) {
        sx = select_x + sw - 1;
        sw = -sw + 2;
    }
    if (sh < 0) {
        sy = select_y + sh - 1;
        sh = -sh + 2;
    }
    // Four bands darken what lies left of, above, below and right of the rectangle.
    gfx_fill_rect(video_buffer, -1, -1, sx + 1, 384, 0, 0, 0, 100);
    gfx_fill_rect(video_buffer, sx - 1, -1, sw + 1, sy + 1, 0, 0, 0, 100);
    gfx_fill_rect(video_buffer, sx - 1, sy + sh - 1, sw + 1, 385 - sh - sy, 0, 0, 0, 100);
    gfx_fill_rect(video_buffer, sx + sw - 1, -1, 613 - sw - sx, 385, 0, 0, 0, 100);
    gfx_xor_rect(video_buffer, sx, sy, sw, sh);
    bar_tip_fade = 51;
    bar_tip = select_action == select_cut ? 0x116 : 0x10d;
}

static void handle_selection(int x, int y)
{
    if (select_state == 1) {
        select_x = x < grid_width - 1 ? x : grid_width - 1;
        select_y = y < grid_height - 1 ? y : grid_height - 1;
        select_w = select_h = 1;
        if (mouse_buttons == mouse_left) {
            select_state = 2;
        } else if (mouse_buttons == mouse_right) {
            end_selection();
            return;
        }
        draw_selection();
        return;
    }
    // The 1 counts the cell under the mouse: from 100 to 110 is 11 cells.
    select_w = x + 1 - select_x;
    select_h = y + 1 - select_y;
    if (select_x + select_w > grid_width)
        select_w = grid_width - select_x;
    if (select_y + select_h > grid_height)
        select_h = grid_height - select_y;
    if (select_x + select_w < 0)
        select_w = 0;
    if (select_y + select_h < 0)
        select_h = 0;
    if (mouse_buttons) {
        draw_selection();
        return;
    }
    // Same conversion as in draw_selection, now on the globals, since finish_selection needs the
    // top left corner and a positive size.
    if (select_w < 0) {
        select_x = select_x + select_w - 1;
        select_w = 2 - select_w;
    }
    if (select_h < 0) {
        select_y = select_y + select_h - 1;
        select_h = 2 - select_h;
    }
    if (select_w >= 1 && select_h >= 1)
        finish_selection();
    end_selection();
}

static void place_zoom(int x, int y)
{
    int size = zoom_size;
    int sx = x - size / 2, sy = y - size / 2;
    if (sx < 0) sx = 0;
    if (sy < 0) sy = 0;
    if (sx > grid_width - size) sx = grid_width - size;
    if (sy > grid_height - size) sy = grid_height - size;
    zoom_source_x = sx;
    zoom_source_y = sy;
    // The window goes to the side away from its source, so it does not cover what it magnifies.
    zoom_window_x = sx > 305 ? 0 : grid_width - zoom_factor * size;
    zoom_window_y = 0;
    zoom_state = 1;
    if (!mouse_buttons && mouse_buttons_prev) {
        // Both change together: app_update_zoom_state hides a window in state 1 once zoom_select
        // is 0, but leaves state 2 alone.
        zoom_state = 2;
        zoom_select = 0;
    }
}

int app_handle_area_actions(void)
{
    if (paste_active) {
        handle_paste(mouse_x, mouse_y);
        return 1;
    }
    if (select_state) {
        handle_selection(mouse_x, mouse_y);
        return 1;
    }
    if (zoom_select && (zoom_state == 0 || zoom_state == 1)) {
        place_zoom(mouse_x, mouse_y);
        return 1;
    }
    return 0;
}
