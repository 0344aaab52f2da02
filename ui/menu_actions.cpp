// Menu item actions and the Favorite row.
//
// recent_tools: entry 0 is always 300 (MORE); entries 1 .. B (B = 18 -
// fav_pinned) are recently used tools, oldest first; entries B + 1 .. 18 are
// pinned, the last pinned at 18. Only the pinned part is saved.
#include "ui/menu_actions.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/app_state.h"
#include "app/frame_loop.h"
#include "app/prefs.h"
#include "render/frame_buffer.h"
#include "render/hud/hud.h"
#include "render/render_state.h"
#include "save/save_state.h"
#include "script/embedded_code.h"
#include "sim/element_table.h"
#include "sim/sim_state.h"
#include "ui/element_menu.h"
#include "ui/item_descriptions.h"
#include "ui/text_input.h"
#include "ui/ui_state.h"

// Turns a click on a menu item into its effect. menu_handle_item_click sorts the id into options,
// HUD items or tools and passes it to the handler for that kind and button. Options and HUD items
// change global settings, some after asking for a number, and the preferences are written
// afterwards. Tool clicks set the selected tool and reorder recent_tools; with Shift and Ctrl they
// can instead move the border between its recent and pinned parts.
enum {
    button_left = 1,
    button_right = 4,
    last_recent = recent_tool_count - 1, // 18
    answer_bound = 1000000000,
    fire_hconduct_realistic = 1,
    fire_hconduct_normal = 88,
};

static int held_ctrl_alt(void)
{
    return (input_state.modifiers & mod_lalt) && (input_state.modifiers & mod_ctrl);
}

static int held_shift_ctrl(void)
{
    return (input_state.modifiers & mod_shift) && (input_state.modifiers & mod_ctrl);
}

// Bounded so that the callers' arithmetic (adding 273, seconds to
// milliseconds) cannot overflow.
int menu_read_answer(const char *answer)
{
    if (!answer)
        return 0;
    // Reads leading digits, so "12abc" gives 12. strtoll saturates on overflow, so a far longer
    // number still ends up at the bound.
    long long v = strtoll(answer, NULL, 10);
    if (v > answer_bound)
        v = answer_bound;
    if (v < -answer_bound)
        v = -answer_bound;
    return (int)v;
}

// Asks for a number; the answer's leading decimal number, 0 when none.
static int ask_number(const char *title, const char *prompt, const char *initial)
{
    char *answer = ui_show_text_input_dialog(video_buffer, title, prompt, initial, NULL);
    int v = menu_read_answer(answer);
    free(answer);
    return v;
}

// C's % keeps the sign of v, so -1 % 3 is -1; adding m makes it 2. m must be positive.
static int positive_mod(int v, int m)
{
    v %= m;
    return v < 0 ? v + m : v;
}

// The low three bits fill up as 0, 1, 3, 7 and then clear; other combinations also go to 0. The
// bits above are kept, among them 0x8, which item 312 toggles.
static void step_find_mode(void)
{
    int low = find_mode & 0x7;
    int next = low == 0 ? 0x1 : low == 0x1 ? 0x3 : low == 0x3 ? 0x7 : 0;
    find_mode = (find_mode & ~0x7) | next;
}

// Ends at 3 or 5, as 4 is skipped: 3 gives c = 1, hence 4 and then 5; 5 gives c = 0, hence 3.
static void step_save_mode(void)
{
    int c = positive_mod(save_mode + 1, 3);
    save_mode = c + 3;
    if (save_mode % 3 == 1)
        save_mode = c + 4;
}

static void step_date_format(void)
{
    if (date_format < 0 || date_format > 11)
        date_format = 7;
    // Cycles within 0..5 or 6..11, so 5 returns to 0 and 11 to 6. The right click is what crosses
    // between the halves.
    if (date_format % 6 == 5)
        date_format -= 5;
    else
        date_format++;
}

