// THDR, the bolt of thunder: sparks every idle conductor it touches and
// strikes everything else that can be struck with a pressure blast, then is
// gone; in legacy heat it sometimes lingers as fire instead.
#include "elements/burning.h"

#include <stdlib.h>

#include "base/util_random.h"
#include "elements/framework.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

static int thdr_sparks(int j, int tn)
{
    const particle *n = &parts[j];
    return elem_has(tn, prop_conducts) && n->life == 0 && tn != EL_SLTW && tn != EL_WATR && n->ctype != EL_SPRK;
}

static int thdr_strikes(int tn)
{
    switch (tn) {
    case EL_THDR: case EL_SPRK: case EL_FIRE: case EL_NEUT: case EL_PHOT:
        return 0;
    default:
        return !elem_has(tn, prop_indestructible);
    }
}

int thdr_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    int gone = 0;
    for (int nx = x - 2; nx <= x + 2; nx++)
        for (int ny = y - 2; ny <= y + 2; ny++) {
            if ((nx == x && ny == y) || !sim_in_grid(nx, ny))
                continue;
            int32_t w = elem_read_scan_word(nx, ny);
            int tn = map_elem(w);
            if (!tn || !elem_valid(tn))
                continue;
            int j = map_index(w);
            if (thdr_sparks(j, tn)) {
                gone = 1;
                parts[j].ctype = tn;
                sim_change_type(j, nx, ny, EL_SPRK);
                parts[j].life = 4;
                continue;
            }
            if (!thdr_strikes(tn))
                continue;
            *burn_cell_pressure(x, y) += 100.0f;
            if (!legacyEnable || util_rand() % 200 > 0) {
                gone = 1;
            } else {
                parts[i].life = util_rand() % 50 + 120;
                sim_change_type(i, x, y, EL_FIRE);
            }
        }
    if (gone) {
        sim_kill_particle(i);
        return 1;
    }
    return 0;
}
