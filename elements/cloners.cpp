// Cloners and the converter. Each keeps its target element in ctype (and a
// Life rule, or the element a LAVA target is molten from, in tmp). Without a
// valid target it adopts one from the 3 x 3 block around it, the energy layer
// first at each pixel. The target comes from saves and scripts too, so it is
// checked before every use: an id outside 1..180 or a disabled element is
// never created (sim_create_particle would read only its low byte).
#include "elements/cloners.h"

#include "base/util_random.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/transition_table.h"

enum {
    life_rule_max = 23,
    powered_on = 10,
    ligh_clone_chance = 30,
    break_life_base = 80,
    break_life_spread = 40,
    phot_fan_speed = 3,
};

static const float break_pressure = 4.0f;
static const float break_air_drift = 0.1f;

// Who adopts: the refusals differ by kind.
enum clone_kind { kind_cloner, kind_powered_cloner, kind_converter };

int clone_valid_target(int t)
{
    return t >= 1 && t < element_count && element_table[t].enabled;
}

static int clone_needs_target(const particle *p)
{
    return !clone_valid_target(p->ctype) || (p->ctype == EL_LIFE && (uint32_t)p->tmp > life_rule_max);
}

// The particle at (x, y) as cloners see it: energy_map, else particle_map.
static int32_t clone_read_word(int x, int y)
{
    int32_t w = energy_map[y][x];
    return map_elem(w) ? w : particle_map[y][x];
}

static int clone_refuses(int e, clone_kind kind)
{
    if (e == 0 || e >= element_count || e == EL_STKM || e == EL_STK2)
        return 1;
    if (element_table[e].properties & (prop_clone | prop_breakable_clone))
        return 1;
    if (kind == kind_powered_cloner && (e == EL_SPRK || e == EL_PSCN || e == EL_NSCN))
        return 1;
    return kind == kind_converter && e == EL_CONV;
}

// Scans the 3 x 3 block, centre included; the last candidate wins.
static void clone_adopt(int i, int x, int y, clone_kind kind)
{
    particle *p = &parts[i];
    for (int nx = x - 1; nx <= x + 1; nx++)
        for (int ny = y - 1; ny <= y + 1; ny++) {
            if (!sim_in_grid(nx, ny))
                continue;
            int32_t w = clone_read_word(nx, ny);
            int e = map_elem(w);
            if (clone_refuses(e, kind))
                continue;
            p->ctype = e;
            if (e == EL_LIFE || (e == EL_LAVA && kind != kind_converter))
                p->tmp = parts[map_index(w)].ctype;
        }
}

static void clone_single(int i, int x, int y)
{
    const particle *p = &parts[i];
    int t = p->ctype;
    if (t == EL_LIGH && util_rand() % ligh_clone_chance != 0)
        return;
    int r1 = util_rand();
    int r2 = util_rand();
    int k = sim_create_particle(create_normal, x - 1 + r2 % 3, y - 1 + r1 % 3, t);
    if (k < 0 || t != EL_LAVA)
        return;
    int m = p->tmp;
    if (m > 0 && m < element_count && transition_table[m].tempHighType == EL_LAVA)
        parts[k].ctype = m;
}

static int clone_life_request(const particle *p)
{
    return EL_LIFE | (p->tmp & 0xFF) << 8;
}

static void clone_life_single(int i, int x, int y)
{
    int r1 = util_rand();
    int r2 = util_rand();
    sim_create_particle(create_normal, x - 1 + r2 % 3, y - 1 + r1 % 3, clone_life_request(&parts[i]));
}

static void clone_life_block(int i, int x, int y)
{
    int request = clone_life_request(&parts[i]);
    for (int nx = x - 1; nx <= x + 1; nx++)
        for (int ny = y - 1; ny <= y + 1; ny++)
            sim_create_particle(create_normal, nx, ny, request);
}

