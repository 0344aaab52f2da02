// The waters and CO2: salt dissolving into them, rubidium setting them
// alight, and fire put out by them. BUBW fizzes into CO2, and CO2 carbonates
// water back into BUBW. Scans go on after the particle itself has changed,
// handling the remaining neighbours by the same rules.
#include "elements/waters.h"

#include "base/util_random.h"
#include "sim/particles.h"

enum {
    fire_life = 4,
    co2_from_bubw = 5,
    bubw_jitter_rest = 20,
};

// Fusion heat, stored unclamped above the 9999 K that heat exchange keeps:
// the readers of temperatures clamp for themselves.
static const float co2_fusion_temp = 15000.0f;

static const float rubidium_warm = 285.15f;
static const float dstw_rubidium_warm = 12.0f;

// Which elements each water reacts with, a bit per water: most neighbours
// of a water are water, and one look-up passes over them.
enum { partner_watr = 1, partner_dstw = 2, partner_sltw = 4 };

struct water_partner_table {
    uint8_t bits[256];
};

static constexpr water_partner_table water_partner_build()
{
    water_partner_table t{};
    const int shared[] = {EL_SALT, EL_RBDM, EL_LRBD, EL_FIRE};
    for (int e : shared)
        t.bits[e] = partner_watr | partner_dstw | partner_sltw;
    t.bits[EL_SLTW] |= partner_watr | partner_dstw;
    t.bits[EL_WATR] |= partner_dstw;
    t.bits[EL_PLNT] |= partner_sltw;
    return t;
}

static constexpr water_partner_table water_partners = water_partner_build();

// The map word at (nx, ny) when it lies in the scan and holds an element
// the water (partner bit) reacts with, else 0. near_edge: the 5 x 5 block
// may reach outside the scan, so each pixel is checked.
static inline int32_t water_partner_at(int nx, int ny, int partner, int near_edge)
{
    if (near_edge && !water_scan_pixel(nx, ny))
        return 0;
    int32_t w = particle_map[ny][nx];
    return (water_partners.bits[map_elem(w)] & partner) ? w : 0;
}

static inline int water_block_near_edge(int x, int y)
{
    return x < 2 || x > grid_width - 3 || y < 3 || y > grid_height - 3;
}

static int water_is_rubidium(int t)
{
    return t == EL_RBDM || t == EL_LRBD;
}

// The water becomes a short flame; WATR and BUBW mark it as their own.
static void water_ignite(int i, int x, int y, int mark_watr)
{
    sim_change_type(i, x, y, EL_FIRE);
    parts[i].life = fire_life;
    if (mark_watr)
        parts[i].ctype = EL_WATR;
}

static int water_rubidium_chance(void)
{
    return util_rand() % 500 == 0;
}

// Kills the fire; 1 when the water was used up by it.
static int water_quench(int i, int j)
{
    sim_kill_particle(j);
    if (util_rand() % 150 == 0) {
        sim_kill_particle(i);
        return 1;
    }
    return 0;
}

// Salt j at (nx, ny) beside water i now and then turns the water salty, and
// itself with it one time in three.
static void water_dissolve_salt(int i, int x, int y, int j, int nx, int ny)
{
    if (util_rand() % 250 == 0) {
        sim_change_type(i, x, y, EL_SLTW);
        if (util_rand() % 3 == 0)
            sim_change_type(j, nx, ny, EL_SLTW);
    }
}

int watr_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    int near_edge = water_block_near_edge(x, y);
    for (int nx = x - 2; nx <= x + 2; nx++)
        for (int ny = y - 2; ny <= y + 2; ny++) {
            if (nx == x && ny == y)
                continue;
            int32_t w = water_partner_at(nx, ny, partner_watr, near_edge);
            if (!w)
                continue;
            int j = map_index(w), tn = map_elem(w);
            if (tn == EL_SALT)
                water_dissolve_salt(i, x, y, j, nx, ny);
            if (water_is_rubidium(tn) && (legacyEnable || p->temp > rubidium_warm) && water_rubidium_chance())
                water_ignite(i, x, y, 1);
            if (tn == EL_FIRE) {
                if (parts[j].ctype != EL_WATR && water_quench(i, j))
                    return 1;
            } else if (tn == EL_SLTW && util_rand() % 10000 == 0) {
                sim_change_type(i, x, y, EL_SLTW);
            }
        }
    return 0;
}

int dstw_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    int near_edge = water_block_near_edge(x, y);
    for (int nx = x - 2; nx <= x + 2; nx++)
        for (int ny = y - 2; ny <= y + 2; ny++) {
            if (nx == x && ny == y)
                continue;
            int32_t w = water_partner_at(nx, ny, partner_dstw, near_edge);
            if (!w)
                continue;
            int j = map_index(w), tn = map_elem(w);
            if (tn == EL_SALT) {
                water_dissolve_salt(i, x, y, j, nx, ny);
            } else if (tn == EL_WATR || tn == EL_SLTW) {
                // Both draws are made; the later change wins.
                if (util_rand() % 500 == 0)
                    sim_change_type(i, x, y, EL_WATR);
                if (tn == EL_SLTW && util_rand() % 10000 == 0)
                    sim_change_type(i, x, y, EL_SLTW);
            }
            if (water_is_rubidium(tn) && (legacyEnable || p->temp > dstw_rubidium_warm) && water_rubidium_chance())
                water_ignite(i, x, y, 0);
            if (tn == EL_FIRE && water_quench(i, j))
                return 1;
        }
    return 0;
}

