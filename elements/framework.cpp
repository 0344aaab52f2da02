// Element behaviour framework: powered switching, the default look and the
// small conventions that several element families share.
//
// Powered state lives in life: 10 on, 9..1 turning off (one step a frame),
// 0 off, above 10 running down to on. Particles with pflag_powered switch as
// a whole connected body through the property fill and mark the body with
// pflag_skip so that its later members do not act again this frame; the
// others spread the state to the same element at most two pixels a frame.
#include "elements/framework.h"

#include <stddef.h>

#include "render/render_state.h"
#include "sim/element_table.h"
#include "sim/flood_fill.h"
#include "sim/particles.h"

enum { powered_on = 10, powered_turning_off = 9, anim_started = 12, spark_life = 4 };

// What a spark seen by a powered particle leads to.
enum { spark_go_on, spark_became_spark, spark_stop };

static void powered_flood(int x, int y, size_t offset, int32_t value)
{
    sim_flood_property(x, y, (int)offset, &value, 0);
}

static void powered_flood_skip(int i, int x, int y)
{
    uint32_t fl = parts[i].flags | pflag_skip;
    sim_flood_property(x, y, (int)offsetof(particle, flags), &fl, 0);
}

static void powered_count_down(particle *p)
{
    if ((p->type == EL_PPTI || p->type == EL_PPTO) && p->tmp2 > 0 && p->tmp2 != powered_on)
        p->tmp2--;
    else if (p->life > 0 && p->life != powered_on)
        p->life--;
}

// An on ACTV or SWCH next to a fresh spark of a conductor other than PSCN
// and NSCN (which switch it) becomes a spark itself, unless the spark runs
// in INWR whose tmp is 1.
static int powered_become_spark(int i, int x, int y, int c, const particle *n)
{
    particle *p = &parts[i];
    if ((p->type != EL_ACTV && p->type != EL_SWCH) || p->life != powered_on)
        return spark_go_on;
    if (c == EL_INWR && n->tmp == 1)
        return spark_go_on;
    p->ctype = p->type;
    sim_change_type(i, x, y, EL_SPRK);
    p->life = spark_life;
    return spark_became_spark;
}

static int powered_spark_neighbour_form(int i, int x, int y, int c, const particle *n)
{
    particle *p = &parts[i];
    if (c == EL_PSCN) {
        if (p->life <= 9)
            p->life = powered_on;
        return spark_go_on;
    }
    if (c == EL_NSCN) {
        p->life = powered_turning_off;
        return spark_go_on;
    }
    return powered_become_spark(i, x, y, c, n);
}

static int powered_spark_flood_form(int i, int x, int y, int c, const particle *n)
{
    particle *p = &parts[i];
    int t = p->type;
    if ((t == EL_PPTI || t == EL_PPTO) && n->life == 3) {
        if (c == EL_PSCN && p->tmp2 <= 9) {
            powered_flood(x, y, offsetof(particle, tmp2), powered_on);
            powered_flood_skip(i, x, y);
        } else if (c == EL_NSCN && p->tmp2 > 9) {
            powered_flood(x, y, offsetof(particle, tmp2), powered_turning_off);
            powered_flood_skip(i, x, y);
        }
        return spark_go_on;
    }
    if (t == EL_ANIM && n->life == 3) {
        if (c == EL_PSCN && p->life <= 9) {
            powered_flood(x, y, offsetof(particle, life), powered_on);
            powered_flood_skip(i, x, y);
        } else if (c == EL_NSCN && p->life > 9) {
            powered_flood(x, y, offsetof(particle, life), powered_turning_off);
            powered_flood(x, y, offsetof(particle, tmp), 0);
            powered_flood(x, y, offsetof(particle, tmp2), 0);
            powered_flood_skip(i, x, y);
        } else if (c == EL_METL && p->life == powered_on) {
            powered_flood(x, y, offsetof(particle, life), powered_turning_off);
            powered_flood_skip(i, x, y);
        } else if (c == EL_METL && p->life == 0) {
            powered_flood(x, y, offsetof(particle, life), anim_started);
            powered_flood_skip(i, x, y);
            return spark_stop;
        }
        return spark_go_on;
    }
    if (c == EL_PSCN) {
        if (p->life <= 9) {
            powered_flood(x, y, offsetof(particle, life), powered_on);
            powered_flood_skip(i, x, y);
        }
        return spark_go_on;
    }
    if (c == EL_NSCN) {
        if (p->life > 9) {
            powered_flood(x, y, offsetof(particle, life), powered_turning_off);
            powered_flood_skip(i, x, y);
        }
        return spark_go_on;
    }
    return powered_become_spark(i, x, y, c, n);
}

