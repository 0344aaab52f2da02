// Particle movement: where a particle tries to go and in what order. The
// rules of a single move (swap, pass, absorb, portals) are sim_do_move's.
//
// Any move attempt, even a refused one, may remove the particle (absorbers,
// portals), so every branch checks that the slot is still live before it
// touches the particle again. A path is stepped two pixels at a time so a
// fast particle stops at the first obstacle; with wrapping edges a path is
// cut after a bounded number of steps, so a huge velocity written by a
// script costs at most a few hundred steps.
#include "sim/particle_movement.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>

#include "base/util_random.h"
#include "elements/pipe.h"
#include "sim/balls.h"
#include "sim/element_table.h"
#include "sim/gravity/gravity.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/surface_normals.h"
#include "sim/wall_charge.h"
#include "sim/wall_table.h"

// No pairing of neighbouring scalar loads and stores into vector ones: the
// compiler read a pair of move-state fields, just written one at a time,
// back as one wide load, which the processor cannot serve from the two
// pending stores, and every call waited for them to complete.
#pragma GCC optimize("no-tree-slp-vectorize")

enum {
    path_step_limit = grid_width + grid_height,
    live_min = grid_margin,
    live_max_x = grid_width - grid_margin - 1,
    live_max_y = grid_height - grid_margin - 1,
};

// How a movement branch ends.
enum move_outcome {
    move_done,    // the moving-solid sums, then the next particle
    move_next,    // straight to the next particle
    move_collide, // velocity times the element's collision, then done
    move_stuck,   // the stuck end: the clear point, else stuck; then collide
};

struct move_state {
    int i, x, y, t;
    int empty_neighbours, unlike_neighbours;
    float pgx, pgy;
    float fx, fy;   // target point
    int nx, ny;     // its pixel
    float cfx, cfy; // clear point: the last point of the path known free
    int cx0, cy0;   // its pixel
    int moved_partway;
    int was_stuck;
    int home_in_live_area; // (x, y) lies in the live area
    int side;       // +1 or -1, drawn when a powder or liquid needs it
    // move_table[t]: only the move rules could retype the mover, and for a
    // mover that is not an energy particle they do not.
    const uint8_t *table_row;
    // The last pixel refused outright; no map or particle changed since
    // (every call into the move rules forgets it). -1 when none.
    int refused_x, refused_y;
};

static int move_alive(const move_state *m)
{
    return parts[m->i].type != 0;
}

// Both axes in one test, each an unsigned comparison.
static int move_in_live_area(int x, int y)
{
    return ((unsigned)(x - live_min) <= (unsigned)(live_max_x - live_min)) &
           ((unsigned)(y - live_min) <= (unsigned)(live_max_y - live_min));
}

// Forgets the refused pixel: the move rules may change any map or particle.
static void move_forget_refusal(move_state *m)
{
    m->refused_x = m->refused_y = -1;
}

static int move_do(move_state *m, int x, int y, float fx, float fy)
{
    move_forget_refusal(m);
    return sim_do_move(m->i, x, y, fx, fy);
}

// The general case of move_try, kept out of line so that the shortcuts
// stay small enough to be inlined at every attempt.
static int move_try_rules(move_state *m, float fx, float fy)
{
    int r = move_do(m, m->x, m->y, fx, fy);
    if (!move_alive(m))
        return -1;
    return r != 0;
}

// A move the table lets in, with what sim_table_answer found.
static int move_try_open(move_state *m, float fx, float fy, int rx, int ry, int32_t w, int u)
{
    move_forget_refusal(m);
    int r = sim_do_open_move(m->i, m->x, m->y, fx, fy, rx, ry, w, u);
    if (!move_alive(m))
        return -1;
    return r != 0;
}

// 1 when map word w, of element byte g, names a record of type g (or is
// empty) that is not PINV: then the table answer is row[g].
static inline int move_word_names(int32_t w, int g)
{
    return g != EL_PINV && (w == 0 || ((uint32_t)w < ((uint32_t)max_parts << 8) &&
                                       part_types[map_index(w)] == g));
}

