// The stamp browser.
#include "ui/stamp_browser.h"

#include <stdio.h>

#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/primitives.h"
#include "render/window.h"
#include "ui/dialogs.h"
#include "ui/event_pump.h"
#include "save/stamp_library.h"
#include "ui/ui_state.h"

// Shows the stamps of stamp_list twenty to a page until one is picked or the user leaves. Drawing
// and hit testing are one pass: draw_slot paints a stamp and records in browser_frame what the
// mouse is over, and the rest of the loop acts on that record. Deletion marks live in the shared
// stamp_list entries while the loop keeps their count, so the two must change together.
enum { per_page = 20, columns = 5 };

static const int slot_rows[4] = {12, 106, 200, 294};
static const int slot_columns[columns] = {8, 130, 252, 374, 496};

static void draw_glyph(uint32_t *frame, int x, int y, int code, int r, int g, int b)
{
    char text[2] = {(char)code, 0};
    gfx_draw_text(frame, x, y, text, r, g, b, 255);
}

// Filled anew each frame, so an index found before a deletion is not carried into the next frame;
// -1 stands for no stamp.
struct browser_frame {
    int mx, my;
    int hovered, delete_target;
};

// (x, y) is the slot's top left corner. An index outside the list or an entry without a name
// leaves the slot blank, and it cannot be hit.
static void draw_slot(uint32_t *frame, browser_frame *f, int i, int x, int y)
{
    if (i < 0 || i >= stamp_list_size || !stamp_list[i].name[0])
        return;
    const stamp_entry *e = &stamp_list[i];
    if (e->thumbnail) {
        int w = e->thumb_w, h = e->thumb_h;
        // Centred on (x + 53, y + 38): a 100 by 60 thumbnail in the slot at (8, 12) starts at (11,
        // 20).
        gfx_draw_image(frame, e->thumbnail, x + 53 - w / 2, y + 38 - h / 2, w, h, 255);
        gfx_xor_rect(frame, x + 53 - w / 2, y + 38 - h / 2, w, h);
    } else {
        gfx_draw_text(frame, x + 10, y + 34, "Error loading stamp", 255, 255, 255, 255);
    }
    int mx = f->mx, my = f->my, outline = 128, blue = 128, mark = 150;
    // At most one branch applies: the delete corner wins over the picture, and a marked stamp
    // cannot be picked. Neither can one without a thumbnail, though it can still be deleted.
    if (x + 99 < mx && mx <= x + 109 && y <= my && my <= y + 9) {
        f->delete_target = i;
        mark = 255;
    } else if (e->delete_mark) {
        mark = 255;
    } else if (x + 2 <= mx && mx <= x + 103 && y + 6 <= my && my <= y + 69 && e->thumbnail) {
        outline = 128;
        blue = 210;
        f->hovered = i;
    }
    gfx_draw_rect(frame, x, y + 4, 105, 67, outline, outline, blue, 255);
    draw_glyph(frame, x + 100, y, 0x86, mark, 48, 32);
    draw_glyph(frame, x + 100, y, 0x85, 255, 255, 255);
    gfx_draw_text(frame, x + 53 - gfx_measure_text(e->name) / 2, y + 77, e->name, 192, 192, 192,
                  255);
}

// The last page's index for the stamps the library holds now.
static int last_page_now(void)
{
    int count = stamp_count < 0 ? 0 : stamp_count > stamp_list_size ? stamp_list_size : stamp_count;
    // 41 stamps give (41 - 1) / 20 = 2, the third page, and 20 stamps give 0. An empty library
    // still has page 0.
    return count > 0 ? (count - 1) / per_page : 0;
}

// A stamp still marked, or -1. Deleting one marked stamp deletes them all; the
// one marked last may have been unmarked since, and would be taken along.
static int find_marked(void)
{
    for (int k = 0; k < stamp_list_size; k++)
        if (stamp_list[k].delete_mark)
            return k;
    return -1;
}

static void clear_marks(int *marked)
{
    for (int k = 0; k < stamp_list_size; k++)
        stamp_list[k].delete_mark = 0;
    *marked = 0;
}

