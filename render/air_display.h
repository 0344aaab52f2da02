// The field views drawn on the coarse cell grid: the air (pressure,
// velocity, ambient heat or the mixed view) and the shading of the cells in
// which Newtonian gravity acts.
#ifndef GROVIX_RENDER_AIR_DISPLAY_H
#define GROVIX_RENDER_AIR_DISPLAY_H

#include <stdint.h>

// Fills the simulation area of buf (629-word rows) with the air view that
// the lowest air bit of display_mode picks, one colour per 4 x 4 cell.
void render_air(uint32_t *buf);
// Dims the cells where grav_mask is non-zero and tints their diagonal orange.
void render_gravity_zones(uint32_t *buf);

#endif
