// Movement rules: what happens when one element moves onto another.
//
// move_table holds the per-pair answer derived from the element table; the
// few pairs that depend on the occupant's state (value 3) and the wall of the
// target cell are resolved per call in sim_eval_move. sim_try_move adds the
// pairs that do more than allow or refuse (absorbing, displacing, portals,
// photon and neutron conversions) and sim_do_move commits a move through
// sim_move_particle. Every index read from a map word or a particle field is
// range-checked before it names a record.
#include "sim/movement_rules.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "base/util.h"
#include "base/util_random.h"
#include "elements/side_tables.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"

uint8_t move_table[element_count][element_count];

// Occupants every photon passes (besides the cloners).
static const int phot_pass_occupants[] = {
    EL_PHOT, EL_GLAS, EL_GLOW, EL_DSTW, EL_WATR, EL_ISOZ, EL_SLTW,
    EL_FILT, EL_ISZS, EL_QRTZ, EL_INVS, EL_PINV, EL_PQRT,
};

struct move_pair {
    int mover, occupant;
    uint8_t value;
};

// Applied last, in this order.
static const move_pair fixed_pairs[] = {
    {EL_ELEC, EL_LCRY, move_pass}, {EL_ELEC, EL_EXOT, move_pass},
    {EL_NEUT, EL_EXOT, move_pass}, {EL_PHOT, EL_LCRY, move_by_state},
    {EL_ELEC, EL_BIZR, move_pass}, {EL_PHOT, EL_BIZR, move_pass},
    {EL_PHOT, EL_BIZG, move_pass}, {EL_ELEC, EL_BIZG, move_pass},
    {EL_PHOT, EL_BIZS, move_pass}, {EL_ELEC, EL_BIZS, move_pass},
    {EL_NEUT, EL_INVS, move_pass}, {EL_ELEC, EL_PINV, move_pass},
    {EL_ANAR, EL_VENT, move_swap}, {EL_ANAR, EL_WHOL, move_swap},
    {EL_SPNG, EL_SPNG, move_by_state}, {EL_RAZR, EL_CNCT, move_swap},
    {EL_THDR, EL_THDR, move_pass}, {EL_EMBR, EL_EMBR, move_pass},
};

static uint8_t move_weight_rule(int t, int j)
{
    const element_props *et = element_table;
    uint8_t r = move_swap;
    // A mover displaces only strictly lighter elements.
    if (j == EL_GEL || et[t].weight <= et[j].weight)
        r = move_blocked;
    if (t == EL_NEUT) {
        if (elem_has(j, prop_neut_pass))
            r = move_pass;
        if (elem_has(j, prop_neut_absorb))
            r = move_swap;
        if (elem_has(j, prop_neut_penetrate))
            r = move_swap;
    }
    if (j == EL_NEUT && elem_has(t, prop_neut_penetrate))
        r = move_blocked;
    if (elem_has(t, prop_energy) && elem_has(j, prop_energy))
        r = move_pass;
    if (elem_has(j, prop_indestructible))
        r = move_blocked;
    return r;
}

static int move_figure_may_enter(int j)
{
    return j == 0 || j == EL_PRTO || j == EL_SPWN2 || j == EL_SPWN ||
           elem_has(j, prop_liquid | prop_gas);
}

// Later steps overwrite earlier ones.
void sim_build_move_table(void)
{
    memset(move_table[0], move_blocked, sizeof(move_table[0]));
    for (int t = 1; t < element_count; t++) {
        move_table[t][0] = move_swap;
        for (int j = 1; j < element_count; j++)
            move_table[t][j] = move_weight_rule(t, j);
    }
    move_table[EL_BIZR][EL_FILT] = move_pass;
    move_table[EL_BIZG][EL_FILT] = move_pass;
    for (int j = 0; j < element_count; j++) {
        move_table[EL_SPRK][j] = move_blocked;
        uint8_t f = move_figure_may_enter(j) ? move_pass : move_blocked;
        move_table[EL_STKM][j] = f;
        move_table[EL_STK2][j] = f;
        move_table[EL_FIGH][j] = f;
    }
    for (int t = 0; t < element_count; t++) {
        uint8_t *row = move_table[t];
        row[EL_VACU] = move_swap;
        row[EL_BHOL] = move_swap;
        row[EL_STKM] = move_blocked;
        row[EL_STK2] = move_blocked;
        row[EL_FIGH] = move_blocked;
        row[EL_INVS] = move_by_state;
        row[EL_PINV] = move_by_state;
        row[EL_CNCT] = move_blocked;
        row[EL_PVOD] = move_by_state;
        row[EL_VOID] = move_by_state;
        if (elem_has(t, prop_moving_solid))
            row[t] = move_pass; // members of balls overlap
    }
    for (int o : phot_pass_occupants)
        move_table[EL_PHOT][o] = move_pass;
    for (int j = 0; j < element_count; j++) {
        if (elem_has(j, prop_clone))
            move_table[EL_PHOT][j] = move_pass;
    }
    for (const move_pair &p : fixed_pairs)
        move_table[p.mover][p.occupant] = p.value;
}

