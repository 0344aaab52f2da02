// Behaviour shared by every element family: powered switching, the default
// look, and the scan conventions of element code.
#ifndef GROVIX_ELEMENTS_FRAMEWORK_H
#define GROVIX_ELEMENTS_FRAMEWORK_H

#include <stdint.h>

#include "sim/sim_state.h"

// Common behaviour of prop_powered elements: the on/off countdown in life
// (tmp2 for PPTI and PPTO in the flood form) and switching by fresh sparks
// and by neighbours of the same element. 1 only when an ANIM body is started
// by a METL spark, else 0. Uses only i, x and y.
int elem_powered_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// Look of an element without a graphics function, from its property bits.
// Always 1 (depends on the element alone).
int elem_default_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr,
                          int *colg, int *colb, int *firea, int *firer, int *fireg, int *fireb);

// Portal and WIFI channel of a temperature: (int)((temp - 73.15) * 0.01 + 1)
// in single precision, clamped to 0..100.
int elem_channel_from_temp(float temp);

// 1 when the map word names a PINV whose life is 10 (open).
int elem_is_open_pinv(int32_t word);
// particle_map word at (x, y) as the scans that see through open PINV read
// it: 0 for an open PINV. The caller keeps (x, y) inside the grid.
int32_t elem_read_scan_word(int x, int y);

// Element filter of VOID, PVOD and AMTR: ctype 0 passes everything;
// otherwise e is rejected when (e == ctype) equals (tmp & 1).
int elem_filter_passes(int ctype, int tmp, int e);

#endif
