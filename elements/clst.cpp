// Clay dust: water turns it into paste, nitroglycerine makes TNT of both,
// and grains pull together, harder the colder they are.
#include "elements/waters.h"

#include "base/util_random.h"
#include "sim/particles.h"

// Each update scans the 5 x 5 square round the grain and acts on a neighbour by its element. The
// pull changes only the grain's own velocity, so two grains close up as each takes its own update.
// Temperature picks the strength in steps with strict upper bounds: exactly 295 gives 0.01, not
// 0.015.
static float clst_attraction(float temp)
{
    if (temp < 195.0f)
        return 0.05f;
    if (temp < 295.0f)
        return 0.015f;
    if (temp < 350.0f)
        return 0.01f;
    return 0.005f;
}

int clst_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    for (int nx = x - 2; nx <= x + 2; nx++)
        for (int ny = y - 2; ny <= y + 2; ny++) {
            int j, tn;
            if ((nx == x && ny == y) || !water_neighbour(nx, ny, 0, &j, &tn))
                continue;
            if (tn == EL_WATR) {
                if (util_rand() % 1500 == 0) {
                    sim_change_type(i, x, y, EL_PSTS);
                    sim_kill_particle(j);
                }
            } else if (tn == EL_NITR) {
                sim_create_particle(i, x, y, EL_TNT);
                sim_create_particle(j, nx, ny, EL_TNT);
            } else if (tn == EL_CLST) {
                float c = clst_attraction(p->temp);
                int rx = nx - x, ry = ny - y;
                // The offset scales the pull: at 300 K a grain two columns right adds 2 * 0.01 =
                // 0.02 to vx, and equal offsets on opposite sides cancel.
                p->vx += (float)rx * c;
                if (ry != 0)
                    p->vy += (float)ry * c;
            }
        }
    return 0;
}
