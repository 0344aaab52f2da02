// Pipes. A new pipe walls itself in with BRCK, waits for a pixel open to
// the outside (a mouth), and from there colours itself in the repeating
// phases 2, 4, 3 (red, blue, green), three frames per pixel; a pixel hands
// its particle to any pipe pixel not of its own previous phase, so
// particles run back toward the mouth. Pixels in a one-pixel-wide run also
// record the direction, and then push only that way.
//
// Sparks switch PPIP in two stages: ppip_flood_trigger sets a pending bit
// over the connected pipe, the next pass's opening steps make it active,
// and each PPIP applies it at the start of its update.
#include "elements/pipe.h"

#include <string.h>

#include "base/util.h"
#include "base/util_random.h"
#include "elements/framework.h"
#include "elements/portal.h"
#include "elements/side_tables.h"
#include "render/render_state.h"
#include "sim/balls.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/wall_table.h"

const int8_t pipe_directions_x[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
const int8_t pipe_directions_y[8] = {-1, 0, 1, -1, 1, -1, 0, 1};

enum {
    phase_new = 0,
    phase_waiting = 1,
    phase_red = 2,
    phase_green = 3,
    phase_blue = 4,
    pipe_fwd_shift = 10,
    pipe_back_shift = 14,
    flood_room = max_parts,
};

static const uint32_t ppip_active = ppip_active_on | ppip_active_off | ppip_active_reverse;

int32_t pipe_store_get(float field)
{
    int32_t v;
    memcpy(&v, &field, sizeof(v));
    return v;
}

float pipe_store_put(int32_t value)
{
    float f;
    memcpy(&f, &value, sizeof(f));
    return f;
}

// Copies the bits of a store field: a float copy might change a NaN's.
static void pipe_copy_field(float *to, const float *from)
{
    memcpy(to, from, sizeof(*to));
}

static int pipe_is_pipe(int t)
{
    return t == EL_PIPE || t == EL_PPIP;
}

static int pipe_movable(int t)
{
    return elem_has(t, prop_powder | prop_liquid | prop_gas | prop_energy);
}

static int pipe_held(const particle *p)
{
    return (int)((uint32_t)p->tmp & pipe_held_mask);
}

static void pipe_set_held(particle *p, int t)
{
    p->tmp = (int32_t)(((uint32_t)p->tmp & ~pipe_held_mask) | ((uint32_t)t & pipe_held_mask));
}

static int pipe_previous_phase(int c)
{
    return c % 3 + 2;
}

static int pipe_next_phase(int c)
{
    return (c - 1) % 3 + 2;
}

void pipe_load_store(int pipe, int p)
{
    particle *q = &parts[pipe];
    const particle *s = &parts[p];
    pipe_set_held(q, s->type);
    sim_set_temp(pipe, s->temp);
    q->aux0 = pipe_store_put(s->tmp);
    q->tmp2 = s->life;
    q->aux1 = pipe_store_put(s->ctype);
}

void pipe_move_store(int from, int to)
{
    particle *f = &parts[from], *t = &parts[to];
    pipe_set_held(t, pipe_held(f));
    pipe_set_held(f, 0);
    sim_set_temp(to, f->temp);
    t->tmp2 = f->tmp2;
    pipe_copy_field(&t->aux0, &f->aux0);
    pipe_copy_field(&t->aux1, &f->aux1);
}

// The ctype a held PHOT leaves with: a store that came through a float (a
// STOR's) turns the full 30-bit set into 2^30.
static int32_t pipe_held_ctype(int t, int32_t ctype)
{
    return t == EL_PHOT && ctype == 0x40000000 ? 0x3FFFFFFF : ctype;
}

void pipe_unload_store(int pipe, particle *rec)
{
    particle *q = &parts[pipe];
    int t = pipe_held(q);
    rec->type = t;
    sim_put_temp(rec, q->temp);
    rec->life = q->tmp2;
    rec->tmp = pipe_store_get(q->aux0);
    rec->ctype = pipe_held_ctype(t, pipe_store_get(q->aux1));
    // A moving solid comes out loose, never as a member of some ball.
    rec->tmp2 = elem_has(t, prop_moving_solid) ? ball_none : 0;
    rec->flags = 0;
    rec->dcolour = 0;
    pipe_set_held(q, 0);
}

// The BRCK around a switched PPIP glows while it is on.
static void pipe_light_walls(int x, int y, int lit)
{
    for (int dx = -2; dx <= 2; dx++) {
        for (int dy = -2; dy <= 2; dy++) {
            int nx = x + dx, ny = y + dy;
            if (!sim_in_grid(nx, ny))
                continue;
            int32_t w = particle_map[ny][nx];
            if (map_elem(w) == EL_BRCK)
                parts[map_index(w)].tmp = lit;
        }
    }
}

static void pipe_apply_triggers(particle *p, int x, int y)
{
    uint32_t tmp = (uint32_t)p->tmp;
    if (tmp & ppip_active_on) {
        int was_off = (tmp & ppip_off) != 0;
        p->tmp = (int32_t)(tmp & ~ppip_off);
        if (was_off)
            pipe_light_walls(x, y, 1);
    } else if (tmp & ppip_active_off) {
        int was_on = !(tmp & ppip_off);
        p->tmp = (int32_t)(tmp | ppip_off);
        if (was_on)
            pipe_light_walls(x, y, 0);
    }
    tmp = (uint32_t)p->tmp;
    if (tmp & ppip_active_reverse) {
        tmp ^= ppip_reversed;
        if (p->ctype == phase_red)
            p->ctype = phase_blue;
        else if (p->ctype == phase_blue)
            p->ctype = phase_red;
        if (tmp & pipe_one_path) {
            uint32_t fwd = (tmp >> 9) & 0xF, back = (tmp >> 13) & 0xF;
            tmp = (tmp & ~(0xFFu << 9)) | (back << 9) | (fwd << 13);
        }
    }
    p->tmp = (int32_t)(tmp & ~ppip_active);
}

// Stores pipe i's particle in the PRTI p_index's channel; 1 when stored.
static int pipe_store_in_portal(int i, int portal, int depth)
{
    particle *slot = portal_free_slot(parts[portal].tmp, depth);
    if (!slot)
        return 0;
    pipe_unload_store(i, slot);
    return 1;
}

// Creates the held particle at (x, y); 1 when it left the pipe.
static int pipe_release_at(int i, int x, int y)
{
    int n = sim_create_particle(create_normal, x, y, pipe_held(&parts[i]));
    if (n < 0)
        return 0;
    pipe_unload_store(i, &parts[n]);
    sim_sync_type(n);
    return 1;
}

// 1 when pipe j may take a particle from a pipe whose previous phase is prev.
static int pipe_accepts(int j, int prev)
{
    return parts[j].ctype != prev && pipe_held(&parts[j]) == 0;
}

static void pipe_hand_over(int i, int j, int origin)
{
    pipe_move_store(i, j);
    if (j > origin)
        parts[j].flags |= pflag_pipe_skip;
}

// Random push: up to three tries from one rand() draw.
static void pipe_push_random(int i, int x, int y, int prev, int depth, int origin)
{
    uint32_t r = (uint32_t)util_rand();
    for (int n = 0; n < 3 && pipe_held(&parts[i]); n++, r >>= 3) {
        int tx = x + pipe_directions_x[r & 7], ty = y + pipe_directions_y[r & 7];
        if (!sim_in_grid(tx, ty))
            continue;
        int32_t w = particle_map[ty][tx];
        int t = map_elem(w), j = map_index(w);
        if (!w)
            continue;
        if (pipe_is_pipe(t) && pipe_accepts(j, prev)) {
            pipe_hand_over(i, j, origin);
            pipe_push_store(j, depth + 1, origin);
        } else if (t == EL_PRTI) {
            pipe_store_in_portal(i, j, depth);
        }
    }
}

void pipe_push_store(int i, int depth, int origin)
{
    for (;;) {
        particle *p = &parts[i];
        if (depth > 1 || !pipe_held(p))
            return;
        int x = sim_round(p->x), y = sim_round(p->y);
        int prev = pipe_previous_phase(p->ctype);
        uint32_t tmp = (uint32_t)p->tmp;
        if (!(tmp & pipe_fwd_set)) {
            pipe_push_random(i, x, y, prev, depth, origin);
            return;
        }
        int k = 7 - (int)((tmp & pipe_fwd_dir) >> pipe_fwd_shift);
        int tx = x + pipe_directions_x[k], ty = y + pipe_directions_y[k];
        if (!sim_in_grid(tx, ty))
            return;
        int32_t w = particle_map[ty][tx];
        int t = map_elem(w), j = map_index(w);
        if (!w) {
            pipe_release_at(i, tx, ty);
            return;
        }
        if (pipe_is_pipe(t) && pipe_accepts(j, prev)) {
            pipe_hand_over(i, j, origin);
            depth++;
            i = j;
            continue;
        }
        if (t == EL_PRTI)
            pipe_store_in_portal(i, j, depth);
        return;
    }
}

// Takes over the particle a STOR holds. STOR keeps tmp and ctype as float
// values, the pipe as whole integers.
static void pipe_take_stor(particle *p, particle *stor)
{
    pipe_set_held(p, stor->tmp & 0xFF);
    stor->tmp = (int32_t)((uint32_t)stor->tmp & ~0xFFu);
    sim_put_temp(p, stor->temp);
    p->tmp2 = stor->tmp2;
    p->aux0 = pipe_store_put((int32_t)util_clamp_float(stor->aux0, -2147483520.0f, 2147483520.0f));
    p->aux1 = pipe_store_put((int32_t)util_clamp_float(stor->aux1, -2147483520.0f, 2147483520.0f));
}

// One random neighbour: the held particle goes out to it when it is empty,
// or a movable particle (or a STOR's) comes in when the pipe is empty.
static void pipe_exchange(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    if (unlike_neighbours == 0)
        return;
    int r = util_rand() & 7;
    int tx = x + pipe_directions_x[r], ty = y + pipe_directions_y[r];
    if (!sim_in_grid(tx, ty))
        return;
    particle *p = &parts[i];
    int32_t w = particle_map[ty][tx];
    if (!w)
        w = energy_map[ty][tx];
    if (!w) {
        if (empty_neighbours > 0 && pipe_held(p))
            pipe_release_at(i, tx, ty);
        return;
    }
    if (pipe_held(p))
        return;
    int t = map_elem(w), j = map_index(w);
    if (pipe_movable(t)) {
        if (t == EL_SOAP)
            sim_unlink_soap(j);
        pipe_load_store(i, j);
        sim_kill_particle(j);
    } else if (t == EL_STOR && parts[j].tmp != 0 && pipe_movable(parts[j].tmp)) {
        pipe_take_stor(p, &parts[j]);
    }
}

// A running pixel at life 3 gives its waiting neighbours their phase.
static void pipe_propagate(int i, int x, int y)
{
    particle *p = &parts[i];
    int counted = 0, last = -1;
    for (int k = 0; k < 8; k++) {
        int nx = x + pipe_directions_x[k], ny = y + pipe_directions_y[k];
        if (!sim_in_grid(nx, ny))
            continue;
        int32_t w = particle_map[ny][nx];
        if (!w || !pipe_is_pipe(map_elem(w)))
            continue;
        int j = map_index(w);
        particle *n = &parts[j];
        if (n->ctype == phase_waiting) {
            n->ctype = pipe_previous_phase(p->ctype);
            n->life = 6;
            if ((uint32_t)p->tmp & pipe_one_path) {
                n->tmp = (int32_t)((uint32_t)n->tmp | pipe_fwd_set | ((uint32_t)k << pipe_fwd_shift));
                p->tmp = (int32_t)((uint32_t)p->tmp | pipe_back_set |
                                   ((uint32_t)(7 - k) << pipe_back_shift));
            }
        } else if (n->ctype == pipe_next_phase(p->ctype)) {
            continue;
        }
        counted++;
        last = j;
    }
    if (counted == 1)
        parts[last].tmp = (int32_t)((uint32_t)parts[last].tmp | pipe_one_path);
}

// 1 when pixel (x, y) is empty and its wall lets particles out.
static int pipe_is_opening(int x, int y)
{
    if (particle_map[y][x])
        return 0;
    int cy = y / cell_size, cx = x / cell_size;
    switch (wall_map[cy][cx]) {
    case WL_AIRWALL:
    case WL_WALL:
    case WL_ELECWALL:
        return 0;
    case WL_EWALL:
        return elec_map[cy][cx] != 0;
    default:
        return 1;
    }
}

static void pipe_wait(particle *p, int x, int y)
{
    int mouth = 0, pipes = 0;
    for (int k = 0; k < 8; k++) {
        int nx = x + pipe_directions_x[k], ny = y + pipe_directions_y[k];
        if (!sim_in_grid(nx, ny))
            continue;
        mouth |= pipe_is_opening(nx, ny);
        pipes |= pipe_is_pipe(map_elem(particle_map[ny][nx]));
    }
    if (p->life == 0) {
        if (mouth)
            p->life = 50;
    } else if (p->life == 5) {
        if (!pipes)
            p->tmp = (int32_t)((uint32_t)p->tmp | pipe_one_path);
    } else if (p->life == 2) {
        p->ctype = phase_red;
        p->life = 6;
    }
}

// A pipe colder than 272.15 K takes its phase from its temperature and
// builds no walls; 0 when the temperature falls between the bands.
static int pipe_phase_of_temp(float temp)
{
    if (temp > 173.25 && temp < 273.15)
        return phase_red;
    if (temp > 73.25 && temp <= 173.15)
        return phase_green;
    if (temp >= 0 && temp <= 73.15)
        return phase_blue;
    return 0;
}

static void pipe_build(int i, int x, int y)
{
    particle *p = &parts[i];
    if (p->life > 10)
        return;
    if (p->temp < 272.15) {
        int phase = pipe_phase_of_temp(p->temp);
        if (phase) {
            p->ctype = phase;
            p->life = 0;
        }
        return;
    }
    for (int dx = -2; dx <= 2; dx++) {
        for (int dy = -2; dy <= 2; dy++) {
            int nx = x + dx, ny = y + dy;
            if (!sim_in_grid(nx, ny) || particle_map[ny][nx])
                continue;
            int b = sim_create_particle(create_normal, nx, ny, EL_BRCK);
            if (b >= 0 && p->type == EL_PPIP)
                parts[b].tmp = 1;
        }
    }
    if (p->life < 2)
        p->ctype = phase_waiting;
}

int pipe_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    if ((uint32_t)p->tmp & ppip_active)
        pipe_apply_triggers(p, x, y);
    switch (p->ctype) {
    case phase_red:
    case phase_green:
    case phase_blue:
        if ((uint32_t)p->tmp & ppip_off)
            return 0;
        if (p->life == 3) {
            pipe_propagate(i, x, y);
            return 0;
        }
        if (p->flags & pflag_pipe_skip)
            p->flags &= ~(uint32_t)pflag_pipe_skip;
        else
            pipe_push_store(i, 0, i);
        pipe_exchange(i, x, y, empty_neighbours, unlike_neighbours);
        return 0;
    case phase_waiting:
        pipe_wait(p, x, y);
        return 0;
    case phase_new:
        pipe_build(i, x, y);
        return 0;
    default:
        return 0;
    }
}

