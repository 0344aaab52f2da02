// The console window.
#ifndef GROVIX_UI_CONSOLE_WINDOW_H
#define GROVIX_UI_CONSOLE_WINDOW_H

#include <stdint.h>

// Shows the console over the frame with the last output; the entered line
// (owned by the history), or NULL when the console was closed.
const char *ui_show_console(uint32_t *frame, const char *last_output, int continuation);

#endif
