// Explosives: TNT goes off as a whole connected block, BOMB blows a disc of
// embers, DMG breaks and pushes everything within 25 pixels, EXPL makes its
// neighbours unstable, the gravity bomb pulls then pushes, and DEST eats
// into its surroundings with enormous heat and pressure.
//
// Every temperature these write goes through a 0..9999 clamp.
#include "elements/explosives.h"

#include <math.h>
#include <stddef.h>

#include "base/util.h"
#include "base/util_random.h"
#include "elements/burning.h"
#include "elements/framework.h"
#include "sim/element_table.h"
#include "sim/flood_fill.h"
#include "sim/gravity/gravity.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/transition_table.h"

enum {
    tnt_idle = 0,
    tnt_lit = 1,
    tnt_counting = 2,
    tnt_exploding = 3,
    bomb_disc_radius_sq = 64,
    bomb_ring_radius_sq = 81,
    dmg_reach = 25,
    gbmb_fuse = 60,
    gbmb_neutral = 20,
};

static const float tnt_lights_at = 673.0f;
static const float dmg_push = 7.0f;
static const float gbmb_attract = 20.0f;
static const float gbmb_repel = -80.0f;

static float expl_clamp_temp(float t)
{
    return util_clamp_float(t, 0.0f, 9999.0f);
}

int32_t expl_scan_word(int x, int y)
{
    if (x < 0 || x >= grid_width || y < 1 || y >= grid_height)
        return 0;
    return particle_map[y][x];
}

// Re-creates particle i in place as t at temperature temp; removes it when
// t cannot be created (a disabled element), as the blast consumed it.
static void expl_become(int i, int x, int y, int t, float temp)
{
    if (sim_create_particle(i, x, y, t) < 0) {
        sim_kill_particle(i);
        return;
    }
    sim_set_temp(i, expl_clamp_temp(temp));
}

static int tnt_flame_beside(int x, int y)
{
    for (int nx = x - 1; nx <= x + 1; nx++)
        for (int ny = y - 1; ny <= y + 1; ny++) {
            int e = map_elem(expl_scan_word(nx, ny));
            if ((nx != x || ny != y) &&
                (e == EL_PLSM || e == EL_FIRE || e == EL_LIGH || e == EL_SPRK))
                return 1;
        }
    return 0;
}

// A third becomes fire or smoke, one in 22.5 a flying ember, the rest vanishes.
static void tnt_explode(int i, int x, int y)
{
    particle *p = &parts[i];
    float t = p->temp - 275.13f;
    p->tmp = tnt_idle;
    *burn_cell_pressure(x, y) += 0.5f;
    if (util_rand() % 3 == 0) {
        int product = util_rand() % 2 == 0 ? EL_FIRE : EL_SMKE;
        expl_become(i, x, y, product, t + 2499.0f);
        return;
    }
    if (util_rand() % 15 == 0) {
        expl_become(i, x, y, EL_EMBR, t + 3333.0f);
        if (parts[i].type == EL_EMBR) {
            parts[i].vx = (float)(util_rand() % 20 - 10);
            parts[i].vy = (float)(util_rand() % 20 - 10);
        }
        return;
    }
    sim_kill_particle(i);
}

// The lit TNT sets its whole connected block counting; the block's
// particles go on from counting to exploding in their own updates, so the
// ones the pass reaches after the lit one in the flood's frame are one step
// ahead of it and of those before it.
int tnt_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    switch (p->tmp) {
    case tnt_idle:
        if (p->temp >= tnt_lights_at || tnt_flame_beside(x, y))
            p->tmp = tnt_lit;
        return 0;
    case tnt_lit: {
        int32_t w = particle_map[y][x];
        if (map_elem(w) && map_index(w) == i) {
            int32_t counting = tnt_counting;
            sim_flood_property(x, y, (int)offsetof(particle, tmp), &counting, 0);
        }
        p->tmp = tnt_counting;
        return 0;
    }
    case tnt_counting:
        p->tmp = tnt_exploding;
        return 0;
    default:
        break;
    }
    if (p->tmp < tnt_exploding)
        return 0;
    tnt_explode(i, x, y);
    return 1;
}

static int bomb_triggered(int x, int y)
{
    for (int nx = x - 2; nx <= x + 2; nx++)
        for (int ny = y - 2; ny <= y + 2; ny++) {
            if (nx == x && ny == y)
                continue;
            int32_t w = expl_scan_word(nx, ny);
            int e = map_elem(w);
            if (!e || elem_is_open_pinv(w) || e == EL_EMBR || e == EL_BOMB ||
                elem_has(e, prop_indestructible))
                continue;
            return 1;
        }
    return 0;
}

