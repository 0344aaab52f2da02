// The simulation options dialog.
#include "ui/sim_options.h"

#include <string.h>

#include "app/app_state.h"
#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/primitives.h"
#include "render/window.h"
#include "sim/border_walls.h"
#include "sim/gravity/gravity.h"
#include "sim/sim_state.h"
#include "ui/event_pump.h"
#include "ui/text_input.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"

// Runs a modal dialog on working copies of the simulation and window settings. The globals are
// read into a value array and two drop-downs, a loop redraws the whole dialog and lets clicks edit
// the copies, and apply_settings writes them back once the loop ends. The opt_ indices tie values,
// hover flags and box positions together, so a new option needs a row in option_tops, its text,
// and code that loads and applies it. An open drop-down list runs a nested loop inside
// ui_handle_dropdown.
enum {
    opt_heat,
    opt_aheat,
    opt_newtonian,
    opt_water,
    opt_large,
    opt_fullscreen,
    opt_bframe,
    opt_edgeloop,
    opt_fastquit,
    opt_count,
};

// Check box frames at x 440; the hot rows lie strictly between top - 1 and
// top + 13, so neighbouring rows never share a pixel row.
static const int option_tops[opt_count] = {51, 79, 107, 135, 227, 241, 255, 269, 283};

// Entry indices are the values stored in airMode and, for the next table, gravityMode; reordering
// a table would change what a choice sets.
static const char *const air_modes[] = {"On", "Pressure Off", "Velocity Off", "Off", "No Update"};
static const char *const gravity_modes[] = {"Vertical", "Off", "Radial"};

static void draw_text(uint32_t *frame, int x, int y, const char *text, int a)
{
    gfx_draw_text(frame, x, y, text, 255, 255, 255, a);
}

// The note starts 4 pixels after the measured end of the title, so it moves along when a title is
// reworded.
static void draw_titled(uint32_t *frame, int y, const char *title, const char *note)
{
    draw_text(frame, 164, y, title, 255);
    draw_text(frame, 164 + gfx_measure_text(title) + 4, y, note, 180);
}

static void draw_dialog(uint32_t *frame, const int *value, const int *hover, drop_down *air,
                        drop_down *grav)
{
    // The cleared area reaches 2 pixels beyond the frame on each side. Repainting it every frame
    // also restores what an open list has overwritten.
    gfx_clear_rect(frame, 154, 26, 304, 292);
    gfx_draw_rect(frame, 156, 28, 300, 288, 192, 192, 192, 255);
    gfx_draw_text(frame, 164, 36, "Simulation options", 255, 216, 32, 255);
    draw_titled(frame, 54, "Heat simulation", "Introduced in version 34.");
    draw_text(frame, 168, 68, "Older saves may behave oddly with this enabled.", 120);
    draw_titled(frame, 82, "Ambient heat simulation", "Introduced in version 50.");
    draw_text(frame, 168, 96, "Older saves may behave oddly with this enabled.", 120);
    draw_titled(frame, 110, "Newtonian gravity", "Introduced in version 48.");
    draw_text(frame, 168, 124, "May also cause slow performance on older computers", 120);
    draw_titled(frame, 138, "Water Equalization Test", "Introduced in version 61.");
    draw_text(frame, 168, 152, "May lag with lots of water.", 120);
    draw_text(frame, 164, 166, "Air Simulation Mode", 255);
    draw_text(frame, 168, 180, "airMode", 120);
    draw_text(frame, 164, 194, "Gravity Simulation Mode", 255);
    draw_text(frame, 168, 208, "gravityMode", 120);
    gfx_draw_line(frame, 156, 222, 456, 222, 150, 150, 150);
    draw_titled(frame, 228, "Large window", "Double window size for small screens");
    draw_titled(frame, 242, "Fullscreen", "Fill the entire screen");
    draw_titled(frame, 256, "Block frame", "Draws a wall frame around screen");
    draw_titled(frame, 270, "Edge loop", "Particles loop around the edges of the screen");
    draw_titled(frame, 284, "Fast Quit", "Hitting 'X' will always exit out of gvx");
    draw_text(frame, 161, 305, "OK", 255);
    gfx_draw_rect(frame, 156, 300, 300, 16, 192, 192, 192, 255);
    for (int k = 0; k < opt_count; k++) {
        int y = option_tops[k];
        int c = hover[k] ? 255 : 128;
        gfx_draw_rect(frame, 440, y, 12, 12, c, c, c, 255);
        if (value[k])
            gfx_draw_text(frame, 442, y + 2, "\xCF", 128, 128, 128, 255);
    }
    ui_draw_dropdown(frame, air);
    ui_draw_dropdown(frame, grav);
}

