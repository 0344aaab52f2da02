// The particle pass: one visit per slot, in index order, doing all of a
// particle's work in that visit.
//
// Any step may retype or remove the particle, and behaviours and script
// hooks may write any particle's type, so the element is re-read and range-
// checked after every step that can change it; a removed particle (type 0)
// is never touched again in this pass. Element properties are read on every
// use (the property bits and conduction from the compact per-element arrays,
// which a script's edit resyncs at once), so that edits act at once.
#include "sim/particle_pass.h"

#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "base/util.h"
#include "base/util_random.h"
#include "elements/ball.h"
#include "elements/cloners.h"
#include "elements/framework.h"
#include "script/script_state.h"
#include "sim/element_table.h"
#include "sim/frame_update.h"
#include "sim/gravity/gravity.h"
#include "sim/heat.h"
#include "sim/legacy_heat.h"
#include "sim/particle_movement.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/transition_table.h"
#include "sim/wall_charge.h"
#include "sim/wall_table.h"

// Scalar code only: the compiler packed the eight neighbour words through
// vector registers on their way to the caller's array, at twice the cost
// of storing each one as it is read.
#pragma GCC optimize("no-tree-slp-vectorize")

// What the pass knows of the particle it is updating.
struct pass_particle {
    int i;
    int x, y;      // pixel when the update began (re-read where noted)
    int cx, cy;    // its cell
    int t;         // element, follows retyping
    int empty_neighbours, unlike_neighbours;
    float pgx, pgy; // force added to the velocity this frame
};

static int pass_is_figure(int t)
{
    return t == EL_STKM || t == EL_STK2 || t == EL_FIGH;
}

// The particle's element when it is still a live, valid particle, else 0.
static int pass_live_type(int i)
{
    int t = parts[i].type;
    return elem_valid(t) ? t : 0;
}

// 1 when the particle may stay in its cell's wall; charges a DETECTOR.
static int pass_wall_allows(const pass_particle *pp)
{
    int t = pp->t;
    const element_props *e = &element_table[t];
    switch (wall_map[pp->cy][pp->cx]) {
    case WL_ELECWALL:
    case WL_WALL:
    case WL_AIRWALL:
    case WL_ABSORBWALL:
        return 0;
    case WL_LIQUIDWALL:
        return e->falldown == 2;
    case WL_POWDERWALL:
        return e->falldown == 1;
    case WL_GASWALL:
        return (e->properties & prop_gas) != 0;
    case WL_ENERGYWALL:
        return (e->properties & prop_energy) != 0;
    case WL_EWALL:
        return elec_map[pp->cy][pp->cx] != 0;
    case WL_DETECTOR:
        if (t == EL_METL || t == EL_SPRK)
            return 0;
        if (elec_map[pp->cy][pp->cx] <= 7)
            sim_charge_walls(pp->cx, pp->cy);
        return 1;
    default:
        return 1;
    }
}

static void pass_add_hot_air(const pass_particle *pp, float hotair)
{
    static const int dy[4] = {0, 1, 0, 1};
    static const int dx[4] = {0, 0, 1, 1};
    int towards = pp->t == EL_NBLE || pp->t == EL_GAS;
    for (int k = 0; k < 4; k++) {
        float *pr = &pressure_map[pp->cy + dy[k]][pp->cx + dx[k]];
        if (!towards)
            *pr += hotair;
        else if (*pr < 3.5f)
            *pr += (3.5f - *pr) * hotair;
    }
}

// Hot air and gravity: the force of this frame in (pgx, pgy).
static void pass_apply_forces(pass_particle *pp)
{
    const element_props *e = &element_table[pp->t];
    uint32_t props = elem_properties[pp->t];
    pp->pgx = pp->pgy = 0;
    if ((props & (prop_solid | prop_moving_solid)) == prop_solid && e->hotair == 0)
        return;
    if (e->hotair != 0)
        pass_add_hot_air(pp, e->hotair);
    float g = e->gravity;
    if (gravityMode == 2) {
        float dx = (float)(pp->x - 306), dy = (float)(pp->y - 192);
        float r = hypotf(dx, dy);
        pp->pgx = g * dx / (0.01f - r);
        pp->pgy = g * dy / (0.01f - r);
    } else if (gravityMode != 1) {
        pp->pgy = g;
    }
    if (!grav_x_map || pass_is_figure(pp->t) || (props & prop_solid))
        return;
    int c = pp->cy * cell_cols + pp->cx;
    if (pp->t == EL_ANAR) {
        pp->pgx -= grav_x_map[c];
        pp->pgy -= grav_y_map[c];
    } else {
        pp->pgx += grav_x_map[c];
        pp->pgy += grav_y_map[c];
    }
}

