// The console window: a darkened overlay over the upper screen with the ten
// newest commands and outputs, a one-line input with history on Up and
// Down, and Tab completion of scripting names. It only edits lines; the
// console line interpreter runs them.
#include "ui/console_window.h"

#include <stdlib.h>
#include <stdio.h>
#include <string.h>

#include "app/frame_loop.h"
#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/primitives.h"
#include "render/window.h"
#include "ui/event_pump.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"

// Runs a modal loop that lets the user edit one line and hands that line back to the caller.
// ui_show_console builds a dark backdrop once, then redraws both histories, the suggested
// completion and the text box over it until a key or a quit ends the loop. The two history lists
// outlive the call: the last output is pushed on entry, the command on Enter, and drawing trims
// them. Completion is a search through a fixed table whose result is kept until the text changes.
enum {
    console_input_limit = 255,
    console_shown_lines = 10,
    console_area_height = 384,
    console_input_y = 207,
    key_tab = 9,
    key_backquote = 96,
    key_keypad_enter = 271,
};

// Both lists start as NULL, which the drawing, trimming and browsing code accepts as an empty
// history.
text_list *console_command_history;
text_list *console_output_history;

struct console_completion_entry {
    const char *completion;
    int trigger; // length of the first characters that bring it up
};

// Order matters, because the search returns the first entry that fits. With "pr" typed the entry
// "pres" is found, but with "pres" typed "presHigh" (trigger 4) comes earlier and wins.
static const console_completion_entry console_completion[] = {
    {"dofile(\"", 3}, {"autorun.lua\")", 2}, {".lua\")", 3}, {".txt\")", 3},
    {"gvx.drawtext(", 6}, {"gvx.set_pause(", 10}, {"gvx.toggle_pause()", 6},
    {"gvx.set_console(", 9}, {"gvx.set_pressure(", 11}, {"gvx.set_aheat(", 10},
    {"gvx.set_velocity(", 9}, {"gvx.set_gravity(", 9}, {"gvx.reset_gravity_field()", 11},
    {"gvx.reset_velocity()", 11}, {"gvx.reset_spark()", 11}, {"gvx.set_wallmap(", 9},
    {"gvx.get_wallmap(", 9}, {"gvx.set_elecmap(", 9}, {"gvx.get_elecmap(", 9},
    {"gvx.drawpixel(", 9}, {"gvx.drawrect(", 9}, {"gvx.drawcircle(", 9},
    {"gvx.fillcircle(", 9}, {"gvx.drawline(", 9}, {"gvx.get_name()", 9},
    {"gvx.set_shortcuts(", 9}, {"gvx.delete(", 6}, {"gvx.register_mouseevent(", 14},
    {"gvx.unregister_mouseevent(", 16}, {"gvx.register_keyevent(", 14},
    {"gvx.unregister_keyevent(", 16}, {"gvx.register_", 7}, {"gvx.unregister_", 6},
    {"gvx.get_numOfParts()", 10}, {"gvx.start_getPartIndex()", 6},
    {"gvx.next_getPartIndex()", 6}, {"gvx.getPartIndex()", 8}, {"gvx.active_menu(", 6},
    {"gvx.display_mode(", 6}, {"gvx.throw_error(\"", 6}, {"gvx.heat(", 6},
    {"gvx.setfire(", 9}, {"gvx.setdebug(", 8}, {"gvx.setfpscap(", 8}, {"gvx.getscript(\"", 8},
    {"gvx.setwindowsize(", 8}, {"gvx.watertest(", 6}, {"gvx.screenshot(", 6},
    {"gvx.element_func(", 12}, {"gvx.element(\"", 7}, {"gvx.graphics_func(", 6},
    {"gvx.sound(", 6}, {"gvx.bubble(", 6}, {"gvx.reset_pressure()", 11},
    {"gvx.reset_temp()", 11}, {"gvx.get_pressure(", 11}, {"gvx.get_aheat(", 10},
    {"gvx.get_velocity(", 9}, {"gvx.get_gravity(", 9}, {"gvx.maxframes(", 6},
    {"gvx.clear_sim()", 6}, {"gvx.reset_elements()", 11}, {"gvx.indestructible(", 7},
    {"gvx.moving_solid(", 6}, {"gvx.save_stamp(", 7}, {"gvx.set_selected(", 10},
    {"gvx.set_decocol(", 9}, {"gvx.load_stamp(", 9}, {"gvx.load(", 7}, {"gvx.reset_", 7},
    {"gvx.create(", 5}, {"gvx.log(", 5}, {"gvx.set_property(\"", 5}, {"gvx.get_property(\"", 5},
    {"gvx.fillrect(", 5}, {"gvx.textwidth(", 5}, {"gvx.register_step(", 5},
    {"gvx.unregister_step(", 5}, {"gvx.input(\"", 5}, {"gvx.message_box(\"", 5},
    {"gvx.hud(", 5}, {"gvx.newtonian_gravity(", 5}, {"gvx.ambient_heat(", 5},
    {"gvx.decorations_enable(", 5}, {"gvx.outside_airtemp(", 5}, {"presHighType", 9},
    {"presLowValue", 8}, {"tempHighType", 9}, {"tempLowValue", 8}, {"presHighValue", 8},
    {"tempHighValue", 8}, {"presLowType", 7}, {"tempLowType", 7}, {"presLow", 5},
    {"tempHigh", 5}, {"tempLow", 5}, {"presHigh", 4}, {"pres", 2}, {"temp", 3}, {"name", 3},
    {"color", 4}, {"colour", 5}, {"advection", 3}, {"airdrag", 4}, {"airloss", 4},
    {"loss", 3}, {"collision", 4}, {"gravity", 4}, {"diffusion", 4}, {"hotair", 4},
    {"falldown", 4}, {"flammable", 4}, {"explosive", 5}, {"meltable", 5}, {"hardness", 4},
    {"enabled", 3}, {"weight", 3}, {"menusection", 5}, {"heat", 3}, {"hconduct", 2},
    {"state", 3}, {"properties", 4}, {"description", 4}, {"menu", 3}, {"dcolor", 3},
    {"dcolour", 6}, {"ctype", 3}, {"type", 3},
};

