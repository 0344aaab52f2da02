// Moving-solid update after the particle pass: each ball takes its
// members' mean velocity plus a downward pull, and every member is placed
// at its offset from the ball's first particle, turned by the ball's
// rotation. Members that have left the live area are removed.
#include "sim/balls.h"

#include <math.h>
#include <string.h>

#include "sim/element_table.h"
#include "sim/frame_update.h"
#include "sim/particles.h"

static const float ball_pull = 0.2f;
static const float ball_two_pi = 6.28318530717958647692f;

static float ball_cos[max_balls], ball_sin[max_balls];

static void ball_average(int count)
{
    for (int b = 0; b < count; b++) {
        if (ball_members[b] < 1) {
            ball_cos[b] = cosf(ball_rotation[b]);
            ball_sin[b] = sinf(ball_rotation[b]);
            continue;
        }
        ball_vx[b] /= (float)ball_members[b];
        ball_vy[b] = ball_vy[b] / (float)ball_members[b] + ball_pull;
        float r = 0;
        if (msrotation) {
            r = ball_angle[b];
            if (r > ball_two_pi)
                r -= ball_two_pi;
            else if (r < -ball_two_pi)
                r += ball_two_pi;
        }
        ball_rotation[b] = r;
        ball_cos[b] = cosf(r);
        ball_sin[b] = sinf(r);
    }
}

static void ball_place_member(int i, int b)
{
    particle *p = &parts[i];
    int first = ball_first[b] - 1;
    if (first >= 0 && first < max_parts) {
        float u = p->aux0, v = p->aux1;
        if (u != 0 || v != 0) {
            float c = ball_cos[b], s = ball_sin[b];
            const particle *f = &parts[first];
            sim_move_particle(i, sim_round(p->x), sim_round(p->y), f->x + u * c - v * s,
                              f->y + u * s + v * c);
        }
        p->vx = ball_vx[b];
        p->vy = ball_vy[b];
    }
    if (p->x < grid_margin || p->x >= grid_width - grid_margin || p->y < grid_margin ||
        p->y >= grid_height - grid_margin)
        sim_kill_particle(i);
}

void sim_update_balls(void)
{
    if (!sim_is_running() || numballs == 0)
        return;
    int count = numballs < 0 ? 0 : numballs > max_balls ? max_balls : numballs;
    ball_average(count);
    for (int i = 0; i <= last_index; i++) {
        int t = parts[i].type;
        int b = parts[i].tmp2;
        if (b >= 0 && b < max_balls && elem_has(t, prop_moving_solid))
            ball_place_member(i, b);
    }
    memset(ball_vx, 0, sizeof(ball_vx[0]) * count);
    memset(ball_vy, 0, sizeof(ball_vy[0]) * count);
}
