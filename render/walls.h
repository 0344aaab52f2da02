// Wall cells drawn as 4 x 4 patterns with their charged looks and halos,
// the glow of charged walls fed into the fire layer, and the streamlines
// traced through the air from STREAM cells.
#ifndef GROVIX_RENDER_WALLS_H
#define GROVIX_RENDER_WALLS_H

#include <stdint.h>

// Draws every wall cell of wall_map into target (629-word rows), then the
// streamlines. Writes only inside the simulation area.
void render_walls(uint32_t *target);
// Soft halo round (x, y): the colour blended at alpha 112 on the four
// side neighbours and 64 on the diagonals; (x, y) itself is untouched.
void render_glow_point(uint32_t *target, int x, int y, int r, int g, int b);

#endif
