// The display options pop-up.
//
// Three columns of 13 x 13 controls: render presets (check boxes), display
// options (the four air views are radio buttons, the rest check boxes) and
// colour modes (radio buttons, none checked meaning element colours).
#include "ui/display_options.h"

#include <stdlib.h>
#include <string.h>

#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/frame_passes.h"
#include "render/menu_buttons.h"
#include "render/primitives.h"
#include "render/render_modes.h"
#include "render/render_state.h"
#include "render/window.h"
#include "sim/sim_state.h"
#include "ui/bottom_bar.h"
#include "ui/element_menu.h"
#include "ui/event_pump.h"
#include "ui/menu_items.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"

// Runs the pop-up as a modal loop over a flat array of controls, built once from the current mode
// lists and colour mode. Each pass redraws the picture, menu column and bottom bar, then draws and
// hit-tests every control, applies the radio rule and compares the boxes with their state at the
// start of the pass. A group that changed is written back to its list and read again from it, and
// the render masks are refreshed after both lists are done. Enter, Escape or a click outside the
// box ends the loop.
enum {
    air_view_rows = 4,
    control_count = render_choice_count + display_choice_count + colour_choice_count,
};

struct mode_control {
    check_box box;
    const mode_choice *choice;
    int group; // 0 render, 1 display, 2 colour
    int row;
};

// Lists end with a 0 entry and may be null, which counts as empty. A value of 0 can therefore
// never be found.
static int list_holds(const int32_t *list, uint32_t value)
{
    for (int k = 0; list && list[k]; k++)
        if ((uint32_t)list[k] == value)
            return 1;
    return 0;
}

// Colour modes are all radio buttons; in the display column only rows 0 to 3 are, so row 4 and
// below toggle independently.
static int is_radio(const mode_control *c)
{
    return c->group == 2 || (c->group == 1 && c->row < air_view_rows);
}

// In drawing order: render column, display column, colour column.
static void build_controls(mode_control *c, int a, int b)
{
    int n = 0;
    for (int i = 0; i < render_choice_count; i++, n++) {
        c[n].choice = &render_mode_choices[i];
        c[n].group = 0;
        c[n].row = i;
        c[n].box.x = a - 65;
        c[n].box.checked = list_holds(render_mode_list, render_mode_choices[i].value);
    }
    for (int i = 0; i < display_choice_count; i++, n++) {
        c[n].choice = &display_mode_choices[i];
        c[n].group = 1;
        c[n].row = i;
        c[n].box.x = a - 30;
        c[n].box.checked = list_holds(display_mode_list, display_mode_choices[i].value);
    }
    for (int i = 0; i < colour_choice_count; i++, n++) {
        c[n].choice = &colour_mode_choices[i];
        c[n].group = 2;
        c[n].row = i;
        c[n].box.x = a - 100;
        // The whole colour mode is compared, not single bits, so a combined value that matches no
        // choice leaves the column unchecked.
        c[n].box.checked = (uint32_t)color_mode == colour_mode_choices[i].value;
    }
    for (int k = 0; k < control_count; k++) {
        // Rows are 16 pixels apart from b - 129 down: row 0 is at b - 129, row 4 at b - 65.
        c[k].box.y = b - 129 + 16 * c[k].row;
        c[k].box.hover = 0;
    }
}

// Unchecks the other buttons of a checked radio button's set.
static void apply_radio_rule(mode_control *c, int k)
{
    // An unchecked button is left alone, so clicking the active one again turns its whole set off.
    if (!is_radio(&c[k]) || !c[k].box.checked)
        return;
    for (int j = 0; j < control_count; j++)
        if (j != k && is_radio(&c[j]) && c[j].group == c[k].group)
            c[j].box.checked = 0;
}

static void store_list(int32_t **list, const mode_control *c, int group)
{
    // The array has display_choice_count places, so a group stored through here must not have more
    // rows than the display column. The new list is built from checked boxes alone; a value in the
    // old list that has no control is dropped at the first change to its group.
    int32_t values[display_choice_count];
    int n = 0;
    for (int k = 0; k < control_count; k++)
        if (c[k].group == group && c[k].box.checked)
            values[n++] = (int32_t)c[k].choice->value;
    // Without memory the old list stays in force; the boxes follow it again.
    render_set_mode_list(list, values, n);
}

static void sync_group(mode_control *c, const int32_t *list, int group)
{
    for (int k = 0; k < control_count; k++)
        if (c[k].group == group)
            c[k].box.checked = list_holds(list, c[k].choice->value);
}

static void draw_picture(uint32_t *frame, uint32_t *warp_target)
{
    memset(frame, 0, sizeof(uint32_t) * screen_words);
    uint32_t *target = frame;
    // With warp on and gravity enabled, the background goes to the separate buffer and
    // render_scene gets that buffer along with the frame. Otherwise both of its arguments are the
    // frame itself.
    if ((display_mode & DISP_WARP) && gravityEnable) {
        memset(frame, 0, sizeof(uint32_t) * screen_width * grid_height);
        target = warp_target;
    }
    render_background(target);
    render_scene(target, frame);
}

