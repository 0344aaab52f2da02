// LIGH, the branching lightning bolt, and the helpers its update uses.
#ifndef GROVIX_ELEMENTS_LIGH_H
#define GROVIX_ELEMENTS_LIGH_H

#include "sim/sim_state.h"

// Strikes round the bolt, then draws its next segments (stage in tmp2, see
// ligh.cpp). Always 1: the pass never moves a LIGH.
int ligh_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
// Pale blue-white with an additive fire layer and glow; cached (1).
int ligh_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);

// The particle nearest to i by Manhattan distance of truncated positions
// that a bolt may strike (life 0, not LIGH, THDR, NEUT or PHOT), strictly
// closer than limit (722 for -1); the lowest index wins a tie. -1 for none.
int ligh_find_nearest(int i, int limit);
// The first particle of element `type` in the 5 x 5 block round i's
// truncated position (columns outer), from particle_map; -1 for none.
int ligh_find_type_near(int i, int type);
// A straight line of new LIGH from (x1, y1) to (x2, y2) inclusive, each
// created normally (so not on occupied pixels) with the given life, temp and
// direction and stage 0.
void ligh_create_bolt(int x1, int y1, int x2, int y2, int temp, int life, int tmp);

#endif