// The check box whose hot rows hold y, or -1.
static int option_at(int x, int y)
{
    // Columns 440 to 452 count as the box. A top of 79 makes rows 79 to 91 hot, and row 92 belongs
    // to no box.
    if (x < 440 || x > 452)
        return -1;
    for (int k = 0; k < opt_count; k++)
        if (y > option_tops[k] - 1 && y < option_tops[k] + 13)
            return k;
    return -1;
}

static void init_dropdown(drop_down *box, int y, const char *const *entries, int count,
                          int selected, const char *placeholder)
{
    // Zeroing first also terminates the text: the strncpy below writes at most widget_text_size -
    // 1 bytes, so the last byte stays 0.
    memset(box, 0, sizeof(*box));
    box->x = 380;
    box->y = y;
    box->w = 72;
    box->h = 16;
    box->entries = entries;
    box->count = count;
    box->placeholder = placeholder;
    // A mode outside the table selects nothing: the placeholder shows, and unless the user picks
    // an entry apply_settings leaves that mode as it was.
    box->selected = selected >= 0 && selected < count ? selected : -1;
    if (box->selected >= 0)
        strncpy(box->text, entries[box->selected], widget_text_size - 1);
}

static void apply_settings(const int *value, const drop_down *air, const drop_down *grav)
{
    waterEEnabled = value[opt_water];
    // The flag has the opposite sense of the check box: heat ticked (1) stores 0.
    legacyEnable = 1 - value[opt_heat];
    aheat_enable = value[opt_aheat];
    if (air->selected >= 0 && air->selected <= 4)
        airMode = air->selected;
    if (grav->selected >= 0 && grav->selected <= 2)
        gravityMode = grav->selected;
    int scale = value[opt_large] ? 2 : 1;
    // The window is touched only when the chosen scale or fullscreen state differs from the
    // current one.
    if (scale != window_scale || value[opt_fullscreen] != (kiosk_enable != 0))
        gfx_set_window_mode(scale, value[opt_fullscreen]);
    if (value[opt_newtonian] != (gravityEnable != 0)) {
        if (value[opt_newtonian])
            grav_start();
        else
            grav_stop();
    }
    // The walls change only when the option does, which is judged by the old bframe; assigning
    // bframe before these tests would hide the change.
    if (value[opt_bframe] && !bframe)
        util_set_border_walls();
    else if (!value[opt_bframe] && bframe)
        util_clear_border_walls();
    bframe = (uint8_t)value[opt_bframe];
    edgeloop = (uint8_t)value[opt_edgeloop];
    fastquit = value[opt_fastquit];
}

void ui_show_simulation_options(uint32_t *frame)
{
    int value[opt_count], hover[opt_count] = {0};
    value[opt_heat] = legacyEnable == 0;
    value[opt_aheat] = aheat_enable != 0;
    value[opt_newtonian] = gravityEnable != 0;
    value[opt_water] = waterEEnabled != 0;
    value[opt_large] = window_scale == 2;
    value[opt_fullscreen] = kiosk_enable == 1;
    value[opt_bframe] = bframe != 0;
    value[opt_edgeloop] = edgeloop != 0;
    value[opt_fastquit] = fastquit != 0;
    drop_down air, grav;
    init_dropdown(&air, 163, air_modes, 5, airMode, "[air mode]");
    init_dropdown(&grav, 191, gravity_modes, 3, gravityMode, "[gravity mode]");

    int prev = 0;
    // A quit during this wait skips the loop, but the copies are still applied below.
    if (!ui_wait_for_release(&prev)) {
        while (!ui_poll_events()) {
            int mx, my;
            int mb = ui_get_mouse(&mx, &my);
            draw_dialog(frame, value, hover, &air, &grav);
            gfx_blit_screen(0, 0, screen_width, screen_height, frame, screen_width);
            int click = mb && !prev;
            if (click) {
                int k = option_at(mx, my);
                if (k >= 0)
                    value[k] = !value[k];
            } else {
                for (int k = 0; k < opt_count; k++)
                    hover[k] = option_at(mx, my) == k;
            }
            // Runs after draw_dialog because an open list is painted over the dialog already in
            // the buffer. The hover flag set here therefore shows one frame later.
            ui_handle_dropdown(frame, mx, my, mb, &air);
            ui_handle_dropdown(frame, mx, my, mb, &grav);
            // This is the button state read before a list ran, so the press that opened the list
            // is not taken for a new click in the next frame.
            prev = mb;
            if (click && mx >= 156 && mx <= 455 && my >= 300 && my <= 316)
                break;
            if (input_state.key_down == key_enter || input_state.key_down == key_escape)
                break;
        }
    }
    apply_settings(value, &air, &grav);
    // Waits out the press that closed the dialog, so the caller does not see it as a click of its
    // own.
    ui_wait_for_release(NULL);
}
