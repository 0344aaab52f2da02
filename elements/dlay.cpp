// DLAY, the delay line: a PSCN spark starts a countdown of temp - 273.15
// frames that the whole touching line shares; when it runs out each DLAY
// sparks the NSCN within its 5 x 5 square.
#include "elements/electricity.h"

#include <stdint.h>

#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

// A countdown handed between neighbours, kept in int range whatever a
// script wrote.
static int dlay_handed(int64_t life)
{
    return life > INT32_MAX ? INT32_MAX : life < INT32_MIN ? INT32_MIN : (int)life;
}

int dlay_update(int i, int x, int y, int, int)
{
    particle *p = &parts[i];
    int fires = p->life == 1;
    if (p->life > 0)
        p->life--;
    // Keeps the delay within 0..9999 frames.
    if (p->temp >= 10272.15f)
        sim_put_temp(p, 10272.15f);
    if (!(p->temp > 274.15f))
        sim_put_temp(p, 274.15f);
    for (int nx = x - 2; nx <= x + 2; nx++)
        for (int ny = y - 2; ny <= y + 2; ny++) {
            int32_t w = elec_neighbour(x, y, nx, ny);
            int r = map_elem(w), j = map_index(w);
            if (!w || sim_get_type_between(i, j, EL_INSL) == EL_INSL)
                continue;
            particle *n = &parts[j];
            // A neighbour later in the pass is compensated for the decrement still to come.
            int later = j > i;
            if (r == EL_SPRK && n->ctype == EL_PSCN && n->life >= 1 && n->life <= 3 && p->life == 0) {
                p->life = (int)(p->temp - 273.15); // in double: 283.15 K gives 9
            } else if (r == EL_DLAY) {
                if (p->life == 0 && n->life != 0)
                    p->life = dlay_handed((int64_t)n->life - later);
                else if (p->life != 0 && n->life == 0)
                    n->life = dlay_handed((int64_t)p->life + later);
            } else if (r == EL_NSCN && fires) {
                sim_create_particle(create_normal, nx, ny, EL_SPRK);
            }
        }
    return 0;
}
