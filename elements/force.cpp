// Force elements. FRAY and RPEL take their strength from temperature:
// f = (temp - 273.15) x 0.1 per frame, pushing above 0 C and pulling below.
#include "elements/force.h"

#include "base/util.h"
#include "base/util_random.h"
#include "sim/element_table.h"
#include "sim/sim_state.h"

// Per update, FRAY looks at up to 11 pixels along a ray and RPEL makes 11 random picks; a pick
// that lands on nothing usable is not replaced.
enum { fray_reach = 11, rpel_picks = 11 };

static int force_movable(int t)
{
    return elem_has(t, prop_powder | prop_liquid | prop_gas | prop_energy);
}

// The particle at (x, y), from particle_map or else energy_map; NULL when none.
static particle *force_occupant(int x, int y, int *t)
{
    int32_t w = particle_map[y][x];
    if (!w)
        w = energy_map[y][x];
    // *t is written only when a particle is found, so callers must test the pointer before they
    // trust t.
    if (!w)
        return NULL;
    *t = map_elem(w);
    return &parts[map_index(w)];
}

// ACEL and DCEL: the four orthogonal neighbours' velocities times `factor`.
static int force_scale(int i, int x, int y, float factor)
{
    static const int dx[4] = {0, -1, 1, 0};
    static const int dy[4] = {-1, 0, 0, 1};
    particle *p = &parts[i];
    // Cleared on each update and set again only if a neighbour was scaled; acel_graphics reads it
    // to decide the glow.
    p->tmp = 0;
    for (int k = 0; k < 4; k++) {
        int nx = x + dx[k], ny = y + dy[k], t = 0;
        if (!sim_in_grid(nx, ny))
            continue;
        particle *q = force_occupant(nx, ny, &t);
        if (!q || !force_movable(t))
            continue;
        // Multiplying leaves a particle at rest unmoved and compounds: one beside two ACELs gets
        // 1.1 x 1.1 = 1.21 in a frame.
        q->vx *= factor;
        q->vy *= factor;
        p->tmp = 1;
    }
    return 0;
}

int acel_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    return force_scale(i, x, y, 1.1f);
}

int dcel_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    return force_scale(i, x, y, 0.9f);
}

int fray_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    float f = (parts[i].temp - 273.15f) * 0.1f;
    for (int rx = -1; rx <= 1; rx++) {
        for (int ry = -1; ry <= 1; ry++) {
            // The bounds test must stay ahead of the particle_map read.
            if ((!rx && !ry) || !sim_in_grid(x + rx, y + ry) ||
                map_elem(particle_map[y + ry][x + rx]) != EL_SPRK)
                continue;
            // The push reaches through whatever lies on the ray.
            int n = -rx, m = -ry;
            // The ray starts opposite the spark: a spark at (-1, 0) gives n = 1, m = 0, a push
            // toward +x. A diagonal ray gets the full f on both axes.
            for (int k = 1; k <= fray_reach; k++) {
                int px = x + k * n, py = y + k * m, t = 0;
                if (!sim_in_grid(px, py))
                    break;
                particle *q = force_occupant(px, py, &t);
                if (q && !elem_has(t, prop_solid)) {
                    q->vx += f * n;
                    q->vy += f * m;
                }
            }
        }
    }
    return 0;
}

int rpel_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    // In single precision, as FRAY's: 273.15 K gives exactly no force.
    double f = (parts[i].temp - 273.15f) * 0.1f;
    for (int k = 0; k < rpel_picks; k++) {
        int rx = util_rand() % 20;
        int ry = util_rand() % 20;
        int px = x + rx - 10, py = y + ry - 10, t = 0;
        if (px < 0 || px >= grid_width || py < 1 || py >= grid_height || (px == x && py == y))
            continue;
        particle *q = force_occupant(px, py, &t);
        if (!q || elem_has(t, prop_solid))
            continue;
        // The offset's sign gives the direction and its size is ignored, so distance does not
        // weaken the force.
        q->vx = (float)((double)q->vx + f * util_get_sign((float)(rx - 10)));
        q->vy = (float)((double)q->vy + f * util_get_sign((float)(ry - 10)));
    }
    return 0;
}

static int ttan_at(int x, int y)
{
    return sim_in_grid(x, y) && map_elem(particle_map[y][x]) == EL_TTAN;
}

int ttan_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    // Up to 2 unlike neighbours, or a nonzero tmp, block outright; 3 to 6 also need two TTAN among
    // the four orthogonal neighbours; 7 or more do not block.
    int block = unlike_neighbours <= 2 || parts[i].tmp != 0;
    if (!block && unlike_neighbours <= 6) {
        int n = ttan_at(x, y - 1) + ttan_at(x - 1, y) + ttan_at(x + 1, y) + ttan_at(x, y + 1);
        block = n >= 2;
    }
    if (block) {
        // The maps hold one entry per cell, so a single TTAN blocks a whole cell_size square.
        air_block_map[y / cell_size][x / cell_size] = 1;
        heat_block_map[y / cell_size][x / cell_size] = 1;
    }
    return 0;
}
