// The bottom bar, quick options and tab column.
#ifndef GROVIX_UI_BOTTOM_BAR_H
#define GROVIX_UI_BOTTOM_BAR_H

#include <stdint.h>

extern int current_tab; // 1..9
extern int tab_count;   // tabs in use, 1 at start

// ctrl is non-zero while a Ctrl key is held.
void ui_draw_bottom_bar(uint32_t *frame, int ctrl);

// The side column's tool-tip, then the quick options or the tab column;
// acts on a fresh press in them.
void ui_draw_quick_options(uint32_t *frame, int mb, int mb_prev, int mx, int my);

#endif
