// Portals. PRTI and PPTI copy the movable particles around them into
// portal_store, one row per side they came from; PRTO and PPTO put stored
// particles of their channel back onto the grid, each on the side opposite
// the one it entered by or next to it. Each portal also animates four
// orbiting points in its life (radii) and ctype (angles), one byte each.
//
// A stored record never shares a frames buffer with a live particle: the
// copy drops the pointer (the original's removal frees the buffer) and a
// particle let out keeps the buffer its creation gave it.
#include "elements/portal.h"

#include <string.h>

#include "base/util_random.h"
#include "elements/framework.h"
#include "elements/side_tables.h"
#include "elements/stickman.h"
#include "render/render_state.h"
#include "sim/element_table.h"
#include "sim/particles.h"

enum { portal_on = 10 };

particle *portal_free_slot(int channel, int row)
{
    if (channel < 0 || channel >= portal_channels || row < 0 || row >= portal_rows)
        return NULL;
    particle *r = portal_store[channel][row];
    for (int s = 0; s < portal_slots; s++)
        if (r[s].type == 0)
            return &r[s];
    return NULL;
}

static int portal_is_portal(int t)
{
    return t == EL_PRTI || t == EL_PRTO || t == EL_PPTI || t == EL_PPTO;
}

static int portal_is_figure(int t)
{
    return t == EL_STKM || t == EL_STK2 || t == EL_FIGH;
}

static int portal_movable(int t)
{
    return elem_has(t, prop_powder | prop_liquid | prop_gas | prop_energy);
}

// The neighbour of (nx, ny) a PRTI may take, as a map word (0 for none);
// *open is set when the pixel holds no particle.
static int32_t portal_candidate(int nx, int ny, int *open)
{
    int32_t w = particle_map[ny][nx];
    int t = map_elem(w);
    if (!w) {
        *open = 1;
        return energy_map[ny][nx];
    }
    if (portal_is_portal(t) || (!portal_movable(t) && t != EL_SPRK))
        return energy_map[ny][nx];
    return w;
}

// Takes the particle of map word w at (nx, ny) into row `row`; 1 when stored.
static int portal_take(int32_t w, int nx, int ny, int channel, int row)
{
    int t = map_elem(w), j = map_index(w);
    if (portal_is_figure(t) || j >= max_parts)
        return 0;
    if (t == EL_SOAP)
        sim_unlink_soap(j);
    particle *slot = portal_free_slot(channel, row);
    if (!slot)
        return 0;
    *slot = parts[j];
    slot->frames = NULL;
    int conductor = parts[j].ctype;
    if (t == EL_SPRK && conductor > 0 && elem_valid(conductor))
        sim_change_type(j, nx, ny, conductor);
    else
        sim_kill_particle(j);
    return 1;
}

static uint32_t portal_random_word(void)
{
    uint32_t a = (uint32_t)util_rand();
    uint32_t b = (uint32_t)util_rand();
    uint32_t c = (uint32_t)util_rand();
    return a * b * c;
}

// Advances the four orbiting points; inward for PRTI, outward for PRTO.
static void portal_move_points(particle *p, int inward)
{
    if (p->life == 0)
        p->life = (int32_t)portal_random_word();
    if (p->ctype == 0)
        p->ctype = (int32_t)portal_random_word();
    uint32_t radii = (uint32_t)p->life, angles = (uint32_t)p->ctype;
    uint32_t new_radii = 0, new_angles = 0;
    for (int k = 0; k < 4; k++) {
        uint32_t r = (radii >> (8 * k)) & 0xFF, a = (angles >> (8 * k)) & 0xFF;
        if (inward) {
            if (r < 13) {
                r = (uint32_t)(util_rand() % 128 + 128);
                a = (uint32_t)util_rand();
            } else {
                r -= 12;
                a += 2;
            }
        } else {
            if (r + 16 < 255) {
                r += 16;
                a += 1;
            } else {
                r = 0;
                a = (uint32_t)util_rand();
            }
        }
        a %= 255;
        new_radii |= r << (8 * k);
        new_angles |= a << (8 * k);
    }
    p->life = (int32_t)new_radii;
    p->ctype = (int32_t)new_angles;
}

static int portal_neighbour_ok(int nx, int ny)
{
    return nx >= 0 && nx < grid_width && ny >= 1 && ny < grid_height;
}

int prti_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    p->tmp = elem_channel_from_temp(p->temp);
    if (p->type == EL_PPTI && p->tmp2 < portal_on)
        return 0;
    int open = 0;
    for (int d = 0; d < 8; d++) {
        int nx = x + portal_directions_x[d], ny = y + portal_directions_y[d];
        if (!portal_neighbour_ok(nx, ny))
            continue;
        int32_t w = portal_candidate(nx, ny, &open);
        if (w && portal_take(w, nx, ny, p->tmp, d))
            open = 1;
    }
    if (!open) {
        p->life = 0;
        p->ctype = 0;
        return 0;
    }
    portal_move_points(p, 1);
    return 0;
}

