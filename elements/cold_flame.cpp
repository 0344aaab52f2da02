// Elements that turn into cold flame: C-5, set off by cold conductors of
// heat or by cold flame, and ANAR, set off by cold flame alone.
#include "elements/burning.h"

#include <stdlib.h>

#include "base/util_random.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

static const float c5_trigger_below = 100.0f;

struct cold_flame_kind {
    int self;
    int chance;         // util_rand() % n < 1 per trigger neighbour
    float pressure;     // added to the own cell
};

static const cold_flame_kind c5_kind = {EL_C5, 6, 1.5f};
static const cold_flame_kind anar_kind = {EL_ANAR, 22, -0.5f};

static int c5_triggers(int j, int tn)
{
    if (tn == EL_CFLM)
        return 1;
    if (tn == EL_C5 || parts[j].temp >= c5_trigger_below || !element_table[tn].hconduct)
        return 0;
    return tn != EL_HSWC || parts[j].life == 10;
}

static int cold_flame_generic(int i, int x, int y, const cold_flame_kind *k)
{
    for (int nx = x - 2; nx <= x + 2; nx++)
        for (int ny = y - 2; ny <= y + 2; ny++) {
            int j, tn;
            if ((nx == x && ny == y) || !burn_neighbour(nx, ny, &j, &tn))
                continue;
            int trigger = k->self == EL_C5 ? c5_triggers(j, tn) : tn == EL_CFLM;
            if (!trigger || util_rand() % k->chance >= 1)
                continue;
            sim_change_type(i, x, y, EL_CFLM);
            parts[i].life = util_rand() % 150 + 50;
            sim_set_temp(i, 0);
            sim_set_temp(j, 0);
            *burn_cell_pressure(x, y) += k->pressure;
        }
    return 0;
}

int c5_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    return cold_flame_generic(i, x, y, &c5_kind);
}

int anar_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    return cold_flame_generic(i, x, y, &anar_kind);
}
