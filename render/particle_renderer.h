// The per-frame particle loop: every live particle in index order, its look
// worked out (graphics cache, element or scripted graphics, render, colour,
// decoration and find modes) and drawn.
#ifndef GROVIX_RENDER_PARTICLE_RENDERER_H
#define GROVIX_RENDER_PARTICLE_RENDERER_H

#include <stdint.h>

#include "render/particle_effects.h"

// Draws the grid (when on) and every live particle into buf (629-word rows),
// feeding the fire maps. Also writes the PINV marks that hide a PINV under
// the particle drawn over it.
void render_particles(uint32_t *buf);

// Look of live particle i of element t (1..180, the caller checks) drawn at
// (nx, ny). Fills the element's graphics_cache entry when its graphics
// function says the look depends on the element alone.
void render_particle_look(int i, int t, int nx, int ny, particle_look *look);

#endif
