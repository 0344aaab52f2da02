// Keyboard shortcuts. Not built yet: no key has an action.
#include "app/shortcuts.h"

int app_handle_shortcuts(void)
{
    return 0;
}
