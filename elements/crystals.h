// Solids that grow, crack, rust or react: QRTZ and PQRT, the shield levels
// SHLD..SHD4, the IRON -> BMTL -> BRMT rust chain, BRMT and BREL, GLAS, and
// BIZR, BIZG and BIZS. All follow the update contract of sim/element_table.h
// and return 0, except brmt_update (1 after turning into THRM).
#ifndef GROVIX_ELEMENTS_CRYSTALS_H
#define GROVIX_ELEMENTS_CRYSTALS_H

#include "sim/sim_state.h"

// qrtz.cpp: QRTZ and PQRT.
int qrtz_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// shield.cpp: one function per level.
int shld_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int shd2_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int shd3_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int shd4_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// metals.cpp.
int iron_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int bmtl_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int brmt_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int brel_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// glas.cpp, bizr.cpp (BIZR, BIZG, BIZS).
int glas_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int bizr_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// Neighbour scans of the family stay within columns 0..611 and rows 1..383.
inline int crystal_in_scan(int x, int y)
{
    return x >= 0 && x < grid_width && y >= 1 && y < grid_height;
}

// The pressure of the cell of pixel (x, y), which lies in the grid.
inline float crystal_pressure(int x, int y)
{
    return pressure_map[y / cell_size][x / cell_size];
}

#endif
