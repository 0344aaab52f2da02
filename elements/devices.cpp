// PUMP, GPMP and PWHT. PUMP and GPMP read their setting from their own
// temperature in degrees Celsius and keep that temperature where the setting
// stays within the pressure field's -256..256.
//
// PWHT writes one field of every particle of the body resting on it. The
// element field is never written raw: the body is retyped particle by
// particle through sim_change_type, so figure, SOAP, ball and frames state
// goes with the old element. Temperatures it writes stay in 0..9999.
#include "elements/devices.h"

#include <stddef.h>
#include <string.h>

#include "base/util.h"
#include "sim/element_table.h"
#include "sim/flood_fill.h"
#include "sim/gravity/gravity.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

enum { powered_on = 10 };

static const float celsius_zero = 273.15f;
static const float setting_limit = 256.0f;
static const float pump_rate = 0.1f;
static const float gpmp_scale = 0.2f;
static const float max_temp = 9999.0f;

static int device_on(const particle *p)
{
    return p->life >= powered_on;
}

// -1 when the temperature was at or below the lowest setting, 1 at or above
// the highest, 0 inside; the temperature is brought back to the limit. One
// that is not a number (a script's doing) would spread through the air
// field, so it becomes the zero setting.
static int device_limit_temp(particle *p)
{
    const float high = celsius_zero + setting_limit, low = celsius_zero - setting_limit;
    if (p->temp >= high) {
        sim_put_temp(p, high);
        return 1;
    }
    if (p->temp <= low) {
        sim_put_temp(p, low);
        return -1;
    }
    if (p->temp != p->temp)
        sim_put_temp(p, celsius_zero);
    return 0;
}

int pump_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    if (!device_on(p))
        return 0;
    device_limit_temp(p);
    static const int offsets[5][2] = {{0, -1}, {-1, 0}, {0, 0}, {1, 0}, {0, 1}};
    int cx = x / cell_size, cy = y / cell_size;
    float target = p->temp - celsius_zero;
    for (const auto &o : offsets) {
        int px = x + o[0], py = y + o[1];
        if (px < 4 || px > 607 || py < 5 || py > 379)
            continue;
        float *cell = &pressure_map[cy + o[1]][cx + o[0]];
        *cell += pump_rate * (target - *cell);
    }
    return 0;
}

int gpmp_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    if (!device_on(p))
        return 0;
    int limit = device_limit_temp(p);
    float g = limit ? (float)limit * setting_limit * gpmp_scale : (p->temp - celsius_zero) * gpmp_scale;
    if (grav_mass_map)
        grav_mass_map[(y / cell_size) * cell_cols + x / cell_size] = g;
    return 0;
}

// One field write over the body; see pwht_flood_field.
struct pwht_write {
    int offset;
    const void *value;
    int format;
};

static void pwht_write_field(int j, int x, int y, void *ctx)
{
    const pwht_write *w = (const pwht_write *)ctx;
    if (sim_set_property_at(x, y, w->offset, w->value, w->format) < 0)
        return;
    if (w->offset == (int)offsetof(particle, temp))
        sim_set_temp(j, util_clamp_float(parts[j].temp, 0.0f, max_temp));
}

static void pwht_retype(int j, int x, int y, void *ctx)
{
    int t = *(const int *)ctx;
    if (t == 0)
        sim_kill_particle(j);
    else if (parts[j].type != t) // retyping drops side state: keep what stays
        sim_change_type(j, x, y, t);
}

// The element a type write would give: -1 when it names no element that a
// body of loose particles may become (figures need their own records).
static int pwht_type_from(const void *value, int format)
{
    int32_t t;
    if (format == 2) {
        float f;
        memcpy(&f, value, 4);
        if (!(f >= 0.0f && f < (float)element_count))
            return -1;
        t = (int32_t)f;
    } else if (format == 1) {
        t = *(const unsigned char *)value;
    } else if (format == 0) {
        memcpy(&t, value, 4);
    } else {
        return -1;
    }
    if (t == 0)
        return 0;
    if (t < 0 || t >= element_count || !element_table[t].enabled)
        return -1;
    if (t == EL_STKM || t == EL_STK2 || t == EL_FIGH)
        return -1;
    return t;
}

int pwht_flood_field(int i, int x, int y)
{
    static const int fields[] = {
        offsetof(particle, type), offsetof(particle, life), offsetof(particle, ctype),
        offsetof(particle, temp), offsetof(particle, tmp),  offsetof(particle, tmp2),
        offsetof(particle, vy),   offsetof(particle, vx),   offsetof(particle, x),
        offsetof(particle, y),    offsetof(particle, dcolour), offsetof(particle, flags),
    };
    particle *p = &parts[i];
    int selector = p->tmp2;
    int offset;
    if (p->ctype >= 0 && p->ctype < (int)(sizeof(fields) / sizeof(fields[0]))) {
        offset = fields[p->ctype];
    } else {
        p->ctype = 0;
        p->tmp2 = 0;
        offset = offsetof(particle, dcolour);
    }
    float temp = util_clamp_float(p->temp, 0.0f, max_temp);
    const void *value = &p->tmp;
    int format = selector;
    if (selector == 2) {
        value = &temp;
    } else if (selector == 3) {
        value = &p->dcolour;
        format = 0;
    }
    if (format < 0 || format > 2)
        return 0;
    if (offset == (int)offsetof(particle, type)) {
        int t = pwht_type_from(value, format);
        if (t >= 0)
            sim_flood_visit(x, y - 1, pwht_retype, &t);
        return 0;
    }
    pwht_write w = {offset, value, format};
    sim_flood_visit(x, y - 1, pwht_write_field, &w);
    return 0;
}

int pwht_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    if (!device_on(p))
        return 0;
    int above = map_elem(particle_map[y - 1][x]);
    if (above == EL_PWHT) {
        for (int nx = x - 1; nx <= x + 1; nx++)
            for (int ny = y - 1; ny <= y + 1; ny++) {
                int32_t w = particle_map[ny][nx];
                if (!map_elem(w))
                    w = energy_map[ny][nx];
                if (map_elem(w) == EL_PWHT)
                    sim_kill_particle(map_index(w));
            }
        return 1;
    }
    if (!above)
        return 0;
    if (p->ctype == 0 && p->tmp2 == 0) {
        float temp = util_clamp_float(p->temp, 0.0f, max_temp);
        sim_flood_property(x, y - 1, (int)offsetof(particle, temp), &temp, 2);
        return 0;
    }
    return pwht_flood_field(i, x, y);
}
