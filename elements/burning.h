// Fire and burning: the flame routine and the burning elements' updates.
// All follow the update contract of sim/element_table.h (update_func_t).
#ifndef GROVIX_ELEMENTS_BURNING_H
#define GROVIX_ELEMENTS_BURNING_H

// fire.cpp: FIRE, LAVA and PLSM; also run by SPRK, LIGH, NEUT and PHOT,
// whose element limits what may be ignited. Always 0.
int fire_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
// Legacy-heat melting and quenching; run by fire_update while legacyEnable
// is set. 1 when a LAVA solidified or a FIRE was put out.
int fire_legacy_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// coal.cpp: slow burners; COAL is also crushed into BCOL by pressure.
int coal_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int bcol_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// fuse.cpp: fuses that burn into plasma; FUSE is crushed into FSEP.
int fuse_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int fsep_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// cold_flame.cpp: elements that turn into cold flame.
int c5_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int anar_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// ignc.cpp: the ignition cord and the embers it throws.
int ignc_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int embr_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// oxyg.cpp, thrm.cpp, wtrv.cpp, thdr.cpp.
int oxyg_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int thrm_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int wtrv_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int thdr_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// Shared by the family (fire.cpp).
// A random pixel next to (x, y): two rand() draws, the row offset first.
void burn_random_adjacent(int x, int y, int *ax, int *ay);
// The pressure of the cell of pixel (x, y), which must lie in the grid.
float *burn_cell_pressure(int x, int y);
// (int)(pressure x scale) of the cell, kept finite and in int range.
int burn_pressure_int(int x, int y, float scale);
// 1 when pixel (nx, ny) lies in the grid and particle_map holds a particle
// of a known element there; gives its index and element.
int burn_neighbour(int nx, int ny, int *j, int *tn);
// The crumbling countdown in tmp of a burner that pressure crushes: above
// `pressure` a tmp over start + 1 drops to start, then counts down one a
// frame whatever the pressure; at 0 the particle becomes `product`. 1 when
// it did.
int burn_crush(int i, int x, int y, float pressure, int start, int product);

#endif