// The search takes its bound from sizeof, so after adding or removing an entry just this number
// has to follow.
static_assert(sizeof(console_completion) / sizeof(console_completion[0]) == 128,
              "the completion table has 128 entries");

// The last occurrence of the first n characters of word in text, or NULL.
static const char *last_occurrence(const char *text, const char *word, int n)
{
    // Later matches overwrite earlier ones, so the last start wins: "gvx.log(gvx.lo" searched for
    // "gvx.l" matches at 0 and 8 and gives 8. A text shorter than n skips the loop and gives NULL.
    const char *found = NULL;
    size_t len = strlen(text);
    for (size_t k = 0; k + (size_t)n <= len; k++)
        if (!strncmp(text + k, word, (size_t)n))
            found = text + k;
    return found;
}

int ui_console_find_completion(const char *input, int *at)
{
    int len = (int)strlen(input);
    int n = (int)(sizeof(console_completion) / sizeof(console_completion[0]));
    for (int e = 0; e < n; e++) {
        const char *c = console_completion[e].completion;
        const char *hit = last_occurrence(input, c, console_completion[e].trigger);
        // The input from the hit to its end must be an unfinished piece of the entry. "gvx.lo"
        // passes for "gvx.log(", while "gvx.log(1" already holds the whole entry and is skipped.
        if (!hit || strstr(hit, c) || !strstr(c, hit))
            continue;
        // The entry replaces the fragment, so the new length is the old one plus the difference:
        // 14 typed characters, a fragment of 6 and an entry of 8 give 16. An entry that would pass
        // the limit is skipped, as a later, shorter one may still fit.
        int fragment = len - (int)(hit - input);
        if (len + (int)strlen(c) - fragment > console_input_limit)
            continue;
        *at = (int)(hit - input);
        return e;
    }
    // *at is left untouched here, so callers must test the result before using it.
    return -1;
}

// The entry must be an index returned by ui_console_find_completion; -1 has to be ruled out first.
const char *ui_console_completion_text(int entry)
{
    return console_completion[entry].completion;
}

// Cuts the list after its tenth node, freeing the rest.
static void trim_history(text_list *list)
{
    // Nine steps lead from the first node to the tenth. A shorter list runs out to NULL and is
    // left whole.
    for (int k = 1; list && k < console_shown_lines; k++)
        list = list->next;
    if (!list)
        return;
    // The tail is detached before it is freed, so the kept nodes do not end in a pointer to freed
    // memory.
    text_list *rest = list->next;
    list->next = NULL;
    util_free_text_list(&rest);
}

static void draw_history(uint32_t *frame, text_list *list, int x, int r, int g, int b)
{
    trim_history(list);
    // The newest entry sits at the bottom and older ones go up 12 pixels at a time, the tenth
    // landing at y 67. A node without text still uses up its row.
    int y = 175;
    for (; list; list = list->next, y -= 12)
        if (list->text)
            gfx_draw_text(frame, x, y, list->text, r, g, b, 255);
}

// The darkened copy of the simulation area the console is drawn over.
static uint32_t *make_backdrop(const uint32_t *frame)
{
    uint32_t *copy = (uint32_t *)malloc(sizeof(uint32_t) * screen_width * screen_height);
    if (!copy)
        return NULL;
    memcpy(copy, frame, sizeof(uint32_t) * screen_width * console_area_height);
    memset(copy + screen_width * console_area_height, 0,
           sizeof(uint32_t) * screen_width * (screen_height - console_area_height));
    // The first fill darkens the console's part evenly. The loop then adds a shade that fades
    // downwards, from strength 160 at y -1 (n = 80) to 2 at y 78 (n = 1).
    gfx_fill_rect(copy, -1, -1, screen_width, 220, 0, 0, 0, 190);
    for (int n = 80; n >= 1; n--)
        gfx_fill_rect(copy, -1, 79 - n, screen_width, 2, 0, 0, 0, 2 * n);
    return copy;
}

