// Heat exchange and transitions: a particle mixes its temperature with its
// neighbours and its air cell, then melts, freezes, boils or condenses; the
// pressure and the Newtonian field strength of its cell may also retype it.
//
// Every transition target read from transition_table is range-checked before
// it indexes a table: a script may write any value there, and a target
// outside 0..180 (other than the in-code marker 181) counts as none.
#include "sim/heat.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "base/util.h"
#include "base/util_random.h"
#include "sim/element_table.h"
#include "sim/gravity/gravity.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/transition_table.h"

enum { state_liquid = 2, state_gas = 3 };

static const float heat_capacity_scale = 96.645f;
static const float heat_air_capacity = 0.390625f;

static uint32_t heat_bits(float v)
{
    uint32_t b;
    memcpy(&b, &v, sizeof b);
    return b;
}

static float heat_float(uint32_t b)
{
    float v;
    memcpy(&v, &b, sizeof v);
    return v;
}

static float heat_clamp(float v)
{
    return util_clamp_float(v, 0.0f, 9999.0f);
}

static float heat_gel_factor(const particle *p, int t)
{
    return t == EL_GEL ? (float)p->tmp * 2.55f : 1.0f;
}

// Realistic heat capacity of one particle of element e (hconduct nonzero).
static float heat_capacity(int e)
{
    return heat_capacity_scale / element_table[e].hconduct * fabsf((float)element_table[e].weight);
}

// num / den, or `fallback` where a zero total weight leaves nothing to divide by.
static float heat_divide(float num, float den, float fallback)
{
    return den != 0.0f ? num / den : fallback;
}

// LAVA's life follows its temperature; molten THRM and PLUT keep it hot.
static void heat_lava_rule(particle *p)
{
    p->life = (int)util_clamp_float((p->temp - 700.0f) * 0.14285715f, 0.0f, 400.0f);
    if (p->ctype == EL_THRM && p->tmp > 0) {
        sim_put_temp(p, 3500.0f);
        p->tmp--;
    }
    if (p->ctype == EL_PLUT && p->tmp > 0) {
        sim_put_temp(p, 9999.0f);
        p->tmp--;
    }
}

static int heat_clamp_return(particle *p, int t)
{
    sim_put_temp(p, heat_clamp(p->temp));
    return t;
}

static int heat_finish(particle *p, int t)
{
    sim_put_temp(p, heat_clamp(p->temp));
    if (t == EL_LAVA)
        heat_lava_rule(p);
    return t;
}

// Liquids pass heat upward: a cooler particle of the same element two pixels
// above trades temperatures with this one.
static void heat_convect(particle *p, int t, int x, int y, float gel)
{
    if (!(elem_properties[t] & prop_liquid) || y < 2)
        return;
    if (t == EL_GEL && !(util_rand() % 255 + 1 < gel))
        return;
    int32_t w = particle_map[y - 2][x];
    int o = map_index(w);
    if (map_elem(w) != t || o >= max_parts)
        return;
    // Whether the one above is cooler follows no pattern, and its record is
    // often still on its way from memory: swap by selects rather than wait
    // on a branch. Without a swap both get their own temperatures back.
    float above = part_temps[o];
    uint32_t upper = heat_bits(above), own = heat_bits(p->temp);
    uint32_t swap = 0u - (uint32_t)(above < p->temp);
    sim_set_temp(o, heat_float((own & swap) | (upper & ~swap)));
    sim_put_temp(p, heat_float((upper & swap) | (own & ~swap)));
}

