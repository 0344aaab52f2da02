// GLOW turns water into DEUT, using itself up, and records the pressure and
// the motion around it for its look (ctype and tmp).
#include "elements/waters.h"

#include <stdlib.h>

#include "base/util_random.h"
#include "sim/particles.h"

enum { deut_life = 10 };

enum { glow_trunc_limit = 100000000 };

// (int)v. Values a script could push far out are held where the products
// and sums below stay in int range; not a number gives 0.
static int glow_trunc(float v)
{
    if (v != v)
        return 0;
    if (v < -(float)glow_trunc_limit)
        return -glow_trunc_limit;
    if (v > (float)glow_trunc_limit)
        return glow_trunc_limit;
    return (int)v;
}

int glow_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    int used_up = 0;
    for (int nx = x - 1; nx <= x + 1; nx++)
        for (int ny = y - 1; ny <= y + 1; ny++) {
            int j, tn;
            if ((nx == x && ny == y) || !water_neighbour(nx, ny, 0, &j, &tn))
                continue;
            if (tn == EL_WATR && util_rand() % 2000 < 5) {
                sim_kill_particle(i);
                used_up = 1;
                sim_change_type(j, nx, ny, EL_DEUT);
                parts[j].life = deut_life;
            }
        }
    if (used_up)
        return 1;
    int cx = x / cell_size, cy = y / cell_size;
    p->ctype = glow_trunc(pressure_map[cy][cx]) * 16;
    float air = velocity_y_map[cy][cx] + velocity_x_map[cy][cx];
    p->tmp = abs(glow_trunc(air * 16)) + abs(glow_trunc((p->vy + p->vx) * 64));
    return 0;
}