// The occupant word of a pixel: the particle_map word with its element byte
// taken from the particle's current type (0xFF when that type is no element,
// so the pair is refused), or the particle held inside an open PINV. 0 when
// the pixel is empty.
static uint32_t move_occupant_word(int x, int y)
{
    uint32_t w = (uint32_t)particle_map[y][x];
    if (!w)
        return 0;
    int o = map_index((int32_t)w);
    if (o >= max_parts)
        return 0;
    int ot = parts[o].type;
    if (ot == EL_PINV && parts[o].tmp2 != 0) {
        uint32_t held = (uint32_t)parts[o].tmp2;
        if (map_index((int32_t)held) < max_parts)
            return held;
    }
    if (ot == 0)
        return 0;
    return (uint32_t)map_word(o, elem_valid(ot) ? ot : 0xFF);
}

// VOID absorbs only its ctype, or with tmp bit 0 set everything but it.
static int move_void_rule(int t, const particle *o)
{
    if (o->ctype == 0 || (t == o->ctype) != ((o->tmp & 1) != 0))
        return move_swap;
    return move_blocked;
}

static int move_resolve_state(int t, int x, int y, int u, const particle *o)
{
    switch (u) {
    case EL_LCRY:
        if (t == EL_PHOT || t == EL_ELEC)
            return o->life > 5 ? move_pass : move_blocked;
        return move_by_state;
    case EL_INVS: {
        float p = pressure_map[y / cell_size][x / cell_size];
        return (p > 4.0f || p < -4.0f) ? move_pass : move_blocked;
    }
    case EL_PINV:
        return o->life >= 10 ? move_pass : move_blocked;
    case EL_PVOD:
        return o->life == 10 ? move_void_rule(t, o) : move_blocked;
    case EL_VOID:
        return move_void_rule(t, o);
    case EL_SPNG:
        return (o->vx != 0.0f || o->vy != 0.0f) ? move_pass : move_blocked;
    default:
        return move_by_state;
    }
}

static int move_apply_wall(int r, int t, int u, int x, int y)
{
    int cy = y / cell_size, cx = x / cell_size;
    int charged = elec_map[cy][cx] != 0;
    switch (wall_map[cy][cx]) {
    case WL_ELECWALL:
    case WL_WALL:
    case WL_AIRWALL:
        return move_blocked;
    case WL_EWALL:
        return charged ? r : move_blocked;
    case WL_LIQUIDWALL:
        return element_table[t].falldown == 2 ? r : move_blocked;
    case WL_POWDERWALL:
        return element_table[t].falldown == 1 ? r : move_blocked;
    case WL_GASWALL:
        return elem_has(t, prop_gas) ? r : move_blocked;
    case WL_ENERGYWALL:
        return elem_has(t, prop_energy) ? r : move_blocked;
    case WL_EHOLE:
        // An uncharged E-hole takes in every non-solid particle, even onto
        // an occupied pixel.
        if (charged || elem_has(t, prop_solid) || elem_has(u, prop_solid))
            return r;
        return move_pass;
    default:
        return r;
    }
}

int sim_eval_move(int t, int x, int y, uint32_t *out)
{
    if (!sim_in_grid(x, y))
        return move_blocked;
    uint32_t w = move_occupant_word(x, y);
    if (out)
        *out = w;
    int u = map_elem((int32_t)w);
    if (!elem_valid(t) || !elem_valid(u))
        return move_blocked;
    int r = move_table[t][u];
    if (r == move_by_state)
        r = move_resolve_state(t, x, y, u, &parts[map_index((int32_t)w)]);
    return move_apply_wall(r, t, u, x, y);
}

