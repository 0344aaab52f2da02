// ACID and CAUS eat what their strength (life) and the neighbour's hardness
// allow. A weakened acid (life 50 or less) dies at its next contact with
// something it could try to dissolve. ACID also sets explosives alight,
// turns into CAUS with steam, and evens out its strength with nearby acid.
#include "elements/waters.h"

#include "base/util.h"
#include "base/util_random.h"
#include "sim/particles.h"

enum {
    acid_weak = 50,
    acid_fire_life = 4,
};

static const float max_temp = 9999.0f;

// The dissolving rule shared by both acids; 1 when the acid died.
// resist_bits: the element properties that make a neighbour immune.
static int acid_dissolve(int i, int j, int tn, uint32_t resist_bits)
{
    particle *p = &parts[i];
    int hardness = element_table[tn].hardness;
    int resists = (element_table[tn].properties & resist_bits) || util_rand() % 1000 >= hardness;
    if (resists) {
        if (p->life <= acid_weak) {
            sim_kill_particle(i);
            return 1;
        }
        return 0;
    }
    if (p->life < acid_weak) {
        sim_kill_particle(i);
        return 1;
    }
    // Glass between them shields the neighbour.
    if (sim_get_type_between(i, j, EL_GLAS) == EL_GLAS)
        return 0;
    p->life--;
    // Scripts may set any hardness: keep the product in range.
    long long heat = (60LL - hardness) * 7;
    if (heat > 0)
        sim_put_temp(p, util_clamp_float(p->temp + (float)heat, 0.0f, max_temp));
    sim_kill_particle(j);
    return 0;
}

static int acid_sets_alight(int t)
{
    return t == EL_GUN || t == EL_NITR || t == EL_C4 || t == EL_RBDM || t == EL_LRBD;
}

// A weaker acid nearby takes half the difference (one when they differ by one).
static void acid_share_strength(int i, int x, int y)
{
    particle *p = &parts[i];
    int rx = util_rand() % 5 - 2;
    int ry = util_rand() % 5 - 2;
    if ((rx == 0 && ry == 0) || !water_scan_pixel(x + rx, y + ry))
        return;
    int32_t w = particle_map[y + ry][x + rx];
    if (map_elem(w) != EL_ACID)
        return;
    particle *n = &parts[map_index(w)];
    if (n->life >= p->life || p->life <= 0)
        return;
    int d = p->life - n->life;
    int share = d == 1 ? 1 : d / 2;
    n->life += share;
    p->life -= share;
}

int acid_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    for (int nx = x - 2; nx <= x + 2; nx++)
        for (int ny = y - 2; ny <= y + 2; ny++) {
            int j, tn;
            if ((nx == x && ny == y) || !water_neighbour(nx, ny, 1, &j, &tn))
                continue;
            if (tn == EL_ACID || tn == EL_CAUS)
                continue;
            if (acid_sets_alight(tn)) {
                sim_change_type(i, x, y, EL_FIRE);
                p->life = acid_fire_life;
                sim_change_type(j, nx, ny, EL_FIRE);
                parts[j].life = acid_fire_life;
            } else if (tn == EL_WTRV) {
                if (util_rand() % 250 == 0) {
                    sim_change_type(i, x, y, EL_CAUS);
                    p->life = util_rand() % 50 + 25;
                    sim_kill_particle(j);
                }
            } else if (acid_dissolve(i, j, tn, prop_clone | prop_indestructible)) {
                return 1;
            }
        }
    acid_share_strength(i, x, y);
    acid_share_strength(i, x, y);
    return 0;
}

int caus_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    for (int nx = x - 2; nx <= x + 2; nx++)
        for (int ny = y - 2; ny <= y + 2; ny++) {
            int j, tn;
            if ((nx == x && ny == y) || !water_neighbour(nx, ny, 0, &j, &tn))
                continue;
            if (tn == EL_ACID || tn == EL_CAUS)
                continue;
            if (acid_dissolve(i, j, tn, prop_clone))
                return 1;
        }
    return 0;
}
