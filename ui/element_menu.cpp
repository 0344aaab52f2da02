// The element menu: counting, the item rows with their marks and scrolling,
// the menu bar, the old menu's pop-ups and the frame loop's menu step.
//
// Rows are laid out right to left from their start, 31 pixels per item (a
// 26-pixel button and a gap). An item is reported under the mouse only when
// no button was down in the previous frame, so a drag never selects.
#include "ui/element_menu.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "app/mouse_input.h"
#include "base/util.h"
#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/hud/hud.h"
#include "render/menu_buttons.h"
#include "render/primitives.h"
#include "render/window.h"
#include "sim/element_table.h"
#include "sim/wall_table.h"
#include "ui/bottom_bar.h"
#include "ui/deco_editor.h"
#include "ui/event_pump.h"
#include "ui/item_descriptions.h"
#include "ui/menu_actions.h"
#include "ui/property_dialog.h"
#include "ui/ui_state.h"

// Lists, draws and hit-tests the items of a menu section and passes clicks on. menu_handle_frame
// picks the new or the old layout, and both go through menu_run_row, which draws the row,
// describes the hovered item and handles the click. The old layout can also open a section pop-up,
// which repeats those steps in a modal loop of its own. Hover, fade and the last shown section
// live in globals that persist between frames. menu_count_items must have run before the old
// menu's pop-ups, because their size and position come from the stored counts.
enum {
    item_step = 31,
    row_start_x = 577,
    row_y = 385,
    old_row_start_x = 572,
    old_row_wrap_x = 87,
    scroll_width = 595,
    life_section = 12,
    tools_section = 13,
};

// Takes only the two favourite sections and the HUD section, so that the favourites button can
// return to whichever of them was shown last.
int last_drawn_menu;
int old_menu;
int alt_section;
int recent_tools[recent_tool_count] = {300, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9,
                                       10, 11, 12, 13, 14, 15, 16, 17};
// The number of entries at the end of recent_tools that are painted as pinned.
int fav_pinned;
int hud_group;
int menu_hovered = -1;
// Not reset when the mouse leaves an item, so the description still has something to show.
int menu_last_hovered = -1;
// Stays within 0 to 51; see update_fade.
int menu_fade;

static int held_ctrl_alt(void)
{
    // Only the left Alt key counts.
    return (input_state.modifiers & mod_lalt) && (input_state.modifiers & mod_ctrl);
}

static int held_shift_ctrl(void)
{
    return (input_state.modifiers & mod_shift) && (input_state.modifiers & mod_ctrl);
}

static int sections_shown(void)
{
    // Never returns 0, which the layout code relies on when it divides 192 and 384 by the result.
    if (visible_sections < 1)
        return 1;
    return visible_sections > menu_section_count ? menu_section_count : visible_sections;
}

void menu_count_items(void)
{
    // Every count is rebuilt, so repeated calls never accumulate.
    for (int s = 0; s < menu_section_count; s++)
        menu_sections[s].count = 0;
    // These four sections get fixed starting counts, since their items aren't elements. An element
    // whose menusection names one of them is still added on top in the loop.
    menu_sections[0].count = 27;
    menu_sections[life_section].count = 24;
    menu_sections[tools_section].count = 9;
    menu_sections[menu_section_favorite].count = 18;
    for (int t = 0; t < element_count; t++) {
        const element_props *e = &element_table[t];
        int listed = e->menu != 0 || (show_hidden && e->enabled != 0);
        if (listed && menu_section_valid(e->menusection))
            menu_sections[e->menusection].count++;
    }
}

// 1 when element t is listed in its section's row.
static int element_listed(int t, int section)
{
    const element_props *e = &element_table[t];
    return e->menusection == section && (e->menu == 1 || (show_hidden && e->enabled == 1));
}

