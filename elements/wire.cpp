// WIRE, a three-state wire in the manner of WireWorld: tmp is the state
// (0 conductor, 1 electron head, 2 electron tail), ctype the next state.
// The pass latches ctype into tmp for every wire at once at the top of the
// next pass, so all wires change state together.
#include "elements/electricity.h"

#include <stdint.h>

#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

enum { wire_conductor = 0, wire_head = 1, wire_tail = 2 };

int wire_update(int i, int x, int y, int, int)
{
    particle *p = &parts[i];
    p->ctype = wire_conductor;
    if (p->tmp == wire_head)
        p->ctype = wire_tail;
    else if (p->tmp == wire_tail)
        p->ctype = wire_conductor;
    int heads = 0;
    for (int nx = x - 1; nx <= x + 1; nx++)
        for (int ny = y - 1; ny <= y + 1; ny++) {
            int32_t w = elec_neighbour(x, y, nx, ny);
            if (!w)
                continue;
            int r = map_elem(w), j = map_index(w);
            const particle *n = &parts[j];
            if (r == EL_SPRK && n->ctype == EL_PSCN && n->life == 3) {
                p->ctype = wire_head;
                return 0;
            }
            if (r == EL_NSCN && p->tmp == wire_head)
                sim_create_particle(create_normal, nx, ny, EL_SPRK);
            if (r == EL_WIRE && n->tmp == wire_head && p->tmp == wire_conductor)
                heads++;
        }
    if (heads == 1 || heads == 2)
        p->ctype = wire_head;
    return 0;
}
