// The description line under the menu, the date formatters and the
// display presets.
#include "ui/item_descriptions.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "app/frame_loop.h"
#include "app/prefs.h"
#include "base/util.h"
#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/hud/hud.h"
#include "render/render_modes.h"
#include "render/render_state.h"
#include "save/save_state.h"
#include "sim/element_table.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"
#include "ui/element_menu.h"
#include "ui/ui_state.h"

// Draws the fading description line of the menu, words dates in the user's chosen form and applies
// the numbered display presets. For the line, the item id is resolved to a fixed table text or to
// one built in a buffer of the drawing call, with the current setting added for options. Date
// formatting has two stages: the first compares the moment with the present to decide which parts
// appear, the second words them by date_format. The option line for the date form runs an example
// through that same path. Presets stand apart: they overwrite the shared colour and mode settings,
// then refresh the renderer and write the preferences.
int date_format = 7;

enum { option_text_size = 512, date_example = 1300000000, find_alt_look = 0x8 };

// --- Dates -------------------------------------------------------------------

static int format_in_range(void)
{
    // Out-of-range values act as 7, so the remainders taken from the format are never negative.
    return date_format >= 0 && date_format <= 11 ? date_format : 7;
}

static void add(char *out, const char *text)
{
    util_append_text(out, date_text_size, text);
}

// Each part is shown or not as decided by the caller; date_format gives
// their form.
static void format_parts(char *out, const struct tm *t, int show_date, int show_year,
                         int show_time)
{
    // The number packs three choices: fmt % 3 picks the date order, fmt % 6 below 3 adds the
    // weekday, and fmt below 6 keeps the time on days other than today. Format 7 gives "Sun
    // 3/13/11", format 0 "Sun Mar 13 2011 7:06:40 AM".
    int fmt = format_in_range();
    char piece[64];
    const char *stamp = asctime(t); // "Sun Mar 13 07:06:40 2011\n"
    if (show_date) {
        if (fmt % 6 < 3 && stamp) {
            snprintf(piece, sizeof(piece), "%.4s", stamp);
            add(out, piece);
        }
        // The "%.4s" pieces include the blank after the weekday or month name, so no separator is
        // added here.
        if (fmt % 3 == 1)
            snprintf(piece, sizeof(piece), "%i/%i", t->tm_mon + 1, t->tm_mday);
        else if (fmt % 3 == 2)
            snprintf(piece, sizeof(piece), "%i/%i", t->tm_mday, t->tm_mon + 1);
        else
            snprintf(piece, sizeof(piece), "%.4s%i", stamp ? stamp + 4 : "", t->tm_mday);
        add(out, piece);
    }
    if (show_year) {
        int year = t->tm_year + 1900;
        // A year without a date before it is written in full.
        if (!out[0])
            snprintf(piece, sizeof(piece), "%i", year);
        else if (fmt % 3)
            snprintf(piece, sizeof(piece), "/%i", year % 100);
        else
            snprintf(piece, sizeof(piece), " %i", year);
        add(out, piece);
    }
    if (show_time) {
        // Hours 0 and 12 both read 12, and 13 reads 1; AM or PM tells them apart.
        int hour = t->tm_hour % 12 == 0 ? 12 : t->tm_hour % 12;
        snprintf(piece, sizeof(piece), "%s%i:%.2i:%.2i %s", out[0] ? " " : "", hour, t->tm_min,
                 t->tm_sec, t->tm_hour < 12 ? "AM" : "PM");
        add(out, piece);
    }
}

// For date, year and time_part, 0 hides the part, 1 forces it and any other value lets the present
// decide. The caller frees *out, which is NULL if the allocation failed and an empty string if a
// time could not be converted.
void ui_format_date_time(const char *text, char **out, int date, int year, int time_part)
{
    *out = (char *)calloc(date_text_size, 1);
    if (!*out)
        return;
    // NULL or text without leading digits counts as second 0 of the Unix epoch.
    time_t when = (time_t)strtoll(text ? text : "0", NULL, 10);
    time_t now = time(NULL);
    struct tm w, n;
    if (!localtime_r(&when, &w) || !localtime_r(&now, &n))
        return;
    int same_year = w.tm_year == n.tm_year;
    int today = same_year && w.tm_yday == n.tm_yday;
    // With all three flags at 2, a moment today shows only its time, an earlier day this year adds
    // the date but no year, and another year shows both.
    int show_date = date == 1 || (date != 0 && !today);
    int show_year = year == 1 || (year != 0 && !same_year);
    int show_time = time_part == 1 || (time_part != 0 && (format_in_range() < 6 || today));
    format_parts(*out, &w, show_date, show_year, show_time);
}