// Air drag, forces, the new velocity and the diffusion jitter.
static void pass_update_velocity(pass_particle *pp, particle *p)
{
    const element_props *e = &element_table[pp->t];
    int cy = pp->cy, cx = pp->cx;
    velocity_x_map[cy][cx] = velocity_x_map[cy][cx] * e->airloss + p->vx * e->airdrag;
    velocity_y_map[cy][cx] = velocity_y_map[cy][cx] * e->airloss + p->vy * e->airdrag;
    pass_apply_forces(pp);
    p->vx = p->vx * e->loss + e->advection * velocity_x_map[cy][cx] + pp->pgx;
    p->vy = p->vy * e->loss + e->advection * velocity_y_map[cy][cx] + pp->pgy;
    float d = e->diffusion;
    if (d != 0) {
        float s = realistic ? 0.05f * sqrtf(p->temp) : 1.0f;
        p->vx += d * s * ((float)util_rand() * (1.0f / 1073741824.0f) - 1.0f);
        p->vy += d * s * ((float)util_rand() * (1.0f / 1073741824.0f) - 1.0f);
    }
}

// The live area keeps x, y within 4..607 x 4..379, so all eight lie on the
// grid. Order: (x-1, y-1), (x-1, y), (x-1, y+1), (x, y-1), (x, y+1),
// (x+1, y-1), (x+1, y), (x+1, y+1).
static void pass_gather_neighbours(pass_particle *pp, int32_t nv[neighbour_count])
{
    static const int offsets[neighbour_count] = {
        -grid_width - 1, -1, grid_width - 1, -grid_width, grid_width, -grid_width + 1, 1,
        grid_width + 1,
    };
    const int32_t *centre = &particle_map[pp->y][pp->x];
    // An element id is never 0 here, so an empty pixel is also an unlike
    // one. Both counts are kept without branching: where elements meet, a
    // branch on the neighbour's kind is mispredicted often. Each word is
    // stored as it is read.
    int t = pp->t, empty = 0, unlike = 0;
    for (int k = 0; k < neighbour_count; k++) {
        int32_t w = centre[offsets[k]];
        nv[k] = w;
        int n = map_elem(w);
        unlike += n != t;
        empty += n == 0;
    }
    pp->empty_neighbours = empty;
    pp->unlike_neighbours = unlike;
}

// The wall cell a conductor at the edge of its cell touches.
static int pass_touching_cell(int pixel, int cell)
{
    int r = pixel % cell_size;
    return r == 0 ? cell - 1 : r == 3 ? cell + 1 : cell;
}

static void pass_charge_walls(pass_particle *pp)
{
    int wcx = pass_touching_cell(pp->x, pp->cx);
    int wcy = pass_touching_cell(pp->y, pp->cy);
    particle *p = &parts[pp->i];
    if (pp->t == EL_SPRK) {
        switch (wall_map[wcy][wcx]) {
        case WL_EWALL:
        case WL_DETECTOR:
        case WL_LIQUIDWALL:
        case WL_ELECWALL:
        case WL_ELECWALL2:
        case WL_EHOLE:
            sim_charge_walls(wcx, wcy);
            break;
        default:
            break;
        }
    } else if (elec_map[wcy][wcx] == 12 && p->life == 0) {
        int old = pp->t;
        sim_change_type(pp->i, pp->x, pp->y, EL_SPRK);
        if (p->type == EL_SPRK) {
            p->ctype = old;
            p->life = 4;
            pp->t = EL_SPRK;
        }
    }
}

