// The X11 clipboard: text the game holds for other programs.
#ifndef GROVIX_APP_UTIL_CLIPBOARD_H
#define GROVIX_APP_UTIL_CLIPBOARD_H

// Keeps a copy of text (NULL: none) and claims the X11 clipboard selection
// when the window runs on X11.
void util_set_clipboard_text(const char *text);
// Pasting from other programs is not supported: says so and returns "".
const char *util_get_clipboard_text(void);
// The held text served to other programs (NULL when none), and its release
// when another program takes the selection.
const char *util_held_clipboard_text(void);
void util_release_clipboard_text(void);

#endif
