// Surface normals: no geometry is stored, so a normal is found by walking the
// boundary pixels on both sides of where a particle meets the surface and
// taking the perpendicular of the chord between the two walkers.
#include "sim/surface_normals.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>

#include "base/util_random.h"
#include "sim/element_table.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

// Directions k = 0..7, clockwise from +x with y growing downward.
static const int normal_dir_x[8] = {1, 1, 0, -1, -1, -1, 0, 1};
static const int normal_dir_y[8] = {0, 1, 1, 1, 0, -1, -1, -1};

enum { normal_walk_steps = 10, normal_march_samples = 20 };

static int normal_is_glass(int x, int y)
{
    return sim_in_grid(x, y) && map_elem(particle_map[y][x]) == EL_GLAS;
}

static int normal_can_enter(int element, int x, int y)
{
    return sim_eval_move(element, x, y, NULL) != 0;
}

int sim_is_boundary(int element, int x, int y)
{
    if (element < 0) {
        if (!normal_is_glass(x, y))
            return 0;
        return !normal_is_glass(x, y - 1) || !normal_is_glass(x, y + 1) ||
               !normal_is_glass(x - 1, y) || !normal_is_glass(x + 1, y);
    }
    if (normal_can_enter(element, x, y))
        return 0;
    return normal_can_enter(element, x, y - 1) || normal_can_enter(element, x, y + 1) ||
           normal_can_enter(element, x - 1, y) || normal_can_enter(element, x + 1, y);
}

struct normal_walker {
    int x, y;
    int mask;     // directions on this walker's side of the travel direction
    int prev;     // last direction taken, -1 before the first step
    int active;
};

// Takes one step along the boundary; 1 when the walker moved.
static int normal_walker_step(int element, normal_walker *w)
{
    if (!w->active)
        return 0;
    if (w->x < 1 || w->x > grid_width - 2 || w->y < 1 || w->y > grid_height - 2) {
        w->active = 0;
        return 0;
    }
    int k0 = w->prev < 0 ? 0 : w->prev;
    for (int n = 0; n < 8; n++) {
        int k = (k0 + n) & 7;
        if (!(w->mask & (1 << k)))
            continue;
        if (w->prev >= 0 && k != w->prev && k != ((w->prev + 1) & 7) && k != ((w->prev + 7) & 7))
            continue;
        int nx = w->x + normal_dir_x[k], ny = w->y + normal_dir_y[k];
        if (sim_is_boundary(element, nx, ny)) {
            w->x = nx;
            w->y = ny;
            w->prev = k;
            return 1;
        }
    }
    w->active = 0;
    return 0;
}

int sim_get_normal(int element, int x, int y, float dx, float dy, float *nx, float *ny)
{
    if ((dx == 0 && dy == 0) || !sim_is_boundary(element, x, y))
        return 0;
    int mask_a = 0, mask_b = 0;
    for (int k = 0; k < 8; k++) {
        float side = normal_dir_x[k] * dy - normal_dir_y[k] * dx;
        if (side <= 0)
            mask_a |= 1 << k;
        if (side >= 0)
            mask_b |= 1 << k;
    }
    normal_walker w1 = {x, y, mask_a, -1, 1};
    normal_walker w2 = {x, y, mask_b, -1, 1};
    int total = 0;
    for (int it = 0; it < normal_walk_steps; it++) {
        int stepped = normal_walker_step(element, &w1);
        stepped += normal_walker_step(element, &w2);
        if (!stepped)
            break;
        total += stepped;
    }
    if (total <= 2 || (w1.x == w2.x && w1.y == w2.y))
        return 0;
    int ex = w2.x - w1.x, ey = w2.y - w1.y;
    double len = hypot((double)ex, (double)ey);
    *nx = (float)(ey / len);
    *ny = (float)(-ex / len);
    return 1;
}

// A photon bouncing off PSCN that has NSCN beside it sparks the PSCN.
static void normal_spark_pscn(int x, int y)
{
    if (!sim_in_grid(x, y))
        return;
    int32_t w = particle_map[y][x];
    if (map_elem(w) != EL_PSCN)
        return;
    static const int ox[4] = {-1, 1, 0, 0};
    static const int oy[4] = {0, 0, -1, 1};
    int nscn = 0;
    for (int k = 0; k < 4; k++) {
        int sx = x + ox[k], sy = y + oy[k];
        if (sim_in_grid(sx, sy) && map_elem(particle_map[sy][sx]) == EL_NSCN)
            nscn = 1;
    }
    int i = map_index(w);
    if (!nscn || i >= max_parts || parts[i].life != 0)
        return;
    parts[i].ctype = EL_PSCN;
    sim_change_type(i, x, y, EL_SPRK);
    parts[i].life = 4;
}

// A march point three pixels or more off the grid has no pixel it can enter
// beside it, so it is never a boundary pixel. Tested on the float, before
// any conversion: a script's velocity may make the points huge or infinite.
static int normal_point_near_grid(float fx, float fy)
{
    return fx > -4.0f && fx < grid_width + 4.0f && fy > -4.0f && fy < grid_height + 4.0f;
}

int sim_get_normal_along(int element, float fx, float fy, float vx, float vy, float *nx, float *ny)
{
    float sx = vx / 16, sy = vy / 16;
    if (isnan(sx) || isnan(sy))
        return 0;
    // Only the direction of travel matters to the walk: an infinite step
    // keeps it, as an axis or a diagonal, without the inf - inf of its sides.
    float dx = sx, dy = sy;
    if (isinf(dx) || isinf(dy)) {
        dx = isinf(dx) ? copysignf(1.0f, dx) : 0.0f;
        dy = isinf(dy) ? copysignf(1.0f, dy) : 0.0f;
    }
    int px = 0, py = 0, found = 0;
    for (int k = 0; k < normal_march_samples; k++) {
        if (normal_point_near_grid(fx, fy)) {
            px = (int)(fx + 0.5f);
            py = (int)(fy + 0.5f);
        } else {
            px = py = -4; // off the grid, and a boundary nowhere near it
        }
        if (sim_is_boundary(element, px, py)) {
            found = 1;
            break;
        }
        fx += sx;
        fy += sy;
    }
    if (!found)
        return 0;
    if (element == EL_PHOT)
        normal_spark_pscn(px, py);
    return sim_get_normal(element, px, py, dx, dy, nx, ny);
}

int sim_pick_wavelength(int *ctype)
{
    uint32_t mask = (uint32_t)*ctype & 0x3FFFFFFF;
    if (mask == 0)
        return -1;
    int lo = 0, hi = 29;
    while (!(mask & (1u << lo)))
        lo++;
    while (!(mask & (1u << hi)))
        hi--;
    if (hi - lo <= 4)
        return (lo + hi) >> 1;
    int b = lo + util_rand() % (hi - lo - 3);
    *ctype &= 31 << b;
    return b + 2;
}
