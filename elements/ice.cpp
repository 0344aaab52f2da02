// Ice and snow melt into salt water beside salt, and turn ever-cooling (ctype
// FRZW) beside freeze powder. FRZW spreads through water and freezes into
// that cooling ice; FRZZ turns water into FRZW and is used up doing it.
#include "elements/waters.h"

#include "base/util.h"
#include "base/util_random.h"
#include "sim/particles.h"
#include "sim/transition_table.h"

enum { frzw_full_resistance = 100 };

static const float max_temp = 9999.0f;

int ice_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    if (p->ctype == EL_FRZW)
        sim_put_temp(p, util_clamp_float(p->temp - 1.0f, 0.0f, max_temp));
    for (int nx = x - 2; nx <= x + 2; nx++)
        for (int ny = y - 2; ny <= y + 2; ny++) {
            int j, tn;
            if ((nx == x && ny == y) || !water_neighbour(nx, ny, 0, &j, &tn))
                continue;
            // Read afresh: a script may move the melting point of salt water.
            if ((tn == EL_SALT || tn == EL_SLTW) && p->temp > transition_table[EL_SLTW].tempLowValue &&
                util_rand() % 1000 == 0) {
                sim_change_type(i, x, y, EL_SLTW);
                sim_change_type(j, nx, ny, EL_SLTW);
            }
            if (tn == EL_FRZZ) {
                p->ctype = EL_FRZW;
                if (util_rand() % 1000 == 0)
                    sim_change_type(j, nx, ny, EL_ICE);
            }
        }
    return 0;
}

int frzw_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    for (int nx = x - 1; nx <= x + 1; nx++)
        for (int ny = y - 1; ny <= y + 1; ny++) {
            int j, tn;
            if ((nx == x && ny == y) || !water_neighbour(nx, ny, 0, &j, &tn))
                continue;
            if (tn == EL_WATR && util_rand() % 70 < 5)
                sim_change_type(j, nx, ny, EL_FRZW);
        }
    // life is the resistance to freezing; fresh FRZW from water has none.
    int resistance = p->life;
    int freezes = resistance == 0 && util_rand() % 2500 < 13;
    if (!freezes)
        freezes = util_rand() % 50000 < (int64_t)frzw_full_resistance - resistance;
    if (freezes) {
        sim_change_type(i, x, y, EL_ICE);
        p->ctype = EL_FRZW;
        sim_put_temp(p, util_clamp_float(p->temp - 200.0f, 0.0f, max_temp));
    }
    return 0;
}

int frzz_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    int used_up = 0;
    // A grain may turn several waters in its last frame.
    for (int nx = x - 1; nx <= x + 1; nx++)
        for (int ny = y - 1; ny <= y + 1; ny++) {
            int j, tn;
            if ((nx == x && ny == y) || !water_neighbour(nx, ny, 0, &j, &tn))
                continue;
            if (tn == EL_WATR && util_rand() % 100 < 5) {
                sim_change_type(j, nx, ny, EL_FRZW);
                parts[j].life = frzw_full_resistance;
                sim_kill_particle(i);
                used_up = 1;
            }
        }
    return used_up;
}