static void heat_exchange_ambient(particle *p, int t, int x, int y, float gel)
{
    float *a = &aheat_map[y / cell_size][x / cell_size];
    if (!realistic) {
        float delta = util_clamp_float((*a - p->temp) * 0.04f, -9999.0f, 9999.0f);
        sim_put_temp(p, p->temp + delta);
        *a -= delta;
        return;
    }
    float *pr = &pressure_map[y / cell_size][x / cell_size];
    float air = (*pr + 273.15f) * heat_air_capacity;
    float own = heat_capacity(t) * gel;
    if (own + air == 0.0f)
        return;
    float mixed = util_clamp_float((*a * air + p->temp * own) / (own + air), -9999.0f, 9999.0f);
    sim_put_temp(p, mixed);
    *pr += 0.004f * (mixed - *a);
    *a = mixed;
}

// The pairs of FILT with the rays that cross it exchange no heat; most
// elements are in none of them, which heat_mix_neighbours tests once.
static int heat_crosses_filt(int t)
{
    return t == EL_FILT || t == EL_PHOT || t == EL_BRAY || t == EL_BIZG || t == EL_BIZR;
}

static int heat_filt_pair(int t, int n)
{
    if (t == EL_FILT && (n == EL_BIZR || n == EL_BRAY || n == EL_BIZG))
        return 1;
    return n == EL_FILT && (t == EL_PHOT || t == EL_BRAY || t == EL_BIZG || t == EL_BIZR);
}

// n is the element byte of a map word, 0..255. Inline: it runs for every
// neighbour of every exchange.
static inline __attribute__((always_inline)) int heat_takes_part(int t, int n, const particle *o, int filt)
{
    // One unsigned compare leaves out both 0 (empty) and bytes past the table.
    if ((unsigned)(n - 1) >= element_count - 1 || elem_hconducts[n] == 0)
        return 0;
    if (n == EL_HSWC && o->life != 10)
        return 0;
    return !(filt && heat_filt_pair(t, n));
}

// One exchange: who took part and the quantities of the energy balance.
struct heat_mix {
    int slots[neighbour_count]; // realistic: participating neighbour, or the particle itself
    float mixed;                // the mixed temperature
    float h, w;                 // realistic: sum of temp x capacity, sum of capacities
};

// The plain mix: the mean of the particle and its participating neighbours,
// written to all of them at once. Every position is written: one that takes
// no part writes to the particle itself, which gets the same value anyway.
// Eight fixed stores cost less than a loop over the participants, and the
// unrolled gather keeps the count in a register. Temperatures are read from
// the compact array: the neighbours' records are only written, and only
// where the value changes.
static void heat_mix_plain(int i, int t, const int32_t nv[neighbour_count], heat_mix *m)
{
    int filt = heat_crosses_filt(t);
    int written[neighbour_count];
    int count = 0;
    float sum = 0.0f;
#pragma GCC unroll 8
    for (int k = 0; k < neighbour_count; k++) {
        int32_t w = nv[k];
        int o = map_index(w);
        int q = i;
        // An empty pixel (w == 0) has element byte 0 and takes no part.
        if (o < max_parts && heat_takes_part(t, map_elem(w), &parts[o], filt)) {
            q = o;
            sum += part_temps[o];
            count++;
        }
        written[k] = q;
    }
    float mixed = heat_clamp((part_temps[i] + sum) / (float)(count + 1));
    m->mixed = mixed;
    m->h = m->w = 0.0f;
    sim_set_temp(i, mixed);
    // A participant already at the mixed value (the common case in a settled
    // body) is left alone, so its record is not even touched; the bits are
    // compared, so a -0 or NaN still gets the exact value.
    uint32_t bits = heat_bits(mixed);
#pragma GCC unroll 8
    for (int k = 0; k < neighbour_count; k++)
        if (heat_bits(part_temps[written[k]]) != bits)
            sim_set_temp(written[k], mixed);
}

