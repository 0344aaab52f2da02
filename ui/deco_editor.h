// The decoration editor.
#ifndef GROVIX_UI_DECO_EDITOR_H
#define GROVIX_UI_DECO_EDITOR_H

#include <stdint.h>

// 1 while the mouse is over the picker, a drag began there or a box is
// focused; cleared on the first frame without a button held.
extern int deco_editor_busy;
extern int deco_on_left;    // 1: the picker is on the left side
extern int anim_last_frame; // highest ANIM frame in use; the edited one is deco_anim_frame

// Sets up the four colour text boxes; once at start-up.
void ui_init_deco_textboxes(void);
// 1 while one of the editor's text boxes has the keyboard.
int ui_deco_textbox_focused(void);
// 1 while the mouse buttons belong to the editor, not to the brush.
int ui_deco_editor_blocks_mouse(void);

// One frame of the editor above the Deco row.
void ui_draw_deco_editor(uint32_t *frame, int mb, int mb_prev, int mx, int my);

#endif