int ui_show_stamp_browser(uint32_t *frame)
{
    int last_page = last_page_now();
    int page = 0, marked = 0, result = -1;
    int prev = 0;
    ui_wait_for_release(&prev);
    while (!ui_poll_events()) {
        browser_frame f;
        int mb = ui_get_mouse(&f.mx, &f.my);
        gfx_clear_rect(frame, -1, -1, 630, 425);
        f.hovered = -1;
        f.delete_target = -1;
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < columns; c++)
                draw_slot(frame, &f, page * per_page + r * columns + c, slot_columns[c], slot_rows[r]);
        int click = mb == 1 && prev == 0;
        if (!marked) {
            char line[64];
            snprintf(line, sizeof(line), "Page %d of %d", page + 1, last_page + 1);
            gfx_draw_text(frame, 306 - gfx_measure_text(line) / 2, 410, line, 255, 255, 255, 255);
        } else {
            gfx_draw_rect(frame, 287, 406, 37, 16, 255, 255, 255, 255);
            gfx_draw_text(frame, 292, 410, "Delete", 255, 255, 255, 255);
            if (click && f.mx >= 287 && f.mx <= 324 && f.my >= 406 && f.my <= 422) {
                char message[32];
                snprintf(message, sizeof(message), "%d stamp%s", marked, marked == 1 ? "" : "s");
                int first = find_marked();
                if (ui_show_confirm_dialog(frame, "Do you want to delete?", message, "Delete") &&
                    first >= 0)
                    stamp_delete(first);
                // The marks are dropped whether or not the user agreed. The target found while
                // drawing is forgotten too, since a deletion may have changed what its index
                // refers to.
                clear_marks(&marked);
                f.delete_target = -1;
                last_page = last_page_now();
                if (page > last_page)
                    page = last_page;
            }
        }
        if (page > 0) {
            draw_glyph(frame, 4, 410, 0x96, 255, 255, 255);
            gfx_draw_rect(frame, 1, 406, 16, 16, 255, 255, 255, 255);
        }
        if (page < last_page) {
            draw_glyph(frame, 597, 410, 0x95, 255, 255, 255);
            gfx_draw_rect(frame, 594, 406, 16, 16, 255, 255, 255, 255);
        }
        // With Ctrl the click toggles a mark and keeps the count in step. Without it the click
        // deletes this one stamp after a confirmation, but does nothing while marks are pending.
        if (click && f.delete_target >= 0) {
            int t = f.delete_target;
            if (input_state.modifiers & mod_ctrl) {
                stamp_list[t].delete_mark = !stamp_list[t].delete_mark;
                marked += stamp_list[t].delete_mark ? 1 : -1;
            } else if (!marked &&
                       ui_show_confirm_dialog(frame, "Do you want to delete?", stamp_list[t].name,
                                              "Delete")) {
                stamp_delete(t);
            }
            // With 21 stamps, deleting the one on page 1 leaves 20, so last_page becomes 0 and the
            // page has to follow.
            last_page = last_page_now();
            if (page > last_page)
                page = last_page;
        }
        gfx_blit_screen(0, 0, screen_width, screen_height, frame, screen_width);
        if (mb == 1 && f.hovered >= 0) {
            result = f.hovered;
            break;
        }
        // Leaves with result still -1, so nothing is chosen.
        if (mb == 4 && f.hovered >= 0)
            break;
        int fresh = mb && !prev;
        // A positive wheel value pages back. It is zeroed at once, so the test after this one,
        // which accepts any nonzero wheel, sees only negative values and one notch cannot page
        // both ways.
        if ((fresh && 0 < f.mx && f.mx < 18 && 405 < f.my && f.my < 422) || input_state.wheel > 0) {
            input_state.wheel = 0;
            if (page > 0)
                page--;
        }
        if ((fresh && 593 < f.mx && f.mx < 612 && 405 < f.my && f.my < 422) || input_state.wheel) {
            input_state.wheel = 0;
            if (page < last_page)
                page++;
        }
        if (input_state.key_down == key_enter) {
            // This is -1 when the mouse is over no stamp, the same answer as leaving by Escape.
            result = f.hovered;
            break;
        }
        if (input_state.key_down == key_escape)
            break;
        prev = mb;
    }
    ui_wait_for_release(NULL);
    // The marks sit in the shared list and would otherwise still be set when the browser is opened
    // again with its count at 0.
    for (int k = 0; k < stamp_list_size; k++)
        stamp_list[k].delete_mark = 0;
    return result;
}
