// Water and its relatives: the waters, CO2, the acids, ice and snow, freeze
// water and powder, fog and rime, GLOW, BOYL, CLST and MORT. Each function
// follows the update contract of sim/element_table.h (update_func_t) and
// returns 1 only when its particle is gone.
#ifndef GROVIX_ELEMENTS_WATERS_H
#define GROVIX_ELEMENTS_WATERS_H

#include <stdint.h>

#include "elements/framework.h"
#include "sim/element_table.h"
#include "sim/sim_state.h"

// waters.cpp: 1 when quenching a fire used the water up (CO2 also after it
// carbonated water).
int watr_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int dstw_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int sltw_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int bubw_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int co2_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// acids.cpp: 1 when the acid died.
int acid_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int caus_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// ice.cpp: ICE and SNOW share ice_update; frzz_update is 1 when the powder
// was used up, the others always 0.
int ice_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int frzw_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int frzz_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// fog.cpp: always 0.
int fog_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int rime_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// glow.cpp: 1 when the GLOW was used up. boyl.cpp, clst.cpp, mort.cpp: 0.
int glow_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int boyl_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int clst_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int mort_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// Shared by the family. The scans of these elements never visit row 0 and
// read particle_map only.
inline int water_scan_pixel(int nx, int ny)
{
    return nx >= 0 && nx < grid_width && ny >= 1 && ny < grid_height;
}

// 1 when pixel (nx, ny) lies in the scan and holds a particle of a known
// element; gives its index and element. see_through_pinv: an open PINV
// counts as empty.
inline int water_neighbour(int nx, int ny, int see_through_pinv, int *j, int *tn)
{
    if (!water_scan_pixel(nx, ny))
        return 0;
    int32_t w = see_through_pinv ? elem_read_scan_word(nx, ny) : particle_map[ny][nx];
    int t = map_elem(w);
    if (!t || !elem_valid(t))
        return 0;
    *j = map_index(w);
    *tn = t;
    return 1;
}

// The pressure of the cell of pixel (x, y), which lies in the grid.
inline float *water_cell_pressure(int x, int y)
{
    return &pressure_map[y / cell_size][x / cell_size];
}

#endif
