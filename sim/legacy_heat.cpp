// Legacy heat rules: with legacyEnable set, heat exchange and temperature
// transitions are off and these fixed neighbour rules stand in for them
// (water boiling by flames, steam condensing, ice and snow freezing water,
// oil and gas and diesel by pressure).
//
// The rule is picked by the element the particle has when the call begins
// and runs to its end, even after a step has retyped the particle.
#include "sim/legacy_heat.h"

#include "base/util_random.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

static int legacy_chance(int in_thousand)
{
    return util_rand() % 1000 < in_thousand;
}

static int legacy_one_in_ten(void)
{
    return util_rand() % 10 < 1;
}

// One neighbour of the particle at (x, y): rule by the particle's starting
// element t and the neighbour's element n at (nx, ny), index j.
static void legacy_apply(int i, int x, int y, int t, int j, int nx, int ny, int n)
{
    switch (t) {
    case EL_WATR:
    case EL_DSTW:
        if ((n == EL_FIRE || n == EL_LAVA) && legacy_one_in_ten())
            sim_change_type(i, x, y, EL_WTRV);
        break;
    case EL_SLTW:
        if ((n == EL_FIRE || n == EL_LAVA) && legacy_one_in_ten())
            sim_change_type(i, x, y, (util_rand() & 3) == 0 ? EL_SALT : EL_WTRV);
        break;
    case EL_WTRV:
        if (n == EL_WATR || n == EL_DSTW || n == EL_SLTW) {
            if (legacy_chance(1)) {
                sim_change_type(i, x, y, EL_WATR);
                sim_change_type(j, nx, ny, EL_WATR);
            }
        } else if (n == EL_SNOW || n == EL_ICE) {
            if (legacy_chance(1)) {
                sim_change_type(i, x, y, EL_WATR);
                if (legacy_chance(1))
                    sim_change_type(j, nx, ny, EL_WATR);
            }
        }
        break;
    case EL_ICE:
        if ((n == EL_WATR || n == EL_DSTW) && legacy_chance(1))
            sim_change_type(j, nx, ny, EL_ICE);
        break;
    case EL_SNOW:
        if (n == EL_WATR || n == EL_DSTW) {
            if (legacy_chance(1)) {
                sim_change_type(i, x, y, EL_ICE);
                sim_change_type(j, nx, ny, EL_ICE);
            }
            if (legacy_chance(15))
                sim_change_type(i, x, y, EL_WATR);
        }
        break;
    default:
        break;
    }
}

static int legacy_scans_neighbours(int t)
{
    switch (t) {
    case EL_WATR:
    case EL_DSTW:
    case EL_SLTW:
    case EL_WTRV:
    case EL_ICE:
    case EL_SNOW:
        return 1;
    default:
        return 0;
    }
}

int sim_update_legacy_heat(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    if (!legacyEnable || !sim_in_grid(x, y))
        return 0;
    int t = parts[i].type;
    float pressure = pressure_map[y / cell_size][x / cell_size];
    if (legacy_scans_neighbours(t)) {
        for (int nx = x - 2; nx <= x + 2; nx++)
            for (int ny = y - 2; ny <= y + 2; ny++) {
                if ((nx == x && ny == y) || nx < 0 || nx >= grid_width || ny < 1 || ny >= grid_height)
                    continue;
                int32_t w = particle_map[ny][nx];
                int n = map_elem(w);
                if (n && elem_valid(n))
                    legacy_apply(i, x, y, t, map_index(w), nx, ny, n);
            }
    }
    switch (t) {
    case EL_WTRV:
        if (pressure > 4)
            sim_change_type(i, x, y, EL_DSTW);
        break;
    case EL_OIL:
        if (pressure < -6)
            sim_change_type(i, x, y, EL_GAS);
        break;
    case EL_GAS:
        if (pressure > 6)
            sim_change_type(i, x, y, EL_OIL);
        break;
    case EL_DESL:
        if (pressure > 12) {
            sim_change_type(i, x, y, EL_FIRE);
            if (parts[i].type == EL_FIRE)
                parts[i].life = util_rand() % 50 + 120;
        }
        break;
    default:
        break;
    }
    return 0;
}
