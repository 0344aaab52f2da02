// The decoration editor: the translucent colour picker over one side of the
// simulation area while the decoration section is shown, the R/G/B/A boxes,
// the Hide/Show button, and the keys that step through and delete the
// frames of ANIM particles.
//
// R, G, B and A are read from deco_colour at the start of every frame and
// written back at its end, so scripts and the colour sampler that set
// deco_colour are seen at once. H, S and V are the picker's own and follow
// R, G and B only when they are picked or typed.
//
// ANIM frame indexes (ctype, tmp2) come from saves and scripts and each
// particle's buffer may be shorter than max_frames: every index used here
// is checked against the particle's own buffer.
#include "ui/deco_editor.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/app_state.h"
#include "app/prefs.h"
#include "app/selection.h"
#include "base/util.h"
#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/primitives.h"
#include "render/render_state.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"
#include "ui/dialogs.h"
#include "ui/event_pump.h"
#include "ui/menu_items.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"

enum { deco_box_count = 4, key_delete = 127 };

int deco_editor_busy;
int deco_on_left = 1;
int anim_last_frame;

static int deco_r, deco_g, deco_b, deco_a;
static int deco_h, deco_s = 255, deco_v = 255;
static text_box deco_boxes[deco_box_count];

static const int deco_box_left_x[deco_box_count] = {5, 40, 75, 110};
static const int deco_box_right_x[deco_box_count] = {363, 398, 433, 468};

// Places of the picker's parts on the current side.
struct deco_layout {
    int panel_x, field_x, bar_x, swatch_x, clear_x, code_x;
};

static deco_layout deco_get_layout(void)
{
    if (deco_on_left)
        return {2, 5, 264, 262, 232, 145};
    return {333, 338, 597, 338, 563, 504};
}

void ui_init_deco_textboxes(void)
{
    static const char *const initial[deco_box_count] = {"255", "", "", "255"};
    for (int k = 0; k < deco_box_count; k++) {
        text_box *box = &deco_boxes[k];
        memset(box, 0, sizeof(*box));
        box->x = deco_box_left_x[k];
        box->y = 264;
        box->w = 30;
        box->margin = 1;
        box->limit = 255;
        box->placeholder = "";
        strcpy(box->text, initial[k]);
    }
}

// Only while the editor is shown: a box left focused when the player moved
// to another section must not keep the keyboard.
int ui_deco_textbox_focused(void)
{
    if (active_menu != menu_section_deco)
        return 0;
    for (const text_box &box : deco_boxes)
        if (box.focused)
            return 1;
    return 0;
}

int ui_deco_editor_blocks_mouse(void)
{
    return active_menu == menu_section_deco && deco_editor_busy;
}

static int *deco_component(int k)
{
    int *components[deco_box_count] = {&deco_r, &deco_g, &deco_b, &deco_a};
    return components[k];
}

static void deco_set_box_number(int k, int value)
{
    snprintf(deco_boxes[k].text, sizeof(deco_boxes[k].text), "%d", value);
}

// (old * (255 - a) + new * a) >> 8 per channel, over the pixel already there.
static void deco_blend_pixel(uint32_t *frame, int x, int y, int r, int g, int b, int a)
{
    if (x < 0 || x >= screen_width || y < 0 || y >= screen_height)
        return;
    uint32_t old = frame[y * screen_width + x];
    int orr = (old >> 16) & 0xFF, og = (old >> 8) & 0xFF, ob = old & 0xFF;
    orr = (orr * (255 - a) + r * a) >> 8;
    og = (og * (255 - a) + g * a) >> 8;
    ob = (ob * (255 - a) + b * a) >> 8;
    frame[y * screen_width + x] = ((uint32_t)orr << 16) | ((uint32_t)og << 8) | (uint32_t)ob;
}

static void deco_draw_field(uint32_t *frame, const deco_layout *l)
{
    for (int k = 0; k < 256; k++) {
        int last_column = -1;
        for (int j = 0; j < 360; j++) {
            int c = j * 255 / 359;
            if (c == last_column)
                continue;
            last_column = c;
            int r, g, b;
            util_convert_hsv_to_rgb(j, 255 - k, deco_v, &r, &g, &b);
            deco_blend_pixel(frame, l->field_x + c, 5 + k, r, g, b, deco_a);
        }
    }
    for (int v = 0; v < 256; v++) {
        int r, g, b;
        util_convert_hsv_to_rgb(deco_h, deco_s, v, &r, &g, &b);
        for (int i = 0; i < 10; i++)
            deco_blend_pixel(frame, l->bar_x + i, 5 + v, r, g, b, deco_a);
    }
}

static void deco_draw_markers(uint32_t *frame, const deco_layout *l, int h, int s, int v, int grey)
{
    gfx_add_pixel(frame, l->field_x + h * 255 / 359, 4, grey, grey, grey, 255);
    gfx_add_pixel(frame, l->field_x - 1, 260 - s, grey, grey, grey, 255);
    gfx_add_pixel(frame, l->bar_x - 1, v + 5, grey, grey, grey, 255);
}

