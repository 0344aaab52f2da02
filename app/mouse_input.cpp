// Mouse input and drawing with the brush.
//
// The tool of a frame is the left button's when the left button is down,
// else the right button's (so the middle button takes the right tool); a
// decoration tool on the left makes the right button erase decorations.
#include "app/mouse_input.h"

#include <math.h>
#include <stddef.h>
#include <string.h>

#include "app/app_state.h"
#include "app/bar_buttons.h"
#include "app/frame_loop.h"
#include "app/selection.h"
#include "app/startup.h"
#include "base/util.h"
#include "render/brush_outline.h"
#include "render/frame_buffer.h"
#include "render/primitives.h"
#include "script/script_hooks.h"
#include "sim/balls.h"
#include "sim/drawing.h"
#include "sim/element_table.h"
#include "sim/flood_fill.h"
#include "sim/particles.h"
#include "sim/wall_table.h"
#include "ui/deco_editor.h"
#include "ui/event_pump.h"
#include "ui/sign_editor.h"
#include "ui/ui_state.h"

// Turns one frame's mouse reading into brush strokes, lines, boxes, floods and samples.
// app_read_mouse stores the position and the buttons the scripts let through,
// app_map_mouse_through_zoom rewrites that position in place, and app_handle_drawing acts on it,
// so their order matters. A stroke lives across frames in stroke_button and stroke_mode:
// start_stroke sets them, continue_stroke previews or draws each further frame, and finish_stroke
// clears them once mouse_buttons is 0. mouse_buttons_prev is read here to tell a press from a held
// button, but this code does not update it.
enum {
    tool_stream = WL_STREAM + tool_code_offset, // 225
    tool_fan = WL_FAN + tool_code_offset,       // 227
    fan_marker = 255,
    // Two bits. The tests compare the masked value with zero, so either bit alone counts as Alt.
    mod_alt = 0x300,
};

int brush_rx = 2, brush_ry = 2;
int mouse_x, mouse_y;
int mouse_buttons;
int mouse_buttons_raw;
int mouse_buttons_prev;
int stroke_button;
int stroke_mode;
int stroke_x, stroke_y;
int line_end_x, line_end_y;

int32_t particle_map_undo[grid_height][grid_width];
float velocity_x_undo[cell_rows][cell_cols];
float velocity_y_undo[cell_rows][cell_cols];
float pressure_undo[cell_rows][cell_cols];
float aheat_undo[cell_rows][cell_cols];
uint8_t wall_map_undo[cell_rows][cell_cols];
uint8_t elec_map_undo[cell_rows][cell_cols];

static int clamp_radius(int r)
{
    return r < 0 ? 0 : r > brush_radius_limit ? brush_radius_limit : r;
}

static void apply_wheel(int wheel)
{
    int mods = input_state.modifiers;
    int shift = (mods & mod_shift) != 0, ctrl = (mods & mod_ctrl) != 0;
    if (zoom_select == 0) {
        // With Shift and Ctrl both held no branch applies, and the brush keeps its size.
        if (!shift && !ctrl) {
            brush_rx += wheel;
            brush_ry += wheel;
        } else if (shift && !ctrl) {
            brush_rx += wheel;
        } else if (ctrl && !shift) {
            brush_ry += wheel;
        }
        brush_rx = clamp_radius(brush_rx);
        brush_ry = clamp_radius(brush_ry);
        return;
    }
    // While zoom_select is set the wheel sizes the zoom window and leaves the brush alone.
    zoom_size += wheel;
    if (zoom_size < 2)
        zoom_size = 2;
    if (zoom_size > 60)
        zoom_size = 60;
    // Integer division: size 32 gives factor 8, size 60 gives 4. The lower limit of 2 also keeps
    // the divisor from reaching 0.
    zoom_factor = 256 / zoom_size;
}

void app_read_mouse(void)
{
    int wheel = input_state.wheel;
    if (wheel)
        apply_wheel(wheel);
    mouse_buttons_raw = ui_get_mouse(&mouse_x, &mouse_y) & 0xFF;
    int now = mouse_buttons_raw, before = mouse_buttons_prev;
    // The fourth argument tells the scripts what happened: 1 press, 2 release, 3 held, 0 wheel
    // without buttons. A zero result hides the buttons from the rest of the frame, while
    // mouse_buttons_raw keeps them.
    if (now && before) {
        mouse_buttons = script_dispatch_mouse(mouse_x, mouse_y, now, 3, wheel) ? now : 0;
    } else if (now) {
        mouse_buttons = script_dispatch_mouse(mouse_x, mouse_y, now, 1, wheel) ? now : 0;
    } else if (before) {
        // On release the current buttons are 0, so the previous ones are passed. The result is
        // ignored because there is nothing left to hide.
        script_dispatch_mouse(mouse_x, mouse_y, before, 2, wheel);
        mouse_buttons = 0;
    } else {
        mouse_buttons = 0;
        if (wheel)
            script_dispatch_mouse(mouse_x, mouse_y, 0, 0, wheel);
    }
}