int sim_is_blocked(int t, int x, int y)
{
    if (t >= 0)
        return sim_eval_move(t, x, y, NULL) == move_blocked;
    return sim_in_grid(x, y) && map_elem(particle_map[y][x]) == EL_GLAS;
}

static int move_sign(int v)
{
    return (v > 0) - (v < 0);
}

// Portal and WIFI channel of a temperature.
static int move_portal_channel(float temp)
{
    return (int)util_clamp_float((temp - 73.15f) * 0.01f + 1.0f, 0.0f, 100.0f);
}

// FILT's wavelength band from its temperature.
static int move_filt_band(const particle *filt)
{
    int w = (int)util_clamp_float((filt->temp - 273.0f) * 0.025f, 0.0f, 25.0f);
    return 0x1F << w;
}

// Energy particle i enters portal o from pixel (x, y): it is stored in the
// row of the side it came from, or stays when that row is full.
static void move_store_in_portal(int i, int x, int y, int nx, int ny, particle *o)
{
    int sx = move_sign(x - nx), sy = move_sign(y - ny);
    int k = 0;
    for (int d = 0; d < 8; d++) {
        if (portal_directions_x[d] == sx && portal_directions_y[d] == sy) {
            k = d;
            break;
        }
    }
    int c = move_portal_channel(o->temp);
    o->tmp = c;
    particle *row = portal_store[c][k];
    for (int s = 0; s < portal_slots; s++) {
        if (row[s].type != 0)
            continue;
        row[s] = parts[i];
        // The buffer belongs to the particle and goes with its removal; a
        // stored copy never points at it.
        row[s].frames = NULL;
        sim_kill_particle(i);
        return;
    }
}

// Side effects of a blocked energy particle: heat exchange of a photon,
// cloner marking, portal storing. Always 0.
static int move_blocked_energy(int i, int t, int x, int y, int nx, int ny, uint32_t w)
{
    if (!elem_has(t, prop_energy))
        return 0;
    int u = map_elem((int32_t)w);
    particle *p = &parts[i];
    particle *o = (w && u) ? &parts[map_index((int32_t)w)] : NULL;
    if (!legacyEnable && t == EL_PHOT) {
        if (!o)
            return 0; // blocked by a wall
        if (u == EL_BCOL || u == EL_COAL)
            sim_put_temp(o, p->temp);
        if (elem_valid(u) && element_table[u].hconduct) {
            if (u == EL_HSWC && o->life != 10)
                return 0;
            if (u != EL_FILT) {
                float avg = util_clamp_float((p->temp + o->temp) / 2.0f, 0.0f, 9999.0f);
                sim_put_temp(p, avg);
                sim_put_temp(o, avg);
            }
        }
    } else if (o && (t == EL_ELEC || t == EL_NEUT) &&
               elem_has(u, prop_clone | prop_breakable_clone) && o->ctype == 0) {
        o->ctype = t;
    }
    if (o && (u == EL_PRTI || u == EL_PPTI))
        move_store_in_portal(i, x, y, nx, ny, o);
    return 0;
}

// A moving sponge drags the line of particles trailing it.
static void move_spng_drag(int i, int x, int y)
{
    int vx = util_trunc_to_int(parts[i].vx), vy = util_trunc_to_int(parts[i].vy);
    int sx = -move_sign(vx), sy = -move_sign(vy);
    if (!sx && !sy)
        return;
    for (int k = 1;; k++) {
        int px = x + k * sx, py = y + k * sy;
        if (!sim_in_grid(px, py))
            return;
        int32_t w = particle_map[py][px];
        int e = map_elem(w), o = map_index(w);
        if (!e || e == EL_SPNG || elem_has(e, prop_indestructible) || o >= max_parts)
            return;
        parts[o].x += (float)vx;
        parts[o].y += (float)vy;
    }
}

