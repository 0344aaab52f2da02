// Heat exchange and the temperature, pressure and gravity-field transitions
// of one particle, run by the particle pass.
#ifndef GROVIX_SIM_HEAT_H
#define GROVIX_SIM_HEAT_H

#include <stdint.h>

// The eight particle_map words around a particle, in the order (x-1, y-1),
// (x-1, y), (x-1, y+1), (x, y-1), (x, y+1), (x+1, y-1), (x+1, y), (x+1, y+1).
enum { neighbour_count = 8 };

// Exchanges heat of particle i with its neighbours and its air cell, then
// applies its temperature transitions. Returns its element afterwards, 0 when
// it was removed. Only for legacyEnable 0 and a nonzero hconduct.
int sim_update_heat(int i, const int32_t neighbour_values[neighbour_count]);

// sim_update_heat for a caller that has made its checks: i is a particle of
// element t (1..180), and (x, y) its rounded position, on the grid.
int sim_update_heat_at(int i, int x, int y, int t, const int32_t neighbour_values[neighbour_count]);

// Applies the pressure and Newtonian-field transitions of particle i. Returns
// its element afterwards, 0 when it was removed.
int sim_update_pressure_transitions(int i);

#endif