void app_map_mouse_through_zoom(void)
{
    ui_map_zoom_point(&mouse_x, &mouse_y, mouse_x, mouse_y);
    // Clearing the buttons looks like a release to app_handle_drawing, so a line or box still
    // pending is drawn then.
    if (ui_deco_textbox_focused() || ui_deco_editor_blocks_mouse())
        mouse_buttons = 0;
}

void app_take_undo_copy(void)
{
    // Each size is that of the undo array, so the live array must have the same element type and
    // at least that size.
    memcpy(parts_undo, parts, sizeof(parts_undo));
    memcpy(particle_map_undo, particle_map, sizeof(particle_map_undo));
    memcpy(velocity_x_undo, velocity_x_map, sizeof(velocity_x_undo));
    memcpy(velocity_y_undo, velocity_y_map, sizeof(velocity_y_undo));
    memcpy(pressure_undo, pressure_map, sizeof(pressure_undo));
    memcpy(aheat_undo, aheat_map, sizeof(aheat_undo));
    memcpy(wall_map_undo, wall_map, sizeof(wall_map_undo));
    memcpy(elec_map_undo, elec_map, sizeof(elec_map_undo));
}

// Loops over the offsets whose pixel lies in x 1..611, y 1..383 only, which
// visits the same pixels as the whole brush square at any radius.
void app_add_wind(int px, int py, float ax, float ay)
{
    int rx = clamp_radius(brush_rx), ry = clamp_radius(brush_ry);
    // The offsets are cut to the allowed pixels before the loop: with py = 2 and ry = 5, dy starts
    // at -1 (row 1) instead of -5. A centre too far outside gives an empty range and no wind.
    int dy0 = -ry > 1 - py ? -ry : 1 - py, dy1 = ry < 383 - py ? ry : 383 - py;
    int dx0 = -rx > 1 - px ? -rx : 1 - px, dx1 = rx < 611 - px ? rx : 611 - px;
    for (int dy = dy0; dy <= dy1; dy++) {
        for (int dx = dx0; dx <= dx1; dx++) {
            if (!sim_is_in_brush(dx, dy, rx, ry))
                continue;
            int cx = (px + dx) / cell_size, cy = (py + dy) / cell_size;
            // Added once per brush pixel, not once per cell: a cell with all its pixels in the
            // loop gains cell_size * cell_size times ax.
            velocity_x_map[cy][cx] += ax;
            velocity_y_map[cy][cx] += ay;
        }
    }
}

static int on_fan_wall(int x, int y)
{
    return sim_in_grid(x, y) && wall_map[y / cell_size][x / cell_size] == WL_FAN;
}

// Gives every FAN cell connected to (x, y) the velocity (fx, fy).
static void set_fan_velocity(int x, int y, float fx, float fy)
{
    // The fill first marks the connected cells with fan_marker, then the loop gives the marked
    // cells their velocity and turns them back into WL_FAN. No wall may use the marker's number,
    // since every cell holding it ends up as a fan.
    sim_flood_fill(x, y, fan_marker, -1, WL_FAN, 0);
    for (int cy = 0; cy < cell_rows; cy++) {
        for (int cx = 0; cx < cell_cols; cx++) {
            if (wall_map[cy][cx] != fan_marker)
                continue;
            fan_vx_map[cy][cx] = fx;
            fan_vy_map[cy][cx] = fy;
            wall_map[cy][cx] = WL_FAN;
        }
    }
}

static int is_moving_solid(int tool)
{
    // Tool numbers outside the element table fail the range test before elem_has can look them up.
    return tool >= 0 && tool < element_count && elem_has(tool, prop_moving_solid);
}

static int stroke_tool(int buttons)
{
    // This needs the right button alone; right and middle together (6) give selected_right.
    if (util_is_deco_tool(selected_left) && buttons == mouse_right)
        return TOOL_DECO_ERASE;
    return (buttons & mouse_left) ? selected_left : selected_right;
}

// A pending line or box is drawn when the buttons go up.
static void finish_stroke(void)
{
    // A free stroke has been drawn as it went, so its release has nothing to draw.
    if (stroke_mode == 0 || stroke_button == 0) {
        stroke_button = 0;
        return;
    }
    // The buttons are already up here, so the tool comes from the ones that started the stroke.
    int tool = stroke_tool(stroke_button);
    last_selected_tool = tool;
    if (stroke_mode == 1) {
        // A fan line that starts on a FAN wall set that fan's velocity while it was dragged, so
        // its release draws no wall.
        if (!(tool == tool_fan && on_fan_wall(stroke_x, stroke_y)))
            sim_draw_line(stroke_x, stroke_y, line_end_x, line_end_y, brush_rx, brush_ry, tool,
                          sim_get_draw_mode());
    } else {
        // The far corner is the mouse position at release, whereas a line ends at the point last
        // shown, which may be snapped.
        sim_draw_box(stroke_x, stroke_y, mouse_x, mouse_y, tool, sim_get_draw_mode());
    }
    stroke_mode = 0;
    stroke_button = 0;
}

