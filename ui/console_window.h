// The console window.
#ifndef GROVIX_UI_CONSOLE_WINDOW_H
#define GROVIX_UI_CONSOLE_WINDOW_H

#include <stdint.h>

#include "base/util.h"

// Newest first; kept for the whole run and trimmed to ten as they are drawn.
extern text_list *console_command_history;
extern text_list *console_output_history;

// Shows the console over the frame with the last output; the entered line
// (owned by the history), or NULL when the console was closed (then
// console_open is 0).
const char *ui_show_console(uint32_t *frame, const char *last_output, int continuation);

// The first completion entry that applies to the input, or -1; *at gets
// where in the input the typed fragment it replaces begins.
int ui_console_find_completion(const char *input, int *at);
const char *ui_console_completion_text(int entry);

#endif
