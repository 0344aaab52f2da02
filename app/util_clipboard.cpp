// The clipboard text this program offers to others through the X11
// "CLIPBOARD" selection; the event pump answers their requests.
#include "app/util_clipboard.h"

#include "base/util.h"

#include <stdio.h>
#include <stdlib.h>

#include <SDL.h>

#include "render/window_x11.h"

static char *clipboard_text;

void util_set_clipboard_text(const char *text)
{
    free(clipboard_text);
    clipboard_text = util_dup_string(text);
    clipboard_selection_t *c = &clipboard_selection;
    // The display connection ends with the video subsystem; the text stays
    // held either way.
    if (!c->ready || !SDL_WasInit(SDL_INIT_VIDEO)) {
        c->ready = 0;
        return;
    }
    c->info.info.x11.lock_func();
    XSetSelectionOwner(c->info.info.x11.display, c->clipboard_atom, c->info.info.x11.window,
                       CurrentTime);
    XFlush(c->info.info.x11.display);
    c->info.info.x11.unlock_func();
}

const char *util_get_clipboard_text(void)
{
    printf("Not implemented: get text from clipboard\n");
    return "";
}

const char *util_held_clipboard_text(void)
{
    return clipboard_text;
}

void util_release_clipboard_text(void)
{
    free(clipboard_text);
    clipboard_text = NULL;
}
