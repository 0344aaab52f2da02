// The shields SHLD, SHD2, SHD3 and SHD4, levels 1 to 4 of one family. A
// spark beside a resting shield (life 0) grows SHLD around the spark and may
// raise the shield a level; higher levels regrow shield into gaps, falling
// back to SHD2, and raise their lower neighbours while their life is above
// 3. A level change sets life 7, which the pass counts down (prop_life_dec).
// A shield that changes level during its scan finishes it by the rules of
// the level it started with.
#include "elements/crystals.h"

#include "base/util_random.h"
#include "sim/element_table.h"
#include "sim/particles.h"

enum { shield_rest = 7 };

static int shield_element(int level)
{
    static const int elements[5] = {0, EL_SHLD, EL_SHD2, EL_SHD3, EL_SHD4};
    return elements[level];
}

// A new SHLD at (x, y) when the pixel is free; life 7 unless as_created.
static int shield_grow(int x, int y, int as_created)
{
    if (!crystal_in_scan(x, y) || particle_map[y][x])
        return -1;
    int j = sim_create_particle(create_normal, x, y, EL_SHLD);
    if (j >= 0 && !as_created)
        parts[j].life = shield_rest;
    return j;
}

static void shield_set_level(int i, int x, int y, int level)
{
    sim_change_type(i, x, y, shield_element(level));
    parts[i].life = shield_rest;
}

// The draw to raise the level by a spark (never for SHD4), then SHLD in every
// free pixel around the spark at (sx, sy).
static void shield_spark(int i, int x, int y, int level, int sx, int sy)
{
    static const int range[4] = {200, 200, 3000, 0};
    static const int at_most[4] = {54, 24, 17, 0};
    if (level < 4 && util_rand() % range[level - 1] <= at_most[level - 1])
        shield_set_level(i, x, y, level + 1);
    for (int dx = -1; dx <= 1; dx++)
        for (int dy = -1; dy <= 1; dy++)
            shield_grow(sx + dx, sy + dy, level == 1);
}

// A gap beside the shield at (nx, ny).
static void shield_gap(int i, int x, int y, int level, int nx, int ny)
{
    switch (level) {
    case 2:
        if (parts[i].life > 0)
            shield_grow(nx, ny, 1);
        break;
    case 3:
    case 4:
        if (util_rand() % (level == 3 ? 2500 : 5500) < 1 && shield_grow(nx, ny, 0) >= 0)
            sim_change_type(i, x, y, EL_SHD2);
        break;
    default:
        break;
    }
}

// Another particle j of element tn beside the shield.
static void shield_other(int i, int x, int y, int level, int j, int tn, int nx, int ny)
{
    switch (level) {
    case 1:
        if (tn == EL_SHD3 && util_rand() % 10 <= 3)
            shield_set_level(i, x, y, 2);
        break;
    case 2:
        if (tn == EL_SHD4 && util_rand() % 10 <= 3)
            shield_set_level(i, x, y, 3);
        break;
    case 3:
        if (tn == EL_SHLD && parts[i].life > 3)
            shield_set_level(j, nx, ny, 2);
        break;
    case 4:
        if (tn == EL_SHD2 && parts[i].life > 3)
            shield_set_level(j, nx, ny, 3);
        break;
    default:
        break;
    }
}

static int shield_update(int i, int x, int y, int level)
{
    for (int dx = -1; dx <= 1; dx++)
        for (int dy = -1; dy <= 1; dy++) {
            int nx = x + dx, ny = y + dy;
            if ((dx == 0 && dy == 0) || !crystal_in_scan(nx, ny))
                continue;
            int32_t w = particle_map[ny][nx];
            int tn = map_elem(w);
            if (tn == EL_SPRK) {
                if (parts[i].life == 0)
                    shield_spark(i, x, y, level, nx, ny);
            } else if (!w) {
                shield_gap(i, x, y, level, nx, ny);
            } else {
                shield_other(i, x, y, level, map_index(w), tn, nx, ny);
            }
        }
    return 0;
}

int shld_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    return shield_update(i, x, y, 1);
}

int shd2_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    return shield_update(i, x, y, 2);
}

int shd3_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    return shield_update(i, x, y, 3);
}

int shd4_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    return shield_update(i, x, y, 4);
}
