// LCRY, the liquid crystal: tmp is its switching state (0 off, 1 turning
// off, 2 turning on, 3 on), life its brightness 0..10 and tmp2 the copy the
// renderer reads. Sparks start the change (see sprk.cpp); touching crystals
// pass it on, within the same pass to those updated later.
#include "elements/electricity.h"

#include <stdint.h>

#include "sim/element_table.h"
#include "sim/sim_state.h"

enum { lcry_off = 0, lcry_turning_off = 1, lcry_turning_on = 2, lcry_on = 3, lcry_bright = 10 };

// Every touching crystal in state `from` goes to state `to`.
static void lcry_spread(int x, int y, int from, int to)
{
    for (int nx = x - 1; nx <= x + 1; nx++)
        for (int ny = y - 1; ny <= y + 1; ny++) {
            int32_t w = elec_neighbour(x, y, nx, ny);
            int j = map_index(w);
            if (map_elem(w) == EL_LCRY && parts[j].tmp == from)
                parts[j].tmp = to;
        }
}

int lcry_update(int i, int x, int y, int, int)
{
    particle *p = &parts[i];
    switch (p->tmp) {
    case lcry_turning_off:
        if (p->life < 1) {
            p->tmp = lcry_off;
        } else {
            p->life -= 2;
            if (p->life == -1)
                p->life = 0;
            p->tmp2 = p->life;
        }
        lcry_spread(x, y, lcry_on, lcry_turning_off);
        break;
    case lcry_off:
        lcry_spread(x, y, lcry_on, lcry_turning_off);
        break;
    case lcry_turning_on:
        if (p->life < lcry_bright) {
            p->life += 2;
            if (p->life == lcry_bright + 1)
                p->life = lcry_bright;
            p->tmp2 = p->life;
        } else {
            p->tmp = lcry_on;
        }
        lcry_spread(x, y, lcry_off, lcry_turning_on);
        break;
    case lcry_on:
        lcry_spread(x, y, lcry_off, lcry_turning_on);
        break;
    default:
        break;
    }
    return 0;
}
