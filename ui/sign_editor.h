// Signs and the sign editor.
#ifndef GROVIX_UI_SIGN_EDITOR_H
#define GROVIX_UI_SIGN_EDITOR_H

#include <stdint.h>

// Edits the sign at (x, y) or places a new one there; ends a sign move.
void ui_show_sign_editor(uint32_t *frame, int x, int y);

#endif
