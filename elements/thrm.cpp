// Thermite: a flame or lava beside it turns it into lava at 3500 K, which the
// heat step holds there while tmp counts down; rarely it flashes straight
// into molten BMTL with a pressure burst.
#include "elements/burning.h"

#include <stdlib.h>

#include "base/util_random.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

static const float thermite_temp = 3500.0f;

int thrm_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    for (int nx = x - 2; nx <= x + 2; nx++)
        for (int ny = y - 2; ny <= y + 2; ny++) {
            int j, tn;
            if ((nx == x && ny == y) || !burn_neighbour(nx, ny, &j, &tn))
                continue;
            if (tn != EL_PLSM && tn != EL_FIRE && tn != EL_LAVA)
                continue;
            particle *p = &parts[i];
            if (util_rand() % 500 == 0) {
                sim_change_type(i, x, y, EL_LAVA);
                sim_put_temp(p, thermite_temp);
                p->ctype = EL_BMTL;
                *burn_cell_pressure(x, y) += 50.0f;
            } else {
                sim_change_type(i, x, y, EL_LAVA);
                p->life = 400;
                p->ctype = EL_THRM;
                sim_put_temp(p, thermite_temp);
                p->tmp = 20;
            }
        }
    return 0;
}
