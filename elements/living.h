// Living elements: PLNT drinks water, breathes smoke into oxygen and sprouts
// VINE on wood; VINE climbs and settles into PLNT; YEST multiplies when warm;
// the virus (VIRS, VRSS, VRSG) infects its neighbours and is cured by CURE.
// All follow the update contract of sim/element_table.h.
#ifndef GROVIX_ELEMENTS_LIVING_H
#define GROVIX_ELEMENTS_LIVING_H

#include "sim/sim_state.h"

// plnt.cpp. Always 0. plnt_update reads vine_mode (sim/tool_state.h).
int plnt_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int vine_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// yest.cpp. Always 0.
int yest_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// virs.cpp: VIRS, VRSS and VRSG. 1 when the virus dies of old age.
int virs_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// Neighbour scans of the family stay within columns 0..611 and rows 1..383.
inline int living_in_scan(int x, int y)
{
    return x >= 0 && x < grid_width && y >= 1 && y < grid_height;
}

#endif