// Everything destructible within radius 8 becomes a short-lived ember at
// full heat.
static void bomb_blow_disc(int x, int y)
{
    for (int dy = -8; dy <= 8; dy++)
        for (int dx = -8; dx <= 8; dx++) {
            int px = x + dx, py = y + dy;
            if (dx * dx + dy * dy > bomb_disc_radius_sq || !sim_in_grid(px, py))
                continue;
            if (elem_has(map_elem(particle_map[py][px]), prop_indestructible))
                continue;
            sim_delete_at(px, py, 0);
            pressure_map[py / cell_size][px / cell_size] += 0.1f;
            int k = sim_create_particle(create_unchecked, px, py, EL_EMBR);
            if (k >= 0) {
                parts[k].tmp = 2;
                parts[k].life = 2;
                sim_set_temp(k, 9999.0f);
            }
        }
}

// Flying embers on every empty pixel out to radius 9.
static void bomb_throw_ring(int x, int y)
{
    for (int dy = -9; dy <= 9; dy++)
        for (int dx = -9; dx <= 9; dx++) {
            int px = x + dx, py = y + dy;
            if (dx * dx + dy * dy > bomb_ring_radius_sq || !sim_in_grid(px, py) ||
                map_elem(particle_map[py][px]))
                continue;
            int k = sim_create_particle(create_unchecked, px, py, EL_EMBR);
            if (k < 0)
                continue;
            parts[k].tmp = 0;
            parts[k].life = 50;
            sim_set_temp(k, 9999.0f);
            parts[k].vx = (float)(util_rand() % 40 - 20);
            parts[k].vy = (float)(util_rand() % 40 - 20);
        }
}

int bomb_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    if (!bomb_triggered(x, y))
        return 0;
    // Out of the map first, so the disc does not delete the bomb itself.
    if (map_index(particle_map[y][x]) == i)
        particle_map[y][x] = 0;
    bomb_blow_disc(x, y);
    bomb_throw_ring(x, y);
    sim_kill_particle(i);
    return 1;
}

static int dmg_triggered(int x, int y)
{
    for (int nx = x - 2; nx <= x + 2; nx++)
        for (int ny = y - 2; ny <= y + 2; ny++) {
            if (nx == x && ny == y)
                continue;
            switch (map_elem(expl_scan_word(nx, ny))) {
            case 0:
            case EL_EMBR:
            case EL_DMG:
            case EL_DMND:
            case EL_CLNE:
            case EL_PCLN:
            case EL_BCLN:
                continue;
            default:
                return 1;
            }
        }
    return 0;
}

// Breaks particle m as high pressure would: its high-pressure target, or the
// broken form of the solids that break in code.
static void dmg_break(int m, int px, int py)
{
    int t = parts[m].type;
    if (!elem_valid(t) || t == 0 || elem_has(t, prop_indestructible))
        return;
    int h = transition_table[t].presHighType;
    if (h >= 0 && h < element_count) {
        if (h == 0 || !element_table[h].enabled)
            sim_kill_particle(m);
        else
            sim_change_type(m, px, py, h);
        return;
    }
    switch (t) {
    case EL_BMTL: sim_change_type(m, px, py, EL_BRMT); break;
    case EL_GLAS: sim_change_type(m, px, py, EL_BGLA); break;
    case EL_COAL: sim_change_type(m, px, py, EL_BCOL); break;
    case EL_QRTZ: sim_change_type(m, px, py, EL_PQRT); break;
    default: break;
    }
}

// The push along the line from the blast to each pixel of its disc, worked
// out once: a blast visits up to two thousand pixels, and the angle's
// arc tangent, cosine and sine cost more than all the rest of the visit.
enum { dmg_side = 2 * dmg_reach + 1 };
static float dmg_push_x[dmg_side][dmg_side], dmg_push_y[dmg_side][dmg_side];
static int dmg_push_ready;

static void dmg_make_push_table(void)
{
    for (int dy = -dmg_reach; dy <= dmg_reach; dy++)
        for (int dx = -dmg_reach; dx <= dmg_reach; dx++) {
            float a = atan2f((float)dy, (float)dx);
            dmg_push_x[dy + dmg_reach][dx + dmg_reach] = dmg_push * cosf(a);
            dmg_push_y[dy + dmg_reach][dx + dmg_reach] = dmg_push * sinf(a);
        }
    dmg_push_ready = 1;
}

