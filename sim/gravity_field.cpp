// The gravity acting on a pixel: gravity mode plus the Newtonian field.
#include "sim/gravity_field.h"

#include <math.h>
#include <stdlib.h>

#include "base/util_random.h"
#include "sim/gravity/gravity.h"
#include "sim/sim_state.h"

void sim_get_gravity(int x, int y, float g, float factor, float *gx, float *gy)
{
    float fx = 0, fy = 0;
    int cx = x / cell_size, cy = y / cell_size;
    if (grav_x_map && cx >= 0 && cx < cell_cols && cy >= 0 && cy < cell_rows) {
        fx = grav_x_map[cy * cell_cols + cx];
        fy = grav_y_map[cy * cell_cols + cx];
    }
    *gx = factor * fx;
    *gy = factor * fy;
    switch (gravityMode) {
    case 0:
        *gy += g;
        break;
    case 1: {
        // The angle is the raw draw, taken as radians.
        int a = util_rand() % 360;
        *gx -= cosf((float)a);
        *gy -= sinf((float)a);
        break;
    }
    case 2:
        if (x != 306 || y != 192) {
            float dx = (float)(x - 306), dy = (float)(y - 192);
            float r = sqrtf(dx * dx + dy * dy);
            *gx -= g * dx / r;
            *gy -= g * dy / r;
        }
        break;
    default:
        break;
    }
}