// The items of a section in drawing order; returns their number.
static int section_items(int section, int *ids)
{
    int n = 0;
    switch (section) {
    case 0:
        for (int c = wall_first + tool_code_offset; c <= wall_last + tool_code_offset; c++)
            if (!util_is_brush_tool(c) && !util_is_deco_tool(c))
                ids[n++] = c;
        break;
    case life_section:
        // The rule number sits above the low 8 bits of the id: rule 3 becomes EL_LIFE + 768.
        for (int r = 0; r < menu_life_rule_count; r++)
            ids[n++] = EL_LIFE + (r << 8);
        break;
    case tools_section:
        for (int c = wall_first + tool_code_offset; c <= wall_last + tool_code_offset; c++)
            if (util_is_brush_tool(c))
                ids[n++] = c;
        break;
    case menu_section_favorite:
        for (int k = 0; k < recent_tool_count; k++)
            ids[n++] = recent_tools[k];
        break;
    case menu_section_deco:
        for (int c = TOOL_DECO_DRAW; c <= TOOL_DECO_SMDG; c++)
            ids[n++] = c;
        break;
    case menu_section_favorite2:
        // Starts at the second id, so option_item_first itself isn't listed.
        for (int id = option_item_first + 1; id < option_item_first + option_item_count; id++)
            ids[n++] = id;
        break;
    case menu_section_hud:
        // The first HUD item is listed whatever the group, followed by the rows of the group in
        // hud_group.
        ids[n++] = hud_item_first;
        for (int row = 1; row < hud_item_count; row++)
            if (hud_menu_items[row].group == hud_group)
                ids[n++] = hud_item_first + row;
        break;
    default:
        for (int t = 0; t < element_count; t++)
            if (element_listed(t, section))
                ids[n++] = t;
        break;
    }
    return n;
}

static int section_scrolls(int section)
{
    return !old_menu && ((section >= 1 && section <= 12) || section == 16 ||
                         section == menu_section_hud);
}

int menu_get_scroll_offset(int width, int mx, int y)
{
    // Maps the mouse position to a shift of the row and draws the scroll bar for it. The shift is
    // (width - 595) * (p - 595) / 595. For 38 items, 1178 pixels wide, and the mouse at 298 it is
    // -291, and since callers subtract it the row moves 291 pixels right. At p = 595 the shift is
    // 0 and the division by zero is avoided.
    int p = mx < 15 ? 15 : mx > 612 ? 612 : mx;
    int offset = 0;
    if (p != scroll_width) {
        float k = (float)scroll_width / (float)(p - scroll_width);
        offset = (int)((float)(width - scroll_width) / k);
    }
    // The bar gets shorter as the row gets wider: a width of 1178 gives a bar of 302 pixels. With
    // the mouse at 612 its start would be 317, so the limit below pulls it back to 310 and it ends
    // at 612.
    int len = width > 0 ? 356409 / width : 0;
    int bar_x = (int)(p * (612 - len) * 0.0016750419);
    if (bar_x + len >= 613)
        bar_x = 612 - len;
    gfx_fill_rect(video_buffer, bar_x, y + 19, len, 3, 200, 200, 200, 255);
    return offset;
}

static void draw_frame(int x, int y, int r, int g, int b)
{
    gfx_draw_rect(video_buffer, x - 1, y - 1, 29, 17, r, g, b, 255);
}

static void draw_selection_mark(int id, int x, int y)
{
    // One frame at most is drawn: left wins over right, and right over alt. An alt selection of 0
    // means none, so item 0 never gets the cyan frame.
    if (id == selected_left)
        draw_frame(x, y, 255, 55, 55);
    else if (id == selected_right)
        draw_frame(x, y, 55, 55, 255);
    else if (id == selected_alt && selected_alt > 0)
        draw_frame(x, y, 0, 255, 255);
}

static int hud_slot_marked(int id)
{
    int row = id - hud_item_first;
    // Rows 0 to 4 have no layout slot, so row 5 belongs to hud_layout[0]. Names containing '#' are
    // never marked.
    if (row <= 4 || row >= hud_item_count || strchr(hud_menu_items[row].name, '#'))
        return 0;
    return hud_layout[row - 5] != 0;
}

