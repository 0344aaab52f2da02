// Services of the rest of the program that the save codec calls through
// replaceable pointers, so that it runs headless (tests, the fuzz target)
// and before the dialogs and the online session exist. The defaults write
// to standard error and report no signed-in user.
#ifndef GROVIX_SAVE_SAVE_HOST_H
#define GROVIX_SAVE_SAVE_HOST_H

#include <stdint.h>

// The error box with code 0 (a plain error).
extern void (*save_show_error)(const char *message);
// The information box.
extern void (*save_show_info)(const char *title, const char *message);
// Name of the signed-in user, "" when nobody is signed in.
extern const char *(*save_user_name)(void);
// Cuts a sign text in place to the pixel width and blanks bytes outside
// 32..126; the default, knowing no font, only blanks.
extern void (*save_fit_sign_text)(char *text, int width);
// The 200 RGB burst colours of FIRW, 600 bytes; NULL leaves converted
// fireworks without a colour.
extern const uint8_t *save_firework_colours;

#endif
