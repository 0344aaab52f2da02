// GEL: soaks up water (tmp 0..100), trades it with SPNG and other GEL, and
// pulls itself toward what lies around it, more weakly the wetter it is.
#include "elements/absorbent.h"

#include "base/util_random.h"
#include "sim/element_table.h"
#include "sim/particles.h"

enum { gel_full = 100 };

// Water flows from the wetter side to the drier one; equal amounts stay.
static void gel_trade(particle *p, particle *n, int tn)
{
    if (tn == EL_SPNG) {
        if (p->tmp < gel_full && p->tmp <= n->life) {
            n->life--;
            p->tmp++;
        }
        if (n->life + 1 < p->tmp) {
            n->life++;
            p->tmp--;
        }
    } else if (tn == EL_GEL) {
        if (n->tmp + 1 < p->tmp) {
            n->tmp++;
            p->tmp--;
        }
    }
}

// The pull toward neighbour n at offset (rx, ry), element tn as scanned.
static void gel_attract(particle *p, particle *n, int tn, int rx, int ry)
{
    float dx = p->x - n->x, dy = p->y - n->y;
    float d2 = dx * dx + dy * dy;
    if (d2 <= 1.5f)
        return;
    const element_props &e = element_table[tn];
    int inner = rx > -2 && rx < 2 && ry > -2 && ry < 2;
    if (tn != EL_GEL && e.falldown != 0 && !inner)
        return;
    float per = ((d2 - 0.5f) / (2.0f * d2 - 0.5f) - 0.5f) * (float)(5 - 5 * (p->tmp / gel_full));
    if (e.state == 2)
        per *= 0.1f;
    p->vx += dx * per;
    p->vy += dy * per;
    if ((e.properties & prop_powder) || tn == EL_GOO) {
        n->vx -= dx * per;
        n->vy -= dy * per;
    }
}

int gel_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    int d;
    if (p->tmp > gel_full) {
        p->tmp = gel_full;
        d = 1500;
    } else if (p->tmp < 0) {
        p->tmp = 0;
        d = 500;
    } else {
        d = 10 * p->tmp + 500;
    }
    for (int rx = -2; rx <= 2; rx++)
        for (int ry = -2; ry <= 2; ry++) {
            int nx = x + rx, ny = y + ry;
            if ((rx == 0 && ry == 0) || !absorb_in_scan(nx, ny))
                continue;
            int32_t w = particle_map[ny][nx];
            int tn = map_elem(w);
            if (!tn || !elem_valid(tn))
                continue;
            int j = map_index(w);
            if (p->tmp < gel_full)
                absorb_soak(&p->tmp, j, tn, nx, ny, d);
            gel_trade(p, &parts[j], tn);
            gel_attract(p, &parts[j], tn, rx, ry);
        }
    return 0;
}