static void set_input(text_box *box, const char *text)
{
    strncpy(box->text, text, console_input_limit);
    // strncpy writes no terminator when the text fills the limit, so it is set by hand before
    // strlen reads the buffer.
    box->text[console_input_limit] = 0;
    box->cursor = box->anchor = (int)strlen(box->text);
}

// Up (+1) or Down (-1) through the command history.
static void browse_history(text_box *box, int *position, int step)
{
    *position += step;
    // Position -1 stands for the empty line below the newest command. Coming back to it clears the
    // box; text typed before browsing is not restored.
    if (*position <= -1) {
        *position = -1;
        set_input(box, "");
        return;
    }
    if (!console_command_history) {
        set_input(box, "gvx.load(644543)");
        return;
    }
    // The walk stops at the oldest node and position is set to where it stopped. With three
    // commands, Up at position 2 asks for 3 and ends at 2 again, so the next Down works at once.
    text_list *node = console_command_history;
    int k = 0;
    for (; k < *position && node->next; k++)
        node = node->next;
    *position = k;
    set_input(box, node->text ? node->text : "");
}

const char *ui_show_console(uint32_t *frame, const char *last_output, int continuation)
{
    (void)continuation; // the frame loop never asks for a continuation prompt
    uint32_t *backdrop = make_backdrop(frame);
    if (!backdrop)
        return NULL;
    // A missing output is pushed as an empty string and so still takes a row in the right column.
    util_push_text_list(&console_output_history, last_output ? last_output : "");

    text_box box;
    memset(&box, 0, sizeof(box));
    box.x = 15;
    box.y = console_input_y;
    box.w = 612;
    box.margin = 1;
    box.limit = console_input_limit;
    box.placeholder = "";
    char previous[sizeof box.text] = ""; // the text of the previous frame
    int position = -1;
    int completion = -1, completion_at = 0;
    int mb_prev = 0;
    const char *line = NULL;

    while (!ui_poll_events()) {
        int mx, my;
        int mb = ui_get_mouse(&mx, &my);
        // Set again every frame, so the console's one input keeps the keyboard whatever the text
        // box handler did to the flag.
        box.focused = 1;
        // Restoring the backdrop wipes the text of the previous frame, which would otherwise pile
        // up. Rows from console_area_height down are not touched.
        memcpy(frame, backdrop, sizeof(uint32_t) * screen_width * console_area_height);
        gfx_draw_line(frame, 0, 219, 628, 219, 228, 228, 228);
        gfx_draw_text(frame, 15, 15, "Welcome to The Grovix console v.4 (by tallow29, Lua enabled)", 255,
                      255, 255, 255);
        draw_history(frame, console_command_history, 15, 255, 255, 255);
        draw_history(frame, console_output_history, 215, 255, 225, 225);

        if (strcmp(box.text, previous))
            completion = ui_console_find_completion(box.text, &completion_at);
        if (completion >= 0) {
            // The width of the whole text minus that of the fragment is where the fragment starts,
            // so the faint completion lies exactly under the typed letters, which are drawn over
            // it afterwards.
            int x = 15 + gfx_measure_text(box.text) - gfx_measure_text(box.text + completion_at);
            gfx_draw_text(frame, x, console_input_y, console_completion[completion].completion, 255, 255,
                          255, 127);
        }
        gfx_draw_text(frame, 5, console_input_y, ">", 255, 255, 255, 240);
        // Saved before the box handles input, so an edit by typing, Tab or history browsing shows
        // up as a difference in the next frame and starts a new search.
        snprintf(previous, sizeof(previous), "%s", box.text);
        ui_draw_textbox(frame, &box);
        ui_handle_textbox(mx, my, mb, mb_prev, &box);
        gfx_blit_screen(0, 0, screen_width, screen_height, frame, screen_width);

        // Keys are looked at after the text box has handled its input, so Enter takes the line
        // with this frame's edits.
        int key = input_state.key_down;
        if (key == key_tab && completion >= 0) {
            // Cutting at the fragment and appending the entry turns "gvx.log(gvx.lo" into
            // "gvx.log(gvx.log(". The search has already made sure that the result fits.
            box.text[completion_at] = 0;
            strncat(box.text, console_completion[completion].completion,
                    (size_t)(console_input_limit - completion_at));
            box.cursor = box.anchor = (int)strlen(box.text);
        } else if (key == key_enter || key == key_keypad_enter) {
            // The returned pointer must be the history's copy, because box ends with this call. An
            // empty line is stored and returned too; if the push fails, line stays NULL and the
            // console closes.
            if (util_push_text_list(&console_command_history, box.text))
                line = console_command_history->text;
            break;
        } else if (key == key_escape || key == key_backquote) {
            break;
        } else if (key == key_up_arrow) {
            browse_history(&box, &position, 1);
        } else if (key == key_down_arrow) {
            browse_history(&box, &position, -1);
        }
        mb_prev = mb;
    }
    free(backdrop);
    // Escape, backquote and a quit leave line NULL and close the console. After an entered line
    // console_open is left as it was.
    if (!line)
        console_open = 0;
    return line;
}
