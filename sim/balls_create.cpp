// Making a moving-solid ball: the centre particle starts a new ball and
// every particle the brush then makes joins it.
#include "sim/balls.h"

#include "sim/drawing.h"
#include "sim/particles.h"

static int ball_clamp_radius(int r)
{
    return r < 0 ? 0 : r > brush_radius_max ? brush_radius_max : r;
}

void sim_create_ball(int x, int y, int rx, int ry, int element)
{
    ball_join_last = 0;
    if (numballs < ball_none) {
        sim_create_particle(create_brush, x, y, element);
        if (ball_join_last) {
            rx = ball_clamp_radius(rx);
            ry = ball_clamp_radius(ry);
            for (int dy = -ry; dy <= ry; dy++)
                for (int dx = -rx; dx <= rx; dx++)
                    if (sim_is_in_brush(dx, dy, rx, ry))
                        sim_create_particle(create_brush, x + dx, y + dy, element);
        }
    }
    ball_join_last = 1;
}
