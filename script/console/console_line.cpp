// One line of the console.
#include "script/console/console_line.h"

#include <stdio.h>
#include <string.h>

#include "script/console/console_legacy.h"
#include "script/script_host.h"

// Routes one console line: "quit" as the first word ends the program, a leading "!" hands the rest
// to the legacy commands, and anything else runs as Lua.
char console_message[console_message_size];

enum { console_copied_error_max = 254 };

int console_execute_line(uint32_t *frame, const char *line, char *msg)
{
    if (!line || !line[0] || line[0] == ' ')
        return 1;
    char first[console_word_chars + 1];
    size_t n = 0;
    while (n < console_word_chars && line[n] && line[n] != ' ') {
        first[n] = line[n];
        n++;
    }
    first[n] = 0;
    if (!strcmp(first, "quit"))
        return -1;
    if (line[0] == '!')
        return console_execute_legacy(frame, line + 1, msg);
    if (script_run_string(line)) {
        const char *error = script_last_error();
        // The message keeps at most 254 characters of the error, while standard output gets the
        // full text.
        snprintf(msg, console_copied_error_max + 1, "%s", error);
        printf("%s\n", error);
    }
    return 1;
}