// The table shortcut exactly as sim_table_answer decides it.
static __attribute__((noinline)) int move_try_table(move_state *m, float fx, float fy, int rx,
                                                    int ry)
{
    int32_t w;
    int u;
    int e = sim_table_answer(m->table_row, rx, ry, &w, &u);
    if (e == move_blocked) {
        m->refused_x = rx;
        m->refused_y = ry;
        return 0;
    }
    if (e == move_swap || e == move_pass)
        return move_try_open(m, fx, fy, rx, ry, w, u);
    return move_try_rules(m, fx, fy);
}

// A move attempt of a mover that is not an energy particle: -1 the particle
// is gone, 1 it moved, 0 it stayed. (rx, ry) is the pixel of (fx, fy),
// sim_round of each, often known to the caller already. home_live: the call
// began in the live area (m->home_in_live_area).
template <bool home_live>
static inline int move_try_at(move_state *m, float fx, float fy, int rx, int ry)
{
    if (!home_live)
        return move_try_rules(m, fx, fy);
    if (rx == m->x && ry == m->y) {
        // Within its own pixel a move always succeeds and touches no map
        // (sim_do_move would say the same); most resting particles end here.
        parts[m->i].x = fx;
        parts[m->i].y = fy;
        return 1;
    }
    // Inside the live area no edge wraps, so (rx, ry) is sim_do_move's target.
    if (!move_in_live_area(rx, ry))
        return move_try_rules(m, fx, fy);
    // Settling tries the same pixel twice when it has no sideways speed.
    // (The pixel is in the live area, so never the -1 that stands for none.)
    if (rx == m->refused_x && ry == m->refused_y)
        return 0;
    // The answer is looked up by the element byte of the map word, nearly
    // always the occupant's type: the branch on it then waits for two loads,
    // not three. The occupant's record only confirms it; when it does not,
    // or a wall is in the cell, the table decides as sim_table_answer does.
    int32_t w = particle_map[ry][rx];
    int g = map_elem(w);
    if (g < element_count && wall_map[ry / cell_size][rx / cell_size] == 0) {
        int e = m->table_row[g];
        if (e == move_blocked) {
            if (move_word_names(w, g)) {
                m->refused_x = rx;
                m->refused_y = ry;
                return 0;
            }
        } else if (e <= move_pass) {
            if (move_word_names(w, g))
                return move_try_open(m, fx, fy, rx, ry, w, g);
        }
    }
    return move_try_table(m, fx, fy, rx, ry);
}

template <bool home_live>
static inline int move_try(move_state *m, float fx, float fy)
{
    return move_try_at<home_live>(m, fx, fy, sim_round(fx), sim_round(fy));
}

// An energy particle's attempt: only the own-pixel shortcut applies.
static inline int move_try_energy(move_state *m, float fx, float fy)
{
    int rx = sim_round(fx), ry = sim_round(fy);
    if (m->home_in_live_area && rx == m->x && ry == m->y) {
        parts[m->i].x = fx;
        parts[m->i].y = fy;
        return 1;
    }
    return move_try_rules(m, fx, fy);
}

static int move_elem_at(int x, int y)
{
    return sim_in_grid(x, y) ? map_elem(particle_map[y][x]) : 0;
}

static int move_wall_at(int x, int y)
{
    return sim_in_grid(x, y) ? wall_map[y / cell_size][x / cell_size] : 0;
}

// A pixel of the mover's own kind in a cell without wall: passed over.
static int move_own_open(const move_state *m, int x, int y)
{
    return move_elem_at(x, y) == m->t && !move_wall_at(x, y);
}