static void clone_emit_photon(int i, int x, int y, int dx, int dy)
{
    int k = sim_create_particle(create_normal, x, y, EL_PHOT);
    if (k < 0)
        return;
    parts[k].vx = (float)(phot_fan_speed * dx);
    parts[k].vy = (float)(phot_fan_speed * dy);
    // The pass would otherwise move the new photon before it is ever drawn.
    if (k > i)
        parts[k].flags |= pflag_skip;
}

// Eight photons fanning out from the cloner.
static void clone_photon_fan(int i, int x, int y)
{
    for (int dx = -1; dx <= 1; dx++) {
        clone_emit_photon(i, x + dx, y - 1, dx, -1);
        if (dx != 0)
            clone_emit_photon(i, x + dx, y, dx, 0);
        clone_emit_photon(i, x + dx, y + 1, dx, 1);
    }
}

// CLNE and BCLN: one copy a frame.
static void clone_unpowered(int i, int x, int y)
{
    if (clone_needs_target(&parts[i])) {
        clone_adopt(i, x, y, kind_cloner);
        return;
    }
    if (parts[i].ctype == EL_LIFE)
        clone_life_single(i, x, y);
    else
        clone_single(i, x, y);
}

// PCLN and PBCN: adopt, then emit in the same frame while on.
static void clone_powered(int i, int x, int y)
{
    if (clone_needs_target(&parts[i])) {
        clone_adopt(i, x, y, kind_powered_cloner);
        if (clone_needs_target(&parts[i]))
            return;
    }
    if (parts[i].life < powered_on)
        return;
    if (parts[i].ctype == EL_PHOT)
        clone_photon_fan(i, x, y);
    else if (parts[i].ctype == EL_LIFE)
        clone_life_block(i, x, y);
    else
        clone_single(i, x, y);
}

// A pressure shock above 4 starts the countdown; 1 when it just started.
static int clone_break_starts(int countdown, int x, int y)
{
    return countdown == 0 && pressure_map[y / cell_size][x / cell_size] > break_pressure;
}

static void clone_drift(particle *p, int x, int y)
{
    p->vx += break_air_drift * velocity_x_map[y / cell_size][x / cell_size];
    p->vy += break_air_drift * velocity_y_map[y / cell_size][x / cell_size];
}

int clne_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    clone_unpowered(i, x, y);
    return 0;
}

int pcln_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    clone_powered(i, x, y);
    return 0;
}

// The frame update counts BCLN's life down and removes it at 0.
int bcln_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    if (clone_break_starts(p->life, x, y))
        p->life = util_rand() % break_life_spread + break_life_base;
    if (p->life != 0)
        clone_drift(p, x, y);
    clone_unpowered(i, x, y);
    return 0;
}

// PBCN's life is its powered state, so it counts its own break in tmp2.
int pbcn_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    if (clone_break_starts(p->tmp2, x, y))
        p->tmp2 = util_rand() % break_life_spread + break_life_base;
    if (p->tmp2 != 0) {
        // A negative countdown, which only a script or a save writes, stands
        // still as BCLN's does.
        if (p->tmp2 > 0)
            p->tmp2--;
        clone_drift(p, x, y);
        if (p->tmp2 == 0) {
            sim_kill_particle(i);
            return 1;
        }
    }
    clone_powered(i, x, y);
    return 0;
}

// Converts one particle per pixel of the 3 x 3 block, centre included.
int conv_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    const particle *p = &parts[i];
    if (clone_needs_target(p)) {
        clone_adopt(i, x, y, kind_converter);
        return 0;
    }
    int t = p->ctype;
    if (t == EL_CONV)
        return 0;
    int request = t == EL_LIFE ? clone_life_request(p) : t;
    for (int nx = x - 1; nx <= x + 1; nx++)
        for (int ny = y - 1; ny <= y + 1; ny++) {
            if (!sim_in_grid(nx, ny))
                continue;
            int32_t w = clone_read_word(nx, ny);
            int e = map_elem(w);
            if (!e || e == EL_CONV || e == t || elem_has(e, prop_indestructible))
                continue;
            sim_create_particle(map_index(w), nx, ny, request);
        }
    return 0;
}
