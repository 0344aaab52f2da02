// PLNT and VINE. A plant turns water beside it into plant, catches fire from
// lava, takes in smoke and carbon dioxide and gives off oxygen when its
// breathing countdown (life) reaches 2. A plant grown from a vine (tmp 1),
// or any plant while vine_mode is on, sprouts vines on wood.
#include "elements/living.h"

#include <stdlib.h>

#include "base/util_random.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/tool_state.h"

enum { plnt_breathe_out = 2 };

// A VINE in a free pixel next to the WOOD at (wx, wy).
static void plnt_sprout(particle *p, int wx, int wy)
{
    int dx = util_rand() % 3 - 1;
    int dy = util_rand() % 3 - 1;
    int vx = wx + dx, vy = wy + dy;
    if ((dx == 0 && dy == 0) || !living_in_scan(vx, vy) || particle_map[vy][vx])
        return;
    int v = sim_create_particle(create_normal, vx, vy, EL_VINE);
    if (v >= 0)
        sim_set_temp(v, p->temp);
}

static void plnt_neighbour(int i, int x, int y, int rx, int ry, int empty_neighbours)
{
    particle *p = &parts[i];
    int nx = x + rx, ny = y + ry;
    int32_t w = particle_map[ny][nx];
    int j = map_index(w);
    switch (map_elem(w)) {
    case EL_WATR:
        if (util_rand() % 250 == 0 && sim_create_particle(j, nx, ny, EL_PLNT) >= 0)
            parts[j].life = 0;
        break;
    case EL_LAVA:
        if (util_rand() % 250 == 0) {
            sim_change_type(i, x, y, EL_FIRE);
            p->life = 4;
        }
        break;
    case EL_SMKE:
    case EL_CO2:
        if (util_rand() % 250 == 0) {
            sim_kill_particle(j);
            p->life = util_rand() % 60 + 60;
        }
        break;
    case EL_WOOD:
        if (empty_neighbours != 0 && util_rand() % 20 == 0 && abs(rx + ry) <= 2 &&
            (vine_mode || p->tmp == 1))
            plnt_sprout(p, nx, ny);
        break;
    default:
        break;
    }
}

int plnt_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    for (int rx = -2; rx <= 2; rx++)
        for (int ry = -2; ry <= 2; ry++)
            if ((rx != 0 || ry != 0) && living_in_scan(x + rx, y + ry))
                plnt_neighbour(i, x, y, rx, ry, empty_neighbours);
    if (p->life == plnt_breathe_out) {
        for (int rx = -1; rx <= 1; rx++)
            for (int ry = -1; ry <= 1; ry++) {
                int nx = x + rx, ny = y + ry;
                if ((rx != 0 || ry != 0) && living_in_scan(nx, ny) && !particle_map[ny][nx])
                    sim_create_particle(create_normal, nx, ny, EL_OXYG);
            }
        p->life = 0;
    }
    return 0;
}

// A vine grows one pixel at a time and settles into PLNT: after growing it
// keeps tmp 1, so it may sprout on wood by itself later.
int vine_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    int dx = util_rand() % 3 - 1;
    int dy = util_rand() % 3 - 1;
    int nx = x + dx, ny = y + dy;
    if ((dx == 0 && dy == 0) || !living_in_scan(nx, ny))
        return 0;
    if (util_rand() % 15 == 0) {
        sim_change_type(i, x, y, EL_PLNT);
        return 0;
    }
    if (particle_map[ny][nx])
        return 0;
    int v = sim_create_particle(create_normal, nx, ny, EL_VINE);
    if (v >= 0) {
        p->tmp = 1;
        sim_set_temp(v, p->temp);
        sim_change_type(i, x, y, EL_PLNT);
    }
    return 0;
}
