// The flame routine: flames end as smoke or water, ignite flammable
// neighbours by chance and pressure, and in legacy heat melt and quench.
#include "elements/burning.h"

#include <stdlib.h>

#include "base/util.h"
#include "base/util_random.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"

static const float smoke_below = 625.0f;
static const float hygn_ignites_below = 2273.15f;

void burn_random_adjacent(int x, int y, int *ax, int *ay)
{
    int a = util_rand();
    int b = util_rand();
    *ax = x + b % 3 - 1;
    *ay = y + a % 3 - 1;
}

float *burn_cell_pressure(int x, int y)
{
    return &pressure_map[y / cell_size][x / cell_size];
}

int burn_pressure_int(int x, int y, float scale)
{
    // Scripts may write any float; keep the conversion defined.
    return (int)util_clamp_float(*burn_cell_pressure(x, y) * scale, -1e6f, 1e6f);
}

int burn_neighbour(int nx, int ny, int *j, int *tn)
{
    if (!sim_in_grid(nx, ny))
        return 0;
    int32_t w = particle_map[ny][nx];
    int t = map_elem(w);
    if (!t || !elem_valid(t))
        return 0;
    *j = map_index(w);
    *tn = t;
    return 1;
}

int burn_crush(int i, int x, int y, float pressure, int start, int product)
{
    particle *p = &parts[i];
    if (*burn_cell_pressure(x, y) > pressure && p->tmp > start + 1) {
        p->tmp = start;
        return 0;
    }
    if (p->tmp >= 1 && p->tmp <= start) {
        p->tmp--;
    } else if (p->tmp <= 0) {
        sim_create_particle(i, x, y, product);
        return 1;
    }
    return 0;
}

static int burn_cell_open(int x, int y)
{
    int w = wall_map[y / cell_size][x / cell_size];
    return w == 0 || w == WL_STREAM;
}

// A flame whose life runs out: water when it burnt hydrogen with oxygen,
// smoke when cool enough, else it simply expires in the frame update.
// Returns the particle's element afterwards.
static int fire_end_flame(int i, int x, int y, int t)
{
    particle *p = &parts[i];
    if (p->life > 1)
        return t;
    if (t == EL_PLSM && p->ctype == EL_NBLE) {
        sim_change_type(i, x, y, EL_NBLE);
        p->life = 0;
        return p->type;
    }
    if ((t == EL_PLSM || t == EL_FIRE) && p->tmp == 3) {
        sim_change_type(i, x, y, EL_DSTW);
        p->life = 0;
        p->ctype = EL_FIRE;
        return p->type;
    }
    if (t == EL_FIRE && p->temp < smoke_below) {
        sim_change_type(i, x, y, EL_SMKE);
        p->life = util_rand() % 20 + 250;
        return p->type;
    }
    return t;
}

// The ignition tests of one neighbour, cheapest first; the chance is drawn last.
static int fire_can_ignite(int t, int j, int tn, int nx, int ny, int empty_neighbours)
{
    if (!burn_cell_open(nx, ny))
        return 0;
    if (empty_neighbours <= 0 && !element_table[tn].explosive)
        return 0;
    if (t == EL_SPRK && (tn == EL_RBDM || tn == EL_LRBD || tn == EL_INSL))
        return 0;
    if (t == EL_PHOT && tn == EL_INSL)
        return 0;
    if (tn == EL_SPNG && parts[j].life != 0)
        return 0;
    if (tn == EL_HYGN && parts[j].temp >= hygn_ignites_below)
        return 0;
    int f = element_table[tn].flammable;
    if (!f)
        return 0;
    return util_rand() % 1000 < f + burn_pressure_int(nx, ny, 10.0f);
}

static void fire_ignite(int i, int x, int y, int j, int tn, int nx, int ny)
{
    int f = element_table[tn].flammable;
    sim_change_type(j, nx, ny, EL_FIRE);
    particle *n = &parts[j];
    sim_put_temp(n, util_clamp_float((float)(f / 2) + element_table[EL_FIRE].heat, 0.0f, 9999.0f));
    n->life = util_rand() % 80 + 180;
    n->ctype = 0;
    n->tmp = 0;
    if (element_table[tn].explosive)
        *burn_cell_pressure(x, y) += 0.25f;
}