void ui_format_date_time_short(const char *text, char **out)
{
    ui_format_date_time(text, out, 2, 2, 2);
}

// --- The description line -------------------------------------------------

static const char *on_off(int v)
{
    return v ? "on" : "off";
}

// The item must lie in the option range, since it indexes option_items unchecked; item_text tests
// that first. The fixed description goes in before the switch, and cases either append the setting
// or rewrite the whole line.
static void option_text(char *out, int item)
{
    const char *d = option_items[item - option_item_first].description;
    snprintf(out, option_text_size, "%s", d);
    switch (item) {
    case 302:
        util_append_text(out, option_text_size, hud_style == 1 ? "alternate HUD" : "original HUD");
        break;
    case 305: util_append_text(out, option_text_size, on_off(msrotation)); break;
    case 306:
        // Both formats take the same three arguments, so one call serves them. Subtracting 273
        // turns the scale limits from kelvin to Celsius: 373 shows as 100C.
        if (heatmode == 0)
            util_append_text(out, option_text_size, "normal: -273.15C - 9725.85C");
        else
            snprintf(out, option_text_size, heatmode == 1 ? "%sautomatic: %iC - %iC" : "%smanual: %iC - %iC",
                     d, heat_scale_min - 273, heat_scale_max - 273);
        break;
    case 307: {
        static const char *const versions[3] = {"Orwen's Mod ver. 19", "Grovix beta ver. 80",
                                                "Grovix release ver. 83"};
        // The double remainder keeps the index in 0..2 for negative modes too: -1 gives 2.
        util_append_text(out, option_text_size, versions[(save_mode % 3 + 3) % 3]);
        break;
    }
    case 310:
        if (autosave)
            snprintf(out, option_text_size, "%severy %d seconds", d, autosave);
        else
            util_append_text(out, option_text_size, "off");
        break;
    case 311: util_append_text(out, option_text_size, on_off(realistic)); break;
    case 312: util_append_text(out, option_text_size, on_off(find_mode & find_alt_look)); break;
    case 313: {
        char when[16], *date = NULL;
        snprintf(when, sizeof(when), "%d", date_example);
        ui_format_date_time_short(when, &date);
        if (date)
            util_append_text(out, option_text_size, date);
        free(date);
        break;
    }
    default: break;
    }
}

// The description of the item, or NULL; `buf` holds built texts.
static const char *item_text(int item, char *buf)
{
    // Must come before the element test: Life rule 0 has id 78, which is also an element id. The
    // upper bits give the rule, so 590 >> 8 is 2.
    if (menu_item_is_life_rule(item))
        return life_rule_items[item >> 8].description;
    if (menu_item_is_element(item))
        return element_table[item].description;
    if (menu_item_is_wall(item))
        return wall_table[item - tool_code_offset - wall_first].description;
    if (item >= option_item_first && item < option_item_first + option_item_count) {
        option_text(buf, item);
        return buf;
    }
    if (item >= hud_item_first && item < hud_item_first + hud_item_count) {
        const hud_menu_item *h = &hud_menu_items[item - hud_item_first];
        // The decimal settings start at the sixth HUD item, so row 7 reads hud_layout[2]. Only
        // names containing '#' with a valid slot get the places added.
        int slot = item - hud_item_first - 5;
        if (!strchr(h->name, '#') || slot < 0 || slot >= hud_slots)
            return h->description;
        snprintf(buf, option_text_size, "%s %i decimal places", h->description, hud_layout[slot]);
        return buf;
    }
    return NULL;
}