static void ask_autosave(void)
{
    int seconds = ask_number("Autosave", "Input number of seconds between saves, 0 = off", "");
    autosave = seconds < 0 ? 0 : seconds;
}

static void option_left_click(int id)
{
    switch (id) {
    case 300: active_menu = menu_section_favorite2; break;
    case 301: active_menu = menu_section_favorite; break;
    case 302:
        hud_style = hud_style == 1 ? 0 : 1;
        hud_select_layout();
        break;
    case 303: step_find_mode(); break;
    case 304: show_stats = !show_stats; break;
    case 305: msrotation = !msrotation; break;
    case 306: heatmode = positive_mod(heatmode + 1, 3); break;
    case 307: step_save_mode(); break;
    case 308: script_embed_code_file(); break;
    case 309: active_menu = menu_section_hud; break;
    case 310: ask_autosave(); break;
    case 311:
        realistic = !realistic;
        element_table[EL_FIRE].hconduct = realistic ? fire_hconduct_realistic : fire_hconduct_normal;
        elem_sync_compact();
        break;
    case 312: find_mode ^= 0x8; break;
    case 313: step_date_format(); break;
    case 314:
        show_hidden = !show_hidden;
        menu_count_items();
        break;
    default: break;
    }
}

static void option_right_click(int id)
{
    if (id == 306) {
        heatmode = 2;
        // Answers are in Celsius and stored 273 higher; an empty answer counts as 0 and stores
        // 273.
        heat_scale_min = ask_number("Manual Heat Display", "Enter a Minimum Temperature in Celcius",
                                    "") + 273;
        heat_scale_max = ask_number("Manual Heat Display", "Enter a Maximum Temperature in Celcius",
                                    "") + 273;
    } else if (id == 313) {
        // Swaps the halves while keeping the layout, for example 2 and 8.
        date_format = date_format < 6 ? date_format + 6 : date_format - 6;
    }
}

// The stored layout that the current one was selected from.
static int *layout_in_use(void)
{
    if (hud_style == 1)
        return debug_mode ? hud_moddebug : hud_modnormal;
    return debug_mode ? hud_debug : hud_normal;
}

// Row 0 goes back, from a group to the top or from there to the menu section; rows 1..3 open a
// group, row 4 resets the layouts, and row 5 onward edits slot row - 5.
static void hud_item_click(int id)
{
    int row = id - hud_item_first;
    if (row == 0) {
        if (hud_group != 0)
            hud_group = 0;
        else
            active_menu = menu_section_favorite2;
        return;
    }
    if (row <= 3) {
        hud_group = row;
        return;
    }
    if (row == 4) {
        hud_reset_layouts();
        hud_select_layout();
        return;
    }
    int k = row - 5;
    const hud_menu_item *item = &hud_menu_items[row];
    // A '#' in the item's name marks a slot holding a number; the others switch between 0 and 1.
    if (strchr(item->name, '#')) {
        char initial[16];
        snprintf(initial, sizeof(initial), "%i", hud_layout[k]);
        hud_layout[k] = ask_number(item->name, "Enter number of decimal places", initial);
    } else {
        hud_layout[k] = hud_layout[k] ? 0 : 1;
    }
    // Copies the edit back into the stored layout, or the next hud_select_layout would lose it.
    memcpy(layout_in_use(), hud_layout, sizeof(int) * hud_slots);
}

// Corrects fav_pinned itself, not just the result, so that positions computed from it stay inside
// recent_tools.
static int pinned_count(void)
{
    if (fav_pinned < 0)
        fav_pinned = 0;
    if (fav_pinned > last_recent)
        fav_pinned = last_recent;
    return fav_pinned;
}

// The last position 1..18 holding the id, 1 when none does.
static int recent_index(int id)
{
    // Searching from the end finds a pinned copy before a recent one. With no match, 1 is the
    // oldest recent entry, the one to be dropped.
    for (int k = last_recent; k >= 1; k--)
        if (recent_tools[k] == id)
            return k;
    return 1;
}