int fire_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    int t = fire_end_flame(i, x, y, parts[i].type);
    for (int nx = x - 2; nx <= x + 2; nx++)
        for (int ny = y - 2; ny <= y + 2; ny++) {
            int j, tn;
            if ((nx == x && ny == y) || !burn_neighbour(nx, ny, &j, &tn))
                continue;
            if (fire_can_ignite(t, j, tn, nx, ny, empty_neighbours))
                fire_ignite(i, x, y, j, tn, nx, ny);
        }
    if (legacyEnable)
        fire_legacy_update(i, x, y, empty_neighbours, unlike_neighbours);
    return 0;
}

// Metals and salts a flame heats without melting them in the legacy rules.
static int fire_resists_flame(int tn)
{
    switch (tn) {
    case EL_IRON: case EL_METL: case EL_PSCN: case EL_ETRD: case EL_NTCT:
    case EL_NSCN: case EL_BMTL: case EL_PTCT: case EL_SALT: case EL_BRMT:
        return 1;
    default:
        return 0;
    }
}

// The element a LAVA sets into: its ctype, STNE when that is none or no element.
static int fire_lava_rock(int ctype)
{
    return ctype > 0 && elem_valid(ctype) ? ctype : EL_STNE;
}

enum { legacy_next, legacy_quench, legacy_done };

// Melting step of the legacy rules for neighbour j. legacy_done: the LAVA
// itself solidified; legacy_next: go to the next neighbour; legacy_quench:
// go on with the quenching steps.
static int fire_legacy_melt(int i, int x, int y, int t, int j, int tn, int nx, int ny)
{
    int m = element_table[tn].meltable;
    if (!m)
        return legacy_quench;
    int flame = t == EL_FIRE || t == EL_PLSM;
    if (flame && fire_resists_flame(tn))
        return legacy_quench;
    if (flame && tn == EL_INWR)
        return legacy_next;
    int pressure = burn_pressure_int(nx, ny, 1.0f);
    if (pressure < 1)
        pressure = 1;
    if (util_rand() % 1000 >= pressure * m)
        return legacy_quench;
    particle *p = &parts[i];
    if (t == EL_LAVA && p->life <= 0) {
        int rock = fire_lava_rock(p->ctype);
        p->life = 0;
        p->ctype = 0;
        sim_change_type(i, x, y, rock);
        return legacy_done;
    }
    parts[j].ctype = tn == EL_BRMT ? EL_BMTL : tn == EL_SAND ? EL_GLAS : tn;
    sim_change_type(j, nx, ny, EL_LAVA);
    parts[j].life = util_rand() % 120 + 240;
    return legacy_quench;
}

int fire_legacy_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    int t = parts[i].type;
    if (t == EL_SPRK)
        return 0;
    for (int nx = x - 2; nx <= x + 2; nx++)
        for (int ny = y - 2; ny <= y + 2; ny++) {
            int j, tn;
            if ((nx == x && ny == y) || !burn_neighbour(nx, ny, &j, &tn) || !burn_cell_open(nx, ny))
                continue;
            int step = fire_legacy_melt(i, x, y, t, j, tn, nx, ny);
            if (step == legacy_done)
                return 1;
            if (step == legacy_next)
                continue;
            int now = parts[j].type;
            if (now == EL_SNOW || now == EL_ICE) {
                // The map word keeps the old element until the next rebuild.
                sim_set_type(j, EL_WATR);
                if (t == EL_FIRE) {
                    sim_kill_particle(i);
                    return 1;
                }
                if (t == EL_LAVA) {
                    parts[i].life = 0;
                    sim_change_type(i, x, y, EL_STNE);
                    t = parts[i].type;
                }
            }
            if (now == EL_DSTW || now == EL_WATR || now == EL_SLTW) {
                sim_kill_particle(j);
                if (t == EL_FIRE) {
                    sim_kill_particle(i);
                    return 1;
                }
                if (t == EL_LAVA) {
                    int rock = fire_lava_rock(parts[i].ctype);
                    parts[i].life = 0;
                    parts[i].ctype = 0;
                    sim_change_type(i, x, y, rock);
                    t = parts[i].type;
                }
            }
        }
    return 0;
}
