// Energy particles and radioactive matter: what photons, neutrons and
// electrons do to what they meet, the neutron burst, and the materials that
// react through the pressure of their cell. All but the burst follow the
// update contract of sim/element_table.h (update_func_t).
#ifndef GROVIX_ELEMENTS_ENERGY_H
#define GROVIX_ELEMENTS_ENERGY_H

// energy.cpp. Each is 1 when the particle was removed, else 0.
int phot_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int neut_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int elec_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// count / 50 (1..340) particles of `element` at pixel (x, y), all at `temp`,
// each with a neutron's life and a random speed and direction; every one
// raises the cell's pressure by 6. Only energy elements are accepted: they
// keep no side state, so a bare record from the free list is all they need.
// 0 done; -1 refused (pixel off the grid, element not an enabled energy
// element) or the store ran out, keeping those already made.
int neut_emit_burst(int count, int x, int y, float temp, int element);

// radioactive.cpp. Always 0.
int plut_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int uran_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
// ISOZ and ISZS.
int isoz_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// Sets particle i's velocity: `speed` in direction `degrees` (whole degrees,
// y downward).
void energy_set_velocity(int i, float speed, int degrees);

#endif
