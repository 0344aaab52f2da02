// The fire layer: soft light stamped from the coarse fire maps, spread and
// faded every frame, and the colour ramps of the flame and plasma elements.
#ifndef GROVIX_RENDER_FIRE_LAYER_H
#define GROVIX_RENDER_FIRE_LAYER_H

#include <stdint.h>

enum { fire_alpha_size = 12 };

// Weights of the 12 x 12 spot [row][column]; row and column 4 fall on the
// top-left pixel of the cell being stamped.
extern int32_t fire_alpha[fire_alpha_size][fire_alpha_size];

// Fills fire_alpha for the given brightness (1.0 at start-up); a negative
// one gives no glow, a huge one saturates, NaN leaves the table as it was.
void render_init_fire_alpha(float intensity);
// Sorts the count stops by position in place (colours 0x00RRGGBB move with
// them) and returns a heap ramp of n RGB byte triples, owned by the caller;
// NULL when count < 2, n < 1 or no memory.
uint8_t *render_build_gradient(uint32_t *colours, float *positions, int count, int n);
// Builds flame_gradient and plasma_gradient (render/render_state.h).
void render_init_fire_gradients(void);
// Stamps every lit cell onto buf (629-word rows) in bands of rows on the
// band workers (sim/bands.h), then blurs and fades the
// maps in place, cell by cell in row order.
void render_fire(uint32_t *buf);

#endif
