// Photons, neutrons and electrons acting on the matter they cross or touch,
// and the neutron burst of a struck DEUT. Moving, reflecting and refracting
// them is the particle movement's work; these add only the reactions.
#include "elements/energy.h"

#include <math.h>
#include <stdint.h>

#include "base/util.h"
#include "base/util_random.h"
#include "elements/burning.h"
#include "render/render_state.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

enum {
    phot_white = 0x3FFFFFFF,
    deut_max_life = 6000,
    burst_max = 340,
};

// rand() < this: electrolysis gives oxygen (one time in three).
static const int elec_oxygen_below = 715827882;
static const float elec_nble_spark_below = 2273.15f;
static const float neut_speed_unit = 0.007874016f; // 1/127
static const float degrees_to_radians = 3.14159265f / 180.0f;

void energy_set_velocity(int i, float speed, int degrees)
{
    float a = (float)degrees * degrees_to_radians;
    parts[i].vx = speed * cosf(a);
    parts[i].vy = speed * sinf(a);
}

// A photon knocks an isotope's nucleus into a new photon: ISOZ draws the
// new photon's direction first, ISZS its (faster) speed first.
static void phot_split_isotope(int i, int x, int y, int j, int e, int nx, int ny)
{
    if (util_rand() % 2000 >= 5)
        return;
    parts[i].vx *= 0.9f;
    parts[i].vy *= 0.9f;
    if (sim_create_particle(j, nx, ny, EL_PHOT) >= 0) {
        if (e == EL_ISOZ) {
            int a = util_rand() % 360;
            float s = (float)(util_rand() % 128 + 128) * neut_speed_unit;
            energy_set_velocity(j, s, a);
        } else {
            float s = (float)(util_rand() % 228 + 128) * neut_speed_unit;
            energy_set_velocity(j, s, util_rand() % 360);
        }
    }
    *burn_cell_pressure(x, y) -= 15.0f;
}

int phot_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    p->aux0 = (float)x;
    p->aux1 = (float)y;
    if ((p->ctype & phot_white) == 0) {
        sim_kill_particle(i);
        return 1;
    }
    if (p->temp > 506.0f && util_rand() % 10 < 1)
        fire_update(i, x, y, empty_neighbours, unlike_neighbours);
    for (int nx = x - 1; nx <= x + 1; nx++)
        for (int ny = y - 1; ny <= y + 1; ny++) {
            int j, e;
            if ((nx == x && ny == y) || !burn_neighbour(nx, ny, &j, &e))
                continue;
            if (e == EL_ISOZ || e == EL_ISZS)
                phot_split_isotope(i, x, y, j, e, nx, ny);
        }
    if (map_elem(particle_map[y][x]) == EL_QRTZ) {
        // Quartz scatters light and splits white into one colour band.
        energy_set_velocity(i, 3.0f, util_rand() % 360);
        if (p->ctype == phot_white)
            p->ctype = 0x1F << (util_rand() % 26);
        p->life++;
    }
    return 0;
}

// Fission: a third of the struck plutonium melts or decays at full heat,
// the rest becomes a neutron carried on by the one that struck it.
static void neut_split_plut(int i, int x, int y, int j, int nx, int ny, int empty, int unlike)
{
    if (util_rand() % 100 < 33) {
        int t = util_rand() % 3 == 0 ? EL_URAN : EL_LAVA;
        if (sim_create_particle(j, nx, ny, t) >= 0) {
            sim_set_temp(j, 9999.0f);
            if (t == EL_LAVA) {
                parts[j].tmp = 100;
                parts[j].ctype = EL_PLUT;
            }
        }
    } else if (sim_create_particle(j, nx, ny, EL_NEUT) >= 0) {
        parts[j].vx = parts[j].vx * 0.25f + parts[i].vx;
        parts[j].vy = parts[j].vy * 0.25f + parts[i].vy;
    }
    *burn_cell_pressure(x, y) += 10.0f;
    fire_update(i, x, y, empty, unlike);
}