// Explosion under pressure and pressure transitions; 0 when the particle is gone.
static int pass_apply_pressure(pass_particle *pp)
{
    particle *p = &parts[pp->i];
    if (elem_properties[pp->t] & prop_indestructible)
        return 1;
    float *pr = &pressure_map[pp->cy][pp->cx];
    if ((element_table[pp->t].explosive & 2) && *pr > 2.5f) {
        int old = pp->t;
        p->life = util_rand() % 80 + 180;
        sim_put_temp(p, util_clamp_float(element_table[EL_FIRE].heat +
                                         (float)(element_table[old].flammable / 2), 0, 9999));
        sim_change_type(pp->i, pp->x, pp->y, EL_FIRE);
        *pr += 0.25f;
        pp->t = pass_live_type(pp->i);
        if (!pp->t)
            return 0;
        if (element_table[EL_FIRE].properties & prop_indestructible)
            return 1;
    }
    const element_transition *tr = &transition_table[pp->t];
    if (tr->presLowType != transition_none || tr->presHighType != transition_none) {
        pp->t = sim_update_pressure_transitions(pp->i);
        if (!elem_valid(pp->t) || pp->t == 0 || pass_live_type(pp->i) == 0)
            return 0;
    }
    return 1;
}

static int pass_scripted_update(pass_particle *pp, int t)
{
    particle *p = &parts[pp->i];
    if (script_call_element_update(t, pp->i, pp->x, pp->y, pp->empty_neighbours,
                                   pp->unlike_neighbours))
        return 1;
    pp->x = sim_round(p->x);
    pp->y = sim_round(p->y);
    return 0;
}

// The element's behaviour steps; 1 stops the particle's update.
static int pass_run_behaviour(pass_particle *pp)
{
    int t = pp->t, i = pp->i;
    int e = pp->empty_neighbours, u = pp->unlike_neighbours;
    int mode = script_update_modes[t];
    uint32_t props = elem_properties[t];
    // Most elements have none of the framework behaviours: one test for all.
    const uint32_t framework = prop_powered | prop_clone | prop_breakable_clone | prop_moving_solid;
    if (mode != 2) {
        if (props & framework) {
            if ((props & prop_powered) && elem_powered_update(i, pp->x, pp->y, e, u))
                return 1;
            if (props & prop_clone) {
                if (props & prop_powered)
                    pcln_update(i, pp->x, pp->y, e, u);
                else
                    clne_update(i, pp->x, pp->y, e, u);
            } else if (props & prop_breakable_clone) {
                int r = (props & prop_powered) ? pbcn_update(i, pp->x, pp->y, e, u)
                                               : bcln_update(i, pp->x, pp->y, e, u);
                if (r)
                    return 1;
            }
            if ((props & prop_moving_solid) && ball_update(i, pp->x, pp->y, e, u))
                return 1;
        }
        update_func_t f = element_table[t].update_func;
        if (f) {
            if (f(i, pp->x, pp->y, e, u))
                return 1;
            if (t == EL_WARP) {
                pp->x = sim_round(parts[i].x);
                pp->y = sim_round(parts[i].y);
            }
        }
    }
    if (mode != 0 && pass_scripted_update(pp, t))
        return 1;
    if (legacyEnable)
        sim_update_legacy_heat(i, pp->x, pp->y, e, u);
    return 0;
}