int sltw_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    int near_edge = water_block_near_edge(x, y);
    for (int nx = x - 2; nx <= x + 2; nx++)
        for (int ny = y - 2; ny <= y + 2; ny++) {
            if (nx == x && ny == y)
                continue;
            int32_t w = water_partner_at(nx, ny, partner_sltw, near_edge);
            if (!w)
                continue;
            int j = map_index(w), tn = map_elem(w);
            if (tn == EL_SALT) {
                if (util_rand() % 10000 == 0)
                    sim_change_type(j, nx, ny, EL_SLTW);
            } else if (tn == EL_PLNT && util_rand() % 1000 < 5) {
                sim_kill_particle(j);
            }
            if (water_is_rubidium(tn) && !legacyEnable && p->temp > rubidium_warm && water_rubidium_chance())
                water_ignite(i, x, y, 0);
            if (tn == EL_FIRE && water_quench(i, j))
                return 1;
        }
    return 0;
}

// The carbonated water lets its gas go; the pressure of its cell rises.
static void bubw_fizz(int i, int x, int y, float pressure_rise)
{
    sim_change_type(i, x, y, EL_CO2);
    parts[i].ctype = co2_from_bubw;
    *water_cell_pressure(x, y) += pressure_rise;
}

static void bubw_jitter(particle *p)
{
    if (util_rand() % 200 == 0)
        p->tmp2 = util_rand() % 40;
    else if (p->tmp2 < bubw_jitter_rest)
        p->tmp2++;
    else if (p->tmp2 > bubw_jitter_rest)
        p->tmp2--;
}

// A fizzing BUBW hands its countdown to idle neighbours, offset by index
// order so that a cluster does not go off all in one frame.
static void bubw_share_countdown(int i, int j)
{
    particle *p = &parts[i], *n = &parts[j];
    if (p->tmp == 0 && n->tmp != 0)
        p->tmp = i < j ? n->tmp - 1 : n->tmp;
    else if (p->tmp != 0 && n->tmp == 0)
        n->tmp = i < j ? p->tmp + 1 : p->tmp;
}

int bubw_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    int t0 = p->tmp;
    if (*water_cell_pressure(x, y) <= 3.0f) {
        if (util_rand() % 80000 < 20 || *water_cell_pressure(x, y) <= -0.5f)
            bubw_fizz(i, x, y, 0.5f);
    }
    if (p->tmp > 0)
        p->tmp--;
    bubw_jitter(p);
    if (t0 == 1 && (util_rand() & 3))
        bubw_fizz(i, x, y, 0.2f);
    for (int nx = x - 2; nx <= x + 2; nx++)
        for (int ny = y - 2; ny <= y + 2; ny++) {
            int j, tn;
            if ((nx == x && ny == y) || !water_neighbour(nx, ny, 1, &j, &tn))
                continue;
            uint32_t props = element_table[tn].properties;
            if ((props & prop_powder) && p->tmp == 0) {
                if (util_rand() % 250 == 0)
                    p->tmp = util_rand() % 25;
            } else if ((props & prop_solid) && !(props & prop_indestructible) && tn != EL_GLAS && p->tmp == 0) {
                if ((float)(util_rand() % 20000) < 2.0f - *water_cell_pressure(x, y) && (util_rand() & 1))
                    bubw_fizz(i, x, y, 0.2f);
            }
            if (tn == EL_BUBW)
                bubw_share_countdown(i, j);
            if (water_is_rubidium(tn) && (legacyEnable || p->temp > rubidium_warm) && water_rubidium_chance())
                water_ignite(i, x, y, 1);
            if (tn == EL_FIRE && parts[j].ctype != EL_WATR && water_quench(i, j))
                return 1;
        }
    return 0;
}

// At a random pixel of the 3 x 3 block, the row offset drawn first.
static void co2_emit_beside(int x, int y, int t)
{
    int ry = util_rand() % 3;
    int rx = util_rand() % 3;
    int k = sim_create_particle(create_unchecked, x - 1 + rx, y - 1 + ry, t);
    if (k >= 0)
        sim_set_temp(k, co2_fusion_temp);
}

// Very hot CO2 under great pressure fuses into oxygen, throwing a neutron.
static void co2_fuse(int i, int x, int y)
{
    sim_create_particle(i, x, y, EL_OXYG);
    co2_emit_beside(x, y, EL_NEUT);
    if (util_rand() % 50 == 0)
        co2_emit_beside(x, y, EL_ELEC);
    sim_set_temp(i, co2_fusion_temp);
    *water_cell_pressure(x, y) += 100.0f;
}

int co2_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    for (int nx = x - 2; nx <= x + 2; nx++)
        for (int ny = y - 2; ny <= y + 2; ny++) {
            if ((nx == x && ny == y) || !water_scan_pixel(nx, ny))
                continue;
            int32_t w = particle_map[ny][nx];
            // Gas from carbonated water gives back one drop.
            if (p->ctype == co2_from_bubw && util_rand() % 40000 < 20 &&
                sim_create_particle(create_normal, nx, ny, EL_WATR) >= 0)
                p->ctype = 0;
            int tn = map_elem(w), j = map_index(w);
            if (!tn)
                continue;
            if (tn == EL_FIRE) {
                if (water_quench(i, j))
                    return 1;
            } else if ((tn == EL_WATR || tn == EL_DSTW) && util_rand() % 250 == 0) {
                sim_change_type(j, nx, ny, EL_BUBW);
                if (p->ctype == co2_from_bubw)
                    sim_create_particle(i, x, y, EL_WATR);
                else
                    sim_kill_particle(i);
                return 1;
            }
        }
    if (p->temp > 9773.15f && *water_cell_pressure(x, y) > 200.0f && util_rand() % 5 == 0)
        co2_fuse(i, x, y);
    return 0;
}