// Takes the head of the free list as a fresh zeroed record; the head is
// unlinked first so the next creation cannot hand out the same slot.
static int move_take_free_slot(void)
{
    int j = free_head;
    if (j < 0 || j >= max_parts || parts[j].type != 0)
        return -1;
    free_head = parts[j].life;
    memset(&parts[j], 0, sizeof(parts[j]));
    sim_sync_type(j);
    if (j > last_index)
        last_index = j;
    return j;
}

static int move_spawn_photon(float x, float y, float temp)
{
    int rx = sim_round(x), ry = sim_round(y);
    if (!sim_in_grid(rx, ry))
        return -1;
    int j = move_take_free_slot();
    if (j < 0)
        return -1;
    particle *q = &parts[j];
    sim_set_type(j, EL_PHOT);
    q->life = 680;
    q->x = x;
    q->y = y;
    sim_put_temp(q, temp);
    sim_put_energy(rx, ry, map_word(j, EL_PHOT));
    return j;
}

// GLOW hit by a photon sends a second photon off sideways.
static void move_glow_emit(const particle *p)
{
    int r = util_rand();
    float px, py;
    if (r % 2 == 0) {
        px = p->x + 0.3f * p->vy;
        py = p->y - 0.3f * p->vx;
    } else {
        px = p->x - 0.3f * p->vy;
        py = p->y + 0.3f * p->vx;
    }
    int rx = sim_round(px), ry = sim_round(py);
    if (!sim_in_grid(rx, ry))
        return;
    int32_t gw = particle_map[ry][rx];
    if (map_elem(gw) != EL_GLOW || map_index(gw) >= max_parts)
        return;
    float gtemp = parts[map_index(gw)].temp;
    int j = move_spawn_photon(px, py, gtemp);
    if (j < 0)
        return;
    int k = (int)util_clamp_float((gtemp - 273.0f) * 0.25f, 0.0f, 25.0f);
    parts[j].ctype = 0x1F << k;
    parts[j].vx = p->vx;
    parts[j].vy = p->vy;
}

// A fast neutron inside glass makes a photon.
static void move_glas_emit(const particle *n)
{
    int gx = sim_round(n->x), gy = sim_round(n->y);
    if (!sim_in_grid(gx, gy))
        return;
    int32_t gw = particle_map[gy][gx];
    if (map_elem(gw) != EL_GLAS || map_index(gw) >= max_parts)
        return;
    if (hypotf(n->vx, n->vy) < 1.44f)
        return;
    int j = move_spawn_photon(n->x, n->y, parts[map_index(gw)].temp);
    if (j < 0)
        return;
    particle *q = &parts[j];
    q->ctype = 0xF80;
    if (util_rand() % 2 == 0) {
        q->vx = n->vx + 2.5f * n->vy;
        q->vy = n->vy - 2.5f * n->vx;
    } else {
        q->vx = n->vx - 2.5f * n->vy;
        q->vy = n->vy + 2.5f * n->vx;
    }
    float s = 1.269f / hypotf(q->vx, q->vy);
    q->vx *= s;
    q->vy *= s;
}

static int move_pass_rules(int i, int t, int x, int y, int nx, int ny, int u, particle *o)
{
    particle *p = &parts[i];
    if (t == EL_PHOT && u == EL_GLOW && o->life == 0) {
        if (util_rand() < 71582788) {
            o->life = 120;
            if (free_head >= 0)
                move_glow_emit(p);
        }
    } else if (t == EL_PHOT && u == EL_FILT) {
        int band = move_filt_band(o);
        switch (o->tmp) {
        case 0: p->ctype = band; break;
        case 1: p->ctype &= band; break;
        case 2: p->ctype |= band; break;
        case 3: p->ctype &= ~band; break;
        default: break;
        }
    } else if (t == EL_NEUT && u == EL_GLAS) {
        if (util_rand() < 214748364 && free_head >= 0)
            move_glas_emit(p);
    } else if (t == EL_PHOT && u == EL_INVS) {
        float pr = pressure_map[ny / cell_size][nx / cell_size];
        if (pr >= -4.0f && pr <= 4.0f) {
            sim_change_type(i, x, y, EL_NEUT);
            p->ctype = 0;
        }
    } else if (t == EL_PHOT && u == EL_PINV) {
        if (o->life != 0)
            return 1;
        sim_change_type(i, x, y, EL_ELEC);
        p->ctype = 0;
    } else if ((t == EL_BIZR || t == EL_BIZG) && u == EL_FILT) {
        p->ctype = move_filt_band(o);
    }
    return 1;
}