void app_sample_at(int x, int y, int tool)
{
    if (!sim_in_grid(x, y))
        return;
    // Decoration tools take the colour from the drawn picture and leave the selected tools alone.
    if (util_is_deco_tool(tool)) {
        uint32_t c = video_buffer[y * screen_width + x];
        int ch[3] = {(int)((c >> 16) & 0xFF), (int)((c >> 8) & 0xFF), (int)(c & 0xFF)};
        // A black pixel keeps the current decoration colour.
        if (!ch[0] && !ch[1] && !ch[2])
            return;
        // Channels 0 and 255 stay and the others rise by one: (0, 100, 255) becomes (0, 101, 255).
        for (int k = 0; k < 3; k++)
            if (ch[k] >= 1 && ch[k] <= 254)
                ch[k]++;
        deco_colour = 0xFF000000u | ((uint32_t)ch[0] << 16) | ((uint32_t)ch[1] << 8) | (uint32_t)ch[2];
        return;
    }
    // The particle map goes first; the energy map is consulted where it is empty.
    int32_t w = particle_map[y][x];
    if (!w)
        w = energy_map[y][x];
    if (!w)
        return;
    // A map word names an element only after the frame's checks; a word
    // written since (a script, a disabled retype) may name none.
    int t = map_elem(w);
    if (t < 1 || t >= element_count)
        return;
    // The left tool changes whichever button sampled. For EL_LIFE this plain value is the fallback
    // when the rule below is not a known one.
    selected_left = t;
    int i = map_index(w);
    if (t == EL_LIFE && i < max_parts) {
        int rule = parts[i].ctype;
        // Only a known Life rule becomes a rule item.
        if (rule >= 0 && rule < 24)
            selected_left = (rule << 8) | EL_LIFE;
    }
}

static void flood_at(int x, int y, int tool, int buttons)
{
    int mods = input_state.modifiers;
    int caps = (mods & mod_caps) != 0;
    int mode = sim_get_draw_mode();
    // Done before the tool tests, so with this modifier even the stream tool floods, as tool 0.
    if (caps)
        tool = 0;
    if (tool == tool_stream)
        return;
    // Of the brush tools TOOL_PROP floods, heat and cool stamp the brush once, and the rest do
    // nothing.
    if (util_is_brush_tool(tool)) {
        if (tool == TOOL_PROP)
            sim_flood_fill(x, y, tool, -1, -1, mode);
        else if (tool == TOOL_HEAT || tool == TOOL_COOL)
            sim_draw_brush(x, y, brush_rx, brush_ry, tool, mode, 1);
        return;
    }
    if (tool == TOOL_DECO_DRAW || tool == TOOL_DECO_ERASE) {
        uint32_t colour = (tool == TOOL_DECO_ERASE || buttons == mouse_right) ? 0 : deco_colour;
        sim_flood_property(x, y, (int)offsetof(particle, dcolour), &colour, 0);
        return;
    }
    sim_flood_fill(x, y, tool, -1, -1, mode);
}

static void start_stroke(int x, int y, int tool, int buttons)
{
    int mods = input_state.modifiers;
    int shift = (mods & mod_shift) != 0, ctrl = (mods & mod_ctrl) != 0, alt = (mods & mod_alt) != 0;
    stroke_x = x;
    stroke_y = y;
    // Alt is not tested here, so Shift with Alt also starts a line, which line_end then snaps.
    if (shift && !ctrl) {
        stroke_button = buttons;
        stroke_mode = 1;
        line_end_x = x;
        line_end_y = y;
    } else if (ctrl && !shift && !alt) {
        stroke_button = buttons;
        stroke_mode = 2;
    } else if (ctrl && shift && !alt) {
        // stroke_button stays 0, so while the buttons are held app_handle_drawing comes back here
        // and floods again each frame. Sampling repeats the same way.
        flood_at(x, y, tool, buttons);
    } else if ((alt && !ctrl && !shift) || buttons == mouse_middle) {
        app_sample_at(x, y, tool);
    } else {
        // The copy must come before the first change, or undo would bring back a picture that
        // already holds part of the stroke.
        app_take_undo_copy();
        // A ball is made once per press; continue_stroke skips these tools.
        if (is_moving_solid(tool))
            sim_create_ball(x, y, brush_rx, brush_ry, tool);
        else
            sim_draw_brush(x, y, brush_rx, brush_ry, tool, sim_get_draw_mode(), 1);
        stroke_button = buttons;
        stroke_mode = 0;
    }
}

