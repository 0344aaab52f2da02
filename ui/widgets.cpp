// Widget toolkit: text box editing and drawing, check box, radio button,
// copy box, closed drop-down and display-option icons.
//
// Text box invariants, restored on entry to its handler and drawer: the text
// is terminated inside its buffer, cursor and anchor lie in 0..length, and
// the limit used is at most 1023, so no edit can write past the buffer. A
// colour code (byte 8 and a letter) moves and is deleted as one unit.
#include "ui/widgets.h"

#include <stdlib.h>
#include <string.h>

#include "app/util_clipboard.h"
#include "online/session.h"
#include "render/font.h"
#include "render/primitives.h"
#include "ui/ui_state.h"

// Gives the dialog widgets their behaviour, with the state held in structs that the caller owns:
// handlers update it from mouse and keyboard, drawers paint it. Insertions into a text box are
// tried on a copy of the text and stored only if they fit. Cursor and anchor are the real
// selection state; sel_start and sel_len are derived from them by textbox_prepare, which therefore
// runs again after changes. Keys are read from input_state, so events must have been polled before
// the text box handler is called.
enum {
    key_backspace = 8,
    key_delete = 127,
    key_right = 275,
    key_left = 276,
    key_home = 278,
    key_end = 279,
};

static int clamp_int(int v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// A negative limit becomes 0, which blocks typing, and one of 5000 is cut to the buffer's
// capacity.
static int textbox_limit(const text_box *box)
{
    return clamp_int(box->limit, 0, text_box_size - 1);
}

// Returns the text length. The terminator is written first because strlen relies on it. Cursor 2
// with anchor 5 gives sel_start 2 and sel_len 3, and so does cursor 5 with anchor 2.
static int textbox_prepare(text_box *box)
{
    box->text[text_box_size - 1] = 0;
    int len = (int)strlen(box->text);
    box->cursor = clamp_int(box->cursor, 0, len);
    box->anchor = clamp_int(box->anchor, 0, len);
    box->sel_start = box->cursor < box->anchor ? box->cursor : box->anchor;
    box->sel_len = abs(box->cursor - box->anchor);
    return len;
}

// What the box shows: the text, or as many mask glyphs for a hidden box.
static void textbox_shown(const text_box *box, const char *text, char *out, int size)
{
    int len = (int)strlen(text);
    if (len > size - 1)
        len = size - 1;
    // One mask byte stands for one text byte, so cursor and selection offsets are valid in both
    // strings.
    if (box->hidden)
        memset(out, glyph_mask, (size_t)len);
    else
        memcpy(out, text, (size_t)len);
    out[len] = 0;
}

// Measures what is displayed: for a hidden box the width of the mask glyphs, not of the letters
// behind them.
static int shown_width(const text_box *box, const char *text)
{
    char shown[text_box_size];
    textbox_shown(box, text, shown, sizeof(shown));
    return gfx_measure_text(shown);
}

// A start outside the text or a count of 0 or less does nothing, so callers may pass an empty
// selection. A count past the end is cut to the tail.
static void delete_bytes(char *text, int at, int count)
{
    int len = (int)strlen(text);
    if (at < 0 || count <= 0 || at >= len)
        return;
    if (at + count > len)
        count = len - at;
    // The extra byte moves the terminator along: deleting 3 bytes at 2 from "abcdef" moves "f" and
    // its 0, giving "abf".
    memmove(text + at, text + at + count, (size_t)(len - at - count + 1));
}

// Inserts n bytes at `at` when the result fits the buffer; 1 when done.
static int insert_bytes(char *text, int at, const char *s, int n)
{
    int len = (int)strlen(text);
    if (n < 0 || at < 0 || at > len || len + n > text_box_size - 1)
        return 0;
    // The tail and its terminator move first to open the gap; copying s first would overwrite
    // them.
    memmove(text + at + n, text + at, (size_t)(len - at + 1));
    memcpy(text + at, s, (size_t)n);
    return 1;
}

// The multi-line height rule for a text that would measure `width`.
static int textbox_lines_fit(const text_box *box, int width)
{
    if (!box->multiline || box->limit == text_box_no_height)
        return 1;
    // The lower bound of 1 prevents a division by zero in a narrow box. With w 114 the wrap width
    // is 100, so a text 250 wide counts as 2 * 12 = 24 pixels and needs h of at least 24.
    int wrap = box->w - 14 > 0 ? box->w - 14 : 1;
    return (width / wrap) * 12 <= box->h;
}

// Replaces the selection of `work` (a copy of the text) with n bytes of s
// when the limit, the width rule and the line rule allow; 1 when done.
static int textbox_replace(text_box *box, const char *s, int n, int always_fits)
{
    // Working on a copy means that a refusal leaves text, cursor and selection as they were.
    char work[text_box_size];
    memcpy(work, box->text, sizeof(work));
    delete_bytes(work, box->sel_start, box->sel_len);
    // This test also protects the copy into `part` below: n cannot exceed the limit, so n bytes
    // and a terminator fit.
    if ((int)strlen(work) + n > textbox_limit(box))
        return 0;
    char part[text_box_size];
    memcpy(part, s, (size_t)n);
    part[n] = 0;
    int width = shown_width(box, work) + shown_width(box, part);
    // Keeps the text clear of the glyph drawn 11 pixels from the right edge. A box 224 wide
    // accepts a width of 210 and refuses 211.
    if (!always_fits && !box->multiline && width >= box->w - 13)
        return 0;
    if (!always_fits && !textbox_lines_fit(box, width))
        return 0;
    if (!insert_bytes(work, box->sel_start, s, n))
        return 0;
    memcpy(box->text, work, sizeof(work));
    box->cursor = box->sel_start + n;
    return 1;
}

// Relies on sel_start and sel_len being current. The anchor is left alone here; textbox_key moves
// it to the cursor afterwards.
static void textbox_delete_selection(text_box *box)
{
    delete_bytes(box->text, box->sel_start, box->sel_len);
    box->cursor = box->sel_start;
}

static int user_is_staff(void)
{
    // The two roles count only while the session is signed in.
    return session.signed_in && (session.admin || session.moderator);
}

static int is_colour_letter(int key)
{
    return key == 'b' || key == 'g' || key == 'l' || key == 'o' || key == 'r' || key == 't' ||
           key == 'w';
}

// Copies the selection, or the whole text when nothing is selected. It starts from the displayed
// form, so a hidden box puts mask bytes on the clipboard and not its text.
static void textbox_copy(const text_box *box)
{
    char shown[text_box_size];
    textbox_shown(box, box->text, shown, sizeof(shown));
    if (box->sel_len > 0) {
        // Source and destination lie in one buffer and may overlap, which memmove allows.
        memmove(shown, shown + box->sel_start, (size_t)box->sel_len);
        shown[box->sel_len] = 0;
    }
    util_set_clipboard_text(shown);
}

static void textbox_paste(text_box *box)
{
    const char *clip = util_get_clipboard_text();
    if (!clip)
        clip = "";
    int n = (int)strlen(clip);
    // A clipboard text that is too long is refused whole, not cut; textbox_replace does the same
    // when the limit or the box size is exceeded.
    if (n > text_box_size - 1)
        return;
    // An empty paste only removes the selection, which never widens the text.
    textbox_replace(box, clip, n, n == 0);
}

static void textbox_colour_code(text_box *box, int letter)
{
    // Directly after one colour code a second is refused, so codes do not pile up at the cursor.
    if (box->cursor >= 2 && box->text[box->cursor - 2] == colour_escape)
        return;
    char code[2] = {(char)colour_escape, (char)letter};
    char work[text_box_size];
    memcpy(work, box->text, sizeof(work));
    delete_bytes(work, box->sel_start, box->sel_len);
    // Measured without the new code; its two bytes count towards the length limit below instead.
    int width = shown_width(box, work);
    if (!box->multiline && width >= box->w - 13)
        return;
    if (!textbox_lines_fit(box, width))
        return;
    if ((int)strlen(work) + 2 > textbox_limit(box) || !insert_bytes(work, box->sel_start, code, 2))
        return;
    memcpy(box->text, work, sizeof(work));
    box->cursor = box->sel_start + 2;
}

static void textbox_character(text_box *box, int len)
{
    int c = input_state.key_char;
    // Only printable ASCII can be typed. This keeps the colour escape, byte 8, from entering as a
    // character.
    if (c < 32 || c > 126 || len >= textbox_limit(box))
        return;
    char ch = (char)c;
    textbox_replace(box, &ch, 1, 0);
}

static void textbox_backspace(text_box *box, int ctrl)
{
    // Ctrl removes everything before the cursor, whatever is selected.
    if (ctrl) {
        delete_bytes(box->text, 0, box->cursor);
        box->cursor = 0;
    } else if (box->sel_len > 0) {
        textbox_delete_selection(box);
    } else if (box->cursor > 0) {
        // The cursor steps back first and then names the byte to delete. If a colour escape now
        // precedes it, the deleted byte was that code's letter and the escape goes too: with the
        // cursor at 3 after "a", escape, "g", both bytes go and the cursor ends at 1.
        box->cursor--;
        delete_bytes(box->text, box->cursor, 1);
        if (box->cursor > 0 && box->text[box->cursor - 1] == colour_escape) {
            box->cursor--;
            delete_bytes(box->text, box->cursor, 1);
        }
    }
}

static void textbox_delete(text_box *box, int len, int ctrl)
{
    if (ctrl) {
        // Ctrl cuts the text off at the cursor, the counterpart of Ctrl with backspace.
        box->text[box->cursor] = 0;
    } else if (box->sel_len > 0) {
        textbox_delete_selection(box);
    } else if (box->cursor < len) {
        // At a colour escape two bytes go, so its letter is not left behind as visible text. If
        // the escape is the last byte, delete_bytes trims the count to 1.
        int n = box->text[box->cursor] == colour_escape ? 2 : 1;
        delete_bytes(box->text, box->cursor, n);
    }
}

// Applies one key press. Branch order matters: the Ctrl shortcuts are tested before
// textbox_character, which gets whatever none of them took, including a colour letter pressed by
// someone who is not staff.
static void textbox_key(text_box *box)
{
    int len = (int)strlen(box->text);
    int key = input_state.key_down;
    int ctrl = (input_state.modifiers & mod_ctrl) != 0;
    const char *t = box->text;
    if (key == key_right) {
        // Steps over an escape and its letter together, so the cursor does not stop between them.
        // The second test keeps a lone escape at the end from moving the cursor past the text.
        if (box->cursor < len)
            box->cursor += (t[box->cursor] == colour_escape && box->cursor + 1 < len) ? 2 : 1;
    } else if (key == key_left) {
        if (box->cursor > 0) {
            box->cursor--;
            if (box->cursor > 0 && t[box->cursor - 1] == colour_escape)
                box->cursor--;
        }
    } else if (key == key_home) {
        box->cursor = 0;
    } else if (key == key_end) {
        box->cursor = len;
    } else if (key == key_backspace) {
        textbox_backspace(box, ctrl);
    } else if (key == key_delete) {
        textbox_delete(box, len, ctrl);
    } else if (ctrl && key == 'c') {
        textbox_copy(box);
    } else if (ctrl && key == 'v') {
        textbox_paste(box);
    } else if (ctrl && key == 'a') {
        // Returns before the anchor is moved to the cursor below, which would undo the selection
        // just made.
        box->anchor = 0;
        box->cursor = len;
        return;
    } else if (ctrl && is_colour_letter(key) && user_is_staff()) {
        textbox_colour_code(box, key);
    } else {
        textbox_character(box, len);
    }
    // The other keys end with an empty selection; that includes copying, which leaves the text
    // alone but drops the highlight.
    box->anchor = box->cursor;
}

// A single-line box is hit from 5 pixels above y to 10 below, whatever its h; a multi-line box
// down to y + h. The margin widens the left side only.
static int textbox_inside(const text_box *box, int mx, int my)
{
    if (mx < box->x - box->margin || mx >= box->x + box->w || my < box->y - 5)
        return 0;
    return box->multiline ? my < box->y + box->h : my <= box->y + 10;
}

// Searches the displayed string with the same wrap width, w - 14, that drawing uses; if the two
// differed, clicks would land on other characters than those shown.
static int textbox_char_at(const text_box *box, int mx, int my)
{
    char shown[text_box_size];
    textbox_shown(box, box->text, shown, sizeof(shown));
    if (box->multiline)
        return gfx_find_wrapped_char(shown, box->w - 14, mx - box->x, my - box->y);
    return gfx_count_fitting_chars(shown, mx - box->x);
}

// The mouse is handled before the keys, so a key acts at a cursor placed in the same frame. A
// fresh press sets cursor and anchor together; while the button stays down only the cursor follows
// the mouse. Pressing at character 2 and dragging to 6 thus selects 4 characters from 2.
void ui_handle_textbox(int mx, int my, int mb, int mb_prev, text_box *box)
{
    if (!box)
        return;
    textbox_prepare(box);
    int fresh = mb != 0 && mb_prev == 0;
    int take_keys = 1;
    if (mb) {
        int on_clear = mx >= box->x + box->w - 11 && mx < box->x + box->w && my >= box->y - 5 &&
                       my <= box->y + 10;
        // The clear glyph lies inside the box, so it is tested before the general hit test, which
        // would merely place the cursor.
        if (fresh && on_clear) {
            box->text[0] = 0;
            box->focused = 1;
            box->cursor = 0;
            box->anchor = 0;
            // Brings the selection fields in line with the emptied text before a key of this frame
            // uses them.
            textbox_prepare(box);
        } else if (!fresh && !box->focused) {
            // The button went down elsewhere and was dragged here, so an unfocused box ignores it.
            return;
        } else if (textbox_inside(box, mx, my)) {
            box->focused = 1;
            box->cursor = textbox_char_at(box, mx, my);
            textbox_prepare(box);
        } else if (fresh) {
            box->focused = 0;
            take_keys = 0;
        }
    }
    if (take_keys && box->focused && input_state.key_down) {
        textbox_key(box);
        textbox_prepare(box);
    }
    // Done after the cursor has been placed, so a drag starts from the pressed character.
    if (fresh)
        box->anchor = box->cursor;
    textbox_prepare(box);
}

void ui_draw_textbox(uint32_t *frame, text_box *box)
{
    if (!box)
        return;
    // Needed here too, because the owner may have changed the text since the handler ran, and the
    // offsets below index into it.
    textbox_prepare(box);
    char shown[text_box_size];
    textbox_shown(box, box->text, shown, sizeof(shown));
    int x = box->x, y = box->y;
    if (shown[0]) {
        if (box->multiline) {
            gfx_draw_wrapped_text(frame, x, y, box->w - 14, shown, 255, 255, 255, 255);
            gfx_draw_wrapped_text_selection(frame, x, y, box->w - 14, shown, box->sel_start,
                                            box->sel_len);
        } else {
            gfx_draw_text(frame, x, y, shown, 255, 255, 255, 255);
            if (box->sel_len > 0) {
                char part[text_box_size];
                memcpy(part, shown + box->sel_start, (size_t)box->sel_len);
                part[box->sel_len] = 0;
                // The start of the highlight is the full width less the width from the selection
                // onwards: 90 in all with 60 remaining puts it 30 pixels in.
                int at = x + gfx_measure_text(shown) - gfx_measure_text(shown + box->sel_start);
                gfx_highlight_text(frame, at, y, part);
            }
        }
        gfx_draw_text(frame, x + box->w - 11, y - 1, "\xAA", 128, 128, 128, 255);
    } else if (!box->focused && box->placeholder) {
        gfx_draw_text(frame, x, y, box->placeholder, 128, 128, 128, 255);
    }
    // The caret is drawn even for an empty text, where the placeholder is held back while the box
    // has focus.
    if (box->focused) {
        int dx, dy = 0;
        if (box->multiline)
            gfx_locate_wrapped_char(shown, box->cursor, box->w - 14, &dx, &dy);
        else
            dx = gfx_measure_text_prefix(shown, box->cursor);
        gfx_draw_line(frame, x + dx, y - 3 + dy, x + dx, y + 8 + dy, 255, 255, 255);
    }
}

static int checkbox_inside(const check_box *box, int mx, int my)
{
    return mx >= box->x && mx <= box->x + 12 && my >= box->y && my <= box->y + 12;
}

void ui_handle_checkbox(int mx, int my, int mb, int mb_prev, check_box *box)
{
    // Only a fresh press toggles, so holding the button does not flip the box every frame. The
    // hover flag keeps its value in the frame of the toggle.
    if (mb && !mb_prev && checkbox_inside(box, mx, my))
        box->checked = !box->checked;
    else
        box->hover = checkbox_inside(box, mx, my);
}

void ui_draw_checkbox(uint32_t *frame, const check_box *box)
{
    if (box->checked)
        gfx_draw_text(frame, box->x + 2, box->y + 2, "\xCF", 128, 128, 128, 255);
    int c = box->hover ? 255 : 128;
    gfx_draw_rect(frame, box->x, box->y, 12, 12, c, c, c, 255);
}

// Uses the check box struct and tests squared distances from the centre (x + 6, y + 6). The dot
// covers those up to 9, a radius of 3. The ring takes 29 to 39: offset (6, 0) gives 36 and is
// drawn, (5, 0) gives 25 and stays empty.
void ui_draw_radio_button(uint32_t *frame, const check_box *box)
{
    int ring = box->hover ? 255 : 128;
    for (int j = -6; j <= 6; j++) {
        for (int i = -6; i <= 6; i++) {
            int d = i * i + j * j;
            int px = box->x + 6 + i, py = box->y + 6 + j;
            if (box->checked && d <= 9)
                gfx_blend_pixel(frame, px, py, 128, 128, 128, 255);
            if (d >= 29 && d <= 39)
                gfx_blend_pixel(frame, px, py, ring, ring, ring, 255);
        }
    }
}

// Works once: after a copy the box neither reacts to presses nor shows hover, since nothing here
// resets `copied`.
void ui_handle_copy_box(int mx, int my, int mb, int mb_prev, copy_box *box)
{
    int inside = mx >= box->x && mx <= box->x + box->w && my >= box->y && my <= box->y + box->h;
    if (inside && !box->copied) {
        if (mb && !mb_prev) {
            // Terminated before it is passed on as a string, in case the owner filled the buffer
            // to its last byte.
            box->text[widget_text_size - 1] = 0;
            util_set_clipboard_text(box->text);
            box->copied = 1;
        }
        box->hover = 1;
    } else {
        box->hover = 0;
    }
}

void ui_draw_copy_box(uint32_t *frame, const copy_box *box)
{
    const char *hint = box->copied ? "Copied!" : "Click the box to copy the text";
    int hint_a, outer_a, inner_a, text_a, r = 255, g = 255, b = 255;
    if (box->copied) {
        r = 190, b = 190;
        hint_a = 255, outer_a = 255, inner_a = 100, text_a = 230;
    } else if (box->hover) {
        hint_a = 255, outer_a = 255, inner_a = 100, text_a = 230;
    } else {
        hint_a = 155, outer_a = 155, inner_a = 0, text_a = 130;
    }
    int hx = box->x + box->w / 2 - gfx_measure_text(hint) / 2;
    gfx_draw_text(frame, hx, box->y - 12, hint, 255, 255, 255, hint_a);
    gfx_draw_rect(frame, box->x, box->y, box->w, box->h, r, g, b, outer_a);
    gfx_draw_rect(frame, box->x + 1, box->y + 1, box->w - 2, box->h - 2, r, g, b, inner_a);
    char text[widget_text_size];
    // The box is const here, so the terminator is forced in a local copy.
    memcpy(text, box->text, sizeof(text));
    text[widget_text_size - 1] = 0;
    gfx_draw_text(frame, box->x + 6, box->y + 5, text, r, g, b, text_a);
}

// Corrects an index outside the entries before using it, as the owner may draw before the handler
// has run. A selected entry that is NULL draws nothing; the placeholder is kept for a selection of
// -1.
void ui_draw_dropdown(uint32_t *frame, drop_down *box)
{
    if (box->selected < -1 || box->selected >= box->count)
        box->selected = -1;
    int c = box->hover ? 255 : 192;
    gfx_draw_rect(frame, box->x, box->y, box->w, box->h, c, c, c, 255);
    const char *entry = box->selected >= 0 && box->entries ? box->entries[box->selected] : NULL;
    if (entry)
        gfx_draw_text(frame, box->x + 4, box->y + 5, entry, 255, 255, 255, 255);
    else if (box->selected == -1 && box->placeholder)
        gfx_draw_text(frame, box->x + 4, box->y + 5, box->placeholder, 192, 192, 192, 255);
}

// One icon: its number, a horizontal shift applied to both glyphs, and a glyph with its colour,
// optionally followed by a second.
struct mode_icon {
    int icon, dx;
    const char *first;
    int r1, g1, b1;
    const char *second; // drawn after the first, NULL for one glyph
    int r2, g2, b2;
};

static const mode_icon mode_icons[] = {
    {152, 0, "\x98", 128, 160, 255, NULL, 0, 0, 0},
    {153, 0, "\x99", 255, 212, 32, NULL, 0, 0, 0},
    {154, 0, "\x9A", 212, 212, 212, NULL, 0, 0, 0},
    {155, 1, "\x9B", 255, 0, 0, "\x9C", 255, 255, 64},
    {190, 2, "\xBE", 255, 0, 0, "\xBD", 255, 255, 255},
    {191, 0, "\xBF", 55, 255, 55, NULL, 0, 0, 0},
    {196, 0, "\xC4", 100, 150, 255, NULL, 0, 0, 0},
    {211, 0, "\xD3", 255, 50, 255, NULL, 0, 0, 0},
    {212, 0, "\xD4", 255, 55, 55, "\xD5", 55, 255, 55},
    {219, 0, "\xDB", 255, 255, 200, NULL, 0, 0, 0},
    {222, 0, "\xDE", 255, 255, 255, NULL, 0, 0, 0},
    {223, 0, "\xDF", 200, 255, 255, NULL, 0, 0, 0},
    {224, 0, "\xE0", 255, 255, 255, NULL, 0, 0, 0},
    {225, 0, "\xE1", 255, 255, 160, NULL, 0, 0, 0},
};

// A glyph pair is drawn over one place: the second glyph completes the first.
void ui_draw_mode_icon(uint32_t *frame, int x, int y, int icon)
{
    // A linear search by icon number; a number without a row draws nothing.
    for (size_t k = 0; k < sizeof(mode_icons) / sizeof(mode_icons[0]); k++) {
        const mode_icon *m = &mode_icons[k];
        if (m->icon != icon)
            continue;
        gfx_draw_text(frame, x + m->dx, y, m->first, m->r1, m->g1, m->b1, 255);
        if (m->second)
            gfx_draw_text(frame, x + m->dx, y, m->second, m->r2, m->g2, m->b2, 255);
        return;
    }
}

// Ranks any two items as equal, so a sort that uses it imposes no order of its own.
int ui_compare_equal(const void *a, const void *b)
{
    (void)a;
    (void)b;
    return 0;
}