static int move_in_uncharged_ehole(int x, int y)
{
    int cy = y / cell_size, cx = x / cell_size;
    return wall_map[cy][cx] == WL_EHOLE && elec_map[cy][cx] == 0;
}

// The occupant o (record oi) of pixel (nx, ny) takes the mover's place at
// (x, y), shifted by the same offset.
static inline void move_exchange(int x, int y, int nx, int ny, int oi, particle *o)
{
    if (map_index(particle_map[ny][nx]) == oi)
        particle_map[ny][nx] = 0;
    o->x += (float)(x - nx);
    o->y += (float)(y - ny);
    int ox = sim_round(o->x), oy = sim_round(o->y);
    if (sim_in_grid(ox, oy))
        particle_map[oy][ox] = map_word(oi, o->type);
}

static int move_swap_rules(int i, int t, int x, int y, int nx, int ny, uint32_t w)
{
    particle *p = &parts[i];
    int u = map_elem((int32_t)w);
    int oi = map_index((int32_t)w);
    particle *o = u ? &parts[oi] : NULL;
    if ((t == EL_NEUT && elem_has(u, prop_neut_absorb)) || u == EL_PVOD || u == EL_VOID) {
        sim_kill_particle(i);
        return 0;
    }
    if (u == EL_BHOL || u == EL_VACU) {
        if (!legacyEnable)
            sim_put_temp(o, util_clamp_float(o->temp + p->temp / 2.0f, 0.0f, 9999.0f));
        sim_kill_particle(i);
        return 0;
    }
    if ((u == EL_WHOL || u == EL_VENT) && t == EL_ANAR) {
        if (!legacyEnable)
            sim_put_temp(o, util_clamp_float(o->temp - (9999.0f - p->temp) / 2.0f, 0.0f, 9999.0f));
        sim_kill_particle(i);
        return 0;
    }
    // Concrete does not sink through concrete.
    if (t == EL_CNCT && y < ny && y + 1 < grid_height &&
        map_elem(particle_map[y + 1][x]) == EL_CNCT)
        return 0;
    if (move_in_uncharged_ehole(x, y) && !move_in_uncharged_ehole(nx, ny))
        return 0;
    if (t == EL_GBMB && p->life > 0)
        return 0;
    if (!o)
        return 1;
    int32_t own = particle_map[y][x];
    if (map_elem(own) != t)
        return 1; // the mover is not in particle_map here: nothing to swap with
    if (t != EL_NEUT) {
        move_exchange(x, y, nx, ny, oi, o);
        return 1;
    }
    if (elem_has(EL_NEUT, prop_neut_penetrate)) {
        int a = map_index(own);
        if (a < max_parts) {
            parts[a].x = (float)nx;
            parts[a].y = (float)ny;
            o->x = (float)x;
            o->y = (float)y;
            particle_map[ny][nx] = map_word(a, parts[a].type);
            particle_map[y][x] = map_word(oi, o->type);
        }
    }
    return 1;
}

// The common answer in a packed grid, found without the general rules: a
// non-energy mover and a pair the table blocks outright in a cell without
// wall. sim_try_move then refuses with no side effect at all (only energy
// particles act on what blocks them). 0 means "ask the full rules".
// (nx, ny) is on the grid.
static int move_plainly_blocked(int t, int nx, int ny)
{
    if (!elem_valid(t) || (element_table[t].properties & prop_energy))
        return 0;
    int32_t w;
    int u;
    return sim_table_answer(move_table[t], nx, ny, &w, &u) == move_blocked;
}

// The answer e of a move that may go ahead, applied: sponge drag, then the
// swap and pass rules with the occupant word w. 1 the mover may be placed.
static int move_apply_answer(int i, int t, int x, int y, int nx, int ny, int e, uint32_t w)
{
    int u = map_elem((int32_t)w);
    if (t == EL_SPNG)
        move_spng_drag(i, x, y);
    if (e == move_swap)
        return move_swap_rules(i, t, x, y, nx, ny, w);
    if (e == move_pass && u)
        return move_pass_rules(i, t, x, y, nx, ny, u, &parts[map_index((int32_t)w)]);
    return 1;
}

