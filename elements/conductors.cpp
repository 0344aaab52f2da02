// Conductors with a behaviour of their own: the semiconductors NTCT and PTCT
// cool back after METL sparks heat them, the battery BTRY sparks what it
// touches, and SWCH is switched by crossing rays.
#include "elements/electricity.h"

#include <stdint.h>

#include "elements/framework.h"
#include "elements/spark.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

int ntct_update(int i, int, int, int, int)
{
    particle *p = &parts[i];
    if (p->temp > 295.0f)
        sim_put_temp(p, p->temp - 2.5f);
    return 0;
}

// The battery never sparks these: the silicon types unless it is unlimited,
// the liquids and semiconductors never.
static int btry_refuses(int r, int capacity)
{
    switch (r) {
    case EL_PSCN:
    case EL_METL:
    case EL_NSCN:
        return capacity != 0;
    case EL_WATR:
    case EL_SLTW:
    case EL_NTCT:
    case EL_PTCT:
        return 1;
    default:
        return 0;
    }
}

// tmp is the capacity (0 unlimited), ctype the stored charge. A battery with
// a capacity is switched like a powered element and sparks only while on
// and charged; METL sparks beside it charge it.
int btry_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    if (p->tmp != 0)
        elem_powered_update(i, x, y, empty_neighbours, unlike_neighbours);
    for (int nx = x - 2; nx <= x + 2; nx++)
        for (int ny = y - 2; ny <= y + 2; ny++) {
            int32_t w = elec_neighbour(x, y, nx, ny);
            int r = map_elem(w), j = map_index(w);
            if (!w || sim_get_type_between(i, j, EL_INSL) == EL_INSL)
                continue;
            particle *n = &parts[j];
            int corner = (nx - x) * (nx - x) == 4 && (ny - y) * (ny - y) == 4;
            int active = p->tmp == 0 || (p->ctype != 0 && p->life > 9);
            if (active && elem_has(r, prop_conducts)) {
                if (r == EL_INWR)
                    continue;
                if (!btry_refuses(r, p->tmp) && n->life == 0 && !corner) {
                    sprk_ignite(j, nx, ny);
                    if (p->ctype > 0)
                        p->ctype--;
                }
            }
            if (p->ctype < p->tmp && n->type == EL_SPRK && n->ctype == EL_METL && n->life == 3 && !corner)
                p->ctype++;
        }
    return 0;
}

// A pixel holding the two-frame trace of an erasing ray.
static int swch_ray_at(int x, int y)
{
    if (!sim_in_grid(x, y))
        return 0;
    int32_t w = particle_map[y][x];
    int j = map_index(w);
    return map_elem(w) == EL_BRAY && j < max_parts && parts[j].tmp == 2;
}

static int swch_empty_at(int x, int y)
{
    return sim_in_grid(x, y) && particle_map[y][x] == 0;
}

// Two rays crossing at the switch turn it off when on, on when off.
int swch_update(int i, int x, int y, int, int)
{
    particle *p = &parts[i];
    int open_above = swch_empty_at(x - 1, y - 1) && swch_empty_at(x + 1, y - 1);
    if (p->life == 10) {
        if (open_above && swch_ray_at(x, y - 1) && swch_ray_at(x + 1, y))
            p->life = 9;
    }
    if (p->life <= 5) {
        if (open_above && (swch_ray_at(x, y - 1) || swch_ray_at(x, y + 1)) &&
            (swch_ray_at(x + 1, y) || swch_ray_at(x - 1, y)))
            p->life = 14;
    }
    return 0;
}
