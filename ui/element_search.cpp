// The element search box.
#include "ui/element_search.h"

#include <ctype.h>
#include <string.h>

#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/menu_buttons.h"
#include "render/primitives.h"
#include "render/window.h"
#include "sim/element_table.h"
#include "ui/event_pump.h"
#include "ui/menu_items.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"

// Runs a modal search box that lists elements while the user types and stores a picked id through
// the caller's left or right pointer. A dialog frame handles the text box first, then lowercases
// its text and searches with it, so a key counts in the frame it arrives. Names are searched
// before descriptions, and both lists share one running row offset that decides what still fits.
// The search_frame carries the mouse state into the drawing code and brings back the element under
// the mouse, so hit testing happens while drawing.
enum {
    list_x = 200,
    list_top = 91,
    button_step = 31,
    row_full = 217, // seven buttons
    row_step = 18,
    matches_limit = 213,
    related_limit = 215,
};

void ui_lowercase_into(char *out, int size, const char *text)
{
    if (size <= 0)
        return;
    int n = 0;
    // Stopping at size - 1 keeps a byte for the terminator: size 4 turns "Water" into "wat". The
    // unsigned char cast matters because tolower is undefined for negative values other than EOF.
    for (; text && text[n] && n < size - 1; n++)
        out[n] = (char)tolower((unsigned char)text[n]);
    out[n] = 0;
}

int ui_find_elements(const char *pattern, int names, int *ids, int max)
{
    char lower[search_text_size];
    int n = 0;
    for (int t = 0; t < element_count && n < max; t++) {
        if (!element_table[t].enabled)
            continue;
        ui_lowercase_into(lower, sizeof(lower),
                          names ? element_table[t].name : element_table[t].description);
        // Only the searched text is lowercased here, so pattern must already be lowercase or its
        // capitals match nothing. An empty pattern matches every enabled element.
        if (strstr(lower, pattern))
            ids[n++] = t;
    }
    return n;
}

struct search_frame {
    int mx, my, prev;
    int left, right;
    int under; // element under the mouse, -1 none
};

// One listed element's button and marks.
static void draw_entry(uint32_t *frame, search_frame *f, int t, int x, int y)
{
    gfx_draw_tool_button(frame, x, y, t, menu_item_colour(t));
    // Hovering needs prev to be 0, so a button held since the last frame leaves under at -1 and
    // cannot pick anything.
    if (!f->prev && f->mx >= x - 1 && f->mx <= x + 30 && f->my >= y && f->my <= y + 14) {
        gfx_draw_rect(frame, x - 1, y - 1, 29, 17, 255, 55, 55, 255);
        f->under = t;
    } else if (t == f->left) {
        gfx_draw_rect(frame, x - 1, y - 1, 29, 17, 255, 55, 55, 255);
    } else if (t == f->right) {
        gfx_draw_rect(frame, x - 1, y - 1, 29, 17, 55, 55, 255, 255);
    }
}

// Lists ids from row offset *offset, seven per row, stopping before a row
// whose offset would exceed limit; an unfinished row is closed.
static void draw_list(uint32_t *frame, search_frame *f, const int *ids, int n, int *offset,
                      int limit)
{
    int c = 0;
    for (int k = 0; k < n; k++) {
        // The limit is tested only at the start of a row, so a row once begun is completed. With
        // limit 213, rows start at offsets 17, 35 and so on up to 197, which makes 11 rows or 77
        // buttons.
        if (c == 0 && *offset > limit)
            return;
        draw_entry(frame, f, ids[k], list_x + c, list_top + *offset);
        c += button_step;
        if (c >= row_full) {
            c = 0;
            *offset += row_step;
        }
    }
    if (c)
        *offset += row_step;
}

// Draws the box's lists; the Enter choice, or -1.
static int draw_results(uint32_t *frame, search_frame *f, const char *pattern)
{
    int ids[element_count];
    gfx_draw_text(frame, 204, 94, "Matches:", 255, 255, 255, 180);
    gfx_draw_line(frame, 202, 105, 409, 105, 180, 180, 180);
    int n = ui_find_elements(pattern, 1, ids, element_count);
    // Taken now because the second search overwrites ids.
    int choice = n ? ids[0] : -1;
    int offset = 17;
    draw_list(frame, f, ids, n, &offset, matches_limit);
    // Eleven rows of matches end at offset 215 and leave no room for the second heading. Ten end
    // at 197, which puts the related row at 214, just within its limit of 215.
    if (offset >= matches_limit)
        return choice;
    gfx_draw_text(frame, 204, list_top + offset + 3, "Related:", 255, 255, 255, 180);
    gfx_draw_line(frame, 202, list_top + offset + 14, 409, list_top + offset + 14, 180, 180, 180);
    int related = ui_find_elements(pattern, 0, ids, element_count);
    // A description match becomes the Enter choice only when no name matched.
    if (choice < 0 && related)
        choice = ids[0];
    offset += 17;
    draw_list(frame, f, ids, related, &offset, related_limit);
    return choice;
}

void ui_show_element_search(uint32_t *frame, int *left, int *right)
{
    static text_box box;
    // The box is static, so it is cleared on opening to drop the text of the previous search.
    memset(&box, 0, sizeof(box));
    box.x = 198;
    box.y = 72;
    box.w = 220;
    box.margin = 1;
    box.limit = 255;
    box.placeholder = "[element name]";
    box.focused = 1;
    int prev = 0;
    if (!ui_wait_for_release(&prev)) {
        while (!ui_poll_events()) {
            search_frame f;
            int mb = ui_get_mouse(&f.mx, &f.my);
            f.prev = prev;
            f.left = *left;
            f.right = *right;
            f.under = -1;
            gfx_clear_rect(frame, 184, 40, 244, 304);
            gfx_draw_rect(frame, 186, 42, 240, 300, 192, 192, 192, 255);
            gfx_draw_text(frame, 194, 50, "\xE6 Element Search", 255, 255, 255, 255);
            gfx_draw_rect(frame, 194, 67, 224, 16, 192, 192, 192, 255);
            ui_handle_textbox(f.mx, f.my, mb, prev, &box);
            ui_draw_textbox(frame, &box);
            gfx_draw_rect(frame, 194, 87, 224, 233, 192, 192, 192, 255);
            char pattern[search_text_size];
            ui_lowercase_into(pattern, sizeof(pattern), box.text);
            int choice = draw_results(frame, &f, pattern);
            int done = 0;
            // under is set only when no button was down in the last frame, so this is a fresh
            // click. The mask is compared whole: left and right together give 5 and pick nothing.
            if (f.under >= 0 && mb == 1) {
                *left = f.under;
                done = 1;
            } else if (f.under >= 0 && mb == 4) {
                *right = f.under;
                done = 1;
            }
            gfx_draw_text(frame, 191, 330, "Dismiss", 255, 255, 255, 255);
            gfx_draw_rect(frame, 186, 326, 240, 16, 192, 192, 192, 255);
            gfx_blit_screen(0, 0, screen_width, screen_height, frame, screen_width);
            if (mb && !prev && f.mx >= 186 && f.mx <= 425 && f.my >= 326 && f.my <= 342)
                done = 1;
            // Tested after the clicks, so Enter in the same frame as a left click replaces the
            // clicked element.
            if (input_state.key_down == key_enter) {
                if (choice >= 0)
                    *left = choice;
                done = 1;
            } else if (input_state.key_down == key_escape) {
                done = 1;
            }
            prev = mb;
            if (done)
                break;
        }
    }
    // Waits out the closing click so that it does not act on whatever reads the mouse next.
    ui_wait_for_release(NULL);
}
