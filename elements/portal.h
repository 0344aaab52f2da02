// Portals: PRTI and PPTI take particles into portal_store, PRTO and PPTO
// let them out on the same channel.
#ifndef GROVIX_ELEMENTS_PORTAL_H
#define GROVIX_ELEMENTS_PORTAL_H

#include "sim/sim_state.h"

int prti_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int prto_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

int prti_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int prto_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int ppti_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int ppto_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);

// The first free slot of row `row` of `channel`, NULL when all are taken or
// the channel or row is out of range.
particle *portal_free_slot(int channel, int row);

#endif
