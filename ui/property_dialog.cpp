// The property tool dialog: which particle field the PROP tool writes, and
// the value.
//
// The choice lives in prop_tool_offset, prop_tool_format and prop_tool_value
// (ui/ui_state.h), which the engine's property drawing and fill read. A value
// that does not parse, or a type that is no element, is refused with an
// error box and the tool keeps what it had, so the engine never gets a
// value the player did not mean.
#include "ui/property_dialog.h"

#include <ctype.h>
#include <errno.h>
#include <math.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/primitives.h"
#include "render/window.h"
#include "script/console/console_parse.h"
#include "sim/element_table.h"
#include "sim/sim_state.h"
#include "ui/event_pump.h"
#include "ui/dialogs.h"
#include "ui/text_input.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"

// How the field is stored, passed on through prop_tool_format. prop_store keeps one byte for
// prop_byte and four for the other two.
enum { prop_int = 0, prop_byte = 1, prop_float = 2 };
// How the typed text is read, which is separate from how it is stored: dcolour is a prop_int like
// life, but its text may also be hexadecimal.
enum { kind_element, kind_integer, kind_float, kind_colour };

// One row of the drop-down list; offset is the field's byte position inside a particle.
struct prop_entry {
    const char *name;
    int offset;
    int format;
    int kind;
};

// The row order must match prop_entry_names, because the index selected in the list is used
// directly as a row here. Swapping rows in one table alone would make the tool write a different
// field from the one shown.
static const prop_entry prop_entries[prop_entry_count] = {
    {"type", offsetof(particle, type), prop_byte, kind_element},
    {"life", offsetof(particle, life), prop_int, kind_integer},
    {"ctype", offsetof(particle, ctype), prop_byte, kind_element},
    {"temp", offsetof(particle, temp), prop_float, kind_float},
    {"tmp", offsetof(particle, tmp), prop_int, kind_integer},
    {"tmp2", offsetof(particle, tmp2), prop_int, kind_integer},
    {"vy", offsetof(particle, vy), prop_float, kind_float},
    {"vx", offsetof(particle, vx), prop_float, kind_float},
    {"x", offsetof(particle, x), prop_float, kind_float},
    {"y", offsetof(particle, y), prop_float, kind_float},
    {"dcolour", offsetof(particle, dcolour), prop_int, kind_colour},
    {"flags", offsetof(particle, flags), prop_int, kind_colour},
};

// The names again as a plain string array, the form the drop-down's entries field takes.
static const char *const prop_entry_names[prop_entry_count] = {
    "type", "life", "ctype", "temp", "tmp", "tmp2", "vy", "vx", "x", "y", "dcolour", "flags",
};

// Decides between number and name. Empty text and anything with a sign or space fail, so "-1" is
// looked up as an element name and not converted.
static int prop_all_digits(const char *text)
{
    if (!text[0])
        return 0;
    for (const char *c = text; *c; c++)
        if (!isdigit((unsigned char)*c))
            return 0;
    return 1;
}

// An element by number or by name. The type field takes only a real
// element: 0 would leave a live record looking free, and ids past the table
// index nothing.
static int prop_parse_element(int entry, const char *text, uint8_t value[4], const char **error)
{
    // Only the type field gets the range checks; ctype accepts 0 and keeps the low byte of any
    // number, so "300" is stored as 44.
    int is_type = prop_entries[entry].offset == (int)offsetof(particle, type);
    unsigned long n = 0;
    if (prop_all_digits(text)) {
        // strtoul sets errno on overflow but does not clear it on success, so an old ERANGE would
        // otherwise reject a good number.
        errno = 0;
        n = strtoul(text, NULL, 10);
        if (is_type && (errno == ERANGE || n < 1 || n >= (unsigned long)element_count)) {
            *error = "Invalid element number";
            return 0;
        }
    } else {
        int id = 0;
        if (!console_parse_element(text, &id, NULL) || (is_type && id < 1)) {
            *error = "Invalid element name";
            return 0;
        }
        n = (unsigned long)id;
    }
    // Both element fields are byte formats, so only the first of the four bytes is filled.
    value[0] = (uint8_t)(n & 0xFF);
    return 1;
}

// "#ff" and "0xff" (lower-case x only) in hexadecimal, anything else in decimal.
static int prop_parse_colour(const char *text, uint8_t value[4])
{
    unsigned int u = 0;
    int parsed;
    // An upper-case "0X" takes the decimal branch, where "0Xff" reads as 0 because the scan stops
    // at the X.
    if (text[0] == '#' || (text[0] == '0' && text[1] == 'x')) {
        char lower[text_box_size];
        snprintf(lower, sizeof(lower), "%s", text);
        for (char *c = lower; *c; c++)
            *c = (char)tolower((unsigned char)*c);
        parsed = sscanf(lower, text[0] == '#' ? "#%x" : "0x%x", &u) == 1;
        if (parsed)
            printf("%s, %u\n", lower, u);
    } else {
        int d = 0;
        parsed = sscanf(text, "%d", &d) == 1;
        // Negative decimals keep their bit pattern, so -1 sets all 32 bits.
        u = (unsigned int)d;
    }
    if (parsed)
        memcpy(value, &u, 4);
    return parsed;
}

