// Electricity: sparks and the conductors they run through, and the
// electronic components driven by sparks. All follow the update contract of
// sim/element_table.h (update_func_t).
#ifndef GROVIX_ELEMENTS_ELECTRICITY_H
#define GROVIX_ELEMENTS_ELECTRICITY_H

#include <stdint.h>

#include "sim/sim_state.h"

// sprk.cpp: a spark sparks the conductors round it that the pairwise rules
// allow and turns back into its ctype when its life runs out. 1 when the
// spark removed itself (its ctype was SPRK), else 0.
int sprk_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// conductors.cpp: NTCT and PTCT cool toward room temperature; BTRY sparks
// its neighbours (from its stored charge when it has a capacity); SWCH
// reacts to crossing rays. All return 0.
int ntct_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int btry_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int swch_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// wire.cpp: the three-state wire. Always 0.
int wire_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// lcry.cpp: the liquid crystal, switched by sparks, spreading its state.
int lcry_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// anim.cpp: the animated liquid crystal. 1 when it removed itself (no frames
// buffer), else 0.
int anim_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// dlay.cpp: the delay line. Always 0.
int dlay_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// detectors.cpp: the particle detector and the temperature sensor. Both 0.
int dtec_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int tsns_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
// 1 when offset (dx, dy) lies within `range`: (dy r)^2 + (dx r)^2 <= r^4,
// that is dx^2 + dy^2 <= r^2, and always 1 for range 0.
int elem_in_radius(int range, int dx, int dy);

// wifi.cpp: the wireless transmitter. Always 0.
int wifi_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
// The WIFI channel of a temperature, 0..100: (int)((temp - 73.15) x 0.01 + 1)
// with single-precision constants and double arithmetic, so that both
// instruction-set builds agree and 273.15 K is still channel 2.
int wifi_channel(float temp);

// The particle_map word at (nx, ny) in a scan round (x, y), or 0 where the
// scan passes over it: the centre, outside columns 0..611 and rows 1..383,
// or naming a slot beyond the store.
inline int32_t elec_neighbour(int x, int y, int nx, int ny)
{
    if ((nx == x && ny == y) || nx < 0 || nx >= grid_width || ny < 1 || ny >= grid_height)
        return 0;
    int32_t w = particle_map[ny][nx];
    return map_index(w) < max_parts ? w : 0;
}

#endif
