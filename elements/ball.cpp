// Moving-solid members. Placeholder until balls move as bodies: members
// behave as plain particles.
#include "elements/ball.h"

int ball_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    return 0;
}
