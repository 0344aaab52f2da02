// Exotic matter and warp gas. EXOT stores energy in tmp2, shares it with
// the EXOT around it, takes the form of what it touches while a neutron has
// excited it, and turns into WARP when overcharged. WARP swaps places with
// what lies next to it and, charged, runs hot and throws out electrons.
#include "elements/fusion.h"

#include "base/util.h"
#include "base/util_random.h"
#include "elements/burning.h"
#include "elements/framework.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

enum {
    exot_calm_life = 1000,
    exot_excited_life = 1500,
    exot_cycle = 250,
    exot_mimics_above = 245,
    exot_overcharged = 6000,
    exot_full_charge = 10000,
    warp_hot_charge = 2000,
};

static const float exot_freezes_below = 273.15f;
static const float warp_hot_temp = 10000.0f;

// Elements an excited EXOT never takes the form of.
static int exot_keeps_clear_of(int e)
{
    switch (e) {
    case EL_BREL:
    case EL_EXOT:
    case EL_PRTI:
    case EL_PRTO:
    case EL_PHOT:
    case EL_VOID:
    case EL_BHOL:
    case EL_WARP:
    case EL_NEUT:
        return 1;
    default:
        return elem_has(e, prop_indestructible);
    }
}

// The 5 x 5 block, centre included: charged WARP feeds it, an excited EXOT
// excites it. 1 when it took a neighbour's form (the particle is new).
static int exot_scan(int i, int x, int y)
{
    particle *p = &parts[i];
    for (int nx = x - 2; nx <= x + 2; nx++)
        for (int ny = y - 2; ny <= y + 2; ny++) {
            int j, e;
            if (!burn_neighbour(nx, ny, &j, &e))
                continue;
            if (e == EL_WARP && parts[j].tmp2 > warp_hot_charge) {
                if (util_rand() % 100 == 0)
                    p->tmp2 += 100;
            } else if (e == EL_EXOT && parts[j].life == exot_excited_life) {
                if (util_rand() % 1000 < 1)
                    p->life = exot_excited_life;
            }
            if (p->tmp > exot_mimics_above && p->life > exot_calm_life && !exot_keeps_clear_of(e) &&
                sim_create_particle(i, x, y, e) >= 0)
                return 1;
        }
    return 0;
}

// Gives part of the charge to a less charged EXOT nearby (up to 9 tries).
static void exot_spread(int i, int x, int y)
{
    particle *p = &parts[i];
    for (int k = 0; k < 9; k++) {
        int dx = util_rand() % 5 - 2;
        int dy = util_rand() % 5 - 2;
        int j, e;
        if (!burn_neighbour(x + dx, y + dy, &j, &e) || e != EL_EXOT || j == i)
            continue;
        particle *n = &parts[j];
        if (n->tmp2 < 0 || n->tmp2 >= p->tmp2)
            continue;
        int d = p->tmp2 - n->tmp2;
        int share = d == 1 ? 1 : d / 2;
        p->tmp2 -= share;
        n->tmp2 += share;
        return;
    }
}

int exot_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    if (exot_scan(i, x, y))
        return 0;
    p->tmp = p->tmp >= 2 && p->tmp <= exot_cycle + 1 ? p->tmp - 1 : exot_cycle;
    p->tmp2 = p->tmp2 > 2 ? p->tmp2 - 1 : 1;
    float *pressure = burn_cell_pressure(x, y);
    if (p->tmp2 > exot_overcharged) {
        p->tmp2 = exot_full_charge;
        if (p->life <= exot_calm_life) {
            sim_change_type(i, x, y, EL_WARP);
            return 0;
        }
    } else if (p->life <= exot_calm_life) {
        *pressure += (float)p->tmp2 * 0.00000625f;
    }
    if (*pressure > 200.0f && p->temp > 9000.0f && p->tmp2 > 200) {
        p->tmp2 = exot_overcharged;
        sim_change_type(i, x, y, EL_WARP);
        return 0;
    }
    if (p->tmp2 > 100)
        exot_spread(i, x, y);
    if (p->temp < exot_freezes_below) {
        p->vx = p->vy = 0;
        p->tmp--;
        *pressure -= 0.01f;
    }
    return 0;
}

// A neighbour WARP may swap places with.
static int warp_can_displace(int32_t w, int e)
{
    if (!e || !elem_valid(e) || elem_is_open_pinv(w))
        return 0;
    if (e == EL_STKM || e == EL_STK2 || e == EL_WARP)
        return 0;
    return !elem_has(e, prop_indestructible | prop_clone);
}

int warp_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    if (p->tmp2 > warp_hot_charge) {
        // Above the 9999 K that heat exchange keeps, unclamped.
        sim_put_temp(p, warp_hot_temp);
        *burn_cell_pressure(x, y) += (float)(p->tmp2 / 5000);
        if (util_rand() % 100 < 2)
            sim_create_particle(create_unchecked, x, y, EL_ELEC);
    }
    for (int k = 0; k < 5; k++) {
        int dx = util_rand() % 3 - 1;
        int dy = util_rand() % 3 - 1;
        int nx = x + dx, ny = y + dy;
        if ((dx == 0 && dy == 0) || !sim_in_grid(nx, ny))
            continue;
        int32_t w = particle_map[ny][nx];
        int j = map_index(w), e = map_elem(w);
        if (j >= max_parts || !warp_can_displace(w, e))
            continue;
        particle *n = &parts[j];
        p->x = n->x;
        p->y = n->y;
        n->x = (float)x;
        n->y = (float)y;
        n->vx = (float)(util_rand() % 4) - 1.5f;
        n->vy = (float)(util_rand() % 4) - 2.0f;
        p->life = util_add_saturated(p->life, 4);
        particle_map[y][x] = w;
        particle_map[ny][nx] = map_word(i, p->type);
        return 0;
    }
    return 0;
}