// 1 when a fast particle's path may go on through pixel (x, y).
static int move_path_open(const move_state *m, int x, int y)
{
    int32_t w = particle_map[y][x];
    if (w) {
        int e = map_elem(w);
        if (e != EL_SPNG && !elem_has(e, prop_moving_solid) &&
            !(e == EL_PINV && parts[map_index(w)].life == 10))
            return 0;
    }
    int wall = wall_map[y / cell_size][x / cell_size];
    if (!wall)
        return 1;
    if (wall == WL_ABSORBWALL || !sim_eval_move(m->t, x, y, NULL))
        return 0;
    if (wall == WL_DETECTOR && elec_map[y / cell_size][x / cell_size] <= 7)
        sim_charge_walls(x / cell_size, y / cell_size);
    return 1;
}

static void move_set_target(move_state *m, float fx, float fy)
{
    m->fx = fx;
    m->fy = fy;
    m->nx = sim_round(fx);
    m->ny = sim_round(fy);
}

static void move_set_points(move_state *m, float fx, float fy, float cfx, float cfy)
{
    move_set_target(m, fx, fy);
    m->cfx = cfx;
    m->cfy = cfy;
    m->cx0 = sim_round(cfx);
    m->cy0 = sim_round(cfy);
}

// Any point this far off the grid is off it: bounded so that its pixel is an
// int (a figure's velocity may be huge or infinite).
static float move_bound_far(float v)
{
    return v < -10000.0f ? -10000.0f : v > 10000.0f ? 10000.0f : v;
}

// A velocity below 2 in both axes reaches at most the next pixels: no
// stepping, and the clear point is where the particle is, its pixel the
// pass's.
static void move_short_path(move_state *m, const particle *p)
{
    move_set_target(m, p->x + p->vx, p->y + p->vy);
    m->cfx = p->x;
    m->cfy = p->y;
    m->cx0 = m->x;
    m->cy0 = m->y;
}

// A velocity of 2 or more in some axis, none of it NaN: stepped two pixels
// at a time. The step is 2 * (v / len), never (2 * v) / len, which is
// infinite for a velocity above half the float range; an infinite velocity
// steps along its infinite axes. A huge or infinite length never runs out:
// the path ends at the first obstacle or the edge like any fast one.
static void move_trace_path(move_state *m, const particle *p)
{
    float vx = p->vx, vy = p->vy;
    float ax = fabsf(vx), ay = fabsf(vy);
    float len = ax > ay ? ax : ay;
    float dx, dy;
    if (isinf(len)) {
        dx = isinf(vx) ? copysignf(2.0f, vx) : 0.0f;
        dy = isinf(vy) ? copysignf(2.0f, vy) : 0.0f;
    } else {
        dx = 2 * (vx / len);
        dy = 2 * (vy / len);
    }
    float px = p->x, py = p->y, remaining = len;
    for (int step = 0;; step++) {
        remaining -= 2;
        px += dx;
        py += dy;
        int ix = sim_round(px), iy = sim_round(py);
        if (edgeloop) {
            if (ix <= 3)
                px += 604;
            else if (ix > 607)
                px -= 604;
            if (iy <= 3)
                py += 376;
            else if (iy > 379)
                py -= 376;
            ix = sim_round(px);
            iy = sim_round(py);
        }
        if (remaining <= 0) {
            move_set_points(m, p->x + vx, p->y + vy, p->x + vx - dx, p->y + vy - dy);
            return;
        }
        if (step >= path_step_limit || !move_in_live_area(ix, iy) || !move_path_open(m, ix, iy)) {
            move_set_points(m, px, py, px - dx, py - dy);
            return;
        }
    }
}

static void move_explode(const move_state *m, particle *p)
{
    p->flags &= ~(uint32_t)pflag_unstable;
    pressure_map[m->y / cell_size][m->x / cell_size] += 5;
    if (util_rand() % 3 == 0) {
        int t = (util_rand() & 1) ? EL_PLSM : EL_BOMB;
        if (sim_create_particle(m->i, m->x, m->y, t) == m->i)
            sim_put_temp(p, 9999);
        return;
    }
    if (sim_create_particle(m->i, m->x, m->y, EL_EMBR) == m->i) {
        sim_put_temp(p, 9999);
        p->vx = (float)(util_rand() % 20 - 10);
        p->vy = (float)(util_rand() % 20 - 10);
    }
}

