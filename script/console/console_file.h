// Legacy command files: one command per line, "x,y" tokens offset by a base
// position, and if / else / endif that do not nest.
#ifndef GROVIX_SCRIPT_CONSOLE_CONSOLE_FILE_H
#define GROVIX_SCRIPT_CONSOLE_CONSOLE_FILE_H

#include <stdint.h>

enum {
    console_file_line_max = 500, // characters of one line
    console_file_word_max = 30,  // characters of one word
    console_file_token_end = 400, // tokens ending here or later are left as they are
    console_file_depth_max = 8,  // files running files
};

// Runs the command file at path; coords ("x,y", empty for 0,0) is the base.
void console_run_file(uint32_t *frame, const char *path, const char *coords, char *msg);

#endif