static void heat_mix_neighbours(int i, int t, const int32_t nv[neighbour_count], float gel, heat_mix *m)
{
    particle *p = &parts[i];
    if (!realistic) {
        heat_mix_plain(i, t, nv, m);
        return;
    }
    int filt = heat_crosses_filt(t);
    float hn = 0.0f, wn = 0.0f;
    for (int k = 0; k < neighbour_count; k++) {
        m->slots[k] = i;
        int32_t w = nv[k];
        int o = map_index(w);
        if (!w || o >= max_parts || !heat_takes_part(t, map_elem(w), &parts[o], filt))
            continue;
        m->slots[k] = o;
        float c = heat_capacity(map_elem(w));
        hn += part_temps[o] * c;
        wn += c;
    }
    float own = heat_capacity(t) * gel;
    m->h = hn + p->temp * own;
    m->w = wn + own;
    if (t == EL_PHOT)
        m->mixed = heat_divide(hn + p->temp * heat_capacity_scale, wn + heat_capacity_scale, p->temp);
    else
        m->mixed = heat_divide(m->h, m->w, p->temp);
    sim_put_temp(p, heat_clamp(m->mixed));
}

// LAVA solidifies into what it was melted from, or into STNE. -1 = stays.
static int heat_lava_target(particle *p, float mixed)
{
    int ct = p->ctype;
    if (ct >= 1 && ct < element_count && ct != EL_LAVA) {
        // Molten thermite sets as BMTL below BMTL's own melting point.
        if (ct == EL_THRM) {
            if (!(mixed < transition_table[EL_BMTL].tempHighValue))
                return -1;
            p->ctype = 0;
            p->tmp = 0;
            return EL_BMTL;
        }
        const element_transition *ctr = &transition_table[ct];
        float thr = ctr->tempHighType == EL_LAVA ? ctr->tempHighValue : 973.0f;
        if (!(mixed < thr))
            return -1;
        p->ctype = 0;
        if (ct == EL_PLUT) {
            p->tmp = 0;
            return EL_LAVA;
        }
        return ct;
    }
    return mixed < 973.0f ? EL_STNE : -1;
}

// Realistic latent heat: true when the excess heat above `threshold` does
// not cover the latent heat, and the particle is held at the threshold.
static int heat_held(particle *p, const heat_mix *m, float d, float threshold, int e)
{
    if (!realistic || !((d - threshold) * m->w + m->h < (float)latent_heat_table[e]))
        return 0;
    sim_put_temp(p, heat_clamp(threshold - d));
    return 1;
}

// The high-temperature transition; -1 = none. *out_t gets the slots'
// temperature when latent heat was taken.
static int heat_high_target(particle *p, int t, const heat_mix *m, float d, float *out_t)
{
    const element_transition *tr = &transition_table[t];
    int ht = tr->tempHighType;
    float hv = tr->tempHighValue;
    if (ht == transition_in_code) {
        if (t == EL_ICE || t == EL_SNOW) {
            int ct = p->ctype;
            const element_transition *ctr = &transition_table[ct];
            if (ct == t || (ctr->tempLowType == t && m->mixed <= ctr->tempLowValue))
                return -1;
            if (heat_held(p, m, d, ctr->tempLowValue, t))
                return -1;
            if (realistic)
                *out_t = heat_divide(m->h - (float)latent_heat_table[t], m->w, m->mixed);
            p->ctype = 0;
            p->life = 0;
            return ct;
        }
        if (t == EL_SLTW) {
            if (heat_held(p, m, d, hv, EL_SLTW))
                return -1;
            if (realistic)
                *out_t = heat_divide(m->h - (float)latent_heat_table[EL_SLTW], m->w, m->mixed);
            return util_rand() % 6 == 0 ? EL_SALT : EL_WTRV;
        }
        return -1;
    }
    if (!elem_valid(ht) || heat_held(p, m, d, hv, t))
        return -1;
    if (realistic)
        *out_t = heat_divide(m->h - (float)latent_heat_table[t], m->w, m->mixed);
    return ht;
}