static uint16_t flood_stack[flood_room][2];

static int ppip_lacks(int x, int y, uint32_t bit)
{
    int32_t w = particle_map[y][x];
    return map_elem(w) == EL_PPIP && !((uint32_t)parts[map_index(w)].tmp & bit);
}

static int ppip_at(int x, int y)
{
    return map_elem(particle_map[y][x]) == EL_PPIP;
}

// Pushes the PPIP lacking `bit` in row y, columns x1..x2; 0 when the stack is full.
static int ppip_push_row(int *sp, int x1, int x2, int y, uint32_t bit)
{
    for (int x = x1; x <= x2; x++) {
        if (!ppip_lacks(x, y, bit))
            continue;
        if (*sp >= flood_room)
            return 0;
        flood_stack[*sp][0] = (uint16_t)x;
        flood_stack[*sp][1] = (uint16_t)y;
        (*sp)++;
    }
    return 1;
}

void ppip_flood_trigger(int x, int y, int element)
{
    uint32_t bit;
    if (element == EL_PSCN)
        bit = ppip_pending_on;
    else if (element == EL_NSCN)
        bit = ppip_pending_off;
    else if (element == EL_INST)
        bit = ppip_pending_reverse;
    else
        return;
    if (!sim_in_grid(x, y) || !ppip_lacks(x, y, bit))
        return;
    int sp = 0, marked = 0;
    flood_stack[sp][0] = (uint16_t)x;
    flood_stack[sp][1] = (uint16_t)y;
    sp++;
    while (sp > 0) {
        sp--;
        int x0 = flood_stack[sp][0], y0 = flood_stack[sp][1];
        int x1 = x0, x2 = x0;
        while (x1 > 3 && ppip_at(x1 - 1, y0))
            x1--;
        while (x2 < 608 && ppip_at(x2 + 1, y0))
            x2++;
        for (int xx = x1; xx <= x2; xx++) {
            particle *q = &parts[map_index(particle_map[y0][xx])];
            if (!((uint32_t)q->tmp & bit)) {
                q->tmp = (int32_t)((uint32_t)q->tmp | bit);
                marked = 1;
            }
        }
        if (y0 >= 5 && !ppip_push_row(&sp, x1 - 1, x2 + 1, y0 - 1, bit))
            break;
        if (y0 <= 378 && !ppip_push_row(&sp, x1 - 1, x2 + 1, y0 + 1, bit))
            break;
    }
    if (marked)
        ppip_changed = 1;
}

