// The X11 side of the window, for the clipboard and the event pump.
#ifndef GROVIX_RENDER_WINDOW_X11_H
#define GROVIX_RENDER_WINDOW_X11_H

#include <SDL_syswm.h>

// Filled at each opening; ready only when the video driver is X11. Use the
// display only between info.info.x11.lock_func and unlock_func.
struct clipboard_selection_t {
    int ready;
    SDL_SysWMinfo info;
    Atom clipboard_atom; // "CLIPBOARD"
    Atom targets_atom;   // "TARGETS"
};

extern clipboard_selection_t clipboard_selection;

#endif
