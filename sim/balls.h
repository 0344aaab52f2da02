// Moving-solid balls: the per-ball tables shared by creation and the ball update.
#ifndef GROVIX_SIM_BALLS_H
#define GROVIX_SIM_BALLS_H

#include <stdint.h>

enum { max_balls = 256, ball_none = 255 };

extern int32_t ball_first[max_balls];   // index + 1 of the ball's first member, 0 = none
extern int32_t ball_members[max_balls];
extern float ball_vx[max_balls];
extern float ball_vy[max_balls];
extern float ball_rotation[max_balls];
extern float ball_angle[max_balls];
extern int32_t numballs;
extern int32_t ball_join_last;          // 1: brush-made members join the newest ball

// 1 when n names a ball that still has its first member.
int sim_ball_exists(int n);

// Moves and turns every ball by its members' summed velocities; called by the
// frame update after the particle pass, does nothing while not running.
void sim_update_balls(void);

// A new ball of moving-solid element `element` filling the brush at (x, y);
// refused while 255 balls exist.
void sim_create_ball(int x, int y, int rx, int ry, int element);

#endif