static void deco_draw_picker(uint32_t *frame, const deco_layout *l, int eh, int es, int ev)
{
    gfx_fill_rect(frame, l->panel_x, 2, 276, 277, 0, 0, 0, deco_a);
    gfx_draw_rect(frame, l->panel_x, 2, 276, 277, 255, 255, 255, 255);
    gfx_draw_rect(frame, l->swatch_x, 263, 12, 12, 255, 255, 255, 255);
    gfx_draw_rect(frame, l->clear_x, 263, 26, 12, 255, 255, 255, 255);
    gfx_draw_text(frame, l->clear_x + 2, 266, "Clear", 255, 255, 255, 255);
    for (text_box &box : deco_boxes)
        ui_draw_textbox(frame, &box);
    char code[16];
    snprintf(code, sizeof(code), "0x%.8X",
             (unsigned)(deco_a << 24 | deco_r << 16 | deco_g << 8 | deco_b));
    gfx_draw_text(frame, l->code_x, 264, code, deco_r, deco_g, deco_b, deco_a);
    deco_draw_field(frame, l);
    deco_draw_markers(frame, l, deco_h, deco_s, deco_v, 255);
    deco_draw_markers(frame, l, eh, es, ev, 100);
    gfx_fill_rect(frame, l->swatch_x, 263, 12, 12, deco_r, deco_g, deco_b, deco_a);
}

// Enter in a focused box stores its number, clamped; letters give 0.
static void deco_handle_boxes(void)
{
    for (int k = 0; k < deco_box_count; k++) {
        text_box *box = &deco_boxes[k];
        if (!box->focused) {
            deco_set_box_number(k, *deco_component(k));
            continue;
        }
        deco_editor_busy = 1;
        if (input_state.key_down != key_enter)
            continue;
        long v = strtol(box->text, NULL, 10);
        *deco_component(k) = v < 0 ? 0 : v > 255 ? 255 : (int)v;
        box->focused = 0;
        if (k < 3)
            util_convert_rgb_to_hsv(deco_r, deco_g, deco_b, &deco_h, &deco_s, &deco_v);
    }
}

// The swatch and the unfocused boxes show the colour under the mouse.
static void deco_preview(uint32_t *frame, const deco_layout *l, int h, int s, int v)
{
    int r, g, b;
    util_convert_hsv_to_rgb(h, s, v, &r, &g, &b);
    gfx_fill_rect(frame, l->swatch_x, 263, 12, 12, r, g, b, 255);
    int shown[deco_box_count] = {r, g, b, 255};
    for (int k = 0; k < deco_box_count; k++)
        if (!deco_boxes[k].focused)
            deco_set_box_number(k, shown[k]);
}

static void deco_pick(int h, int s, int v)
{
    deco_h = h;
    deco_s = s;
    deco_v = v;
    util_convert_hsv_to_rgb(h, s, v, &deco_r, &deco_g, &deco_b);
    deco_editor_busy = 1;
    selected_left = TOOL_DECO_DRAW;
}

static void deco_clear_layer(uint32_t *frame)
{
    if (!ui_show_confirm_dialog(frame, "Reset Decoration Layer",
                                "Do you really want to erase everything?", "Erase"))
        return;
    for (int i = 0; i < max_parts; i++)
        parts[i].dcolour = 0;
}

static void deco_handle_picker_mouse(uint32_t *frame, const deco_layout *l, int mb, int fresh,
                                     int mx, int my)
{
    if (mx >= l->bar_x && mx <= l->bar_x + 10 && my > 4 && my < 261) {
        int v = my - 5;
        if (mb)
            deco_pick(deco_h, deco_s, v);
        deco_preview(frame, l, deco_h, deco_s, v);
    }
    if (mx >= l->field_x && mx <= l->field_x + 255 && my > 4 && my < 261) {
        int h = (mx - l->field_x) * 359 / 255, s = 260 - my;
        if (mb)
            deco_pick(h, s, deco_v);
        deco_preview(frame, l, h, s, deco_v);
    }
    if (fresh && mx > l->swatch_x - 1 && mx <= l->swatch_x + 12 && my > 262 && my < 276) {
        deco_editor_busy = 1;
        deco_on_left = !deco_on_left;
    }
    if (fresh && mx > l->clear_x - 1 && mx <= l->clear_x + 26 && my > 262 && my < 276)
        deco_clear_layer(frame);
    deco_editor_busy = 1;
}

static int deco_anim_at(int i)
{
    return parts[i].type == EL_ANIM && parts[i].frames && sim_frames_length(parts[i].frames) > 0;
}

// The frame an ANIM particle can show: within its ctype and its buffer.
static int deco_anim_clamp_frame(const particle *p, int frame)
{
    int last = sim_frames_length(p->frames) - 1;
    if (p->ctype >= 0 && p->ctype < last)
        last = p->ctype;
    return frame < 0 ? 0 : frame > last ? last : frame;
}

