// Gravity lensing: a picture added onto another with each colour channel
// pulled against the local Newtonian field by a different amount.
#ifndef GROVIX_RENDER_LENSING_H
#define GROVIX_RENDER_LENSING_H

#include <stdint.h>

// Adds src (629-word rows) onto the simulation area of dst, saturating; a
// pixel whose three samples do not all lie in x 1..611, y 1..383 is left as
// it is, so row 0 and column 0 are never written.
void render_warp_effect(const uint32_t *src, uint32_t *dst);

#endif