static void draw_marks(int section, int id, int x, int y, int hovered)
{
    // The option and HUD sections return early, so the left, right and alt selections aren't shown
    // on their items.
    if (section == menu_section_favorite2) {
        if (hovered)
            draw_frame(x, y, 255, 55, 55);
        return;
    }
    if (section == menu_section_hud) {
        if (hovered)
            draw_frame(x, y, 255, 55, 55);
        if (hud_slot_marked(id))
            draw_frame(x, y, 55, 55, 255);
        return;
    }
    if (hovered) {
        // Frames are painted over each other and the last one is what shows. A held key pair
        // replaces the red frame and skips the selection mark; without one, a hovered item that is
        // also the right selection ends up blue.
        draw_frame(x, y, 255, 55, 55);
        if (held_ctrl_alt()) {
            draw_frame(x, y, 0, 255, 255);
            return;
        }
        if (held_shift_ctrl()) {
            draw_frame(x, y, 0, 255, 0);
            return;
        }
    }
    draw_selection_mark(id, x, y);
}

// Where a section's row starts.
static void row_origin(int section, int *x, int *y)
{
    if (old_menu && section < menu_section_favorite) {
        int v = sections_shown();
        // Sixteen items fit in a row, as x goes from 572 down to 107 before the next step passes
        // 87. A count of 27 needs 2 rows, 36 pixels, and the block is centred on the section's
        // icon band.
        int rows_h = (int)(ceilf((float)menu_sections[section].count * 0.0625f) * 18.0f);
        *x = old_row_start_x;
        *y = 192 / v - rows_h / 2 + section * (384 / v) + 11;
        return;
    }
    *x = row_start_x;
    *y = row_y;
}

static void update_fade(int hovered)
{
    // While hovered the value climbs by 2 and is capped at 51, then swings between 49 and 51. With
    // nothing hovered it falls by 2 a frame, so a full fade takes 26 frames.
    if (hovered) {
        if (menu_fade <= 50)
            menu_fade += 2;
        else if (menu_fade == 51)
            menu_fade -= 2;
    } else {
        menu_fade -= 2;
    }
    if (menu_fade < 0)
        menu_fade = 0;
    if (menu_fade > 51)
        menu_fade = 51;
}

int menu_draw_section_items(int mx, int my, int mb, int mb_prev, int section)
{
    // Draws one section's items and returns the id under the mouse, or -1 for none or for an
    // invalid section. The id doesn't depend on whether a button has just gone down, so the caller
    // can use it for the click.
    if (!menu_section_valid(section))
        return -1;
    if (section == menu_section_favorite || section == menu_section_favorite2 ||
        section == menu_section_hud)
        last_drawn_menu = section;
    if (section == menu_section_deco)
        ui_draw_deco_editor(video_buffer, mb, mb_prev, mx, my);

    int ids[element_count + 1];
    int n = section_items(section, ids);
    int x, y;
    row_origin(section, &x, &y);
    int offset = 0;
    // 19 items are 589 pixels wide and fit; from 20 items, 620 pixels, the row follows the mouse.
    if (section_scrolls(section) && n * item_step > scroll_width)
        offset = menu_get_scroll_offset(n * item_step, mx, y);
    int wraps = old_menu && section < menu_section_favorite;
    int under = -1;
    for (int k = 0; k < n; k++, x -= item_step) {
        if (wraps && x < old_row_wrap_x) {
            y += 19;
            x = old_row_start_x;
        }
        int bx = x - offset;
        // Items shifted out of view are skipped for hit-testing as well as drawing, while x still
        // advances in the loop header.
        if (bx < 0 || bx > tool_button_last_x)
            continue;
        int id = ids[k];
        gfx_draw_tool_button(video_buffer, bx, y, id, menu_item_colour(id));
        int hovered = mb_prev == 0 && mx >= bx + 1 && mx <= bx + 26 && my >= y && my <= y + 14;
        if (hovered)
            under = id;
        draw_marks(section, id, bx, y, hovered);
        if (section == menu_section_favorite && k >= recent_tool_count - fav_pinned)
            gfx_fill_rect(video_buffer, bx, y, 27, 15, 0, 0, 255, 127);
    }
    // Opened after the loop, so the row is completely drawn when the dialog starts. An item is
    // only found when no button was down before, so holding the button doesn't open it again.
    if (section == tools_section && under == TOOL_PROP && mb && !mb_prev)
        ui_show_property_dialog(video_buffer);
    update_fade(under != -1);
    return under;
}

