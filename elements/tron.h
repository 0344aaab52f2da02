// TRON: light-cycle heads that move one pixel a frame and leave a fading
// trail, and the hue colours of the trails.
#ifndef GROVIX_ELEMENTS_TRON_H
#define GROVIX_ELEMENTS_TRON_H

#include <stdint.h>

#include "sim/sim_state.h"

// Bits of a TRON particle's tmp; bits 5-6 hold the direction, 7-15 the hue
// (bits 11-15, hue / 16, select the colour).
enum {
    tron_head = 0x1,
    tron_no_grow = 0x2,
    tron_skip = 0x4,       // head made ahead of the pass: its next update only clears this
    tron_keep_tail = 0x8,
    tron_crashed = 0x10,
};

// 0 left, 1 up, 2 right, 3 down; d + 1 turns clockwise, d + 2 reverses.
extern const int tron_directions_x[4];
extern const int tron_directions_y[4];

// 0x00RRGGBB by hue / 16; entries 23..31 repeat entry 22.
extern uint32_t tron_colours[32];

// Fills the 32 TRON hue colours; once at start-up.
void tron_init_colours(void);

// Free space ahead of a head at (x, y) in direction d, looking len pixels
// ahead: the ray and the runs to both sides, shorter the further out.
int tron_score_direction(int x, int y, int d, int len);
// Lays the next head of head i at (x, y), moving in direction d; -1 when
// the pixel takes none, else 1.
int tron_create_head(int x, int y, int i, int d);

int tron_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int tron_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);

#endif
