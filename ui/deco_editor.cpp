// The decoration editor. Not built yet: its boxes never take the keyboard.
#include "ui/deco_editor.h"

void ui_init_deco_textboxes(void)
{
}

int ui_deco_textbox_focused(void)
{
    return 0;
}

void ui_draw_deco_editor(uint32_t *frame, int mb, int mb_prev, int mx, int my)
{
}
