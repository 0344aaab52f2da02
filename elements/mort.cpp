// MORT drifts sideways, puffing smoke into the pixel above it when it can.
#include "elements/waters.h"

#include "sim/particles.h"

int mort_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    sim_create_particle(create_normal, x, y - 1, EL_SMKE);
    return 0;
}
