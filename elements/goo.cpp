// GOO: pressure starts it melting; while it melts it drifts with the air
// until the pass's life countdown removes it.
#include "elements/absorbent.h"

#include "base/util_random.h"

static const float goo_melt_pressure = 1.0f;

int goo_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    int cx = x / cell_size, cy = y / cell_size;
    if (p->life == 0) {
        if (!(pressure_map[cy][cx] > goo_melt_pressure))
            return 0;
        p->life = util_rand() % 80 + 300;
    }
    p->vx += 0.1f * velocity_x_map[cy][cx];
    p->vy += 0.1f * velocity_y_map[cy][cx];
    return 0;
}