int dmg_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    if (!dmg_triggered(x, y))
        return 0;
    if (!dmg_push_ready)
        dmg_make_push_table();
    sim_kill_particle(i);
    for (int dy = -dmg_reach; dy <= dmg_reach; dy++)
        for (int dx = -dmg_reach; dx <= dmg_reach; dx++) {
            int px = x + dx, py = y + dy;
            // (int)sqrt(d) <= 25 holds exactly for d < 26 * 26.
            if ((dx == 0 && dy == 0) || !sim_in_grid(px, py) ||
                dx * dx + dy * dy >= (dmg_reach + 1) * (dmg_reach + 1))
                continue;
            int32_t w = particle_map[py][px];
            int m = map_index(w);
            if (!map_elem(w) || m >= max_parts)
                continue;
            float pushx = dmg_push_x[dy + dmg_reach][dx + dmg_reach];
            float pushy = dmg_push_y[dy + dmg_reach][dx + dmg_reach];
            int cx = px / cell_size, cy = py / cell_size;
            parts[m].vx += pushx;
            parts[m].vy += pushy;
            velocity_x_map[cy][cx] += pushx;
            velocity_y_map[cy][cx] += pushy;
            pressure_map[cy][cx] += 1.0f;
            dmg_break(m, px, py);
        }
    return 1;
}

int expl_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    for (int nx = x - 1; nx <= x + 1; nx++)
        for (int ny = y - 1; ny <= y + 1; ny++) {
            int32_t w = expl_scan_word(nx, ny);
            int e = map_elem(w), j = map_index(w);
            if ((nx == x && ny == y) || !e || j >= max_parts || elem_is_open_pinv(w) ||
                e == EL_EMBR || elem_has(e, prop_indestructible))
                continue;
            parts[j].flags |= pflag_unstable;
        }
    return 0;
}

static int gbmb_touches(int x, int y)
{
    for (int nx = x - 2; nx <= x + 2; nx++)
        for (int ny = y - 2; ny <= y + 2; ny++) {
            int32_t w = expl_scan_word(nx, ny);
            int e = map_elem(w);
            if (!e || elem_is_open_pinv(w) || e == EL_GBMB || e == EL_BOMB ||
                elem_has(e, prop_clone | prop_indestructible))
                continue;
            return 1;
        }
    return 0;
}

int gbmb_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    if (p->life < 1 && gbmb_touches(x, y))
        p->life = gbmb_fuse;
    if (!grav_mass_map)
        return 0;
    float *mass = &grav_mass_map[(y / cell_size) * cell_cols + x / cell_size];
    if (p->life > gbmb_neutral)
        *mass = gbmb_attract;
    else if (p->life >= 1 && p->life < gbmb_neutral)
        *mass = gbmb_repel;
    return 0;
}

// What DEST does to the particle n it hit, of element e.
static void dest_hit(int i, int x, int y, int n, int e, int nx, int ny)
{
    particle *p = &parts[i];
    float *pressure = burn_cell_pressure(x, y);
    if (e == EL_DEUT || e == EL_PLUT) {
        *pressure += 20.0f;
        sim_put_temp(p, p->temp + 18000.0f);
        if (util_rand() % 2 == 0) {
            float former = parts[n].temp;
            if (sim_create_particle(n, nx, ny, EL_NEUT) >= 0)
                sim_set_temp(n, expl_clamp_temp(former + 40000.0f));
            p->life -= 4;
            *pressure += 10.0f;
        }
        return;
    }
    if (e == EL_INSL) {
        sim_create_particle(n, nx, ny, EL_PLSM);
        return;
    }
    if (util_rand() % 3 == 0) {
        sim_kill_particle(n);
        sim_put_temp(p, p->temp + 10000.0f);
        int wear = elem_has(e, prop_solid) ? 12 : 4;
        p->life = p->life - wear > 1 ? p->life - wear : 1;
    } else if (element_table[e].hconduct != 0) {
        sim_set_temp(n, expl_clamp_temp(parts[n].temp + 10000.0f));
    }
}

int dest_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    int dx = util_rand() % 5 - 2;
    int dy = util_rand() % 5 - 2;
    int nx = x + dx, ny = y + dy;
    int32_t w = expl_scan_word(nx, ny);
    int e = map_elem(w), n = map_index(w);
    if (!e || !elem_valid(e) || n >= max_parts || elem_is_open_pinv(w) || e == EL_DEST ||
        e == EL_VOID || e == EL_VACU || e == EL_BHOL || elem_has(e, prop_indestructible))
        return 0;
    particle *p = &parts[i];
    float *pressure = burn_cell_pressure(x, y);
    if (p->life < 1 || p->life > 37) {
        p->life = util_rand() % 20 + 30;
        sim_put_temp(p, p->temp + 20000.0f);
        *pressure += 60.0f;
    }
    sim_put_temp(p, p->temp + 10000.0f);
    dest_hit(i, x, y, n, e, nx, ny);
    float pr = *pressure;
    // 1/900 and 1/9 in single precision; the sum truncated, capped at 40.
    float extra = parts[n].temp * 0.0011111111f + pr * 0.11111111f;
    int boost = (int)util_clamp_float(extra, -1e6f, 40.0f);
    *pressure = pr + 40.0f + (float)boost;
    sim_put_temp(p, expl_clamp_temp(p->temp));
    return 0;
}
