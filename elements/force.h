// Force elements: ACEL and DCEL speed up or slow down the movable particles
// beside them, FRAY pushes along rays away from sparks, RPEL pushes or pulls
// at random points around it, TTAN blocks the air of its cell when enclosed.
// All follow the update contract of sim/element_table.h and return 0.
#ifndef GROVIX_ELEMENTS_FORCE_H
#define GROVIX_ELEMENTS_FORCE_H

int acel_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int dcel_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int fray_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int rpel_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int ttan_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

#endif