// Kept out of the loop: inlined there, it shared the few registers of the
// 32-bit build with the look-ahead and ran about 2% more instructions.
static __attribute__((noinline)) void pass_update_particle(int i)
{
    particle *p = &parts[i];
    pass_particle pp;
    pp.i = i;
    pp.t = pass_live_type(i);
    if (!pp.t)
        return;
    pp.x = sim_round(p->x);
    pp.y = sim_round(p->y);
    if (pp.y < grid_margin || pp.x < grid_margin || pp.y >= grid_height - grid_margin ||
        pp.x >= grid_width - grid_margin) {
        sim_kill_particle(i);
        return;
    }
    pp.cx = pp.x / cell_size;
    pp.cy = pp.y / cell_size;
    if (!pass_wall_allows(&pp) && !pass_is_figure(pp.t)) {
        sim_kill_particle(i);
        return;
    }
    if (p->flags & pflag_skip)
        return;
    pass_update_velocity(&pp, p);
    int32_t neighbour_values[neighbour_count];
    pass_gather_neighbours(&pp, neighbour_values);

    if (!legacyEnable && elem_hconducts[pp.t] != 0) {
        pp.t = sim_update_heat_at(i, pp.x, pp.y, pp.t, neighbour_values);
        if (!elem_valid(pp.t) || pp.t == 0 || pass_live_type(i) == 0)
            return;
    }
    if (pp.t == EL_LIFE) {
        sim_put_temp(p, util_clamp_float(p->temp - 50.0f, 0, 9999));
        life_present = 1;
    } else if (pp.t == EL_WIRE) {
        wire_latch_request = 1;
    }
    if (pp.t == EL_SPRK || (elem_properties[pp.t] & prop_conducts))
        pass_charge_walls(&pp);
    if (!pass_apply_pressure(&pp))
        return;
    if (pass_run_behaviour(&pp))
        return;
    // A particle at rest, and not unstable, has no move to make (the same
    // test sim_update_movement opens with): solids never pay for the call.
    if (!(p->flags & pflag_unstable) && p->vx == 0 && p->vy == 0)
        return;
    sim_update_movement(i, pp.x, pp.y, pp.empty_neighbours, pp.unlike_neighbours, pp.pgx,
                        pp.pgy);
}

// Once particles have swapped places their neighbours' records lie far
// apart in the store, and each visit would wait on memory for them. The
// pass asks for them ahead: the map lines round the particle pass_map_ahead
// places later, then, pass_records_ahead places later, the records of its
// eight neighbours and its own (type and temp may lie on two lines). The
// pixel found in the first stage is kept in a ring for the second. Hints
// only: nothing the simulation reads is written and no result depends on
// them. Both stages are inline on purpose: GCC drops an out-of-line
// function whose only effect is a prefetch, taking it for a pure one.
enum { pass_map_ahead = 32, pass_records_ahead = 16, pass_ring = 32 };

static int32_t pass_ahead_ring[pass_ring]; // pixel offset in particle_map, or -1

static inline __attribute__((always_inline)) void pass_prefetch_map(int j)
{
    int32_t at = -1;
    if (j <= last_index && part_types[j]) {
        int x = sim_round(parts[j].x), y = sim_round(parts[j].y);
        if (x >= grid_margin && x < grid_width - grid_margin && y >= grid_margin &&
            y < grid_height - grid_margin) {
            at = y * grid_width + x;
            const int32_t *m = &particle_map[0][0] + at;
            for (int dy = -grid_width; dy <= grid_width; dy += grid_width) {
                __builtin_prefetch(m + dy - 1);
                __builtin_prefetch(m + dy + 1);
            }
        }
    }
    pass_ahead_ring[j & (pass_ring - 1)] = at;
}

static inline __attribute__((always_inline)) void pass_prefetch_records(int j)
{
    int32_t at = pass_ahead_ring[j & (pass_ring - 1)];
    if (at < 0)
        return;
    const int32_t *m = &particle_map[0][0] + at;
    // The address is formed as an integer and never dereferenced: a stale or
    // empty word may name no slot, and a prefetch of any address is harmless.
    // Unrolled: as a loop, its counters and branches cost more than the
    // eighteen hints themselves.
#pragma GCC unroll 3
    for (int dy = -grid_width; dy <= grid_width; dy += grid_width) {
#pragma GCC unroll 3
        for (int dx = -1; dx <= 1; dx++) {
            uintptr_t q = (uintptr_t)parts + (uintptr_t)map_index(m[dy + dx]) * sizeof(particle);
            __builtin_prefetch((const void *)q);
            __builtin_prefetch((const void *)(q + offsetof(particle, temp)));
        }
    }
}

void sim_update_particles(void)
{
    if (!sim_open_pass())
        return;
    for (int j = pass_records_ahead; j < pass_map_ahead; j++)
        pass_prefetch_map(j);
    for (int i = 0; i <= last_index; i++) {
        pass_prefetch_map(i + pass_map_ahead);
        pass_prefetch_records(i + pass_records_ahead);
        if (part_types[i])
            pass_update_particle(i);
    }
}
