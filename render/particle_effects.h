// Drawing one particle from its look: SOAP bonds, stick figures, the
// pixel_mode effects in a fixed order, and its share of the fire maps.
#ifndef GROVIX_RENDER_PARTICLE_EFFECTS_H
#define GROVIX_RENDER_PARTICLE_EFFECTS_H

#include <stdint.h>

// How a particle is drawn: its pixel_mode bits, colour and alpha, fire
// colour and fire alpha, each channel and alpha 0..255.
struct particle_look {
    int pixel_mode;
    int cola, colr, colg, colb;
    int firea, firer, fireg, fireb;
};

// Lines every 4 * n pixels over the simulation area (n > 0), blended grey;
// crossings are blended twice.
void render_draw_grid(uint32_t *buf, int n);
// Draws particle i of element t at pixel (nx, ny) (inside the simulation
// area) into buf (629-word rows) and feeds the fire maps. Every write is
// clipped to the frame.
void render_draw_particle(uint32_t *buf, int i, int t, int nx, int ny, const particle_look *look);

#endif