// With Alt the end snaps to the nearest multiple of 45 degrees.
static void line_end(int x, int y)
{
    line_end_x = x;
    line_end_y = y;
    if (!(input_state.modifiers & mod_alt))
        return;
    double dx = x - stroke_x, dy = y - stroke_y;
    // Rounds the angle to a whole number of eighth turns and keeps the length: an offset of (10,
    // 3) is 0.37 eighths, so the angle becomes 0 and the end lies 10 pixels to the right. A zero
    // offset gives the start point.
    double a = floor(atan2(dy, dx) * 4.0 / M_PI + 0.5) * M_PI / 4.0;
    double r = sqrt(dx * dx + dy * dy);
    line_end_x = (int)(stroke_x + r * cos(a));
    line_end_y = (int)(stroke_y + r * sin(a));
}

static void drag_line(int tool)
{
    int sx = stroke_x, sy = stroke_y, ex = line_end_x, ey = line_end_y;
    // The preview goes into the frame's picture; the simulation is not touched by it.
    gfx_xor_line(sx, sy, ex, ey, video_buffer);
    if (tool == tool_fan && on_fan_wall(sx, sy))
        set_fan_velocity(sx, sy, (float)(ex - sx) * 0.005f, (float)(ey - sy) * 0.005f);
    else if (tool == TOOL_WIND)
        app_add_wind(sx, sy, (float)(ex - sx) * 0.002f, (float)(ey - sy) * 0.002f);
}

static void drag_box(int x, int y)
{
    gfx_xor_line(stroke_x, stroke_y, stroke_x, y, video_buffer);
    gfx_xor_line(stroke_x, y, x, y, video_buffer);
    gfx_xor_line(x, y, x, stroke_y, video_buffer);
    gfx_xor_line(x, stroke_y, stroke_x, stroke_y, video_buffer);
}

static void continue_stroke(int x, int y, int tool)
{
    if (stroke_mode == 1) {
        line_end(x, y);
        drag_line(tool);
        return;
    }
    if (stroke_mode == 2) {
        drag_box(x, y);
        return;
    }
    // Wind grows with the distance moved since the last frame: 20 pixels give 0.2, a resting mouse
    // gives none.
    if (tool == TOOL_WIND)
        app_add_wind(x, y, (float)(x - stroke_x) * 0.01f, (float)(y - stroke_y) * 0.01f);
    else if (!is_moving_solid(tool))
        sim_draw_line(stroke_x, stroke_y, x, y, brush_rx, brush_ry, tool, sim_get_draw_mode());
    // The next segment starts where this one ended, so a fast drag leaves no gaps. Pending lines
    // and boxes return earlier and keep their start.
    stroke_x = x;
    stroke_y = y;
}

void app_handle_drawing(void)
{
    int buttons = mouse_buttons, x = mouse_x, y = mouse_y;
    // Tested before the bounds, so that a release outside the simulation area still ends the
    // stroke.
    if (!buttons) {
        finish_stroke();
        return;
    }
    // Drawing cuts the intro text down to its last 50 frames.
    if (intro_timer > 50)
        intro_timer = 50;
    // The bar's buttons (y 404 and below) are the bar's; 384..403 does nothing.
    if (y >= grid_height || x >= grid_width || x < 0 || y < 0)
        return;
    // Signs, links and fighters act on the press alone; without this test they would repeat in
    // every frame of a held button.
    int fresh = mouse_buttons_prev == 0;
    int tool = stroke_tool(buttons);
    last_selected_tool = tool;
    if (tool == TOOL_SIGN) {
        if (fresh)
            ui_show_sign_editor(video_buffer, x, y);
        return;
    }
    if (tool != EL_FIGH && fresh)
        app_follow_sign_links(x, y);
    // While a sign is being moved the mouse draws nothing, and a new press opens the sign editor.
    if (sign_moving != -1) {
        if (fresh)
            ui_show_sign_editor(video_buffer, x, y);
        return;
    }
    if (tool == EL_FIGH) {
        if (fresh)
            sim_create_particle(-1, x, y, EL_FIGH);
        return;
    }
    if (stroke_button == 0)
        start_stroke(x, y, tool, buttons);
    else
        continue_stroke(x, y, tool);
}

void app_draw_brush_outline(void)
{
    if (paste_active || zoom_state == 1 || select_state != 0)
        return;
    render_brush_outline(video_buffer, mouse_x, mouse_y, last_selected_tool, brush_rx, brush_ry);
    // When the outline is skipped above, these keep the position of the last one drawn.
    mouse_sim_x = mouse_x;
    mouse_sim_y = mouse_y;
}
