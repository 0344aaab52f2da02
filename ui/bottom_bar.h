// The bottom bar, quick options and tab column.
#ifndef GROVIX_UI_BOTTOM_BAR_H
#define GROVIX_UI_BOTTOM_BAR_H

#include <stdint.h>

// A quick option of the side column.
struct quick_option {
    const char *letter;  // NULL ends the table
    const char *tooltip;
    int kind;            // 1: on/off toggle of *setting
    int *setting;
};

extern int current_tab; // 1..9
extern int tab_count;   // tabs in use, 1 at start
extern int show_tabs;   // the column shows the tabs, not the quick options
// The side column's tool-tip: strength 0..12, text and row.
extern int tip_alpha;
extern const char *tip_text;
extern int tip_y;

// ctrl is non-zero while a Ctrl key is held.
void ui_draw_bottom_bar(uint32_t *frame, int ctrl);

// The side column's tool-tip, then the quick options or the tab column;
// acts on a fresh press in them.
void ui_draw_quick_options(uint32_t *frame, int mb, int mb_prev, int mx, int my);

#endif
