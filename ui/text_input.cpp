// Text prompt, copy-text box and drop-down list: modal loops that follow the
// dialog convention of the event pump (wait for release, poll, draw, show,
// test, wait for release).
#include "ui/text_input.h"

#include <string.h>

#include "base/util.h"
#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/primitives.h"
#include "render/window.h"
#include "ui/event_pump.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"

// Runs small nested loops that return once the user has answered. The prompt and the copy box
// share their frame, OK button and end-of-frame step, while editing and copying are left to the
// widget handlers. A drop-down is checked once per frame by its owner and enters a loop of its own
// while the list is open. In the two boxes a new press is found by comparing the button with its
// state a frame earlier, so it matters when that state is updated.
enum { prompt_text_max = 254, prompt_limit = 255 };

static void show_frame(uint32_t *frame)
{
    gfx_blit_screen(0, 0, screen_width, screen_height, frame, screen_width);
}

// Frame, title and message shared by both boxes.
static void draw_prompt_frame(uint32_t *frame, const char *title, const char *message)
{
    gfx_clear_rect(frame, 182, 125, 248, 94);
    gfx_draw_rect(frame, 184, 127, 244, 90, 192, 192, 192, 255);
    if (title)
        gfx_draw_text(frame, 192, 135, title, 160, 160, 255, 255);
    if (message)
        gfx_draw_text(frame, 192, 153, message, 255, 255, 255, 255);
}

static void draw_ok_button(uint32_t *frame)
{
    gfx_draw_text(frame, 189, 206, "OK", 255, 255, 255, 255);
    gfx_draw_rect(frame, 184, 201, 244, 16, 192, 192, 192, 255);
}

static int on_ok_button(int mx, int my)
{
    // The whole bottom row of the frame is the button, not just the word.
    return mx >= 184 && mx <= 427 && my >= 201 && my <= 217;
}

static int enter_or_escape(void)
{
    return input_state.key_down == key_enter || input_state.key_down == key_escape;
}

// Ends a frame of either box: the OK button drawn and the frame shown; 1
// when the button was just clicked or Enter or Escape was pressed.
static int finish_ok_frame(uint32_t *frame, int mx, int my, int mb, int *mb_prev)
{
    draw_ok_button(frame);
    show_frame(frame);
    // The press is judged against the old *mb_prev before that is overwritten. Callers pass
    // mb_prev to their widget first: after this call it equals mb, and no press would look new.
    int click = mb && !*mb_prev;
    *mb_prev = mb;
    return (click && on_ok_button(mx, my)) || enter_or_escape();
}

char *ui_show_text_input_dialog(uint32_t *frame, const char *title, const char *prompt,
                                const char *text, const char *placeholder)
{
    text_box box;
    // Zeroing leaves the box unfocused with the cursor at 0, so the placeholder can show for an
    // empty text and keys take effect after a click into the box.
    memset(&box, 0, sizeof(box));
    box.x = 196;
    box.y = 177;
    box.w = 224;
    box.margin = 1;
    box.limit = prompt_limit;
    box.placeholder = placeholder;
    if (text) {
        // strncpy adds no terminator when the text fills its count, hence the explicit 0. A given
        // text is cut to 254 bytes, while typing may extend it to 255.
        strncpy(box.text, text, prompt_text_max);
        box.text[prompt_text_max] = 0;
    }
    int mb_prev = 0;
    // A quit during this wait skips the loop and still returns a copy of the starting text.
    if (!ui_wait_for_release(&mb_prev)) {
        while (!ui_poll_events()) {
            int mx, my;
            int mb = ui_get_mouse(&mx, &my);
            draw_prompt_frame(frame, title, prompt);
            gfx_draw_rect(frame, 192, 172, 228, 16, 192, 192, 192, 255);
            ui_draw_textbox(frame, &box);
            ui_handle_textbox(mx, my, mb, mb_prev, &box);
            if (finish_ok_frame(frame, mx, my, mb, &mb_prev))
                break;
        }
        ui_wait_for_release(&mb_prev);
    }
    return util_dup_string(box.text);
}