// One frame of a row: items, hover, description and click; with_filter
// also runs the Ctrl+Alt choice of the specific-delete section.
static void menu_run_row(int section, int mb, int mb_prev, int mx, int my, int with_filter)
{
    // Reset every frame, so the section picked with Ctrl+Alt below lasts only while the keys are
    // held over the column.
    if (with_filter)
        alt_section_shown = alt_section;
    menu_hovered = menu_draw_section_items(mx, my, mb, mb_prev, section);
    if (menu_hovered != -1)
        menu_last_hovered = menu_hovered;
    if (with_filter && mx > 612 && mb_prev == 0 && held_ctrl_alt() && section > 0 &&
        section < sections_shown())
        alt_section_shown = section;
    // With nothing hovered the last item is described again, which keeps its text available during
    // the fade.
    menu_draw_description(menu_hovered != -1 ? menu_hovered : menu_last_hovered, section);
    menu_handle_item_click(mb, menu_hovered);
}

void menu_handle_bar(uint32_t *frame, int section, int mb, int mb_prev, int mx, int my)
{
    (void)frame;
    menu_run_row(section, mb, mb_prev, mx, my, 1);
}

static int section_button_top(int i)
{
    // Buttons are stacked upwards from the bottom: the last one is always at row 392. With 16
    // sections the first is at 152.
    return (i + 24 - sections_shown()) * 16 + 24;
}

static int popup_button_y(int s)
{
    int v = sections_shown();
    return 192 / v + s * (384 / v) + 3;
}

void menu_show_section_popup(uint32_t *frame, int s)
{
    if (s < 0 || s >= menu_section_favorite)
        return;
    // Holds the darkened frame. Each pass draws translucent fills over the frame, which would grow
    // darker every time if it weren't restored from here.
    uint32_t *copy = (uint32_t *)malloc(sizeof(uint32_t) * screen_words);
    if (!copy)
        return;
    int v = sections_shown();
    int count = menu_sections[s].count;
    int rows = (int)ceilf((float)count / 16.0f);
    // The width is 31 pixels per item, up to 16 items. A section of 20 gives e = 496, 2 rows and h
    // = 36, so the box starts at x = 95.
    float ef = (float)count * 31.0f;
    int e = (int)(ef < 0.0f ? 0.0f : ef > 496.0f ? 496.0f : ef);
    int h = rows * 18;
    int top = 192 / v + s * (384 / v) + 6 - h / 2;
    int by = popup_button_y(s);

    gfx_fill_rect(frame, -1, -1, 613, 424, 0, 0, 0, 192);
    memcpy(copy, frame, sizeof(uint32_t) * screen_words);
    active_menu = s;
    int prev = 0;
    int quit = ui_wait_for_release(&prev);
    // Starts from 0 so that the first pass can already find a hovered item.
    prev = 0;
    while (!quit && !ui_poll_events()) {
        alt_section_shown = alt_section;
        int mx, my;
        int mb = ui_get_mouse(&mx, &my);
        gfx_fill_rect(frame, 591 - e, top - 5, e + 16, 19 * rows + 16, 0, 0, 0, 100);
        gfx_draw_rect(frame, 591 - e, top - 5, e + 16, 19 * rows + 16, 255, 255, 255, 255);
        gfx_fill_rect(frame, 609, by, 15, 14, 0, 0, 0, 100);
        int cyan = s == alt_section_shown && s != 0;
        gfx_draw_rect(frame, 608, by, 16, 14, cyan ? 0 : 255, 255, 255, 255);
        gfx_draw_rect(frame, 607, by + 1, 1, 12, 0, 0, 0, 255);
        menu_hovered = menu_draw_section_items(mx, my, mb, prev, s);
        if (menu_hovered != -1)
            menu_last_hovered = menu_hovered;
        if (prev == 0 && mx > 612 && held_ctrl_alt() && s > 0 && s < v)
            alt_section_shown = s;
        menu_draw_description(menu_hovered != -1 ? menu_hovered : menu_last_hovered, s);
        gfx_blit_screen(0, 0, screen_width, screen_height, frame, screen_width);
        // Restored right after the blit and before any exit, so the frame is left darkened but
        // without the box.
        memcpy(frame, copy, sizeof(uint32_t) * screen_words);
        // There is no test on the right, because the section's icon lies there and the mouse must
        // be able to rest on it. Leaving closes the pop-up before the click is handled, so a click
        // outside selects nothing.
        if (mx < 591 - e || my < top - 5 || my > top + h + 13)
            break;
        menu_handle_item_click(mb, menu_hovered);
        if (input_state.key_down == key_enter || input_state.key_down == key_escape)
            break;
        prev = mb;
    }
    ui_wait_for_release(&prev);
    free(copy);
}