// Bends or totally reflects a photon crossing the surface of GLAS.
// 0 when the photon was removed.
static int move_refract(move_state *m, particle *p)
{
    int ot = move_elem_at(m->nx, m->ny), ct = move_elem_at(m->x, m->y);
    if ((ot == EL_GLAS) == (ct == EL_GLAS) || !sim_eval_move(EL_PHOT, m->nx, m->ny, NULL))
        return 1;
    float nxf, nyf;
    if (!sim_get_normal_along((int)EL_PHOT | (int)normal_glass_mode, p->x, p->y, p->vx, p->vy, &nxf, &nyf)) {
        sim_kill_particle(m->i);
        return 0;
    }
    int band = sim_pick_wavelength(&p->ctype);
    if (band < 0) {
        sim_kill_particle(m->i);
        return 0;
    }
    double q = 1.9 + (band - 15) * (-0.004666666666666667);
    q *= q;
    double ratio = ot == EL_GLAS ? 1.0 / q : q;
    double nx = -(double)nxf, ny = -(double)nyf;
    double vx = p->vx, vy = p->vy;
    double d = nx * vx + ny * vy;
    double disc = (d * d - 1) * ratio * ratio + 1;
    if (disc < 0) {
        p->vx = (float)(vx - 2 * d * nx);
        p->vy = (float)(vy - 2 * d * ny);
        m->fx = p->x;
        m->fy = p->y;
        m->nx = m->x;
        m->ny = m->y;
    } else {
        double k = sqrt(disc) - ratio * d;
        p->vx = (float)(ratio * vx + k * nx);
        p->vy = (float)(ratio * vy + k * ny);
    }
    return 1;
}

// A photon's colour mask kept by what blocked it, by occupant element.
static int move_filter_mask(int occupant, uint32_t *mask)
{
    switch (occupant) {
    case EL_PSCN:
    case EL_NSCN:
    case EL_SPRK:
    case EL_COAL:
    case EL_BCOL:
        *mask = 0;
        return 1;
    case EL_C4: *mask = 0x1F00003E; return 1;
    case EL_NITR: *mask = 0x0007C000; return 1;
    case EL_NBLE: *mask = 0x3FFF8000; return 1;
    case EL_LAVA: *mask = 0x3FF00000; return 1;
    case EL_ACID: *mask = 0x1FE001FE; return 1;
    case EL_DUST: *mask = 0x3FFFFFC0; return 1;
    case EL_SNOW: *mask = 0x03FFFFFF; return 1;
    case EL_GOO: *mask = 0x3FFAAA00; return 1;
    case EL_PLNT: *mask = 0x0007C000; return 1;
    case EL_PLUT: *mask = 0x001FCE00; return 1;
    case EL_URAN: *mask = 0x003FC000; return 1;
    default:
        return 0;
    }
}

// An empty pipe in the way takes the energy particle in; 1 when it did.
static int move_enter_pipe(const move_state *m, particle *p)
{
    if (!sim_in_grid(m->nx, m->ny))
        return 0;
    int32_t w = particle_map[m->ny][m->nx];
    int e = map_elem(w);
    if (e != EL_PIPE && e != EL_PPIP)
        return 0;
    particle *pipe = &parts[map_index(w)];
    if (pipe->tmp & 0xFF)
        return 0;
    pipe_load_store(map_index(w), m->i);
    sim_kill_particle(m->i);
    return 1;
}

