// Moving-solid members: each member of a ball is broken off by strong
// pressure and pushes back on what it bumps into; the averaging of
// sim_update_balls turns those pushes into the bounce and spin of the ball.
#include "elements/ball.h"

#include <math.h>

#include "base/util_random.h"
#include "sim/balls.h"
#include "sim/element_table.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

static const float ball_break_pressure = 10.0f;
static const float ball_spin = -0.00002f;

// The member's offset turned by its ball's rotation.
static void ball_turned_offset(const particle *p, int b, float *wx, float *wy)
{
    float u = p->aux0, v = p->aux1, rot = ball_rotation[b];
    if (u != 0) {
        float r = hypotf(u, v);
        float a = atanf(v / u) + (u < 0 ? 3.14159265358979f : 0.0f) + rot;
        *wx = r * cosf(a);
        *wy = r * sinf(a);
    } else {
        *wx = -v * sinf(rot);
        *wy = v * cosf(rot);
    }
}

// 1 when the occupant of (x, y) stops the member: a particle of another ball
// of the member's element, or another element it may not move onto.
static int ball_contact(const particle *p, int b, int x, int y)
{
    int32_t w = particle_map[y][x];
    if (!w)
        return 0;
    int t = map_elem(w);
    if (t == p->type)
        return parts[map_index(w)].tmp2 != b;
    return sim_eval_move(p->type, x, y, NULL) == 0;
}

int ball_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    int b = p->tmp2;
    if (b < 0 || b >= max_balls)
        return 0;
    float wx = p->aux0, wy = p->aux1;
    if (ball_first[b] == 0) {
        if (util_rand() % 500 == 0) {
            sim_kill_particle(i);
            return 1;
        }
    } else if (msrotation) {
        ball_turned_offset(p, b, &wx, &wy);
    }
    float pressure = pressure_map[y / cell_size][x / cell_size];
    if ((pressure > ball_break_pressure && p->aux0 == 0 && p->aux1 == 0) ||
        pressure < -ball_break_pressure) {
        sim_kill_particle(i);
        return 1;
    }
    if (wy > 0 && y + 1 < grid_height && ball_contact(p, b, x, y + 1)) {
        p->vy -= 2 * wy;
        ball_angle[b] += ball_spin * wx;
    }
    if (wy < 0 && y - 1 >= 0 && ball_contact(p, b, x, y - 1)) {
        p->vy -= 2 * wy;
        ball_angle[b] += ball_spin * wx;
    }
    if (wx > 0 && x + 1 < grid_width && ball_contact(p, b, x + 1, y)) {
        p->vx -= 2 * wx;
        ball_angle[b] += ball_spin * wx;
    }
    if (wx < 0 && x - 1 >= 0 && ball_contact(p, b, x - 1, y)) {
        p->vx -= 2 * wx;
        ball_angle[b] += ball_spin * wx;
    }
    return 0;
}
