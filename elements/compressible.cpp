// DEUT and MERC: compressible liquids whose particles merge while they have
// room (capacity above their volume) and split into free neighbour pixels
// when they have too much, so the volume follows the temperature (and for
// DEUT the Newtonian field). A particle stands for 1 + q units, q being
// life (DEUT) or tmp (MERC); merging adds the units, splitting moves one
// unit into a new particle of q 0, sharing moves units: none are made or lost.
#include "elements/absorbent.h"

#include <math.h>
#include <stdint.h>

#include "base/util.h"
#include "base/util_random.h"
#include "sim/element_table.h"
#include "sim/gravity/gravity.h"
#include "sim/particles.h"

// rand() <= this: about one in three.
static const int compress_absorb_draw = 708669587;

void absorb_share(int i, int x, int y, int t, int32_t particle::*field, int picks, int first_only)
{
    int32_t &q = parts[i].*field;
    for (int k = 0; k < picks; k++) {
        int rx = util_rand() % 5 - 2;
        int ry = util_rand() % 5 - 2;
        if ((rx == 0 && ry == 0) || !absorb_in_scan(x + rx, y + ry))
            continue;
        int32_t w = particle_map[y + ry][x + rx];
        if (map_elem(w) != t || q <= 0)
            continue;
        int32_t &other = parts[map_index(w)].*field;
        if (other >= q)
            continue;
        // Wide, as a script may have written any values; the result lies
        // between the two and fits.
        int64_t d = (int64_t)q - other;
        int moved = (int)(d == 1 ? 1 : d / 2);
        other += moved;
        q -= moved;
        if (first_only)
            return;
    }
}

// The particle count a volume may take: 10000 / (T + 1) - 1 with the
// fraction carried up at random. Temperatures outside 0..9999 (a script's)
// count as the nearest bound, one that is not a number as 0.
static int compress_base_capacity(float temp)
{
    float t = util_clamp_float(temp, 0.0f, 9999.0f);
    int base = (int)(10000.0f / (t + 1.0f) - 1.0f);
    int m = (int)t + 1;
    if (util_rand() % m < 10000 % m)
        base++;
    return base;
}

static void compress_update(int i, int x, int y, int t, int32_t particle::*field, int capacity)
{
    particle *p = &parts[i];
    int32_t &q = p->*field;
    if (q < capacity) {
        for (int rx = -1; rx <= 1; rx++)
            for (int ry = -1; ry <= 1; ry++) {
                if ((rx == 0 && ry == 0) || !absorb_in_scan(x + rx, y + ry))
                    continue;
                int32_t w = particle_map[y + ry][x + rx];
                if (map_elem(w) != t || q >= capacity || util_rand() > compress_absorb_draw)
                    continue;
                int j = map_index(w);
                int64_t s = (int64_t)(parts[j].*field) + q;
                if (s < capacity) {
                    q = (int32_t)s + 1;
                    sim_kill_particle(j);
                }
            }
    } else {
        for (int rx = -1; rx <= 1; rx++)
            for (int ry = -1; ry <= 1; ry++) {
                if ((rx == 0 && ry == 0) || !absorb_in_scan(x + rx, y + ry))
                    continue;
                if (particle_map[y + ry][x + rx] || q <= capacity || q <= 0)
                    continue;
                int j = sim_create_particle(create_normal, x + rx, y + ry, t);
                if (j < 0)
                    continue;
                q--;
                parts[j].*field = 0;
                sim_set_temp(j, p->temp);
            }
    }
    absorb_share(i, x, y, t, field, 4, 0);
}

int deut_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    int base = compress_base_capacity(parts[i].temp);
    float gx = 0.0f, gy = 0.0f;
    if (grav_x_map && grav_y_map) {
        int c = (y / cell_size) * cell_cols + x / cell_size;
        gx = grav_x_map[c];
        gy = grav_y_map[c];
    }
    // 1 without a field, rising toward 5 as the field grows.
    float factor = 8.0f / (-fabsf(gx) - fabsf(gy) - 2.0f) + 5.0f;
    if (!(factor >= 1.0f && factor <= 5.0f))
        factor = factor > 5.0f ? 5.0f : 1.0f;
    compress_update(i, x, y, EL_DEUT, &particle::life, (int)(factor * (float)base));
    return 0;
}

int merc_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    compress_update(i, x, y, EL_MERC, &particle::tmp, compress_base_capacity(parts[i].temp));
    return 0;
}