// On follows an on neighbour into turning off; off follows an on neighbour on.
static void powered_follow_neighbour(particle *p, const particle *n)
{
    if (p->life == powered_on && n->life >= 1 && n->life <= 9)
        p->life = powered_turning_off;
    else if (p->life == 0 && n->life == powered_on)
        p->life = powered_on;
}

int elem_powered_update(int i, int x, int y, int, int)
{
    particle *p = &parts[i];
    int t = p->type;
    powered_count_down(p);
    for (int dx = -2; dx <= 2; dx++)
        for (int dy = -2; dy <= 2; dy++) {
            int nx = x + dx, ny = y + dy;
            if ((!dx && !dy) || nx < 0 || nx >= grid_width || ny < 1 || ny >= grid_height)
                continue;
            int32_t w = particle_map[ny][nx];
            int j = map_index(w), tn = map_elem(w);
            if (!w || j >= max_parts)
                continue;
            if ((t == EL_ACTV || t == EL_SWCH) && sim_get_type_between(i, j, EL_INSL) == EL_INSL)
                continue;
            const particle *n = &parts[j];
            if (tn == EL_SPRK && n->life >= 1 && n->life <= 3) {
                int r = (p->flags & pflag_powered) ? powered_spark_flood_form(i, x, y, n->ctype, n)
                                                   : powered_spark_neighbour_form(i, x, y, n->ctype, n);
                if (r == spark_became_spark)
                    return 0;
                if (r == spark_stop)
                    return 1;
            }
            if (tn == t)
                powered_follow_neighbour(p, n);
        }
    return 0;
}

int elem_default_graphics(particle *p, int, int, int *pixel_mode, int *, int *colr, int *colg,
                          int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    if (!elem_valid(p->type))
        return 1;
    uint32_t props = element_table[p->type].properties;
    if (props & prop_radioactive)
        *pixel_mode |= PIX_GLOW;
    if (props & prop_liquid)
        *pixel_mode |= PIX_BLUR;
    if (props & prop_gas) {
        *pixel_mode = (*pixel_mode & ~PIX_PARTICLE_BITS) | PIX_FIRE_BLEND;
        *firer = *colr / 2;
        *fireg = *colg / 2;
        *fireb = *colb / 2;
        *firea = 125;
        *pixel_mode |= PIX_DECO_FIRE;
    }
    return 1;
}

int elem_channel_from_temp(float temp)
{
    float v = (temp - 73.15f) * 0.01f + 1.0f;
    if (!(v >= 0.0f))
        return 0;
    if (v >= 100.0f)
        return 100;
    return (int)v;
}

int elem_is_open_pinv(int32_t word)
{
    int j = map_index(word);
    return map_elem(word) == EL_PINV && j < max_parts && parts[j].life == powered_on;
}

int32_t elem_read_scan_word(int x, int y)
{
    int32_t w = particle_map[y][x];
    return elem_is_open_pinv(w) ? 0 : w;
}

int elem_filter_passes(int ctype, int tmp, int e)
{
    if (!ctype)
        return 1;
    return (e == ctype) != ((tmp & 1) != 0);
}
