// The confirm box as the layers under the dialogs reach it. The window asks
// about a mode larger than the desktop and the event pump about Ctrl+Q, but
// the dialogs draw through the window and poll the pump, so those two call
// through this pointer instead of including the dialogs.
#ifndef GROVIX_UI_CONFIRM_HOOK_H
#define GROVIX_UI_CONFIRM_HOOK_H

#include <stdint.h>

// Draws the question over `frame` and waits for the answer: 1 when the
// button or Enter was chosen, 0 for Cancel, Escape or a quit.
typedef int (*ui_confirm_fn)(uint32_t *frame, const char *title, const char *message,
                             const char *button);

// Start-up points it at ui_show_confirm_dialog (ui/dialogs.h). While it is
// NULL every question is answered 0, as an unattended box answers.
extern ui_confirm_fn ui_confirm_hook;

// Set by benchmark mode: nobody is there to answer, so the confirm, info and
// error boxes write their text to standard error and return their default
// at once (a confirm answers Cancel), and every other modal loop ends as
// cancelled (ui/event_pump.h).
extern int ui_dialogs_unattended;

// The hook's answer, 0 without a hook.
int ui_confirm(uint32_t *frame, const char *title, const char *message, const char *button);

#endif