static int heat_low_target(particle *p, int t, const heat_mix *m, float *out_t)
{
    int lt = transition_table[t].tempLowType;
    if (lt == transition_in_code) {
        if (t == EL_WTRV)
            return m->mixed < 273.0f ? EL_RIME : EL_DSTW;
        if (t == EL_LAVA)
            return heat_lava_target(p, m->mixed);
        return -1;
    }
    if (!elem_valid(lt))
        return -1;
    if (realistic)
        *out_t = heat_divide(m->h + (float)latent_heat_table[lt], m->w, m->mixed);
    return lt;
}

// Particle i of element t at (x, y) turns into n (0..180).
static int heat_turn_into(int i, int x, int y, int t, int n)
{
    particle *p = &parts[i];
    if (n == EL_LAVA || n == EL_ICE) {
        p->ctype = t;
        if (!(n == EL_ICE && t == EL_FRZW))
            p->life = 0;
    } else {
        if (n == EL_SNOW)
            p->ctype = t;
        p->life = 0;
    }
    if (element_table[n].state == state_gas && element_table[t].state != state_gas)
        pressure_map[y / cell_size][x / cell_size] += 0.5f;
    // A removal or disabled target leaves the slot detached (type 0) until
    // the next map rebuild reclaims it.
    sim_change_type(i, x, y, n);
    if (n == EL_PLSM || n == EL_FIRE || n == EL_CFLM)
        p->life = util_rand() % 50 + 120;
    if (n == 0 || !element_table[n].enabled) {
        sim_kill_particle(i);
        return 0;
    }
    if (n != EL_LAVA) {
        sim_put_temp(p, heat_clamp(p->temp));
        return n;
    }
    if (p->ctype == EL_BRMT)
        p->ctype = EL_BMTL;
    else if (p->ctype == EL_SAND || p->ctype == EL_BGLA)
        p->ctype = EL_GLAS;
    else if (p->ctype == EL_PQRT)
        p->ctype = EL_QRTZ;
    return heat_finish(p, EL_LAVA);
}

int sim_update_heat(int i, const int32_t neighbour_values[neighbour_count])
{
    if (i < 0 || i >= max_parts)
        return 0;
    particle *p = &parts[i];
    int t = p->type;
    if (t == 0 || !elem_valid(t))
        return t;
    int x = sim_round(p->x), y = sim_round(p->y);
    if (!sim_in_grid(x, y))
        return heat_clamp_return(p, t);
    return sim_update_heat_at(i, x, y, t, neighbour_values);
}

// Whether particle i exchanges heat this call: with chance hconduct x gel in
// 250 in plain mode, always in realistic mode, never for a zero chance.
// Outside GEL the chance is the whole number hconduct, and the draw is
// compared in integers: the outcome is a coin toss the branch predictor
// cannot learn, and the integer compare settles it a few cycles sooner.
static int heat_draw_passes(int t, int hconduct, float gel)
{
    if (t != EL_GEL)
        return hconduct != 0 && (realistic || (int)(util_rand() % 250) < hconduct);
    float chance = (float)hconduct * gel;
    return chance != 0.0f && (realistic || (float)(util_rand() % 250) < chance);
}

