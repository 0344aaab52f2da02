// Fuses: lit by sparks or heat, they burn down and end as plasma; FUSE
// under pressure crumbles to the faster-catching FSEP.
#include "elements/burning.h"

#include <stdlib.h>

#include "base/util_random.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

enum {
    fuse_burning_below = 40,
    fuse_lit_life = 39,
    fuse_plasma_life = 50,
    fuse_crush_start = 39,
};

struct fuse_kind {
    int crushable;
    int spit_chance;       // util_rand() % n == 0 throws plasma while burning
    int burning_scans;     // a burning fuse still looks for sparks and heat
    int spark_needs_draw;  // a SPRK neighbour lights only with the chance
    float light_temp;      // own temperature that lights it (with the chance)
    int light_chance;      // util_rand() % n < 1
};

static const fuse_kind fuse_kinds[2] = {
    {1, 100, 1, 0, 973.15f, 20}, // FUSE
    {0, 10, 0, 1, 673.15f, 15},  // FSEP
};

static const float fuse_crush_pressure = 2.7f;

static int fuse_lights(const fuse_kind *k, const particle *p, int tn)
{
    int spark = tn == EL_SPRK;
    int hot = p->temp >= k->light_temp;
    if (k->spark_needs_draw)
        return (spark || hot) && util_rand() % k->light_chance < 1;
    return spark || (hot && util_rand() % k->light_chance < 1);
}

static int fuse_burn_generic(int i, int x, int y, const fuse_kind *k)
{
    particle *p = &parts[i];
    if (p->life <= 0) {
        if (sim_create_particle(i, x, y, EL_PLSM) >= 0)
            parts[i].life = fuse_plasma_life;
        return 1;
    }
    if (p->life < fuse_burning_below) {
        p->life--;
        if (util_rand() % k->spit_chance == 0) {
            int ax, ay;
            burn_random_adjacent(x, y, &ax, &ay);
            int n = sim_create_particle(create_normal, ax, ay, EL_PLSM);
            if (n >= 0)
                parts[n].life = fuse_plasma_life;
        }
        if (!k->burning_scans)
            return 0;
    }
    if (k->crushable && burn_crush(i, x, y, fuse_crush_pressure, fuse_crush_start, EL_FSEP))
        return 1;
    for (int nx = x - 2; nx <= x + 2; nx++)
        for (int ny = y - 2; ny <= y + 2; ny++) {
            int j, tn;
            if ((nx == x && ny == y) || !burn_neighbour(nx, ny, &j, &tn))
                continue;
            if (fuse_lights(k, p, tn) && p->life > fuse_burning_below)
                p->life = fuse_lit_life;
        }
    return 0;
}

int fuse_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    return fuse_burn_generic(i, x, y, &fuse_kinds[0]);
}

int fsep_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    return fuse_burn_generic(i, x, y, &fuse_kinds[1]);
}
