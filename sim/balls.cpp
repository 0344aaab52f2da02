// Moving-solid ball tables.
#include "sim/balls.h"

#include "sim/element_table.h"

// Storage for the tables indexed by ball number, with a lookup that checks the range before
// reading ball_first.
int32_t ball_first[max_balls];
int32_t ball_members[max_balls];
float ball_vx[max_balls];
float ball_vy[max_balls];
float ball_rotation[max_balls];
float ball_angle[max_balls];
int32_t numballs;
int32_t ball_join_last = 1;

int sim_ball_exists(int n)
{
    return n >= 0 && n < max_balls && ball_first[n] != 0;
}
