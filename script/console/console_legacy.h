// The older text console: a small command language for creating, deleting
// and changing particles, resetting fields, sounds, online saves and
// command files (console_file.h).
#ifndef GROVIX_SCRIPT_CONSOLE_CONSOLE_LEGACY_H
#define GROVIX_SCRIPT_CONSOLE_CONSOLE_LEGACY_H

#include <stdint.h>

enum {
    console_max_words = 4,
    console_word_chars = 14,
};

// Runs one command; msg is a console_message_size buffer. -1 for quit, 0 or
// 1 for if, 1 for everything else.
int console_execute_legacy(uint32_t *frame, const char *text, char *msg);
// Splits text at blanks into four words of at most 14 characters; a longer
// run is cut and its rest becomes the next word. Missing words are empty.
void console_split_words(const char *text, char words[console_max_words][console_word_chars + 1]);
// A ring of 31 linked SOAP particles of radius 18 around (x, y); only
// particles that were created are linked.
void console_build_bubble(int x, int y);
// Every SPRK particle back to the element its ctype names, with this life;
// one whose ctype names no element is removed.
void console_reset_sparks(int life);
// Every live particle at its element's default temperature.
void console_reset_temperatures(void);

#endif
