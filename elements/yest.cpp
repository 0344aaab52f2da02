// YEST: catches death from DYST around it (not in legacy heat) and
// multiplies into a free pixel next to it while it is warm.
#include "elements/living.h"

#include "base/util_random.h"
#include "sim/element_table.h"
#include "sim/particles.h"

static const float yest_grow_above = 303.0f;
static const float yest_grow_below = 317.0f;

int yest_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    for (int rx = -2; rx <= 2; rx++)
        for (int ry = -2; ry <= 2; ry++) {
            if ((rx == 0 && ry == 0) || !living_in_scan(x + rx, y + ry))
                continue;
            if (map_elem(particle_map[y + ry][x + rx]) != EL_DYST)
                continue;
            if (util_rand() % 30 == 0 && !legacyEnable)
                sim_change_type(i, x, y, EL_DYST);
        }
    float t = parts[i].temp;
    if (t > yest_grow_above && t < yest_grow_below) {
        int a = util_rand();
        int b = util_rand();
        sim_create_particle(create_normal, x - 1 + b % 3, y - 1 + a % 3, EL_YEST);
    }
    return 0;
}