static void deco_anim_next_frame(int copy_previous)
{
    if (deco_anim_frame >= max_frames - 1)
        return;
    deco_anim_frame++;
    if (anim_last_frame < deco_anim_frame)
        anim_last_frame = deco_anim_frame;
    for (int i = 0; i <= last_index && i < max_parts; i++) {
        if (!deco_anim_at(i))
            continue;
        particle *p = &parts[i];
        if (p->ctype < anim_last_frame)
            p->ctype = anim_last_frame;
        int n = sim_frames_length(p->frames);
        if (copy_previous && anim_last_frame >= 1 && anim_last_frame < n)
            p->frames[anim_last_frame] = p->frames[anim_last_frame - 1];
        p->tmp2 = deco_anim_clamp_frame(p, deco_anim_frame);
    }
}

static void deco_anim_previous_frame(void)
{
    if (deco_anim_frame < 1)
        return;
    deco_anim_frame--;
    for (int i = 0; i <= last_index && i < max_parts; i++)
        if (deco_anim_at(i))
            parts[i].tmp2 = deco_anim_clamp_frame(&parts[i], deco_anim_frame);
}

// Deletes the edited frame of every ANIM particle that has it; the editor
// then shows a frame that still exists.
static void deco_anim_delete_frame(void)
{
    if (anim_last_frame <= 0)
        return;
    anim_last_frame--;
    if (deco_anim_frame > anim_last_frame)
        deco_anim_frame = anim_last_frame;
    for (int i = 0; i <= last_index && i < max_parts; i++) {
        if (!deco_anim_at(i))
            continue;
        particle *p = &parts[i];
        int n = sim_frames_length(p->frames);
        int last = p->ctype < n - 1 ? p->ctype : n - 1;
        int frame = deco_anim_frame;
        if (last >= frame && last > 0) {
            for (int k = frame; k < last; k++)
                p->frames[k] = p->frames[k + 1];
            p->frames[last] = 0;
            p->ctype = last - 1;
        }
        p->tmp2 = deco_anim_clamp_frame(p, deco_anim_frame);
    }
}

static void deco_handle_anim_keys(void)
{
    if (ui_deco_textbox_focused())
        return; // the arrows and Delete edit the box
    switch (input_state.key_down) {
    case key_right_arrow:
        deco_anim_next_frame((input_state.modifiers & mod_ctrl) != 0);
        break;
    case key_left_arrow:
        deco_anim_previous_frame();
        break;
    case key_delete:
        deco_anim_delete_frame();
        break;
    default:
        break;
    }
}

void ui_draw_deco_editor(uint32_t *frame, int mb, int mb_prev, int mx, int my)
{
    int entry_busy = deco_editor_busy;
    int eh = deco_h, es = deco_s, ev = deco_v;
    if (!mb_prev)
        deco_editor_busy = 0;
    uint32_t c = deco_colour;
    deco_a = (int)(c >> 24);
    deco_r = (int)((c >> 16) & 0xFF);
    deco_g = (int)((c >> 8) & 0xFF);
    deco_b = (int)(c & 0xFF);

    for (int k = 0; k < deco_box_count; k++) {
        ui_handle_textbox(mx, my, mb, mb_prev, &deco_boxes[k]);
        deco_boxes[k].x = deco_on_left ? deco_box_left_x[k] : deco_box_right_x[k];
    }
    if (deco_anim_frame < 0 || deco_anim_frame >= max_frames)
        deco_anim_frame = 0;
    char line[64];
    gfx_draw_text(frame, 2, 388, "Welcome to the decoration editor v.4 (by tallow29/orwen5)", 255,
                  255, 255, 255);
    snprintf(line, sizeof(line), "Frame %i/%i", deco_anim_frame + 1, max_frames);
    gfx_draw_text(frame, 2, 399, line, 255, 255, 255, 255);

    deco_layout l = deco_get_layout();
    if (!decobox_hidden)
        deco_draw_picker(frame, &l, eh, es, ev);
    deco_handle_boxes();
    gfx_draw_rect(frame, 295, 389, 25, 12, 255, 255, 255, 255);
    gfx_draw_text(frame, 297, 392, decobox_hidden ? "Show" : "Hide", 255, 255, 255, 255);

    int fresh = mb && !mb_prev;
    int in_picker = !decobox_hidden && mx >= l.panel_x && mx <= l.panel_x + 274 && my >= 2 &&
                    my <= 277 && (!mb || entry_busy);
    if (in_picker)
        deco_handle_picker_mouse(frame, &l, mb, fresh, mx, my);
    else if (fresh && mx > 294 && mx < 321 && my > 388 && my < 402 && zoom_state == 0)
        decobox_hidden = !decobox_hidden;

    deco_handle_anim_keys();
    if (zoom_select)
        decobox_hidden = 1;
    deco_colour = (uint32_t)deco_a << 24 | (uint32_t)deco_r << 16 | (uint32_t)deco_g << 8 |
                  (uint32_t)deco_b;
}
