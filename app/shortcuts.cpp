// Keyboard shortcuts. Only the console key is in place yet; the rest of the
// table is still to come.
#include "app/shortcuts.h"

#include "app/frame_loop.h"
#include "ui/ui_state.h"

enum { key_backquote = 96 };

int app_handle_shortcuts(void)
{
    if (input_state.key_down == key_backquote)
        console_open = !console_open;
    return 0;
}
