// The standard message boxes: confirm, information, error and busy. The
// first three are modal loops (ui/event_pump.h) drawn over whatever the
// frame holds, each clearing its own box to black first.
#ifndef GROVIX_UI_DIALOGS_H
#define GROVIX_UI_DIALOGS_H

#include <stdint.h>

// ui_dialogs_unattended, and the hook through which lower layers confirm.
#include "ui/confirm_hook.h"

// 1 when the named button or Enter was chosen, 0 for Cancel, Escape or a
// poll that returned 1 (quit, or the window closed).
int ui_show_confirm_dialog(uint32_t *frame, const char *title, const char *message,
                           const char *button);
// The key (Enter or Escape) that closed the last confirm box, 0 when a click
// or a quit closed it.
extern int ui_confirm_closing_key;
// One line of text (a newline starts a second) and OK.
void ui_show_info_dialog(uint32_t *frame, const char *title, const char *message);
// code 0: a plain error; any other value is an HTTP status shown before the text.
void ui_show_error_dialog(uint32_t *frame, int code, const char *message);
// The one-line box centred over the simulation area, drawn into the frame.
void ui_draw_busy_box(uint32_t *frame, const char *text);
// Draws the busy box and shows the whole frame at once, without polling or
// waiting, so the caller's long operation runs with the box on screen.
void ui_show_busy_box(uint32_t *frame, const char *text);

// Layout of the confirm and error boxes for a message of wrapped height
// *height (224 pixels wide): the box's top, and the height cut so that the
// box ends inside the simulation area.
void ui_message_box_layout(int *height, int *top);

#endif
