// Standard message boxes.
//
// A click is a button held now while none was held in the previous frame;
// pressing outside and releasing over a button does nothing.
#include "ui/dialogs.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "render/font.h"
#include "render/font_data.h"
#include "render/frame_buffer.h"
#include "render/primitives.h"
#include "render/window.h"
#include "ui/event_pump.h"
#include "ui/ui_state.h"

// Draws the message boxes into the caller's frame and, for confirm, error and info, runs a loop
// that ends only when the user answers or polling reports a quit. Each pass polls events, reads
// the mouse, redraws the box, blits the whole frame and then tests the click and the keys. The
// loops wait for the mouse buttons to be released before they start and after they end, so one
// press can't answer two boxes in a row. With ui_dialogs_unattended set, the text goes to stderr
// and no loop runs.
enum { box_text_width = 224 };

static void ui_report_unattended(const char *title, const char *message)
{
    fprintf(stderr, "%s: %s\n", title, message);
}

// Centres the box, h + 52 rows with its margin, on row 192, but keeps top at 2 or more so that the
// margin starts inside the frame. A height of 100 gives top 116 and stays uncut. A height of 400
// gives -34, so top becomes 2; 400 + 2 + 50 is over 384, so the height drops to 332 and the box
// ends at row 384.
void ui_message_box_layout(int *height, int *top)
{
    int h = *height;
    int t = 192 - (h + 52) / 2;
    if (t <= 1)
        t = 2;
    if (h + t + 50 > 384)
        h = 334 - t;
    *height = h;
    *top = t;
}

// Rows of the frame below the message area, kept while the wrapped message
// is drawn so that a message taller than its box is cut at the box's end.
static uint32_t ui_saved_rows[screen_words];

// The text call takes a width but no height, so the rows from the cut down are copied away first
// and put back over whatever the text painted there. A cut at or past the bottom of the frame
// makes words 0 and skips both copies.
static void ui_draw_cut_message(uint32_t *frame, int top, int h, const char *message)
{
    int cut = top + 26 + h;
    if (cut < 0)
        cut = 0;
    size_t words = cut < screen_height ? (size_t)(screen_height - cut) * screen_width : 0;
    if (words)
        memcpy(ui_saved_rows, frame + cut * screen_width, words * sizeof(uint32_t));
    gfx_draw_wrapped_text(frame, 194, top + 26, box_text_width, message, 255, 255, 255, 255);
    if (words)
        memcpy(frame + cut * screen_width, ui_saved_rows, words * sizeof(uint32_t));
}

// Ends a wrapped message cut at height h after the first hidden line, so
// that each frame lays out only what shows. The hidden line stays because
// the wrap of a word that runs into it looks at the word's whole length.
static void ui_cut_hidden_lines(char *message, int h)
{
    // Rounds h up to whole lines, then ends the text one line further down. If a line were 12
    // high, h = 332 would give first_hidden 336 and the text would end at the character found at
    // height 348. The terminator is written into message, so the caller must own that buffer.
    int first_hidden = (h + font_line_height - 1) / font_line_height * font_line_height;
    message[gfx_find_wrapped_char(message, box_text_width, 0, first_hidden + font_line_height)] = 0;
}

// The frame of a confirm or error box without its buttons; the button row is
// at top + h + 32.
static void ui_draw_message_box(uint32_t *frame, int top, int h, const char *title, int tr, int tg,
                                int tb, const char *message)
{
    // The cleared area is 2 pixels larger than the outline on each side, which keeps the picture
    // behind from touching it.
    gfx_clear_rect(frame, 184, top - 2, 244, h + 52);
    gfx_draw_rect(frame, 186, top, 240, h + 48, 192, 192, 192, 255);
    gfx_draw_text(frame, 194, top + 8, title, tr, tg, tb, 255);
    ui_draw_cut_message(frame, top, h, message);
}

static void ui_show_frame(uint32_t *frame)
{
    gfx_blit_screen(0, 0, screen_width, screen_height, frame, screen_width);
}

static int ui_fresh_click(int buttons, int previous)
{
    return buttons && !previous;
}

int ui_confirm_closing_key;

int ui_show_confirm_dialog(uint32_t *frame, const char *title, const char *message,
                           const char *button)
{
    // Cleared before any return, so an unattended run, a quit or a click never leaves the key of
    // an earlier box here.
    ui_confirm_closing_key = 0;
    if (ui_dialogs_unattended) {
        ui_report_unattended(title, message);
        return 0;
    }
    int h = gfx_measure_wrapped_text(message, box_text_width), top;
    ui_message_box_layout(&h, &top);
    int row = top + h + 32;
    int previous = 0, result = 0;
    if (ui_wait_for_release(&previous))
        return 0;
    while (!ui_poll_events()) {
        int mx, my;
        int buttons = ui_get_mouse(&mx, &my);
        ui_draw_message_box(frame, top, h, title, 255, 216, 32, message);
        gfx_draw_rect(frame, 186, row, 160, 16, 192, 192, 192, 255);
        gfx_draw_rect(frame, 346, row, 80, 16, 192, 192, 192, 255);
        gfx_draw_text(frame, 191, top + h + 37, "Cancel", 255, 255, 255, 255);
        gfx_draw_text(frame, 351, top + h + 37, button, 255, 216, 32, 255);
        ui_show_frame(frame);
        int done = 0;
        // The two buttons share the edge between x = 345 and 346, so no click inside the row falls
        // between them. A click elsewhere leaves the box open.
        if (ui_fresh_click(buttons, previous) && my >= row && my <= row + 16) {
            if (mx >= 186 && mx <= 345) {
                result = 0;
                done = 1;
            } else if (mx >= 346 && mx <= 425) {
                result = 1;
                done = 1;
            }
        }
        // A click that already answered in this pass wins over a key held at the same time, and
        // the closing key then stays 0.
        if (!done && input_state.key_down == key_enter) {
            result = 1;
            done = 1;
            ui_confirm_closing_key = key_enter;
        } else if (!done && input_state.key_down == key_escape) {
            result = 0;
            done = 1;
            ui_confirm_closing_key = key_escape;
        }
        // Stored only after the click test, so a button that stays down counts as a click in its
        // first pass alone.
        previous = buttons;
        if (done)
            break;
    }
    ui_wait_for_release(NULL);
    return result;
}

