// The sign editor: the modal box the SIGN tool opens to create, edit,
// justify, move and delete a sign.
//
// A slot is free while its text is empty, so a new sign takes its position
// at once but exists only when a non-empty text is confirmed; cancelling
// leaves the slot free. What is stored is always cut to the record's field.
#include "ui/sign_editor.h"

#include <stdio.h>
#include <string.h>

#include "render/font.h"
#include "render/menu_buttons.h"
#include "render/primitives.h"
#include "render/window.h"
#include "render/frame_buffer.h"
#include "ui/event_pump.h"
#include "ui/sign_geometry.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"

// Leaves room for the terminating zero in the sign's text field.
enum { sign_editor_limit = sign_text_size - 1 };

// Left edges of the three justify buttons; the index is the justification value stored in the
// sign.
static const int sign_justify_x[3] = {254, 272, 290};

// The first sign whose box holds (x, y), or -1.
static int sign_find_at(int x, int y)
{
    // Free slots are skipped because their old position is still in the record. Where boxes
    // overlap, the lowest index wins.
    for (int i = 0; i < max_signs; i++) {
        if (!signs[i].text[0])
            continue;
        int bx, by, bw, bh;
        ui_get_sign_box(i, &bx, &by, &bw, &bh);
        if (x >= bx && x <= bx + bw && y >= by && y <= by + bh)
            return i;
    }
    return -1;
}

static int sign_find_free(void)
{
    for (int i = 0; i < max_signs; i++)
        if (!signs[i].text[0])
            return i;
    return -1;
}

// The move and delete buttons appear only for an existing sign; sign_handle_click applies the same
// condition, so the two must change together.
static void sign_draw_editor(uint32_t *frame, text_box *box, int editing, int justification)
{
    gfx_clear_rect(frame, 204, 152, 217, 80);
    gfx_draw_rect(frame, 204, 152, 217, 80, 192, 192, 192, 255);
    gfx_draw_text(frame, 212, 160, editing ? "Edit sign:" : "New sign:", 255, 255, 255, 255);
    gfx_draw_text(frame, 216, 175, "\xA1", 32, 64, 128, 255);
    gfx_draw_text(frame, 216, 175, "\xA0", 255, 255, 255, 255);
    gfx_draw_rect(frame, 212, 172, 201, 16, 192, 192, 192, 255);
    ui_draw_textbox(frame, box);
    gfx_draw_text(frame, 212, 198, "Justify:", 255, 255, 255, 255);
    for (int k = 0; k < 3; k++)
        gfx_draw_icon_button(frame, sign_justify_x[k], 194, 157 + k, justification == k);
    if (editing) {
        gfx_draw_text(frame, 342, 197, "\x86", 160, 48, 32, 255);
        gfx_draw_text(frame, 342, 197, "\x85", 255, 255, 255, 255);
        gfx_draw_text(frame, 356, 198, "Delete", 255, 255, 255, 255);
        gfx_draw_rect(frame, 338, 194, 50, 15, 255, 255, 255, 255);
        gfx_draw_rect(frame, 308, 194, 26, 15, 255, 255, 255, 255);
        gfx_draw_text(frame, 314, 200, "Mv.", 255, 255, 255, 255);
    }
    gfx_draw_text(frame, 209, 221, "OK", 255, 255, 255, 255);
    gfx_draw_rect(frame, 204, 216, 217, 16, 192, 192, 192, 255);
}

// The loop in ui_show_sign_editor runs while the result is sign_pending; each other value ends it.
enum { sign_pending, sign_confirmed, sign_cancelled, sign_deleted };

// What a fresh click at (mx, my) does; may change the justification or
// start a move.
static int sign_handle_click(int mx, int my, int index, int editing, int *justification)
{
    if (my >= 194 && my <= 211) {
        // Each button takes 18 pixels, so the ranges 254 to 271, 272 to 289 and 290 to 307 touch
        // without overlapping, and the move button starts right after at 308.
        for (int k = 0; k < 3; k++)
            if (mx >= sign_justify_x[k] && mx <= sign_justify_x[k] + 17)
                *justification = k;
        if (editing && mx >= 308 && mx <= 334) {
            // Choosing to move also confirms, so text and justification edits are stored before
            // the move begins.
            sign_moving = index;
            return sign_confirmed;
        }
        if (editing && mx >= 338 && mx <= 388)
            return sign_deleted;
    }
    if (mx >= 213 && mx <= 226 && my >= 174 && my <= 187)
        return sign_confirmed;
    if (mx >= 204 && mx <= 395 && my >= 216 && my <= 232)
        return sign_confirmed;
    return sign_pending;
}

void ui_show_sign_editor(uint32_t *frame, int x, int y)
{
    // While a sign is being moved, this call only ends the move and opens no editor.
    if (sign_moving != -1) {
        sign_moving = -1;
        return;
    }
    int index = sign_find_at(x, y);
    int editing = index >= 0;
    // With no sign under the point, the first free slot is used; when all slots are taken the call
    // returns without opening anything.
    if (!editing) {
        index = sign_find_free();
        if (index < 0)
            return;
        signs[index].x = x;
        signs[index].y = y;
        signs[index].justification = 1;
    }
    int mb_prev = 0;
    if (ui_wait_for_release(&mb_prev))
        return;

    static text_box box;
    // The box is static, so it is cleared on each opening to keep the previous sign's text and
    // cursor out.
    memset(&box, 0, sizeof(box));
    box.x = 229;
    box.y = 177;
    box.w = 183;
    box.margin = 1;
    box.limit = sign_editor_limit;
    box.placeholder = "[message]";
    box.focused = 1;
    char current[sign_text_size];
    ui_copy_sign_text(index, current);
    snprintf(box.text, sizeof(box.text), "%s", current);
    box.cursor = box.anchor = (int)strlen(box.text);
    int justification = signs[index].justification;

    // Done once before the loop, which afterwards repaints only the editor's own rectangle.
    gfx_fill_rect(frame, -1, -1, 612, 424, 0, 0, 0, 192);
    int result = sign_pending;
    while (result == sign_pending && !ui_poll_events()) {
        int mx, my;
        int mb = ui_get_mouse(&mx, &my);
        sign_draw_editor(frame, &box, editing, justification);
        gfx_blit_screen(0, 0, screen_width, screen_height, frame, screen_width);
        ui_handle_textbox(mx, my, mb, mb_prev, &box);
        if (mb && !mb_prev)
            result = sign_handle_click(mx, my, index, editing, &justification);
        // Checked after the mouse, so Enter overrides whatever a click on the same turn decided.
        if (input_state.key_down == key_enter) {
            result = sign_confirmed;
        } else if (input_state.key_down == key_escape) {
            // The first Escape only takes the focus from the text box; the next one cancels.
            if (box.focused)
                box.focused = 0;
            else
                result = sign_cancelled;
        }
        mb_prev = mb;
    }
    // Cancelling, or leaving the loop while still pending, matches neither branch and leaves the
    // stored text and justification alone. Confirming an empty text on an existing sign frees its
    // slot, just as deleting does.
    if (result == sign_confirmed) {
        snprintf(signs[index].text, sign_text_size, "%s", box.text);
        signs[index].justification = justification;
    } else if (result == sign_deleted) {
        // Clearing the first byte is the whole deletion: sign_find_at then skips the slot and
        // sign_find_free can hand it out again.
        signs[index].text[0] = 0;
    }
    ui_wait_for_release(&mb_prev);
}