static move_outcome move_energy(move_state *m, particle *p)
{
    if (m->t == EL_PHOT && !move_refract(m, p))
        return move_next;
    if (m->was_stuck) {
        if (move_try_energy(m, (float)m->nx, (float)m->ny) == 0) {
            sim_kill_particle(m->i);
            return move_next;
        }
        return move_alive(m) ? move_done : move_next;
    }
    int r = move_try_energy(m, m->fx, m->fy);
    if (r)
        return r > 0 ? move_done : move_next;
    p->flags |= pflag_stuck;
    if (m->t == EL_NEUT && util_rand() % 1000 < 100) {
        sim_kill_particle(m->i);
        return move_next;
    }
    if (move_enter_pipe(m, p))
        return move_next;
    uint32_t mask;
    if (move_filter_mask(move_elem_at(m->nx, m->ny), &mask))
        p->ctype = (int32_t)((uint32_t)p->ctype & mask);
    float nx, ny;
    if (!sim_get_normal_along(m->t, p->x, p->y, p->vx, p->vy, &nx, &ny)) {
        if (m->t != EL_NEUT)
            sim_kill_particle(m->i);
        return move_next;
    }
    if (!move_alive(m))
        return move_next;
    float dot = p->vx * nx + p->vy * ny;
    p->vx -= 2 * dot * nx;
    p->vy -= 2 * dot * ny;
    if (m->t == EL_NEUT || (p->ctype & 0x3FFFFFFF) || m->t == EL_ELEC)
        return move_done;
    sim_kill_particle(m->i);
    return move_next;
}

