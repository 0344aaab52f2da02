// Antimatter: annihilates what it touches into light or nothing, lowering
// the pressure, and is used up on its fourth contact.
#include "elements/fusion.h"

#include "base/util.h"
#include "base/util_random.h"
#include "elements/burning.h"
#include "elements/framework.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

enum { amtr_contacts = 4 };

// rand() below this: the annihilated particle leaves a photon (about 1 in 10).
static const int amtr_photon_below = 214748360;

// 1 when antimatter with this filter destroys a neighbour of element e.
static int amtr_annihilates(const particle *p, int32_t w, int e)
{
    if (!e || !elem_valid(e) || elem_is_open_pinv(w))
        return 0;
    if (elem_has(e, prop_indestructible | prop_clone))
        return 0;
    switch (e) {
    case EL_AMTR:
    case EL_PHOT:
    case EL_VOID:
    case EL_VACU:
    case EL_BHOL:
    case EL_PRTI:
    case EL_PRTO:
    case EL_PPTI:
    case EL_PPTO:
        return 0;
    default:
        return elem_filter_passes(p->ctype, p->tmp, e);
    }
}

int amtr_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    for (int nx = x - 1; nx <= x + 1; nx++)
        for (int ny = y - 1; ny <= y + 1; ny++) {
            if ((nx == x && ny == y) || !sim_in_grid(nx, ny))
                continue;
            int32_t w = particle_map[ny][nx];
            int j = map_index(w);
            if (j >= max_parts || !amtr_annihilates(p, w, map_elem(w)))
                continue;
            p->life = util_add_saturated(p->life, 1);
            if (p->life >= amtr_contacts) {
                sim_kill_particle(i);
                return 1;
            }
            if (util_rand() >= amtr_photon_below || sim_create_particle(j, nx, ny, EL_PHOT) < 0)
                sim_kill_particle(j);
            *burn_cell_pressure(x, y) -= 2.0f;
        }
    return 0;
}
