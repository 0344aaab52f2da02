// The decoration editor.
#ifndef GROVIX_UI_DECO_EDITOR_H
#define GROVIX_UI_DECO_EDITOR_H

#include <stdint.h>

// Sets up the four colour text boxes; once at start-up.
void ui_init_deco_textboxes(void);
// 1 while one of the editor's text boxes has the keyboard.
int ui_deco_textbox_focused(void);

// One frame of the editor above the Deco row.
void ui_draw_deco_editor(uint32_t *frame, int mb, int mb_prev, int mx, int my);

#endif