// The new menu uses a fixed height. The old one puts the line beside its section, lowered by half
// the height of the item rows, 16 items to a row of 18 pixels. With 12 visible sections, section 2
// holding 20 items gives 16 + 64 + 21 + 18 = 119.
static int description_y(int section)
{
    if (!old_menu || section < 0 || section > 13)
        return 375;
    // At least 1, because it divides below.
    int v = visible_sections < 1 ? 1 : visible_sections;
    int d = (menu_sections[section].count + 15) / 16 * 18;
    return 192 / v + section * (384 / v) + 21 + d - d / 2;
}

static void draw_right_aligned(int y, const char *text, int a)
{
    gfx_draw_text(video_buffer, 595 - gfx_measure_text(text), y, text, 255, 255, 255, a);
}

void menu_draw_description(int item, int section)
{
    int y = description_y(section);
    // The section name and the item text share one spot and cross-fade. The clamp keeps both
    // strengths in 0..255: fade 20 draws the name at 155 and the text at 100.
    int fade = menu_fade < 0 ? 0 : menu_fade > 51 ? 51 : menu_fade;
    if (menu_section_valid(section))
        draw_right_aligned(y, menu_sections[section].name, (51 - fade) * 5);
    if (item == -1)
        return;
    char buf[option_text_size];
    const char *text = item_text(item, buf);
    if (text)
        draw_right_aligned(y, text, fade * 5);
}

// --- Display presets --------------------------------------------------------

enum { clear_none, clear_persistence, clear_fire };

struct display_preset {
    const char *name;
    int32_t render[4]; // the render list, 0 after the last
    int32_t display;   // the one display option, 0 none
    int colour;
    int clears;
};

// Rows 0..10 are the presets; the last row is any other number.
static const display_preset display_presets[display_preset_count + 1] = {
    {"Velocity Display", {(int32_t)0xFF00F270, 0xF381}, 0x04, 0, clear_none},
    {"Pressure Display", {(int32_t)0xFF00F270, 0xF381}, 0x02, 0, clear_none},
    {"Persistent Display", {(int32_t)0xFF00F270, 0xF381}, 0x20, 0, clear_persistence},
    {"Fire Display", {0xFFF381, (int32_t)0xFF00F270}, 0, 0, clear_fire},
    {"Blob Display", {0xFFF381, (int32_t)0xFF00F270}, 0x80, 0, clear_fire},
    {"Heat Display", {0xF381}, 0x08, colour_mode_heat, clear_none},
    {"Fancy Display", {0xFFF381, 0xF389, 0xF385, (int32_t)0xFF00F270}, 0x10, 0, clear_fire},
    {"Nothing Display", {0xF381}, 0, 0, clear_none},
    {"Heat Gradient Display", {0xF381}, 0, colour_mode_heat_gradient, clear_none},
    {"Life Gradient Display", {0xF381}, 0, colour_mode_life, clear_none},
    {"Alternate Velocity Display", {(int32_t)0xFF00F270, 0xF381}, 0x01, 0, clear_none},
    {"Error: Incorrect Display Number", {0xF381}, 0, 0, clear_none},
};

void ui_set_display_preset(int n)
{
    // An unknown number picks the extra last row, which is applied like a preset and shows its
    // error text as the message.
    const display_preset *p =
        &display_presets[n >= 0 && n < display_preset_count ? n : display_preset_count];
    // The list ends at the first 0 or after four entries; the Fancy row fills all four and has no
    // terminator.
    int count = 0;
    while (count < 4 && p->render[count])
        count++;
    color_mode = p->colour;
    render_set_mode_list(&render_mode_list, p->render, count);
    render_set_mode_list(&display_mode_list, &p->display, p->display ? 1 : 0);
    // Wipes what earlier frames left in the buffer, so the new display starts empty. The sizeof
    // covers the whole buffer only while it is declared as an array.
    if (p->clears == clear_persistence)
        memset(persistence_buffer, 0, sizeof(persistence_buffer));
    if (p->clears == clear_fire)
        memset(fire_maps, 0, sizeof(fire_maps));
    snprintf(info_message, sizeof(info_message), "%s", p->name);
    info_timer = 51;
    render_update_modes();
    prefs_write(0);
}
