// The bottom bar. Not built yet: the bar stays black.
#include "ui/bottom_bar.h"

int current_tab = 1;
int tab_count = 1;

void ui_draw_bottom_bar(uint32_t *frame, int ctrl)
{
}

void ui_draw_quick_options(uint32_t *frame, int mb, int mb_prev, int mx, int my)
{
}
