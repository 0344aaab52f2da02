// The rust chain and its relatives: IRON rusts into BMTL beside water, salt
// and oxygen; BMTL passes its rust on to IRON and METL while its strength
// (tmp) runs down, then crumbles into BRMT; hot BRMT and BREL react into
// THRM; BREL is heated by pressure and turns to EXOT under extreme pressure
// and heat.
#include "elements/crystals.h"

#include <math.h>

#include "base/util.h"
#include "base/util_random.h"
#include "sim/element_table.h"
#include "sim/particles.h"

static const float brmt_react_above = 523.15f;
static const float brel_heat_pressure = 10.0f;
static const float brel_exot_pressure = 30.0f;
static const float brel_exot_temp = 9000.0f;

// One draw (none for LOXY, which always rusts): 1 when the neighbour
// element tn rusts IRON.
static int iron_rusted_by(int tn)
{
    switch (tn) {
    case EL_WATR:
        return util_rand() < 1789565;
    case EL_LOXY:
        return 1;
    case EL_SALT:
        return util_rand() < 46017495;
    case EL_SLTW:
        return util_rand() < 32212230;
    case EL_OXYG:
        return util_rand() < 8589934;
    default:
        return 0;
    }
}

int iron_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    for (int dx = -1; dx <= 1; dx++)
        for (int dy = -1; dy <= 1; dy++) {
            int nx = x + dx, ny = y + dy;
            if ((dx == 0 && dy == 0) || !crystal_in_scan(nx, ny))
                continue;
            // A sparked IRON (life not 0) draws but does not rust.
            if (iron_rusted_by(map_elem(particle_map[ny][nx])) && parts[i].life == 0) {
                sim_change_type(i, x, y, EL_BMTL);
                parts[i].tmp = util_rand() / 214748364 + 20;
            }
        }
    return 0;
}

int bmtl_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    if (p->tmp > 1) {
        p->tmp--;
        for (int dx = -1; dx <= 1; dx++)
            for (int dy = -1; dy <= 1; dy++) {
                int nx = x + dx, ny = y + dy;
                if ((dx == 0 && dy == 0) || !crystal_in_scan(nx, ny))
                    continue;
                int32_t w = particle_map[ny][nx];
                int tn = map_elem(w);
                if ((tn != EL_IRON && tn != EL_METL) || util_rand() > 21474835)
                    continue;
                int j = map_index(w);
                sim_change_type(j, nx, ny, EL_BMTL);
                if (p->tmp > 7) {
                    parts[j].tmp = p->tmp - util_rand() % 5;
                } else {
                    p->tmp = 1;
                    parts[j].tmp = 1;
                }
            }
    } else if (p->tmp == 1 && util_rand() % 1000 == 0) {
        p->tmp = 0;
        sim_change_type(i, x, y, EL_BRMT);
    }
    return 0;
}

int brmt_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    float temp = parts[i].temp;
    if (!(temp > brmt_react_above))
        return 0;
    // The chance falls as it gets hotter; a script's temperature beyond the
    // range counts as 9999.
    float t = util_clamp_float(temp, 0.0f, 9999.0f);
    int m = 1000 - (int)((brmt_react_above - t) * 2.0f);
    if (m < 2)
        m = 2;
    for (int dx = -1; dx <= 1; dx++)
        for (int dy = -1; dy <= 1; dy++) {
            int nx = x + dx, ny = y + dy;
            if ((dx == 0 && dy == 0) || !crystal_in_scan(nx, ny))
                continue;
            int32_t w = particle_map[ny][nx];
            if (map_elem(w) != EL_BREL || util_rand() % m != 0)
                continue;
            if (util_rand() & 1)
                sim_create_particle(map_index(w), nx, ny, EL_THRM);
            else
                sim_create_particle(i, x, y, EL_THRM);
            return 1;
        }
    return 0;
}

int brel_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    int r = util_rand();
    float pressure = crystal_pressure(x, y);
    if (r % 200 == 0 && pressure > brel_exot_pressure && p->temp > brel_exot_temp && p->life > 0) {
        sim_change_type(i, x, y, EL_EXOT);
        p->life = 1000;
    }
    // Kept within the temperature range, as every heating is.
    if (pressure > brel_heat_pressure && p->life > 0)
        sim_put_temp(p, util_clamp_float(p->temp + pressure * 0.125f, 0.0f, 9999.0f));
    return 0;
}
