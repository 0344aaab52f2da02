// Slow burners: COAL and BCOL smoulder for a hundred frames, throwing
// flames, once a flame has lit them; COAL under pressure crumbles to BCOL.
#include "elements/burning.h"

#include <stdlib.h>

#include "base/util_random.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

// life is both fuel and state: above 100 the particle waits to be lit, below 100 it loses one per
// update, and at 0 it becomes FIRE. COAL and BCOL share one routine, and only COAL passes the flag
// that allows crushing. Burning out is tested first, then burning, crushing and the neighbours.
enum {
    coal_burning_below = 100,
    coal_crush_start = 39,
};

static const float coal_crush_pressure = 4.3f;

static int coal_burn_generic(int i, int x, int y, int crushable)
{
    particle *p = &parts[i];
    if (p->life <= 0) {
        sim_create_particle(i, x, y, EL_FIRE);
        return 1;
    }
    if (p->life < coal_burning_below) {
        p->life--;
        int ax, ay;
        burn_random_adjacent(x, y, &ax, &ay);
        sim_create_particle(create_normal, ax, ay, EL_FIRE);
    }
    if (crushable && burn_crush(i, x, y, coal_crush_pressure, coal_crush_start, EL_BCOL))
        return 1;
    for (int nx = x - 2; nx <= x + 2; nx++)
        for (int ny = y - 2; ny <= y + 2; ny++) {
            int j, tn;
            if ((nx == x && ny == y) || !burn_neighbour(nx, ny, &j, &tn))
                continue;
            if (tn == EL_FIRE || tn == EL_PLSM) {
                // Lighting needs a life above 100, so flames nearby cannot restart a running
                // countdown. From 99 there are 99 burning updates, and the next one makes FIRE.
                if (util_rand() % 500 == 0 && p->life > coal_burning_below)
                    p->life = coal_burning_below - 1;
            } else if (tn == EL_LAVA) {
                // Each LAVA neighbour has a 1 in 500 draw; molten IRON then becomes METL and uses
                // up this particle.
                if (util_rand() % 500 < 1 && parts[j].ctype == EL_IRON) {
                    parts[j].ctype = EL_METL;
                    sim_kill_particle(i);
                    return 1;
                }
            }
        }
    // Keeps the highest temperature seen, in whole degrees: 300.7 stores 300, and cooling leaves
    // it there.
    if ((float)p->tmp2 < p->temp)
        p->tmp2 = (int)p->temp;
    return 0;
}

int coal_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    return coal_burn_generic(i, x, y, 1);
}

int bcol_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    return coal_burn_generic(i, x, y, 0);
}
