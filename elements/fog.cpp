// Fog settles as rime on solids once its delay (life) has run out; sparks
// lengthen the delay, and a spark or a delayed fog beside rime lifts it
// back into fog.
#include "elements/waters.h"

#include "base/util_random.h"
#include "sim/particles.h"

enum { solid_state = 1 };

int fog_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    for (int nx = x - 1; nx <= x + 1; nx++)
        for (int ny = y - 1; ny <= y + 1; ny++) {
            int j, tn;
            if ((nx == x && ny == y) || !water_neighbour(nx, ny, 0, &j, &tn))
                continue;
            if (element_table[tn].state == solid_state && util_rand() % 50 < 6 && p->life == 0 &&
                !(element_table[tn].properties & prop_clone))
                sim_change_type(i, x, y, EL_RIME);
            if (tn == EL_SPRK)
                p->life += util_rand() % 20;
        }
    return 0;
}

int rime_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    p->vx = 0;
    p->vy = 0;
    for (int nx = x - 1; nx <= x + 1; nx++)
        for (int ny = y - 1; ny <= y + 1; ny++) {
            int j, tn;
            if ((nx == x && ny == y) || !water_neighbour(nx, ny, 0, &j, &tn))
                continue;
            if (tn == EL_SPRK) {
                sim_change_type(i, x, y, EL_FOG);
                p->life = util_rand() % 50 + 60;
            } else if (tn == EL_FOG && parts[j].life > 0) {
                sim_change_type(i, x, y, EL_FOG);
                p->life = parts[j].life;
            }
        }
    return 0;
}