static int ui_closing_key(void)
{
    return input_state.key_down == key_enter || input_state.key_down == key_escape;
}

void ui_show_error_dialog(uint32_t *frame, int code, const char *message)
{
    if (!message)
        message = "";
    // The 16 extra bytes hold the longest int (11 characters), the space and the terminator, so
    // the text is never truncated.
    size_t size = strlen(message) + 16;
    char *shown = (char *)malloc(size);
    if (!shown)
        return;
    if (code)
        snprintf(shown, size, "%03d %s", code, message);
    else
        snprintf(shown, size, "%s", message);
    const char *title = code ? "HTTP error:" : "Error:";
    // Tested after the formatting, so the stderr line carries the code too, as in "HTTP error: 404
    // Not Found".
    if (ui_dialogs_unattended) {
        fprintf(stderr, "%s %s\n", title, shown);
        free(shown);
        return;
    }
    int h = gfx_measure_wrapped_text(shown, box_text_width), top;
    int full = h;
    ui_message_box_layout(&h, &top);
    // The full height has to be measured before the layout call overwrites h; the two differ only
    // when the box was too tall for the screen. The text is then shortened once, ahead of the
    // loop.
    if (full > h)
        ui_cut_hidden_lines(shown, h);
    int row = top + h + 32;
    int previous = 0;
    if (!ui_wait_for_release(&previous)) {
        while (!ui_poll_events()) {
            int mx, my;
            int buttons = ui_get_mouse(&mx, &my);
            ui_draw_message_box(frame, top, h, title, 255, 64, 32, shown);
            gfx_draw_rect(frame, 186, row, 240, 16, 192, 192, 192, 255);
            gfx_draw_text(frame, 191, top + h + 37, "Dismiss", 255, 255, 255, 255);
            ui_show_frame(frame);
            int clicked = ui_fresh_click(buttons, previous) && mx >= 186 && mx <= 425 &&
                          my >= row && my <= row + 16;
            previous = buttons;
            if (clicked || ui_closing_key())
                break;
        }
        ui_wait_for_release(NULL);
    }
    free(shown);
}

// Unlike the other two boxes this one has a fixed size and doesn't wrap: the message starts at row
// 198 and the button row at 216, so there is room for two short lines at most.
void ui_show_info_dialog(uint32_t *frame, const char *title, const char *message)
{
    if (ui_dialogs_unattended) {
        ui_report_unattended(title, message);
        return;
    }
    int previous = 0;
    if (ui_wait_for_release(&previous))
        return;
    while (!ui_poll_events()) {
        int mx, my;
        int buttons = ui_get_mouse(&mx, &my);
        gfx_clear_rect(frame, 184, 170, 244, 64);
        gfx_draw_rect(frame, 186, 172, 240, 60, 192, 192, 192, 255);
        gfx_draw_text(frame, 194, 180, title, 160, 160, 255, 255);
        gfx_draw_text(frame, 194, 198, message, 255, 255, 255, 255);
        gfx_draw_text(frame, 191, 221, "OK", 255, 255, 255, 255);
        gfx_draw_rect(frame, 186, 216, 240, 16, 192, 192, 192, 255);
        ui_show_frame(frame);
        int clicked = ui_fresh_click(buttons, previous) && mx >= 186 && mx <= 425 && my >= 216 &&
                      my <= 232;
        previous = buttons;
        if (clicked || ui_closing_key())
            break;
    }
    ui_wait_for_release(NULL);
}

void ui_draw_busy_box(uint32_t *frame, const char *text)
{
    // The box is w + 16 wide, so starting it at (596 - w) / 2 puts its middle at x = 306. A text
    // 100 pixels wide gives a box from 248 to 364.
    int w = gfx_measure_text(text);
    int bx = (596 - w) / 2;
    gfx_clear_rect(frame, bx - 2, 178, w + 20, 28);
    gfx_draw_rect(frame, bx, 180, w + 16, 24, 192, 192, 192, 255);
    gfx_draw_text(frame, bx + 8, 188, text, 192, 192, 240, 255);
}

void ui_show_busy_box(uint32_t *frame, const char *text)
{
    ui_draw_busy_box(frame, text);
    ui_show_frame(frame);
}