int sim_update_heat_at(int i, int x, int y, int t, const int32_t neighbour_values[neighbour_count])
{
    particle *p = &parts[i];
    int hconduct = elem_hconducts[t];
    float gel = heat_gel_factor(p, t);

    heat_convect(p, t, x, y, gel);
    if (t == EL_HSWC && p->life != 10)
        return heat_clamp_return(p, t);
    if (!heat_draw_passes(t, hconduct, gel))
        return heat_clamp_return(p, t);
    if (aheat_enable && !(elem_properties[t] & prop_no_ambient_heat))
        heat_exchange_ambient(p, t, x, y, gel);

    heat_mix m;
    heat_mix_neighbours(i, t, neighbour_values, gel, &m);

    // Pressure delays boiling and advances condensing.
    const element_transition *tr = &transition_table[t];
    float pressure = pressure_map[y / cell_size][x / cell_size];
    float hi = m.mixed, lo = m.mixed;
    int ht = tr->tempHighType, lt = tr->tempLowType;
    if (t == EL_SLTW || t == EL_LN2 ||
        (element_table[t].state == state_liquid && elem_valid(ht) &&
         element_table[ht].state == state_gas))
        hi = m.mixed - 2.0f * pressure;
    else if (t == EL_WTRV ||
             (element_table[t].state == state_gas && elem_valid(lt) &&
              element_table[lt].state == state_liquid))
        lo = m.mixed - 2.0f * pressure;
    float d = lo - m.mixed;

    if (elem_properties[t] & prop_indestructible)
        return heat_finish(p, t);
    if ((t == EL_ICE || t == EL_SNOW) &&
        (p->ctype <= 0 || p->ctype >= element_count || p->ctype == EL_ICE || p->ctype == EL_SNOW))
        p->ctype = EL_WATR;

    float slot_temp = m.mixed;
    int n = -1;
    if (hi > tr->tempHighValue && ht >= 0)
        n = heat_high_target(p, t, &m, d, &slot_temp);
    else if (lo < tr->tempLowValue && lt >= 0)
        n = heat_low_target(p, t, &m, &slot_temp);

    // A non-participating position writes to the particle itself.
    if (realistic) {
        for (int k = 0; k < neighbour_count; k++)
            sim_set_temp(m.slots[k], heat_clamp(slot_temp));
    }
    if (n < 0)
        return heat_finish(p, t);
    return heat_turn_into(i, x, y, t, n);
}

// BMTL breaks into BRMT under strain s (pressure or field strength) above
// `strong`, or above `weak` once it is weakened (tmp 1).
static int heat_bmtl_target(const particle *p, float s, float strong, float weak)
{
    if (s > strong || (s > weak && p->tmp == 1))
        return EL_BRMT;
    return -1;
}

static int heat_pressure_target(const particle *p, int t, float pressure, float g)
{
    const element_transition *tr = &transition_table[t];
    int high = tr->presHighType, low = tr->presLowType;
    if (pressure > tr->presHighValue && high >= 0) {
        if (high == transition_in_code)
            return t == EL_BMTL ? heat_bmtl_target(p, pressure, 2.5f, 1.0f) : -1;
        return high;
    }
    if (pressure < tr->presLowValue && low >= 0) {
        // The field limit is read from the target's row: no row, no transition.
        if (!elem_valid(low))
            return -1;
        if (g <= 0.25f * transition_table[low].presHighValue)
            return low;
    }
    if (g > 0.25f * tr->presHighValue && high >= 0) {
        if (high == transition_in_code)
            return t == EL_BMTL ? heat_bmtl_target(p, g, 0.625f, 0.25f) : -1;
        return high;
    }
    return -1;
}

int sim_update_pressure_transitions(int i)
{
    if (i < 0 || i >= max_parts)
        return 0;
    particle *p = &parts[i];
    int t = p->type;
    if (t == 0 || !elem_valid(t))
        return t;
    int x = sim_round(p->x), y = sim_round(p->y);
    if (!sim_in_grid(x, y))
        return t;
    int cy = y / cell_size, cx = x / cell_size;
    float g = 0.0f;
    if (grav_x_map && grav_y_map)
        g = fabsf(grav_y_map[cy * cell_cols + cx]) + fabsf(grav_x_map[cy * cell_cols + cx]);
    int n = heat_pressure_target(p, t, pressure_map[cy][cx], g);
    if (n < 0 || !elem_valid(n) || elem_has(t, prop_indestructible))
        return t;
    p->life = 0;
    if (!element_table[n].enabled) {
        sim_kill_particle(i);
        return 0;
    }
    // Retyping keeps the figure, spawn, SOAP, ball and frames bookkeeping.
    sim_change_type(i, x, y, n);
    if (n == EL_FIRE)
        p->life = util_rand() % 50 + 120;
    if (n == 0) {
        sim_kill_particle(i);
        return 0;
    }
    return n;
}
