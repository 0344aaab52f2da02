// Moving-solid update after the particle pass. Placeholder until balls move
// as bodies: the members' velocity sums of this frame are dropped.
#include "sim/balls.h"

#include <string.h>

#include "sim/frame_update.h"

void sim_update_balls(void)
{
    if (!sim_is_running() || numballs == 0)
        return;
    memset(ball_vx, 0, sizeof(ball_vx));
    memset(ball_vy, 0, sizeof(ball_vy));
}
