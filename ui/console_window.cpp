// The console window. Not built yet: opening it closes it again.
#include "ui/console_window.h"

#include "app/frame_loop.h"

const char *ui_show_console(uint32_t *frame, const char *last_output, int continuation)
{
    console_open = 0;
    return 0;
}