static void draw_menu_column(uint32_t *frame, int mb, int prev, int mx, int my)
{
    // The clamp to 1 or more also protects the divisions by v below.
    int v = visible_sections < 1 ? 1 : visible_sections > menu_section_count ? menu_section_count
                                                                             : visible_sections;
    if (!old_menu) {
        ui_draw_quick_options(frame, mb, prev, mx, my);
        for (int s = 0; s < v; s++)
            gfx_draw_section_button(frame, s, active_menu);
        return;
    }
    // Each icon sits in a band of 384 / v rows. With v = 12 the bands are 32 high and the first
    // icon is at 16 + 5 = 21.
    int icons = v < 14 ? v : 14;
    for (int s = 0; s < icons; s++)
        gfx_draw_text(frame, 613, 192 / v + s * (384 / v) + 5, menu_sections[s].icon, 255, 255, 255,
                      255);
}

static void draw_control(uint32_t *frame, const mode_control *c)
{
    const check_box *box = &c->box;
    ui_draw_mode_icon(frame, box->x + 16, box->y + 2, c->choice->glyph);
    if (is_radio(c)) {
        ui_draw_radio_button(frame, box);
        return;
    }
    if (box->checked)
        gfx_draw_text(frame, box->x + 2, box->y + 2, "\xCF", 128, 128, 128, 255);
    int f = box->hover ? 255 : 128;
    gfx_draw_rect(frame, box->x, box->y, 12, 12, f, f, f, 255);
}

void ui_show_display_options(uint32_t *frame, int a, int b)
{
    mode_control *c = (mode_control *)calloc(control_count, sizeof(mode_control));
    uint32_t *warp_target = (uint32_t *)calloc(screen_words, sizeof(uint32_t));
    // Either allocation may have failed alone; free accepts null, so both are released and the
    // pop-up just doesn't open.
    if (!c || !warp_target) {
        free(c);
        free(warp_target);
        return;
    }
    build_controls(c, a, b);
    int prev = 0;
    if (!ui_wait_for_release(&prev)) {
        while (!ui_poll_events()) {
            int mx, my;
            int mb = ui_get_mouse(&mx, &my);
            int click = mb && !prev;
            draw_picture(frame, warp_target);
            draw_menu_column(frame, mb, prev, mx, my);
            ui_draw_bottom_bar(frame, input_state.modifiers & mod_ctrl);
            gfx_clear_rect(frame, a - 107, b - 136, 109, 138);
            gfx_draw_rect(frame, a - 105, b - 134, 105, 134, 192, 192, 192, 255);
            int before[control_count], changed[3] = {0, 0, 0};
            // This copy is what the pass is compared with later. A control can be changed by its
            // own click or by the radio rule of another one, and the comparison catches both.
            for (int j = 0; j < control_count; j++)
                before[j] = c[j].box.checked;
            for (int k = 0; k < control_count; k++) {
                check_box *box = &c[k].box;
                int inside = mx >= box->x && mx <= box->x + 12 && my >= box->y && my <= box->y + 12;
                // Drawn before its click is handled, so a toggled box shows its new state in the
                // next pass.
                draw_control(frame, &c[k]);
                if (click && inside)
                    box->checked = !box->checked;
                else if (!click)
                    box->hover = inside;
                if (box->hover) {
                    const char *label = c[k].choice->label;
                    // The label is right-aligned to end at a - 115, ten pixels left of the box
                    // outline.
                    gfx_draw_text(frame, a - 115 - gfx_measure_text(label), box->y + 2, label, 255,
                                  255, 255, 255);
                }
                // Has to follow this control's own toggle directly. If row 0 is checked and row 2
                // is clicked, row 0 runs first and finds nothing to clear, then row 2 becomes
                // checked and clears row 0. Run once after the loop instead, row 0 would win and
                // undo the click.
                apply_radio_rule(c, k);
            }
            for (int j = 0; j < control_count; j++)
                if (c[j].box.checked != before[j])
                    changed[c[j].group] = 1;
            if (changed[0]) {
                store_list(&render_mode_list, c, 0);
                sync_group(c, render_mode_list, 0);
            }
            if (changed[1]) {
                store_list(&display_mode_list, c, 1);
                sync_group(c, display_mode_list, 1);
            }
            // Waits until both lists are stored, so the masks are worked out once from the final
            // state of each.
            if (changed[0] || changed[1])
                render_update_modes();
            if (changed[2]) {
                // The radio rule leaves at most one colour button checked, so this ends up as that
                // button's value, or 0 when none is.
                int mode = 0;
                for (int k = 0; k < control_count; k++)
                    if (c[k].group == 2 && c[k].box.checked)
                        mode |= (int)c[k].choice->value;
                color_mode = mode;
            }
            gfx_blit_screen(0, 0, screen_width, screen_height, frame, screen_width);
            prev = mb;
            if (input_state.key_down == key_enter || input_state.key_down == key_escape)
                break;
            // The outline itself counts as inside. A click out here still reached the menu column
            // drawn earlier in the same pass.
            if (click && !(mx >= a - 105 && mx <= a && my >= b - 134 && my <= b))
                break;
        }
    }
    free(c);
    ui_wait_for_release(NULL);
    free(warp_target);
}