// A struck DEUT releases its stored neutrons, hotter the more it holds.
static void neut_split_deut(int j, int nx, int ny)
{
    const particle *n = &parts[j];
    float temp = util_clamp_float((float)((int64_t)n->life * 500) + n->temp, 0.0f, 9999.0f);
    neut_emit_burst(n->life, nx, ny, temp, EL_NEUT);
    sim_kill_particle(j);
}

// The slow transmutations: element from, its chance rand() % range < below,
// element to, and whether the neighbour is re-created (a fresh record)
// rather than retyped.
struct neut_transmutation {
    int from, below, range, to, recreate;
};

static const neut_transmutation neut_transmutations[] = {
    {EL_GUN, 15, 1000, EL_DUST, 0},  {EL_DYST, 15, 1000, EL_YEST, 0},
    {EL_WATR, 15, 100, EL_DSTW, 0},  {EL_C4, 15, 1000, EL_GOO, 0},
    {EL_NITR, 15, 1000, EL_DESL, 0}, {EL_PLNT, 5, 100, EL_WOOD, 1},
    {EL_COAL, 5, 100, EL_WOOD, 1},   {EL_DESL, 15, 1000, EL_GAS, 0},
    {EL_DUST, 5, 100, EL_FWRK, 0},   {EL_EMBR, 5, 100, EL_FWRK, 0},
    {EL_ACID, 5, 100, EL_ISOZ, 1},
};

// One neighbour of a neutron; 1 when the neutron was absorbed.
static int neut_touch(int i, int x, int y, int j, int e, int nx, int ny, int pressure, int empty,
                      int unlike)
{
    particle *n = &parts[j];
    if (e == EL_ICE || e == EL_WATR || e == EL_SNOW) {
        parts[i].vx *= 0.995f;
        parts[i].vy *= 0.995f;
    }
    switch (e) {
    case EL_PLUT:
        if (util_rand() % 1000 < pressure + 3)
            neut_split_plut(i, x, y, j, nx, ny, empty, unlike);
        return 0;
    case EL_DEUT:
        if (util_rand() % 1000 < pressure + 4 + n->life / 100)
            neut_split_deut(j, nx, ny);
        return 0;
    case EL_YEST:
        sim_change_type(j, nx, ny, EL_DYST);
        return 0;
    case EL_FWRK:
        if (util_rand() % 100 < 5)
            n->ctype = 1;
        return 0;
    case EL_TTAN:
        if (util_rand() % 100 < 5) {
            sim_kill_particle(i);
            return 1;
        }
        return 0;
    case EL_EXOT:
        if (util_rand() % 100 < 5)
            n->life = 1500;
        return 0;
    default:
        break;
    }
    for (const neut_transmutation &m : neut_transmutations) {
        if (m.from != e)
            continue;
        if (util_rand() % m.range < m.below) {
            if (m.recreate)
                sim_create_particle(j, nx, ny, m.to);
            else
                sim_change_type(j, nx, ny, m.to);
        }
        break;
    }
    return 0;
}

int neut_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    int pressure = burn_pressure_int(x, y, 1.0f);
    for (int nx = x - 1; nx <= x + 1; nx++)
        for (int ny = y - 1; ny <= y + 1; ny++) {
            int j, e;
            if ((nx == x && ny == y) || !burn_neighbour(nx, ny, &j, &e))
                continue;
            if (neut_touch(i, x, y, j, e, nx, ny, pressure, empty_neighbours, unlike_neighbours))
                return 1;
        }
    return 0;
}