void ui_show_copy_text_dialog(uint32_t *frame, const char *title, const char *message,
                              const char *text)
{
    copy_box box;
    memset(&box, 0, sizeof(box));
    if (text) {
        strncpy(box.text, text, widget_text_size - 1);
        box.text[widget_text_size - 1] = 0;
    }
    // Leaves 6 pixels on either side of the text: a text 100 wide gives w 112 and x 250, centred
    // on column 306.
    box.w = gfx_measure_text(box.text) + 12;
    box.x = 306 - box.w / 2;
    box.y = 177;
    box.h = 18;
    int mb_prev = 0;
    if (ui_wait_for_release(&mb_prev))
        return;
    while (!ui_poll_events()) {
        int mx, my;
        int mb = ui_get_mouse(&mx, &my);
        draw_prompt_frame(frame, title, message);
        // Handled before it is drawn, so the switch to the copied state shows in the same frame.
        ui_handle_copy_box(mx, my, mb, mb_prev, &box);
        ui_draw_copy_box(frame, &box);
        if (finish_ok_frame(frame, mx, my, mb, &mb_prev))
            break;
    }
    ui_wait_for_release(&mb_prev);
}

// Draws the open list; the entry under the mouse, or -1.
static int draw_dropdown_list(uint32_t *frame, const drop_down *box, int top, int mx, int my)
{
    int under = -1;
    for (int i = 0; i < box->count; i++) {
        int row = top + 16 * i;
        const char *entry = box->entries && box->entries[i] ? box->entries[i] : "";
        gfx_draw_line(frame, box->x, row, box->x + box->w, row, 128, 128, 128);
        // The dividing line at the top of an entry hits nothing: with top 123 the first entry
        // takes rows 124 to 138, and row 139 is the next line.
        if (mx > box->x && mx < box->x + box->w && my > row && my <= row + 15) {
            gfx_fill_rect(frame, box->x, row, box->w, 16, 255, 255, 255, 25);
            gfx_draw_text(frame, box->x + 4, row + 5, entry, 255, 255, 255, 255);
            under = i;
        } else {
            gfx_draw_text(frame, box->x + 4, row + 5, entry, 192, 192, 192, 255);
        }
    }
    gfx_draw_rect(frame, box->x, top, box->w, 16 * box->count, 255, 255, 255, 255);
    return under;
}

static void run_dropdown_list(uint32_t *frame, drop_down *box)
{
    // Centres the list on box->y, 16 pixels to an entry: five entries at y 163 run 80 pixels down
    // from 123. A long list is kept from starting above row 5.
    int top = box->y - 8 * box->count;
    if (top < 5)
        top = 5;
    while (!ui_poll_events()) {
        int mx, my;
        int mb = ui_get_mouse(&mx, &my);
        int under = draw_dropdown_list(frame, box, top, mx, my);
        show_frame(frame);
        // Wipes the list from the buffer after it was shown; otherwise the faint highlight would
        // be blended over itself frame after frame. The owner has to repaint this area once the
        // list closes.
        gfx_clear_rect(frame, box->x - 2, top - 2, box->w + 4, 16 * box->count + 4);
        if (mb) {
            // A press off the entries closes the list and keeps the old selection.
            if (under >= 0)
                box->selected = under;
            return;
        }
    }
}

void ui_handle_dropdown(uint32_t *frame, int mx, int my, int mb, drop_down *box)
{
    if (box->count < 0)
        box->count = 0;
    // An index equal to the count is one past the last entry.
    if (box->selected >= box->count || box->selected < -1)
        box->selected = -1;
    box->hover = mx > box->x && mx < box->x + box->w && my > box->y && my < box->y + box->h;
    if (!box->hover || !mb)
        return;
    int held = 0;
    // The opening press must be released first, or the list would take it as a choice in its first
    // frame. A quit during the wait leaves the list unopened.
    if (!ui_wait_for_release(&held))
        run_dropdown_list(frame, box);
    // The press that closed the list is waited out as well, so it does not act on what lies
    // underneath.
    ui_wait_for_release(&held);
    if (box->selected >= 0 && box->selected < box->count && box->entries &&
        box->entries[box->selected]) {
        strncpy(box->text, box->entries[box->selected], widget_text_size - 1);
        box->text[widget_text_size - 1] = 0;
    }
}
