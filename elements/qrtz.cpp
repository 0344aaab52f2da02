// QRTZ and PQRT. Quartz cracks into powder when the pressure of its cell
// jumps by more than temp / 60 in a frame. Both absorb salt water into a
// growth budget (ctype; -1 once they stop growing), spend it on new QRTZ
// crystals around them and share it with their own kind.
#include "elements/crystals.h"

#include "base/util_random.h"
#include "sim/element_table.h"
#include "sim/particles.h"

enum {
    qrtz_dead = -1,
    qrtz_grow_tries = 5,
    qrtz_share_tries = 9,
};

// Returns the new crystal, -1 when none of the tries found a free pixel.
static int qrtz_grow(int x, int y)
{
    for (int k = 0; k < qrtz_grow_tries; k++) {
        int dx = util_rand() % 3 - 1;
        int dy = util_rand() % 3 - 1;
        int nx = x + dx, ny = y + dy;
        if ((dx == 0 && dy == 0) || !crystal_in_scan(nx, ny) || particle_map[ny][nx])
            continue;
        int j = sim_create_particle(create_normal, nx, ny, EL_QRTZ);
        if (j >= 0)
            return j;
    }
    return -1;
}

// Moves budget to a poorer crystal of element t nearby.
static void qrtz_share(particle *p, int x, int y, int t)
{
    for (int k = 0; k < qrtz_share_tries; k++) {
        int dx = util_rand() % 5 - 2;
        int dy = util_rand() % 5 - 2;
        int nx = x + dx, ny = y + dy;
        if ((dx == 0 && dy == 0) || !crystal_in_scan(nx, ny))
            continue;
        int32_t w = particle_map[ny][nx];
        if (map_elem(w) != t)
            continue;
        particle *n = &parts[map_index(w)];
        if (n->ctype < 0 || n->ctype >= p->ctype)
            continue;
        int d = p->ctype - n->ctype;
        int moved = d == 1 ? 1 : d / 2;
        n->ctype += moved;
        p->ctype -= moved;
        return;
    }
}

int qrtz_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    int t0 = p->type;
    if (t0 == EL_QRTZ) {
        p->aux0 = p->aux1;
        p->aux1 = crystal_pressure(x, y);
        float d = p->aux1 - p->aux0;
        float limit = p->temp * 0.33333334f * 0.05f;
        if (d > limit || d < -limit)
            sim_change_type(i, x, y, EL_PQRT);
    }
    if (p->ctype == qrtz_dead)
        return 0;
    for (int dx = -2; dx <= 2; dx++)
        for (int dy = -2; dy <= 2; dy++) {
            int nx = x + dx, ny = y + dy;
            if ((dx == 0 && dy == 0) || !crystal_in_scan(nx, ny))
                continue;
            int32_t w = particle_map[ny][nx];
            if (map_elem(w) == EL_SLTW && util_rand() % 2500 < 1) {
                sim_kill_particle(map_index(w));
                p->ctype++;
            }
        }
    if (p->ctype <= 0)
        return 0;
    int j = qrtz_grow(x, y);
    if (j >= 0) {
        p->ctype--;
        parts[j].tmp = p->tmp;
        if (util_rand() % 10 >= 5) {
            if (p->ctype == 0 && util_rand() % 15 < 1) {
                p->ctype = qrtz_dead;
                return 0;
            }
        } else {
            parts[j].ctype = qrtz_dead;
        }
    }
    if (p->ctype <= 0)
        return 0;
    qrtz_share(p, x, y, t0);
    return 0;
}
