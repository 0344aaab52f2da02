// WIFI, the wireless transmitter: every WIFI on one channel (set by its
// temperature) receives what any of them sends. A spark beside one feeds its
// channel during this frame; the channel is active in the next, when each
// WIFI on it sparks the PSCN, NSCN and INWR beside it.
#include "elements/electricity.h"

#include <stdint.h>

#include "elements/side_tables.h"
#include "elements/spark.h"
#include "sim/element_table.h"
#include "sim/sim_state.h"

// The difference of the two floats is exact, and the product lies at least
// 2^-46 from any whole channel, more than double rounding can move it: the
// sse build's extended arithmetic and the sse2 build's double truncate alike.
int wifi_channel(float temp)
{
    double v = ((double)temp - (double)73.15f) * (double)0.01f + 1.0;
    if (!(v >= 0.0))
        return 0;
    if (v >= 100.0)
        return 100;
    return (int)v;
}

int wifi_update(int i, int x, int y, int, int)
{
    particle *p = &parts[i];
    p->tmp = wifi_channel(p->temp);
    wireless_channel *c = &wireless_channels[p->tmp];
    for (int nx = x - 1; nx <= x + 1; nx++)
        for (int ny = y - 1; ny <= y + 1; ny++) {
            int32_t w = elec_neighbour(x, y, nx, ny);
            if (!w)
                continue;
            int r = map_elem(w), j = map_index(w);
            const particle *n = &parts[j];
            if (!c->active) {
                if (r == EL_SPRK && n->ctype != EL_NSCN && n->life >= 3) {
                    c->next = 1;
                    wireless_activity = 2;
                }
            } else if ((r == EL_PSCN || r == EL_NSCN || r == EL_INWR) && n->life == 0) {
                sprk_ignite(j, nx, ny);
            }
        }
    return 0;
}
