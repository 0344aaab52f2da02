// Stick figures and fighters.
#include "elements/stickman.h"

#include "sim/sim_state.h"

stickman_record stkm_figure;
stickman_record stk2_figure;
stickman_record figh_figures[max_fighters];
uint8_t figh_count;

void stickman_init_legs(stickman_record *r, int i)
{
    float x = (float)sim_round(parts[i].x);
    float y = (float)sim_round(parts[i].y);
    const float offsets[4][2] = {{-1, 6}, {-3, 12}, {1, 6}, {3, 12}};
    for (int k = 0; k < 4; k++) {
        float px = x + offsets[k][0], py = y + offsets[k][1];
        r->legs[k * 4 + 0] = px;
        r->legs[k * 4 + 1] = py;
        r->legs[k * 4 + 2] = px;
        r->legs[k * 4 + 3] = py;
    }
    for (int k = 0; k < 8; k++)
        r->accs[k] = 0;
}
