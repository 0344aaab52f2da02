// One line of the console: Lua text, "quit", or "!" and a legacy command.
#ifndef GROVIX_SCRIPT_CONSOLE_CONSOLE_LINE_H
#define GROVIX_SCRIPT_CONSOLE_CONSOLE_LINE_H

#include <stdint.h>

#include "script/console/console_parse.h"

// The console's message line, shown above its input; emptied by the frame
// loop before each line runs.
extern char console_message[console_message_size];

// -1 when the program must end, otherwise the line's result (1, or 0 for a
// false legacy if). msg is a console_message_size buffer.
int console_execute_line(uint32_t *frame, const char *line, char *msg);

#endif