// Clears, or restores, the figure record a stored figure holds, so that its
// creation at the portal is allowed.
static void portal_hold_figure(const particle *stored, int present)
{
    switch (stored->type) {
    case EL_STKM:
        stkm_figure.present = (uint8_t)present;
        break;
    case EL_STK2:
        stk2_figure.present = (uint8_t)present;
        break;
    case EL_FIGH: {
        int k = stored->tmp & 0xFF;
        if (present)
            figh_count++;
        else if (figh_count > 0)
            figh_count--;
        if (k < max_fighters)
            figh_figures[k].present = (uint8_t)present;
        break;
    }
    default:
        break;
    }
}

// Puts the stored particle at (nx, ny); 1 when it left the store.
static int portal_emit(particle *stored, int nx, int ny)
{
    int t = stored->type;
    if (t <= 0 || t >= element_count) {
        memset(stored, 0, sizeof(*stored));
        return 0;
    }
    portal_hold_figure(stored, 0);
    int n = sim_create_particle(create_normal, nx, ny, t);
    if (n < 0) {
        portal_hold_figure(stored, 1);
        return 0;
    }
    particle *q = &parts[n];
    if (t == EL_FIGH) {
        int taken = q->tmp & 0xFF, own = stored->tmp & 0xFF;
        if (taken < max_fighters)
            figh_figures[taken].present = 0;
        if (own < max_fighters)
            figh_figures[own].present = 1;
    }
    particle fresh = *q;
    *q = *stored;
    sim_sync_type(n);
    sim_sync_temp(n);
    q->frames = fresh.frames;
    if (stored->vx == 0 && stored->vy == 0) {
        q->vx = fresh.vx;
        q->vy = fresh.vy;
    }
    // It left its ball when it went in; the creation made it a loose one.
    if (elem_has(t, prop_moving_solid)) {
        q->tmp2 = fresh.tmp2;
        q->aux0 = fresh.aux0;
        q->aux1 = fresh.aux1;
    }
    q->x = (float)nx;
    q->y = (float)ny;
    memset(stored, 0, sizeof(*stored));
    return 1;
}

static void portal_emit_sparks(int x, int y)
{
    static const int dx[8] = {1, 1, 1, 0, 0, -1, -1, -1};
    static const int dy[8] = {0, 1, -1, -1, 1, 1, 0, -1};
    for (int k = 0; k < 8; k++)
        sim_create_particle(create_normal, x + dx[k], y + dy[k], EL_SPRK);
}

int prto_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    p->tmp = elem_channel_from_temp(p->temp);
    if (p->type == EL_PPTO && p->tmp2 < portal_on)
        return 0;
    int open = 0;
    for (int d = 0; d < 8; d++) {
        int nx = x + portal_directions_x[d], ny = y + portal_directions_y[d];
        if (!portal_neighbour_ok(nx, ny) || map_elem(particle_map[ny][nx]) != 0)
            continue;
        open = 1;
        for (int s = 0; s < portal_slots; s++) {
            int e = (util_rand() % 3 + d + 3) % 8;
            particle *stored = &portal_store[p->tmp][e][s];
            if (stored->type == 0)
                continue;
            if (stored->type == EL_SPRK) {
                portal_emit_sparks(x, y);
                memset(stored, 0, sizeof(*stored));
                break;
            }
            if (portal_emit(stored, nx, ny))
                break;
        }
    }
    if (!open) {
        p->life = 0;
        p->ctype = 0;
        return 0;
    }
    portal_move_points(p, 0);
    return 0;
}

static int portal_glow(int tmp2)
{
    return tmp2 < 10 ? tmp2 : 10;
}

int prti_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    *firea = 8;
    *firer = 255;
    *fireg = 0;
    *fireb = 0;
    *pixel_mode = (*pixel_mode & ~PIX_PARTICLE_BITS) | PIX_ADD | PIX_PORTAL_IN | PIX_DEBUG_LINKS;
    return 1;
}

int prto_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    *firea = 8;
    *firer = 0;
    *fireg = 0;
    *fireb = 255;
    *pixel_mode = (*pixel_mode & ~PIX_PARTICLE_BITS) | PIX_ADD | PIX_PORTAL_OUT | PIX_DEBUG_LINKS;
    return 1;
}

int ppti_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    // A negative level from a script stays in int range.
    int level = p->tmp2 < -1000 ? -1000 : portal_glow(p->tmp2);
    *colr = 10 * level + 155;
    *firea = 8;
    *firer = 255;
    *fireg = 0;
    *fireb = 0;
    *pixel_mode |= PIX_PORTAL_IN | PIX_DEBUG_LINKS;
    if (p->tmp2 <= 9)
        *pixel_mode &= ~PIX_PORTAL_IN;
    return 0;
}

int ppto_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    int level = p->tmp2 < -1000 ? -1000 : portal_glow(p->tmp2);
    *colb = 20 * level + 55;
    *firea = 8;
    *firer = 0;
    *fireg = 0;
    *fireb = 255;
    *pixel_mode |= PIX_PORTAL_OUT | PIX_DEBUG_LINKS;
    if (p->tmp2 <= 9)
        *pixel_mode &= ~PIX_PORTAL_OUT;
    return 0;
}
