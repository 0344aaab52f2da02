// Steam: rubidium beside it may flash it into a brief flame; steam left by
// burnt hydrogen (ctype FIRE) cools itself while very hot.
#include "elements/burning.h"

#include <stdlib.h>

#include "base/util_random.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

int wtrv_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    for (int nx = x - 2; nx <= x + 2; nx++)
        for (int ny = y - 2; ny <= y + 2; ny++) {
            int j, tn;
            if ((nx == x && ny == y) || !burn_neighbour(nx, ny, &j, &tn))
                continue;
            if ((tn == EL_RBDM || tn == EL_LRBD) && !legacyEnable && p->temp > 285.15f && util_rand() % 500 < 1) {
                sim_change_type(i, x, y, EL_FIRE);
                p->life = 4;
                p->ctype = EL_WATR;
            }
        }
    if (p->temp > 1273.0f && p->ctype == EL_FIRE)
        sim_put_temp(p, p->temp * 0.999f);
    return 0;
}
