// ARAY: a fresh spark beside a ready emitter casts a ray straight away from
// it. A normal ray lays BRAY to the first obstacle and sparks it; an
// erasing ray (from a PSCN spark) clears old rays and stores and leaves a
// two-frame trace.
#include "elements/ray_devices.h"

#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

enum { bray_ray = 0, bray_collision = 1, bray_erasing = 2 };

// What a ray of either kind runs through untouched.
static int aray_passes(const particle *o)
{
    switch (o->type) {
    case EL_INWR:
    case EL_ARAY:
    case EL_WIFI:
        return 1;
    case EL_SPRK:
        return o->ctype == EL_INWR;
    case EL_SWCH:
        return o->life >= 10;
    default:
        return 0;
    }
}

// One pixel of an erasing ray; 1 when the ray goes on.
static int aray_erase(particle *o)
{
    if (o->type == EL_BRAY) {
        o->life = 1;
        return 1;
    }
    if (o->type == EL_STOR) {
        o->tmp = 0;
        o->life = 0;
        return 1;
    }
    return o->type == EL_FILT || aray_passes(o);
}

// One occupied pixel of a normal ray; 1 when the ray goes on. *colour is
// the ray's colour, changed by FILT.
static int aray_hit(int j, int px, int py, int first, int inst, int *colour)
{
    particle *o = &parts[j];
    switch (o->type) {
    case EL_BRAY:
        if (o->tmp == bray_ray) {
            if (!first) {
                o->life = 1020;
                o->tmp = bray_collision;
                if (o->ctype == 0)
                    o->ctype = *colour;
            }
            return 0;
        }
        if (o->tmp == bray_collision) {
            o->life = 1020;
            return 1;
        }
        break;
    case EL_FILT:
        *colour = o->ctype;
        return 1;
    case EL_STOR:
        if (o->tmp == 0)
            o->life = 10;
        else
            stor_release(j, px, py);
        return 1;
    default:
        if (aray_passes(o))
            return 1;
        break;
    }
    if (!first)
        sim_create_particle(create_normal, px, py, EL_SPRK);
    if (!inst)
        return 0;
    int32_t w = particle_map[py][px];
    const particle *now = &parts[map_index(w)];
    return map_elem(w) == EL_SPRK && elem_has(now->ctype, prop_conducts);
}

static void aray_cast(int i, int x, int y, int dx, int dy, int spark, int *colour)
{
    int erasing = spark == EL_PSCN, inst = spark == EL_INST;
    float temp = parts[i].temp;
    for (int k = 1;; k++) {
        int px = x + k * dx, py = y + k * dy;
        if (!sim_in_grid(px, py))
            return;
        int32_t w = particle_map[py][px];
        if (!w) {
            int j = sim_create_particle(create_normal, px, py, EL_BRAY);
            if (j >= 0) {
                if (erasing) {
                    parts[j].tmp = bray_erasing;
                    parts[j].life = 2;
                } else {
                    parts[j].ctype = *colour;
                }
                sim_set_temp(j, temp);
            }
            continue;
        }
        if (!elem_valid(map_elem(w)))
            return;
        int go_on = erasing ? aray_erase(&parts[map_index(w)])
                            : aray_hit(map_index(w), px, py, k == 1, inst, colour);
        if (!go_on)
            return;
    }
}

int aray_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    if (parts[i].life != 0)
        return 0;
    int colour = 0;
    for (int nx = x - 1; nx <= x + 1; nx++)
        for (int ny = y - 1; ny <= y + 1; ny++) {
            if ((nx == x && ny == y) || nx < 0 || nx >= grid_width || ny < 1 || ny >= grid_height)
                continue;
            int32_t w = particle_map[ny][nx];
            if (map_elem(w) != EL_SPRK)
                continue;
            const particle *s = &parts[map_index(w)];
            if (s->life == 3)
                aray_cast(i, x, y, x - nx, y - ny, s->ctype, &colour);
        }
    return 0;
}
