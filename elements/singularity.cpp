// Singularities and holes: the sources and sinks of the gravity mass map.
// SING pulls (mass) and sucks (pressure), eats what it touches and grows,
// and when its life runs out explodes into energy particles; BHOL and WHOL
// add and remove a little mass every frame.
//
// The mass map is cleared after each hand-over to the gravity worker, so
// these add their share every frame; with the worker stopped it is not, so
// the singularity's growing write-back is kept finite.
#include "elements/fusion.h"

#include <math.h>

#include "base/util.h"
#include "base/util_random.h"
#include "elements/framework.h"
#include "sim/element_table.h"
#include "sim/gravity/gravity.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

enum {
    sing_pressure_only = 0, // tmp2 modes: 0 pressure sink, 1 gravity only, others both
    sing_gravity_only = 1,
    sing_merges_from = 11,
    sing_max_life = 255,
    sing_seeds_above = 252,
};

static const int sing_eats_below = 708669588; // rand() below this: a 33 % chance
static const float sing_mass_limit = 1e6f;
static const float bhol_mass = 0.1f;
static const double sing_pi = 3.14159265358979323846;

static float *sing_mass_cell(int x, int y)
{
    if (!grav_mass_map)
        return NULL;
    return &grav_mass_map[(y / cell_size) * cell_cols + x / cell_size];
}

// Moves the pressure of cell (cx, cy) a tenth of the way toward -life;
// with below_only, only when it lies below -life.
static void sing_pull_cell(int cx, int cy, float target, int below_only)
{
    if (cx < 0 || cx >= cell_cols || cy < 0 || cy >= cell_rows)
        return;
    float *p = &pressure_map[cy][cx];
    if (!below_only || *p < target)
        *p += 0.1f * (target - *p);
}

static void sing_suck(int x, int y, int life)
{
    int cx = x / cell_size, cy = y / cell_size;
    float target = -(float)life; // -life has no int at INT_MIN
    int below = y <= grid_height - grid_margin - 1, above = y > 3;
    int right = x <= grid_width - grid_margin - 1, left = x > 3;
    sing_pull_cell(cx, cy, target, 1);
    if (below)
        sing_pull_cell(cx, cy + 1, target, 1);
    if (above)
        sing_pull_cell(cx, cy - 1, target, 1);
    if (right) {
        sing_pull_cell(cx + 1, cy, target, 0);
        if (below)
            sing_pull_cell(cx + 1, cy + 1, target, 0);
    }
    if (left) {
        sing_pull_cell(cx - 1, cy, target, 0);
        if (above)
            sing_pull_cell(cx - 1, cy - 1, target, 0);
    }
}

static void sing_pull(int x, int y, int life)
{
    float *mass = sing_mass_cell(x, y);
    if (!mass)
        return;
    float m = *mass;
    if (m > -(float)life) {
        m += 0.05f * (m + (float)life);
        *mass = isnan(m) ? 0.0f : util_clamp_float(m, -sing_mass_limit, sing_mass_limit);
    }
}

static int sing_passes_over(int32_t w, int e)
{
    if (!e || !elem_valid(e) || elem_is_open_pinv(w) || elem_has(e, prop_indestructible))
        return 1;
    return e == EL_VOID || e == EL_VACU || e == EL_BHOL;
}

// One neighbour within reach of the singularity.
static void sing_eat(int i, int j, int e, int nx, int ny)
{
    particle *p = &parts[i];
    particle *n = &parts[j];
    if (e == EL_SING && n->life >= sing_merges_from) {
        int64_t s = (int64_t)p->life + n->life;
        if (s > sing_max_life)
            return;
        p->life = (int)s;
    } else if (p->life > sing_seeds_above) {
        if (e != EL_SING && util_rand() % 100 < 1 && sim_create_particle(j, nx, ny, EL_SING) >= 0)
            n->tmp2 = p->tmp2;
        return;
    } else {
        p->life += 3;
        p->tmp = util_add_saturated(p->tmp, 1);
    }
    sim_put_temp(p, util_clamp_float(p->temp + n->temp, 0.0f, 9999.0f));
    sim_kill_particle(j);
}

// The collapse: the pressure of the cells round it rises by the particles
// eaten, and it bursts into neutrons, electrons and photons, more of them
// the more it ate.
static void sing_explode(int i, int x, int y)
{
    particle *p = &parts[i];
    int cx = x / cell_size, cy = y / cell_size;
    for (int ny = cy - 1; ny <= cy + 1; ny++)
        for (int nx = cx - 1; nx <= cx + 1; nx++)
            if (nx >= 0 && nx < cell_cols && ny >= 0 && ny < cell_rows)
                pressure_map[ny][nx] += (float)p->tmp;
    int eaten = p->tmp < sing_max_life ? p->tmp : sing_max_life;
    int k = eaten > 0 ? eaten / 8 : 0;
    int count = (int)((double)(k * k) * sing_pi);
    static const int kinds[3] = {EL_PHOT, EL_NEUT, EL_ELEC};
    for (int c = 0; c < count; c++) {
        int t = kinds[util_rand() % 3];
        int q = sim_create_particle(create_unchecked, x, y, t);
        if (q < 0) {
            if (free_head < 0)
                break;
            continue;
        }
        particle *r = &parts[q];
        sim_put_temp(r, 4999.0f);
        r->life = util_rand() % 300;
        double angle = (double)util_rand() * 2.0 * 1.462918079948384e-09;
        double speed = (double)util_rand() * 2.3283064e-09;
        r->vx = (float)(speed * cos(angle));
        r->vy = (float)(speed * sin(angle));
    }
    sim_kill_particle(i);
}

int sing_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    int life = parts[i].life;
    int mode = parts[i].tmp2;
    if (mode != sing_pressure_only)
        sing_pull(x, y, life);
    if (mode != sing_gravity_only)
        sing_suck(x, y, life);
    if (life <= 0) {
        sing_explode(i, x, y);
        return 1;
    }
    for (int nx = x - 1; nx <= x + 1; nx++)
        for (int ny = y - 1; ny <= y + 1; ny++) {
            if ((nx == x && ny == y) || !sim_in_grid(nx, ny))
                continue;
            int32_t w = particle_map[ny][nx];
            int j = map_index(w), e = map_elem(w);
            if (j >= max_parts || sing_passes_over(w, e) || util_rand() >= sing_eats_below)
                continue;
            sing_eat(i, j, e, nx, ny);
        }
    return 0;
}

int bhol_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    float *mass = sing_mass_cell(x, y);
    if (!mass)
        return 0;
    int strength = parts[i].tmp;
    *mass += strength == 0 ? bhol_mass
                           : util_clamp_float((float)strength * 0.001f, bhol_mass, 51.2f);
    return 0;
}

int whol_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    float *mass = sing_mass_cell(x, y);
    if (mass)
        *mass -= bhol_mass;
    return 0;
}
