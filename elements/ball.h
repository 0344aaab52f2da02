// Moving-solid members: how each member of a ball responds to pressure and
// to what it bumps into. Run by the particle pass through prop_moving_solid.
#ifndef GROVIX_ELEMENTS_BALL_H
#define GROVIX_ELEMENTS_BALL_H

// 1 when it removed its particle, else 0.
int ball_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

#endif
