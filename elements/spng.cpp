// SPNG: soaks up water (life 0..50) while it is cool and not squeezed,
// drips it out otherwise, shares it with other sponges, and dries out as
// steam next to fire or when hot.
#include "elements/absorbent.h"

#include "base/util.h"
#include "base/util_random.h"
#include "sim/element_table.h"
#include "sim/particles.h"

enum { spng_full = 50 };

static const float spng_boil = 374.0f;
static const float spng_squeeze = 3.0f;

// Takes up one unit into *water from a water-like neighbour j of element tn
// at the draw range d; the neighbour goes as the element says. Shared with
// GEL.
void absorb_soak(int32_t *water, int j, int tn, int nx, int ny, int d)
{
    switch (tn) {
    case EL_WATR:
    case EL_DSTW:
    case EL_FRZW:
        if (util_rand() % d < 500) {
            (*water)++;
            sim_kill_particle(j);
        }
        break;
    case EL_SLTW:
        if (util_rand() % d < 50) {
            (*water)++;
            if ((util_rand() & 3) == 0)
                sim_change_type(j, nx, ny, EL_SALT);
            else
                sim_kill_particle(j);
        }
        break;
    case EL_BUBW:
        if (util_rand() % d < 100) {
            (*water)++;
            sim_change_type(j, nx, ny, EL_CO2);
        }
        break;
    case EL_PSTE:
        if (util_rand() % d < 20) {
            (*water)++;
            sim_create_particle(j, nx, ny, EL_CLST);
        }
        break;
    default:
        break;
    }
}

static void spng_soak_or_drip(particle *p, int x, int y, float pressure)
{
    int start = p->life;
    int soak = start < spng_full && pressure >= -spng_squeeze && pressure <= spng_squeeze &&
               p->temp <= spng_boil;
    // A script's negative life counts as dry; d is used only below full.
    int wet = start < 0 ? 0 : start > spng_full ? spng_full : start;
    int d = wet * 1000 / spng_full + 500;
    for (int rx = -1; rx <= 1; rx++)
        for (int ry = -1; ry <= 1; ry++) {
            int nx = x + rx, ny = y + ry;
            if ((rx == 0 && ry == 0) || !absorb_in_scan(nx, ny))
                continue;
            int32_t w = particle_map[ny][nx];
            if (soak) {
                if (w && p->life < spng_full)
                    absorb_soak(&p->life, map_index(w), map_elem(w), nx, ny, d);
            } else if (!w && p->life > 0) {
                if (sim_create_particle(create_normal, nx, ny, EL_WATR) >= 0)
                    p->life--;
            }
        }
}

// Fire around the sponge burns shorter and dries it; returns the number of
// units still to dry off, or -1 when the sponge neither burns nor boils.
static int spng_fire(particle *p, int x, int y)
{
    int fires = 0;
    for (int rx = -1; rx <= 1; rx++)
        for (int ry = -1; ry <= 1; ry++) {
            int nx = x + rx, ny = y + ry;
            if ((rx == 0 && ry == 0) || !absorb_in_scan(nx, ny))
                continue;
            int32_t w = particle_map[ny][nx];
            if (map_elem(w) != EL_FIRE)
                continue;
            particle *f = &parts[map_index(w)];
            fires++;
            if (f->life > 60)
                f->life -= f->life / 60;
            else if (f->life > 2)
                f->life--;
        }
    if (fires > 0) {
        if (p->life > 3)
            p->life -= p->life / 3;
        return fires == 1 ? 1 : fires / 2;
    }
    return p->temp < spng_boil ? -1 : 0;
}

int spng_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    spng_soak_or_drip(p, x, y, pressure_map[y / cell_size][x / cell_size]);
    absorb_share(i, x, y, EL_SPNG, &particle::life, 9, 1);
    if (p->life < 1)
        return 0;
    int k = spng_fire(p, x, y);
    if (k < 0)
        return 0;
    for (int rx = -1; rx <= 1; rx++)
        for (int ry = -1; ry <= 1; ry++) {
            int nx = x + rx, ny = y + ry;
            if ((rx == 0 && ry == 0) || !absorb_in_scan(nx, ny))
                continue;
            if (particle_map[ny][nx] || p->life <= 0)
                continue;
            int j = sim_create_particle(create_normal, nx, ny, EL_WTRV);
            if (j < 0)
                continue;
            sim_set_temp(j, p->temp);
            p->life--;
            sim_put_temp(p, util_clamp_float(p->temp - 20.0f, 0.0f, 9999.0f));
            k--;
        }
    if (k > 0)
        p->life = p->life > k ? p->life - k : 0;
    return 0;
}
