// The signs laid over the simulation: box, text or live value, link label
// and pointer, and the sign being moved following the mouse.
#ifndef GROVIX_RENDER_SIGN_OVERLAY_H
#define GROVIX_RENDER_SIGN_OVERLAY_H

#include <stdint.h>

// Draws the 16 signs into buf (629-word rows) in slot order. Whatever a
// sign's text and position, nothing is written outside the picture.
void render_signs(uint32_t *buf);

#endif
