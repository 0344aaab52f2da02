// BIZR, BIZG and BIZS: blend their decoration colour into what lies around
// them and turn a photon on their pixel into an electron.
#include "elements/crystals.h"

#include "sim/element_table.h"
#include "sim/particles.h"

static int bizr_is_bizarre(int t)
{
    return t == EL_BIZR || t == EL_BIZG || t == EL_BIZS;
}

// Each byte moves 5 percent of the way toward the own colour's.
static uint32_t bizr_blend(uint32_t own, uint32_t other)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        float a = (float)((own >> shift) & 0xFF), b = (float)((other >> shift) & 0xFF);
        out |= (uint32_t)(int)(a * 0.050000012f + b * 0.95f) << shift;
    }
    return out;
}

int bizr_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    uint32_t own = parts[i].dcolour;
    if (own != 0) {
        for (int dx = -2; dx <= 2; dx++)
            for (int dy = -2; dy <= 2; dy++) {
                int nx = x + dx, ny = y + dy;
                if ((dx == 0 && dy == 0) || !crystal_in_scan(nx, ny))
                    continue;
                int32_t w = particle_map[ny][nx];
                if (!w || bizr_is_bizarre(map_elem(w)))
                    continue;
                particle *n = &parts[map_index(w)];
                n->dcolour = bizr_blend(own, n->dcolour);
            }
    }
    int32_t w = energy_map[y][x];
    if (map_elem(w) != EL_PHOT)
        w = particle_map[y][x];
    if (map_elem(w) == EL_PHOT) {
        int j = map_index(w);
        sim_change_type(j, x, y, EL_ELEC);
        parts[j].ctype = 0;
    }
    return 0;
}