static void pipe_set_colour(int *colr, int *colg, int *colb, int phase)
{
    *colr = phase == phase_red ? 50 : 1;
    *colg = phase == phase_green ? 50 : 1;
    *colb = phase == phase_blue ? 50 : 1;
}

// Drawn as the held particle, from the renderer's cache when it has the
// element's look, else by the element's own graphics function.
static void pipe_draw_held(const particle *p, int t, int nx, int ny, int *pixel_mode, int *cola,
                           int *colr, int *colg, int *colb, int *firea, int *firer, int *fireg,
                           int *fireb)
{
    const graphics_cache_entry *c = &graphics_cache[t];
    if (c->ready) {
        *pixel_mode = c->pixel_mode;
        *cola = c->cola;
        *colr = c->colr;
        *colg = c->colg;
        *colb = c->colb;
        *firea = c->firea;
        *firer = c->firer;
        *fireg = c->fireg;
        *fireb = c->fireb;
        return;
    }
    particle held;
    memset(&held, 0, sizeof(held));
    held.type = t;
    held.temp = p->temp;
    held.life = p->tmp2;
    held.tmp = pipe_store_get(p->aux0);
    held.ctype = pipe_held_ctype(t, pipe_store_get(p->aux1));
    uint32_t col = element_table[t].colour;
    *colr = (col >> 16) & 0xFF;
    *colg = (col >> 8) & 0xFF;
    *colb = col & 0xFF;
    graphics_func_t f = element_table[t].graphics_func;
    if (!f)
        f = elem_default_graphics;
    f(&held, nx, ny, pixel_mode, cola, colr, colg, colb, firea, firer, fireg, fireb);
}

int pipe_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    int t = pipe_held(p);
    if (t >= 1 && t < element_count) {
        pipe_draw_held(p, t, nx, ny, pixel_mode, cola, colr, colg, colb, firea, firer, fireg, fireb);
        return 0;
    }
    if (p->ctype >= phase_red && p->ctype <= phase_blue) {
        pipe_set_colour(colr, colg, colb, p->ctype);
    } else if (p->ctype != phase_waiting && p->temp < 272.15) {
        int phase = pipe_phase_of_temp(p->temp);
        if (phase)
            pipe_set_colour(colr, colg, colb, phase);
    }
    return 0;
}