// Places particle i once the rules let it in (r nonzero): sim_do_move's result.
static int move_place(int i, int x, int y, float nx, float ny, int r)
{
    if (!r)
        return 0;
    if (sim_move_particle(i, x, y, nx, ny) == -1)
        return -1;
    return r;
}

int sim_try_move(int i, int x, int y, int nx, int ny)
{
    if ((nx == x && ny == y) || !sim_in_grid(nx, ny))
        return 1;
    if (i < 0 || i >= max_parts || !sim_in_grid(x, y))
        return 0;
    int t = parts[i].type;
    uint32_t w = 0;
    int e = sim_eval_move(t, nx, ny, &w);
    int u = map_elem((int32_t)w);
    if (e == move_blocked) {
        if (t == EL_PHOT && u == EL_BMTL) {
            if (util_rand() < 0x3FFFFFFF)
                e = move_pass;
            else if (map_elem(particle_map[y][x]) == EL_BMTL)
                e = move_pass; // already inside the metal
        }
        if (e == move_blocked)
            return move_blocked_energy(i, t, x, y, nx, ny, w);
    }
    return move_apply_answer(i, t, x, y, nx, ny, e, w);
}

int sim_do_move(int i, int x, int y, float nx, float ny)
{
    int rx = (int)(nx + 0.5f), ry = (int)(ny + 0.5f);
    if (edgeloop) {
        if (rx <= 3)
            nx += 604.0f;
        else if (rx > 607)
            nx -= 604.0f;
        if (ry <= 3)
            ny += 376.0f;
        else if (ry > 379)
            ny -= 376.0f;
        rx = (int)(nx + 0.5f);
        ry = (int)(ny + 0.5f);
    }
    if (i < 0 || i >= max_parts || parts[i].type == 0)
        return 0;
    if ((rx != x || ry != y) && sim_in_grid(rx, ry) && sim_in_grid(x, y) &&
        move_plainly_blocked(parts[i].type, rx, ry))
        return 0;
    return move_place(i, x, y, nx, ny, sim_try_move(i, x, y, rx, ry));
}

// The elements the swap and pass rules treat as any other: bit 0 as a
// mover (no drag, absorption, retyping or filtering of its own), bit 1 as an
// occupant (it neither absorbs nor destroys the mover). An element that gets
// a rule of its own in move_apply_answer must lose its bit here.
enum { move_plain_mover = 1, move_plain_occupant = 2 };

struct move_role_table {
    uint8_t role[element_count];
};

static constexpr move_role_table move_make_roles(void)
{
    move_role_table r{};
    for (int t = 0; t < element_count; t++)
        r.role[t] = move_plain_mover | move_plain_occupant;
    const int movers[] = {EL_SPNG, EL_NEUT, EL_ANAR, EL_CNCT, EL_GBMB, EL_BIZR, EL_BIZG, EL_PHOT};
    const int occupants[] = {EL_PVOD, EL_VOID, EL_BHOL, EL_VACU, EL_WHOL, EL_VENT};
    for (int t : movers)
        r.role[t] &= ~move_plain_mover;
    for (int u : occupants)
        r.role[u] &= ~move_plain_occupant;
    return r;
}

static constexpr move_role_table move_roles = move_make_roles();

// What sim_do_move does for such a move: no edge wraps, the plain shortcut
// and sim_eval_move would find the answer the caller found, and the
// occupant word sim_eval_move hands on is the map word with the record's
// type, or 0 for an empty record.
int sim_do_open_move(int i, int x, int y, float nx, float ny, int rx, int ry, int32_t w, int u)
{
    int t = parts[i].type;
    int e = move_table[t][u];
    if ((move_roles.role[t] & move_plain_mover) && (move_roles.role[u] & move_plain_occupant)) {
        // What move_apply_answer comes to for such a pair: a pass, or a
        // swap into an empty pixel, is let in; a swap with a particle
        // exchanges the two, unless the mover would leave an uncharged
        // E-hole for a cell that is not one.
        int r = 1;
        if (e == move_swap) {
            if (move_in_uncharged_ehole(x, y) && !move_in_uncharged_ehole(rx, ry))
                r = 0;
            else if (u && map_elem(particle_map[y][x]) == t)
                move_exchange(x, y, rx, ry, map_index(w), &parts[map_index(w)]);
        }
        return move_place(i, x, y, nx, ny, r);
    }
    uint32_t word = u ? (uint32_t)map_word(map_index(w), u) : 0;
    int r = move_apply_answer(i, t, x, y, rx, ry, e, word);
    return move_place(i, x, y, nx, ny, r);
}

