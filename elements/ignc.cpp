// The ignition cord: once lit by a flame or spark it spits fire and hot
// embers for three frames; embers die on the first solid, liquid or powder.
#include "elements/burning.h"

#include <stdlib.h>

#include "base/util.h"
#include "base/util_random.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

// A cord's tmp marks it lit and its life counts the burning frames left. An unlit cord only scans
// its eight neighbours, so it starts burning on the update after it catches. Each burning update
// then tries to place one fire or ember beside the cord, and embers go on as particles of their
// own.
enum { ember_life = 30 };

static int ignc_lights_from(int j, int tn)
{
    switch (tn) {
    case EL_PLSM: case EL_FIRE: case EL_LIGH: case EL_SPRK:
        return 1;
    case EL_IGNC:
        // A cord passes the flame on only when its life has run down to 1, so the burn travels
        // along a line of cord step by step.
        return parts[j].life == 1;
    default:
        return 0;
    }
}

static void ignc_throw_ember(int x, int y, float cord_temp)
{
    int ax, ay;
    burn_random_adjacent(x, y, &ax, &ay);
    int e = sim_create_particle(create_normal, ax, ay, EL_EMBR);
    if (e < 0)
        return;
    particle *p = &parts[e];
    p->tmp = 0;
    p->life = ember_life;
    p->vx = (float)(util_rand() % 20 - 10);
    p->vy = (float)(util_rand() % 20 - 10);
    // The net gain is 126.85: a cord at 300 throws an ember at 426.85.
    sim_put_temp(p, util_clamp_float(cord_temp + 400.0f - 273.15f, 0.0f, 9999.0f));
}

int ignc_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    if (p->tmp == 0) {
        for (int nx = x - 1; nx <= x + 1; nx++)
            for (int ny = y - 1; ny <= y + 1; ny++) {
                int j, tn;
                if ((nx == x && ny == y) || !burn_neighbour(nx, ny, &j, &tn))
                    continue;
                if (ignc_lights_from(j, tn))
                    p->tmp = 1;
            }
        return 0;
    }
    // A spent cord keeps tmp at 1, so it never scans for a flame again.
    if (p->life < 1)
        return 0;
    if (util_rand() % 3 == 0) {
        int ax, ay;
        burn_random_adjacent(x, y, &ax, &ay);
        sim_create_particle(create_normal, ax, ay, EL_FIRE);
    } else {
        ignc_throw_ember(x, y, p->temp);
    }
    p->life--;
    return 0;
}

int embr_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    for (int nx = x - 1; nx <= x + 1; nx++)
        for (int ny = y - 1; ny <= y + 1; ny++) {
            int j, tn;
            if ((nx == x && ny == y) || !burn_neighbour(nx, ny, &j, &tn))
                continue;
            if (elem_has(tn, prop_powder | prop_liquid | prop_solid) && !elem_has(tn, prop_ember_safe)) {
                sim_kill_particle(i);
                // Stop at once, since particle i is gone and a second match would kill it again.
                return 1;
            }
        }
    return 0;
}
