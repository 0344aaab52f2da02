// The zoom window: a square of the simulation magnified with a grid between
// its pixels, framed, and its source square outlined (state in
// app/app_state.h).
#ifndef GROVIX_RENDER_ZOOM_WINDOW_H
#define GROVIX_RENDER_ZOOM_WINDOW_H

#include <stdint.h>

// Draws the window into buf (629-word rows), reading the source square from
// the same picture; clipped to the picture.
void render_zoom_window(uint32_t *buf);

#endif