// One pending row span of sim_level_liquid; `c` is the next column to look
// at above (phase 0) or below (phase 1) the span.
struct level_frame {
    int16_t x1, x2, y, c;
    uint8_t phase;
};

// Each frame starts on a pixel it marks visited, so a search never holds
// more frames than there are pixels.
static level_frame level_stack[grid_width * grid_height];

static int level_is_liquid(int x, int y)
{
    int e = map_elem(particle_map[y][x]);
    return e && elem_valid(e) && element_table[e].falldown == 2;
}

static int level_is_unvisited(int x, int y, int flag)
{
    if (!level_is_liquid(x, y))
        return 0;
    int o = map_index(particle_map[y][x]);
    return o < max_parts && parts[o].tmp2 == flag;
}

static void level_move_particle(int i, int c, int y)
{
    int ox = sim_round(parts[i].x), oy = sim_round(parts[i].y);
    if (sim_in_grid(ox, oy)) {
        particle_map[y][c] = particle_map[oy][ox];
        particle_map[oy][ox] = 0;
    } else {
        particle_map[y][c] = map_word(i, parts[i].type);
    }
    parts[i].x = (float)c;
    parts[i].y = (float)y;
}

// Marks the span through (x, y) and looks for a free pixel above it.
// 1 when particle i was moved there.
static int level_enter_span(level_frame *f, int x, int y, int i, int top, int mark)
{
    int x1 = x, x2 = x;
    while (x1 > 3 && level_is_liquid(x1 - 1, y))
        x1--;
    if (x <= 607) {
        while (x2 < 608 && level_is_liquid(x2 + 1, y))
            x2++;
    }
    f->x1 = (int16_t)x1;
    f->x2 = (int16_t)x2;
    f->y = (int16_t)y;
    f->c = (int16_t)x1;
    f->phase = 0;
    int t = parts[i].type;
    for (int c = x1; c <= x2; c++) {
        int32_t w = particle_map[y][c];
        if (map_elem(w) && map_index(w) < max_parts)
            parts[map_index(w)].tmp2 = mark;
        if (top < y - 1 && y >= 1 && map_elem(particle_map[y - 1][c]) == 0 &&
            sim_eval_move(t, c, y - 1, NULL)) {
            level_move_particle(i, c, y - 1);
            return 1;
        }
    }
    return 0;
}

// Depth-first over the row spans, up before down and columns left to right,
// with an explicit stack so a large winding body cannot exhaust the C stack.
int sim_level_liquid(int x, int y, int i, int top, int flag)
{
    if (!sim_in_grid(x, y) || i < 0 || i >= max_parts)
        return 1;
    if (map_elem(particle_map[y][x]) == 0)
        return 1;
    int mark = flag == 0 ? 1 : 0;
    int depth = 0;
    if (level_enter_span(&level_stack[depth], x, y, i, top, mark))
        return 0;
    depth = 1;
    const int capacity = (int)(sizeof(level_stack) / sizeof(level_stack[0]));
    while (depth > 0) {
        level_frame *f = &level_stack[depth - 1];
        if (f->phase == 0) {
            if (f->y <= 4) {
                f->phase = 1;
                f->c = f->x1;
                continue;
            }
            if (f->c > f->x2) {
                if (f->y > 378) {
                    depth--;
                    continue;
                }
                f->phase = 1;
                f->c = f->x1;
                continue;
            }
        } else if (f->c > f->x2) {
            depth--;
            continue;
        }
        int c = f->c++;
        int ny = f->phase == 0 ? f->y - 1 : f->y + 1;
        if (!level_is_unvisited(c, ny, flag) || depth >= capacity)
            continue;
        if (level_enter_span(&level_stack[depth], c, ny, i, top, mark))
            return 0;
        depth++;
    }
    return 1;
}
