// BOYL pulls the pressure around it toward a hundredth of its temperature
// (its own cell and the ones above and below only upward), turns water into
// fog, and with oxygen becomes water.
#include "elements/waters.h"

#include "base/util_random.h"
#include "sim/particles.h"

static const float boyl_rate = 0.001f;

static void boyl_pull(int cx, int cy, float target, int raise_only)
{
    float *p = &pressure_map[cy][cx];
    if (raise_only && !(*p < target))
        return;
    *p += (target - *p) * boyl_rate;
}

int boyl_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    float target = parts[i].temp * 0.01f;
    int cx = x / cell_size, cy = y / cell_size;
    boyl_pull(cx, cy, target, 1);
    if (y <= 379)
        boyl_pull(cx, cy + 1, target, 1);
    if (y > 3)
        boyl_pull(cx, cy - 1, target, 1);
    if (x <= 607)
        boyl_pull(cx + 1, cy, target, 0);
    if (x <= 607 && y <= 379)
        boyl_pull(cx + 1, cy + 1, target, 0);
    if (x > 3)
        boyl_pull(cx - 1, cy, target, 0);
    if (x > 3 && y > 3)
        boyl_pull(cx - 1, cy - 1, target, 0);
    for (int nx = x - 1; nx <= x + 1; nx++)
        for (int ny = y - 1; ny <= y + 1; ny++) {
            int j, tn;
            if ((nx == x && ny == y) || !water_neighbour(nx, ny, 0, &j, &tn))
                continue;
            if (tn == EL_WATR) {
                if (util_rand() % 30 == 0)
                    sim_change_type(j, nx, ny, EL_FOG);
            } else if (tn == EL_OXYG && util_rand() % 9 == 0) {
                sim_kill_particle(j);
                sim_change_type(i, x, y, EL_WATR);
                *water_cell_pressure(x, y) += 4.0f;
            }
        }
    return 0;
}