// The new menu's column: quick options, section buttons, hover selection.
static void menu_new_layout(int mb, int mb_prev, int mx, int my)
{
    int v = sections_shown();
    ui_draw_quick_options(video_buffer, mb, mb_prev, mx, my);
    for (int s = 0; s < v; s++)
        gfx_draw_section_button(video_buffer, s, active_menu);
    // Sections change by hovering alone, and not while a button is held, so a stroke drawn into
    // the column doesn't switch the menu.
    if (!mb && mx >= 610 && mx <= 627) {
        for (int s = 0; s < v; s++) {
            int top = section_button_top(s);
            if (my < top || my > top + 14)
                continue;
            // Hovering the favourites button goes back to the options or HUD section if that was
            // the last one drawn, instead of dropping to the plain favourites.
            int special = last_drawn_menu == menu_section_favorite2 ||
                          last_drawn_menu == menu_section_hud;
            active_menu = (special && s == menu_section_favorite) ? last_drawn_menu : s;
        }
    }
    menu_run_row(active_menu, mb, mb_prev, mx, my, 1);
}

static void menu_old_layout(int mb, int mb_prev, int mx, int my)
{
    int v = sections_shown();
    // The bottom row shows the active section only from the deco section up; for the others it
    // shows the favourites, and their items appear in pop-ups.
    int row = active_menu >= menu_section_deco ? active_menu : menu_section_favorite;
    menu_run_row(row, mb, mb_prev, mx, my, 0);
    int icons = v < menu_section_favorite ? v : menu_section_favorite;
    for (int s = 0; s < icons; s++)
        gfx_draw_text(video_buffer, 613, 192 / v + s * (384 / v) + 5, menu_sections[s].icon, 255,
                      255, 255, 255);
    if (mb || mx < 613 || mx > 627)
        return;
    for (int s = 0; s < icons; s++) {
        int y0 = popup_button_y(s);
        if (my >= y0 && my <= y0 + 13) {
            menu_show_section_popup(video_buffer, s);
            // The pop-up has run its whole loop by now, and mx and my are from before it, so no
            // further icon is tested with them.
            return;
        }
    }
}

void menu_handle_frame(void)
{
    // The section may come from a script, a save or the preferences.
    if (!menu_section_valid(active_menu))
        active_menu = 0;
    // The layouts work on copies of the mouse state, so a pop-up that polls inside one of them
    // can't change the values used for the rest of the frame.
    int mb = mouse_buttons, mb_prev = mouse_buttons_prev;
    if (old_menu)
        menu_old_layout(mb, mb_prev, mouse_x, mouse_y);
    else
        menu_new_layout(mb, mb_prev, mouse_x, mouse_y);
}
