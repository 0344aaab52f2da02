// The two passes that make the picture of the simulation area each frame:
// the background before the particle update, the scene after it.
#ifndef GROVIX_RENDER_FRAME_PASSES_H
#define GROVIX_RENDER_FRAME_PASSES_H

#include <stdint.h>

// Field lines of the Newtonian field over the background (key Ctrl+G,
// preference "drawgrav_enable"); 0 at start.
extern int drawgrav_enable;
// Frames since the persistent picture last faded, 0..2.
extern int persistence_phase;

// The air view, the persistent picture or black in the top 384 rows of
// target (629-word rows), then the field lines and the walls.
void render_background(uint32_t *target);
// Particles, EMP flash, gravity zones, persistence, fire, signs, warp and
// the find overlay. source (the frame buffer, or NULL) feeds the persistent
// picture and the warp; NULL skips both.
void render_scene(uint32_t *target, uint32_t *source);

#endif