static int move_clamp(int v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

template <bool home_live>
static move_outcome move_static(move_state *m, particle *p)
{
    int r = move_try_at<home_live>(m, m->fx, m->fy, m->nx, m->ny);
    if (r)
        return r > 0 ? move_done : move_next;
    float collision = element_table[m->t].collision;
    int bx = move_clamp(m->nx, m->x - 2, m->x + 2);
    int by = move_clamp(m->ny, m->y - 2, m->y + 2);
    r = move_try<home_live>(m, 2 * m->x - bx + 0.25f, by + 0.25f);
    if (r) {
        if (r < 0)
            return move_next;
        p->vx *= collision;
        return move_done;
    }
    r = move_try<home_live>(m, bx + 0.25f, 2 * m->y - by + 0.25f);
    if (r) {
        if (r < 0)
            return move_next;
        p->vy *= collision;
        return move_done;
    }
    p->vx *= collision;
    p->vy *= collision;
    return move_done;
}

static int move_search_distance(const move_state *m)
{
    return m->unlike_neighbours == 0 && m->was_stuck ? 10 : 30;
}

// Sinks a liquid that found room sideways through its own kind below it.
static move_outcome move_sink(move_state *m, const particle *p, int search)
{
    int rx = sim_round(p->x), ry = sim_round(p->y);
    int dir = p->vy > 0 ? 1 : -1;
    for (int yy = ry + dir; yy >= 0 && yy < grid_height && yy >= ry - search && yy < ry + search;
         yy += dir) {
        if (move_own_open(m, rx, yy))
            continue;
        int wall = move_wall_at(rx, yy);
        int last = move_elem_at(rx, yy) != m->t || (wall && wall != WL_STREAM);
        int r = move_do(m, rx, ry, (float)rx, (float)yy);
        if (!move_alive(m))
            return move_next;
        if (r || last)
            break;
    }
    return move_collide;
}

static move_outcome move_found(move_state *m, const particle *p, int r, int search)
{
    if (r < 0)
        return move_next;
    return move_sink(m, p, search);
}

// The first xx from xx on, stepping by s within lo..hi - 1, where row ny or
// row cy0 holds anything but the mover's own kind or lies in a walled cell:
// only there does the sideways search do more than pass over. Inside a body
// of liquid the search runs its whole distance over its own kind, and each
// pixel would otherwise cost two full tests.
static int move_skip_own(const move_state *m, int xx, int s, int lo, int hi)
{
    int t = m->t;
    if ((unsigned)m->ny >= grid_height || (unsigned)m->cy0 >= grid_height)
        return xx;
    const int32_t *a = particle_map[m->ny], *b = particle_map[m->cy0];
    const uint8_t *wa = wall_map[m->ny / cell_size], *wb = wall_map[m->cy0 / cell_size];
    while (xx >= lo && xx < hi && map_elem(a[xx]) == t && map_elem(b[xx]) == t &&
           !wa[xx / cell_size] && !wb[xx / cell_size])
        xx += s;
    return xx;
}

template <bool home_live>
static move_outcome move_sideways(move_state *m, const particle *p)
{
    int search = m->t == EL_GEL ? (int)(p->tmp * 0.2f + 5) : move_search_distance(m);
    int s = m->side;
    int cry = sim_round(m->cfy);
    int lo = m->cx0 - search > 0 ? m->cx0 - search : 0;
    int hi = m->cx0 + search < grid_width ? m->cx0 + search : grid_width;
    // xx is on the grid, so it is the pixel of (float)xx.
    for (int xx = m->cx0 + s; xx >= lo && xx < hi; xx += s) {
        // Pixels passed over change nothing: no attempt, no break.
        xx = move_skip_own(m, xx, s, lo, hi);
        if (xx < lo || xx >= hi)
            break;
        int r;
        if (!move_own_open(m, xx, m->ny) &&
            (r = move_try_at<home_live>(m, (float)xx, m->fy, xx, m->ny)) != 0)
            return move_found(m, p, r, search);
        if (m->ny != m->cy0 && !move_own_open(m, xx, m->cy0) &&
            (r = move_try_at<home_live>(m, (float)xx, m->cfy, xx, cry)) != 0)
            return move_found(m, p, r, search);
        int wall = move_wall_at(xx, m->cy0);
        if (move_elem_at(xx, m->cy0) != m->t || (wall && wall != WL_STREAM))
            break;
    }
    return move_stuck;
}

// The force at a pixel as the liquid searches feel it.
static int move_force_at(const move_state *m, int x, int y, float *gnx, float *gny)
{
    float g = element_table[m->t].gravity, gx = 0, gy = 0;
    if (gravityMode == 2) {
        float dx = (float)(x - 306), dy = (float)(y - 192);
        float r = hypotf(dx, dy);
        gx = g * dx / (0.01f - r);
        gy = g * dy / (0.01f - r);
    } else if (gravityMode != 1) {
        gy = g;
    }
    if (grav_x_map && sim_in_grid(x, y)) {
        int c = (y / cell_size) * cell_cols + x / cell_size;
        gx += grav_x_map[c];
        gy += grav_y_map[c];
    }
    float k = fabsf(gx) > fabsf(gy) ? fabsf(gx) : fabsf(gy);
    if (!(k >= 0.0001f))
        return 0;
    *gnx = gx / k;
    *gny = gy / k;
    return 1;
}

static move_outcome move_sink_along_force(move_state *m, const particle *p, float px,
                                          float py, int search)
{
    int rx = sim_round(p->x), ry = sim_round(p->y);
    int sx = rx, sy = ry;
    for (int n = 0; n < search; n++) {
        float gnx, gny;
        if (!move_force_at(m, sx, sy, &gnx, &gny))
            break;
        px += gnx;
        py += gny;
        sx = sim_round(px);
        sy = sim_round(py);
        if (!sim_in_grid(sx, sy))
            break;
        if (move_own_open(m, sx, sy))
            continue;
        int stream = move_wall_at(sx, sy) == WL_STREAM;
        int r = move_do(m, rx, ry, px, py);
        if (!move_alive(m))
            return move_next;
        if (r || !stream)
            break;
    }
    return move_collide;
}

// Liquids under radial or Newtonian gravity, or moving against gravity:
// search across the force, then sink along it.
static move_outcome move_along_force(move_state *m, const particle *p)
{
    int search = move_search_distance(m), s = m->side;
    float px = m->cfx, py = m->cfy, prev_x = 0, prev_y = 0;
    int sx = m->cx0, sy = m->cy0;
    for (int n = 0; n < search; n++) {
        float gnx, gny;
        if (!move_force_at(m, sx, sy, &gnx, &gny))
            return move_stuck;
        if (n == 0) {
            px += s * gny;
            py -= s * gnx;
        } else {
            px += s * (2 * gny - prev_y);
            py -= s * (2 * gnx - prev_x);
        }
        prev_x = gnx;
        prev_y = gny;
        sx = sim_round(px);
        sy = sim_round(py);
        if (!sim_in_grid(sx, sy))
            return move_stuck;
        if (move_own_open(m, sx, sy))
            continue;
        int stream = move_wall_at(sx, sy) == WL_STREAM;
        int r = move_do(m, m->x, m->y, px, py);
        if (!move_alive(m))
            return move_next;
        if (r > 0)
            return move_sink_along_force(m, p, px, py, search);
        if (r < 0)
            return move_collide;
        if (!stream)
            return move_stuck;
    }
    return move_stuck;
}

// The slide's sums overflow (or give inf - inf) for a velocity beyond half
// the float range; only its direction counts there, kept as a unit step.
static void move_tame_direction(float *vx, float *vy)
{
    float ax = fabsf(*vx), ay = fabsf(*vy);
    float len = ax > ay ? ax : ay;
    if (len <= 1e38f)
        return;
    if (isinf(len)) {
        *vx = isinf(*vx) ? copysignf(1.0f, *vx) : 0.0f;
        *vy = isinf(*vy) ? copysignf(1.0f, *vy) : 0.0f;
    } else {
        *vx /= len;
        *vy /= len;
    }
}

// Powders (liquid false) and liquids.
template <bool home_live, bool liquid>
static move_outcome move_settle(move_state *m, particle *p)
{
    if (liquid && waterEEnabled && util_rand() % 400 < 2) {
        if (sim_level_liquid(m->x, m->y, m->i, m->y, p->tmp2) == 0)
            return move_alive(m) ? move_done : move_next;
    }
    int r = move_try_at<home_live>(m, m->fx, m->fy, m->nx, m->ny);
    if (r)
        return r > 0 ? move_done : move_next;
    if (m->nx != m->x &&
        (r = move_try_at<home_live>(m, m->fx, m->cfy, m->nx, sim_round(m->cfy))) != 0)
        return r > 0 ? move_collide : move_next;
    if (m->ny != m->y &&
        (r = move_try_at<home_live>(m, m->cfx, m->fy, sim_round(m->cfx), m->ny)) != 0)
        return r > 0 ? move_collide : move_next;
    m->side = (util_rand() % 2) * 2 - 1;
    float vx = p->vx, vy = p->vy;
    // One branch for the whole condition: its parts are far less
    // predictable than the outcome.
    int beside_other = (m->moved_partway | m->empty_neighbours | m->unlike_neighbours) != 0;
    int moving = (fabsf(vx) > 0.01f) | (fabsf(vy) > 0.01f);
    if (beside_other & moving) {
        float s = (float)m->side;
        move_tame_direction(&vx, &vy);
        float r1x = vx - s * vy, r1y = s * vx + vy;
        float k = fabsf(r1x) > fabsf(r1y) ? fabsf(r1x) : fabsf(r1y);
        r1x /= k;
        r1y /= k;
        if ((r = move_try<home_live>(m, m->cfx + r1x, m->cfy + r1y)) != 0)
            return r > 0 ? move_collide : move_next;
        if ((r = move_try<home_live>(m, m->cfx + s * r1y, m->cfy - s * r1x)) != 0)
            return r > 0 ? move_collide : move_next;
    }
    if (!liquid)
        return move_stuck;
    if (!gravityEnable && gravityMode == 0 && fabsf(vx) < vy)
        return move_sideways<home_live>(m, p);
    if (fabsf(vx * m->pgy - vy * m->pgx) < fabsf(vx * m->pgx + vy * m->pgy))
        return move_along_force(m, p);
    return move_stuck;
}

template <bool home_live>
static move_outcome move_finish_stuck(move_state *m, particle *p)
{
    if (!m->moved_partway) {
        p->flags |= pflag_stuck;
        return move_collide;
    }
    int r = move_try<home_live>(m, m->cfx, m->cfy);
    if (r < 0)
        return move_next;
    if (r == 0)
        p->flags |= pflag_stuck;
    return move_collide;
}

// A mover that is not an energy particle or a figure, by its falldown.
// Inline in the caller: most calls end here, and a call of its own costs
// them a second prologue and the reloading of the caller's state.
template <bool home_live>
static inline __attribute__((always_inline)) move_outcome move_plain(move_state *m, particle *p,
                                                                     int falldown)
{
    move_outcome out;
    if (falldown == 1)
        out = move_settle<home_live, false>(m, p);
    else if (falldown == 2)
        out = move_settle<home_live, true>(m, p);
    else
        out = move_static<home_live>(m, p);
    if (out == move_stuck)
        out = move_finish_stuck<home_live>(m, p);
    return out;
}

static void move_add_to_ball(const move_state *m, const particle *p)
{
    int b = p->tmp2;
    if (elem_has(m->t, prop_moving_solid) && b >= 0 && b < max_balls && ball_first[b]) {
        ball_vx[b] += p->vx;
        ball_vy[b] += p->vy;
    }
}

void sim_update_movement(int i, int x, int y, int empty_neighbours, int unlike_neighbours,
                         float pgx, float pgy)
{
    particle *p = &parts[i];
    if (!elem_valid(p->type) || p->type == 0)
        return;
    if (!(p->flags & pflag_unstable) && p->vx == 0 && p->vy == 0)
        return;
    move_state m;
    m.i = i;
    m.x = x;
    m.y = y;
    m.t = p->type;
    m.empty_neighbours = empty_neighbours;
    m.unlike_neighbours = unlike_neighbours;
    m.pgx = pgx;
    m.pgy = pgy;
    m.side = 1;
    m.home_in_live_area = move_in_live_area(x, y);
    m.table_row = move_table[m.t];
    m.refused_x = m.refused_y = -1;
    if (p->flags & pflag_unstable) {
        if (util_rand() % 10 == 0) {
            move_explode(&m, p);
            return;
        }
        if (p->vx == 0 && p->vy == 0)
            return; // without the flag a particle at rest has returned above
    }
    if (fabsf(p->vx) < 2 && fabsf(p->vy) < 2) {
        move_short_path(&m, p); // both finite
        m.moved_partway = 0;
    } else {
        if (isnan(p->vx) || isnan(p->vy)) {
            // Only a script writes one; it gives no direction to go.
            sim_kill_particle(i);
            return;
        }
        move_trace_path(&m, p);
        if (!move_alive(&m))
            return;
        m.moved_partway = m.cx0 != x || m.cy0 != y;
    }
    m.was_stuck = (p->flags & pflag_stuck) != 0;
    p->flags &= ~(uint32_t)pflag_stuck;

    move_outcome out;
    int falldown = element_table[m.t].falldown;
    if (m.t == EL_STKM || m.t == EL_STK2 || m.t == EL_FIGH) {
        sim_move_particle(i, x, y, move_bound_far(p->x + p->vx), move_bound_far(p->y + p->vy));
        out = move_alive(&m) ? move_done : move_next;
    } else if (element_table[m.t].properties & prop_energy) {
        out = move_energy(&m, p);
    } else if (m.home_in_live_area) {
        out = move_plain<true>(&m, p, falldown);
    } else {
        out = move_plain<false>(&m, p, falldown);
    }
    if (out == move_collide && move_alive(&m)) {
        float collision = element_table[m.t].collision;
        p->vx *= collision;
        p->vy *= collision;
        out = move_done;
    }
    if (out == move_done && move_alive(&m))
        move_add_to_ball(&m, p);
}