int neut_emit_burst(int count, int x, int y, float temp, int element)
{
    if (!sim_in_grid(x, y) || !elem_valid(element) || !element_table[element].enabled ||
        !elem_has(element, prop_energy))
        return -1;
    int n = count / 50;
    n = n < 1 ? 1 : (n > burst_max ? burst_max : n);
    for (int k = 0; k < n; k++) {
        int a = util_rand();
        int b = util_rand();
        int s = free_head;
        // A slot that is not free would mean a broken list: never overwrite it.
        if (s < 0 || s >= max_parts || parts[s].type != 0)
            return -1;
        if (s > last_index)
            last_index = s;
        free_head = parts[s].life;
        particle *p = &parts[s];
        sim_set_type(s, element);
        p->x = (float)x;
        p->y = (float)y;
        p->life = util_rand() % 480 + 480;
        energy_set_velocity(s, (float)(a % 128 + 128) * neut_speed_unit, b % 360);
        p->ctype = 0;
        p->tmp = 0;
        p->tmp2 = 0;
        sim_put_temp(p, temp);
        p->flags = 0;
        p->dcolour = 0;
        p->aux0 = p->aux1 = 0;
        if (!energy_map[y][x])
            sim_put_energy(x, y, map_word(s, element));
        *burn_cell_pressure(x, y) += 6.0f;
    }
    return 0;
}

// Electron striking glass: a spray of embers round it and a flash of colour.
static void elec_shatter_glass(int i, int x, int y, int gx, int gy)
{
    float temp = parts[i].temp * 0.8f;
    for (int ex = gx - 1; ex <= gx + 1; ex++)
        for (int ey = gy - 1; ey <= gy + 1; ey++) {
            int k = sim_create_particle(create_normal, ex, ey, EL_EMBR);
            if (k < 0)
                continue;
            parts[k].tmp = 0;
            parts[k].life = 50;
            sim_set_temp(k, temp);
            parts[k].vx = (float)(util_rand() % 20 - 10);
            parts[k].vy = (float)(util_rand() % 20 - 10);
        }
    int cx = x / cell_size, cy = y / cell_size;
    for (int c = 0; c < 3; c++)
        fire_maps[c][cy][cx] = (uint8_t)(fire_maps[c][cy][cx] + util_rand() % 200);
}

// One pixel of an electron's reach; 1 when the electron was used up.
static int elec_touch(int i, int x, int y, int j, int e, int nx, int ny)
{
    particle *n = &parts[j];
    switch (e) {
    case EL_GLAS:
        elec_shatter_glass(i, x, y, nx, ny);
        sim_kill_particle(i);
        return 1;
    case EL_LCRY:
        n->tmp2 = util_rand() % 5 + 5;
        break;
    case EL_DSTW:
    case EL_WATR:
    case EL_SLTW:
    case EL_BUBW:
        // Electrolysis.
        sim_create_particle(j, nx, ny, util_rand() < elec_oxygen_below ? EL_OXYG : EL_HYGN);
        sim_kill_particle(i);
        return 1;
    case EL_NEUT:
        sim_change_type(j, nx, ny, EL_HYGN);
        n->life = 0;
        n->ctype = 0;
        break;
    case EL_DEUT:
        if (n->life < deut_max_life)
            n->life++;
        sim_put_temp(n, 0);
        sim_set_temp(i, 0);
        sim_kill_particle(i);
        return 1;
    case EL_EXOT:
        n->tmp2 += 5;
        n->life = 1000;
        break;
    default:
        break;
    }
    if (elem_has(e, prop_conducts) && (e != EL_NBLE || parts[i].temp < elec_nble_spark_below)) {
        sim_create_particle(create_normal, nx, ny, EL_SPRK);
        sim_kill_particle(i);
        return 1;
    }
    return 0;
}

int elec_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    p->aux0 = (float)x;
    p->aux1 = (float)y;
    if (map_elem(particle_map[y][x]) == EL_GLOW)
        sim_change_type(i, x, y, EL_PHOT);
    for (int nx = x - 2; nx <= x + 2; nx++)
        for (int ny = y - 2; ny <= y + 2; ny++) {
            if (!sim_in_grid(nx, ny))
                continue;
            int32_t w = particle_map[ny][nx];
            if (!map_elem(w))
                w = energy_map[ny][nx];
            int e = map_elem(w), j = map_index(w);
            if (!e || !elem_valid(e) || j >= max_parts)
                continue;
            if (elec_touch(i, x, y, j, e, nx, ny))
                return 1;
        }
    return 0;
}
