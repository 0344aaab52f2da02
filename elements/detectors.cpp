// DTEC and TSNS: a detector triggered in one frame (an element, or a
// temperature at or above its own, within range tmp2) sparks the conductors
// round it in the next.
#include "elements/electricity.h"

#include <stdint.h>

#include "elements/spark.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

enum { detector_range_max = 25 };

int elem_in_radius(int range, int dx, int dy)
{
    double a = range, b = dx, c = dy;
    return (c * a) * (c * a) + (b * a) * (b * a) <= a * a * a * a;
}

// What a detector sparks: conductors other than the liquids, the
// semiconductors and INWR.
static int detector_sparks(int e)
{
    switch (e) {
    case EL_SLTW: case EL_WATR: case EL_PTCT: case EL_NTCT: case EL_INWR:
        return 0;
    default:
        return elem_has(e, prop_conducts);
    }
}

static void detector_spark_round(int i, int x, int y, int range)
{
    for (int nx = x - 2; nx <= x + 2; nx++)
        for (int ny = y - 2; ny <= y + 2; ny++) {
            if ((nx == x && ny == y) || nx < 0 || nx >= grid_width || ny < 1 || ny >= grid_height)
                continue;
            int32_t w = particle_map[ny][nx];
            if (!w)
                w = energy_map[ny][nx];
            int e = map_elem(w), j = map_index(w);
            if (!w || j >= max_parts || !detector_sparks(e) || parts[j].life != 0)
                continue;
            if (sim_get_type_between(i, j, EL_INSL) == EL_INSL || !elem_in_radius(range, nx - x, ny - y))
                continue;
            sprk_ignite(j, nx, ny);
        }
}

static int dtec_matches(const particle *d, const particle *q)
{
    return q->type == d->ctype && (d->ctype != EL_LIFE || q->tmp == d->tmp);
}

static int tsns_matches(const particle *d, const particle *q)
{
    return q->type != EL_TSNS && q->temp >= d->temp;
}

// The shared update: spark when triggered last frame, then look again.
static void detector_update(int i, int x, int y, int (*matches)(const particle *, const particle *))
{
    particle *p = &parts[i];
    if (p->tmp2 > detector_range_max)
        p->tmp2 = detector_range_max;
    int r = p->tmp2;
    if (p->life != 0) {
        p->life = 0;
        detector_spark_round(i, x, y, r);
    }
    // A negative range detects nothing.
    if (r < 0)
        return;
    for (int nx = x - r; nx <= x + r; nx++) {
        if (nx < 0 || nx >= grid_width)
            continue;
        for (int ny = y - r; ny <= y + r; ny++) {
            if ((nx == x && ny == y) || ny < 1 || ny >= grid_height)
                continue;
            int32_t w = particle_map[ny][nx];
            int j = map_index(w);
            if (w && j < max_parts && matches(p, &parts[j]))
                p->life = 1;
        }
    }
}

int dtec_update(int i, int x, int y, int, int)
{
    detector_update(i, x, y, dtec_matches);
    return 0;
}

int tsns_update(int i, int x, int y, int, int)
{
    detector_update(i, x, y, tsns_matches);
    return 0;
}