// Closes the gap at idx and puts id at target: from 3 to 6, entries 4..6 move to 3..5. Target 0
// leaves the row unchanged.
static void recent_place(int id, int idx, int target)
{
    if (target > idx) {
        memmove(&recent_tools[idx], &recent_tools[idx + 1], sizeof(int) * (size_t)(target - idx));
        recent_tools[target] = id;
    } else if (target != 0) {
        recent_tools[target] = id;
    }
}

// A recent tool becomes the newest recent one and a pinned tool the last pinned one. When all 18
// are pinned, 0 keeps their order, and also protects entry 1 when the id was not found.
static int recent_target(int idx, int b)
{
    if (idx <= b)
        return b;
    return fav_pinned == last_recent ? 0 : last_recent;
}

static void tool_left_click(int id)
{
    int pinned = pinned_count();
    int b = last_recent - pinned;
    int idx = recent_index(id);
    int shift_ctrl = held_shift_ctrl();
    // Pinning moves the tool to 18 and the border down by one. With 2 pinned and the tool at 10,
    // entries 11..18 move to 10..17 and the pinned part becomes 16..18.
    int pin = shift_ctrl && pinned <= 17 && idx < b;
    int target = pin ? last_recent : recent_target(idx, b);
    recent_place(id, idx, target);
    // This also takes idx == b, where nothing has to move: raising the count alone turns that
    // entry into the first pinned one. The tool is not selected.
    if (shift_ctrl && pinned <= 17 && idx <= b) {
        fav_pinned = pinned + 1;
        prefs_write(0);
        return;
    }
    selected_left = id;
    last_selected_tool = id;
    menu_fade = 51;
}

static void tool_right_click(int id)
{
    int pinned = pinned_count();
    int b = last_recent - pinned;
    int idx = recent_index(id);
    // Unpinning moves the tool to the front of the pinned part, then shrinks that part. With 3
    // pinned and the tool at 18, entries 16 and 17 move up, it lands at 16, and 16 becomes the
    // newest recent entry.
    if (idx > b && held_shift_ctrl() && pinned > 0 && active_menu == menu_section_favorite) {
        int first = recent_tool_count - pinned;
        memmove(&recent_tools[first + 1], &recent_tools[first], sizeof(int) * (size_t)(idx - first));
        recent_tools[first] = id;
        fav_pinned = pinned - 1;
        prefs_write(0);
        return;
    }
    selected_right = id;
    last_selected_tool = id;
    menu_fade = 51;
    recent_place(id, idx, recent_target(idx, b));
}

static int is_option_item(int id)
{
    return id >= option_item_first && id <= option_item_first + option_item_count;
}

static int is_hud_item(int id)
{
    return id >= hud_item_first && id < hud_item_first + hud_item_count;
}

void menu_handle_item_click(int buttons, int id)
{
    if (buttons != button_left && buttons != button_right)
        return;
    if (id == -1) {
        // With no item under the mouse, Ctrl+Alt picks the whole section shown. selected_alt and
        // alt_section exclude each other: setting one puts -1 in the other.
        if (held_ctrl_alt() && alt_section_shown >= 0) {
            selected_alt = -1;
            alt_section = alt_section_shown;
        }
        return;
    }
    // Options and HUD layouts persist: the preferences follow every change.
    if (is_option_item(id)) {
        if (buttons == button_left)
            option_left_click(id);
        else
            option_right_click(id);
        prefs_write(0);
        return;
    }
    // A right click on a HUD item does nothing, but it ends here so that the id is not taken for a
    // tool.
    if (is_hud_item(id)) {
        if (buttons == button_left) {
            hud_item_click(id);
            prefs_write(0);
        }
        return;
    }
    // Tested after options and HUD items, so those react as usual even with Ctrl+Alt held.
    if (held_ctrl_alt()) {
        selected_alt = id;
        alt_section = -1;
        return;
    }
    if (buttons == button_left)
        tool_left_click(id);
    else
        tool_right_click(id);
}
