// Making a moving-solid ball. Placeholder until balls are made as bodies:
// the brush draws the element as it draws any other.
#include "sim/balls.h"

#include "sim/drawing.h"

void sim_create_ball(int x, int y, int rx, int ry, int element)
{
    sim_draw_brush(x, y, rx, ry, element, sim_get_draw_mode(), 1);
}
