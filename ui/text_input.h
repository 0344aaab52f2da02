// Small modal pieces of the dialog toolkit: the one-line text prompt, the
// copy-text box and the open list of a drop-down.
#ifndef GROVIX_UI_TEXT_INPUT_H
#define GROVIX_UI_TEXT_INPUT_H

#include <stdint.h>

struct drop_down;

// Modal prompt with one text box holding `text` (at most 254 characters).
// Enter, Escape and OK all return the current text; there is no cancel.
// Returns a new heap copy (the caller frees it), NULL only when memory ran out.
char *ui_show_text_input_dialog(uint32_t *frame, const char *title, const char *prompt,
                                const char *text, const char *placeholder);
// Modal box offering `text` in a copy box; one click copies it.
void ui_show_copy_text_dialog(uint32_t *frame, const char *title, const char *message,
                              const char *text);
// Hover flag of the closed widget; a press on it opens the entry list until
// a choice or a press elsewhere, then the chosen entry's text is copied in.
void ui_handle_dropdown(uint32_t *frame, int mx, int my, int mb, drop_down *box);

#endif