// Picks the parser by the entry's kind. The message is set before any parsing, so a branch that
// just returns 0 still leaves a reason; the element parser replaces it with a more exact one. The
// value is written only on success.
int ui_parse_property_value(int entry, const char *text, uint8_t value[4], const char **error)
{
    *error = "Invalid value";
    if (entry < 0 || entry >= prop_entry_count) {
        *error = "Invalid property";
        return 0;
    }
    switch (prop_entries[entry].kind) {
    case kind_element:
        return prop_parse_element(entry, text, value, error);
    case kind_integer: {
        int d = 0;
        // Reads the leading integer and ignores the rest: "12.7" gives 12, while "abc" is refused.
        if (sscanf(text, "%d", &d) != 1)
            return 0;
        memcpy(value, &d, 4);
        return 1;
    }
    case kind_float: {
        // Infinite or undefined positions and temperatures would break the
        // particle pass.
        float f = 0;
        // The finite test is needed because %f also accepts words such as "inf" and "nan".
        if (sscanf(text, "%f", &f) != 1 || !isfinite(f))
            return 0;
        memcpy(value, &f, 4);
        return 1;
    }
    default:
        return prop_parse_colour(text, value);
    }
}

// Static, so the chosen property and the typed value are still there when the dialog is opened
// again.
static drop_down prop_list;
static text_box prop_box;
static int prop_widgets_ready;

static void prop_init_widgets(void)
{
    if (prop_widgets_ready)
        return;
    prop_widgets_ready = 1;
    memset(&prop_list, 0, sizeof(prop_list));
    prop_list.x = 192;
    prop_list.y = 153;
    prop_list.w = 228;
    prop_list.h = 16;
    prop_list.placeholder = "[property]";
    prop_list.entries = prop_entry_names;
    prop_list.count = prop_entry_count;
    // Nothing is chosen at first, so confirming at once shows "Invalid property" and stores
    // nothing.
    prop_list.selected = -1;
    memset(&prop_box, 0, sizeof(prop_box));
    prop_box.x = 196;
    prop_box.y = 178;
    prop_box.w = 224;
    prop_box.margin = 1;
    prop_box.limit = 255;
    prop_box.placeholder = "[value]";
    strcpy(prop_box.text, "0");
}

// Draws and handles the widgets in one pass, so their state changes while the frame is being
// painted. The blit comes last to show the finished picture.
static void prop_draw_dialog(uint32_t *frame, int mx, int my, int mb, int mb_prev)
{
    gfx_clear_rect(frame, 182, 126, 248, 91);
    gfx_draw_rect(frame, 184, 128, 244, 87, 192, 192, 192, 255);
    gfx_draw_text(frame, 192, 136, "Change particle property", 160, 160, 255, 255);
    gfx_draw_rect(frame, 192, 173, 228, 16, 192, 192, 192, 255);
    ui_draw_dropdown(frame, &prop_list);
    ui_handle_dropdown(frame, mx, my, mb, &prop_list);
    ui_draw_textbox(frame, &prop_box);
    ui_handle_textbox(mx, my, mb, mb_prev, &prop_box);
    gfx_draw_text(frame, 189, 204, "OK", 255, 255, 255, 255);
    gfx_draw_rect(frame, 184, 199, 244, 16, 192, 192, 192, 255);
    gfx_blit_screen(0, 0, screen_width, screen_height, frame, screen_width);
}

// Allocates before it frees, so when memory runs out the old value, offset and format all stay in
// place and still fit together. prop_tool_value owns its heap block, so whoever replaces it must
// free the old one.
static void prop_store(int entry, const uint8_t value[4])
{
    int size = prop_entries[entry].format == prop_byte ? 1 : 4;
    void *copy = malloc((size_t)size);
    if (!copy)
        return;
    memcpy(copy, value, (size_t)size);
    free((void *)prop_tool_value);
    prop_tool_value = copy;
    prop_tool_offset = prop_entries[entry].offset;
    prop_tool_format = prop_entries[entry].format;
}

// 1 when the player confirmed, 0 for Escape or a closed window.
static int prop_run_dialog(uint32_t *frame)
{
    // Without this copy the dialog still runs; it just skips restoring the background on each
    // turn.
    uint32_t *saved = (uint32_t *)malloc(sizeof(uint32_t) * screen_words);
    if (saved)
        memcpy(saved, frame, sizeof(uint32_t) * screen_words);
    int mb_prev = 0, confirmed = 0;
    // Waits for the button that opened the dialog to come up, so that press cannot count as a
    // click in it.
    if (!ui_wait_for_release(&mb_prev)) {
        while (!ui_poll_events()) {
            int mx, my;
            int mb = ui_get_mouse(&mx, &my);
            if (saved)
                memcpy(frame, saved, sizeof(uint32_t) * screen_words);
            prop_draw_dialog(frame, mx, my, mb, mb_prev);
            // True only on the turn the button goes down, so holding it and sliding onto OK does
            // not confirm.
            int click = mb && !mb_prev;
            mb_prev = mb;
            if ((click && mx >= 184 && mx <= 427 && my >= 199 && my <= 215) ||
                input_state.key_down == key_enter) {
                confirmed = 1;
                break;
            }
            if (input_state.key_down == key_escape)
                break;
        }
    }
    free(saved);
    return confirmed;
}

void ui_show_property_dialog(uint32_t *frame)
{
    prop_init_widgets();
    int mb_prev = 0;
    if (prop_run_dialog(frame)) {
        int entry = prop_list.selected;
        uint8_t value[4] = {0, 0, 0, 0};
        const char *error = "Invalid property";
        // Without a selection the parser is not called and the preset error stands; otherwise a
        // failed parse supplies its own.
        if (entry >= 0 && entry < prop_entry_count &&
            ui_parse_property_value(entry, prop_box.text, value, &error))
            prop_store(entry, value);
        else
            ui_show_error_dialog(frame, 0, error);
    }
    // Holds until the button is up, so the click that closed the dialog does not carry on into the
    // caller.
    ui_wait_for_release(&mb_prev);
}
