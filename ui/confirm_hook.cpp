// The confirm hook and the unattended flag, below the dialogs.
#include "ui/confirm_hook.h"

#include <stddef.h>

ui_confirm_fn ui_confirm_hook;
int ui_dialogs_unattended;

int ui_confirm(uint32_t *frame, const char *title, const char *message, const char *button)
{
    return ui_confirm_hook ? ui_confirm_hook(frame, title, message, button) : 0;
}
