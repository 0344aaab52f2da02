// Immediate-mode widgets of the dialogs: text box, check box and radio
// button, copy box, the closed drop-down and the display-option icons.
//
// A widget is a plain record its dialog owns and fills field by field. Each
// frame the dialog calls the handler with the mouse position and the button
// masks of this and the previous frame, then the drawer. Handlers and
// drawers first bring a record's text, caret and selection back into range,
// so a record filled carelessly never makes them read or write outside it.
#ifndef GROVIX_UI_WIDGETS_H
#define GROVIX_UI_WIDGETS_H

#include <stdint.h>

enum {
    text_box_size = 1024,  // text buffer; at most 1023 bytes of text
    text_box_no_height = 1023, // a multi-line box with this limit has no height limit
    widget_text_size = 256,
    glyph_mask = 0x8D,     // shown for every byte of a hidden box
};

struct text_box {
    int x, y;       // left edge and top of the first line of the text
    int w;          // clear glyph at x + w - 11; single-line text stays narrower than w - 13
    int margin;     // pixels left of x that still count as inside
    int h;          // height of a multi-line box
    int limit;      // maximum text length in bytes (never more than 1023 is used)
    char text[text_box_size];
    const char *placeholder;
    int focused;
    int cursor;     // byte index of the caret
    int hidden;     // password box
    int multiline;
    int anchor;     // other end of the selection
    int sel_start;  // min(cursor, anchor)
    int sel_len;    // abs(cursor - anchor)
};

// Also the record of a radio button.
struct check_box {
    int x, y;
    int hover;
    int checked;
};

struct copy_box {
    int x, y, w, h;
    char text[widget_text_size];
    int copied; // 1 once the text went to the clipboard
    int hover;
};

struct drop_down {
    int x, y, w, h;
    char text[widget_text_size]; // copy of the chosen entry
    const char *placeholder;
    const char *const *entries;
    int selected; // -1 none
    int hover;
    int count;
};

void ui_handle_textbox(int mx, int my, int mb, int mb_prev, text_box *box);
void ui_draw_textbox(uint32_t *frame, text_box *box);

void ui_handle_checkbox(int mx, int my, int mb, int mb_prev, check_box *box);
void ui_draw_checkbox(uint32_t *frame, const check_box *box);
void ui_draw_radio_button(uint32_t *frame, const check_box *box);

void ui_handle_copy_box(int mx, int my, int mb, int mb_prev, copy_box *box);
void ui_draw_copy_box(uint32_t *frame, const copy_box *box);

// Resets a selection outside -1 .. count - 1 to -1, then draws the closed box.
void ui_draw_dropdown(uint32_t *frame, drop_down *box);

// Glyph or glyph pair of a display-option icon; unknown icons draw nothing.
void ui_draw_mode_icon(uint32_t *frame, int x, int y, int icon);

// Sort comparator that treats every pair as equal.
int ui_compare_equal(const void *a, const void *b);

#endif
