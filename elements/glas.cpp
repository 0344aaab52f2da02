// GLAS breaks into BGLA when the pressure of its cell changes by more than
// 0.25 between two frames (aux0 the previous pressure, aux1 the current).
#include "elements/crystals.h"

#include "sim/element_table.h"
#include "sim/particles.h"

static const float glas_break_change = 0.25f;

int glas_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    p->aux0 = p->aux1;
    p->aux1 = crystal_pressure(x, y);
    float d = p->aux1 - p->aux0;
    if (d > glas_break_change || d < -glas_break_change)
        sim_change_type(i, x, y, EL_BGLA);
    return 0;
}
