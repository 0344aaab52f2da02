// Default services of the rest of the program for the save codec.
#include "save/save_host.h"

#include <stdio.h>

// Supplies the starting values of the codec's replaceable hooks, so that the legacy reader can
// call through the function pointers without testing them. The colour table alone starts as NULL,
// which save_firework_colour tests for.
static void save_default_error(const char *message)
{
    fprintf(stderr, "Error: %s\n", message);
}

static void save_default_info(const char *title, const char *message)
{
    fprintf(stderr, "%s: %s\n", title, message);
}

static const char *save_default_user_name(void)
{
    return "";
}

static void save_default_fit_text(char *text, int width)
{
    // Blanking replaces byte for byte, so the text keeps its length.
    for (unsigned char *p = (unsigned char *)text; *p; p++) {
        if (*p < 32 || *p > 126)
            *p = ' ';
    }
}

void (*save_show_error)(const char *message) = save_default_error;
void (*save_show_info)(const char *title, const char *message) = save_default_info;
const char *(*save_user_name)(void) = save_default_user_name;
void (*save_fit_sign_text)(char *text, int width) = save_default_fit_text;
const uint8_t *save_firework_colours = NULL;
