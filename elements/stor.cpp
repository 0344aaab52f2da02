// STOR: holds one particle as element, life, temp, tmp and ctype in its own
// fields (tmp, tmp2, temp, aux0, aux1: the pipes' store layout) and
// recreates it when a PSCN spark arrives.
#include "elements/ray_devices.h"

#include "base/util.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

// aux0 and aux1 come back from saves and scripts as any float.
static int stor_float_to_int(float v)
{
    return (int)util_clamp_float(v, -2147483520.0f, 2147483520.0f);
}

void stor_release(int i, int x, int y)
{
    particle *s = &parts[i];
    int t = s->tmp;
    if (t < 1 || t >= element_count)
        return;
    static const int dys[3] = {1, 0, -1};
    static const int dxs[3] = {0, 1, -1};
    for (int a = 0; a < 3; a++)
        for (int b = 0; b < 3; b++) {
            int j = sim_create_particle(create_normal, x + dxs[b], y + dys[a], t);
            if (j < 0)
                continue;
            particle *q = &parts[j];
            sim_put_temp(q, s->temp);
            // A fighter keeps the record its creation gave it: the stored
            // number may belong to another fighter by now.
            if (t != EL_FIGH)
                q->tmp = stor_float_to_int(s->aux0);
            q->life = s->tmp2;
            q->ctype = stor_float_to_int(s->aux1);
            s->tmp = 0;
            s->life = 10;
            return;
        }
}

int stor_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *s = &parts[i];
    if (s->life > 0 && s->tmp == 0)
        s->life--;
    for (int nx = x - 2; nx <= x + 2; nx++)
        for (int ny = y - 2; ny <= y + 2; ny++) {
            if ((nx == x && ny == y) || nx < 0 || nx >= grid_width || ny < 1 || ny >= grid_height)
                continue;
            int32_t w = particle_map[ny][nx];
            int r = map_elem(w);
            if (!r || !elem_valid(r))
                continue;
            int j = map_index(w);
            particle *n = &parts[j];
            if (s->tmp == 0 && s->life == 0) {
                if (r != EL_STOR && !elem_has(r, prop_solid) && (s->ctype == 0 || s->ctype == r)) {
                    s->tmp = r;
                    sim_put_temp(s, n->temp);
                    s->tmp2 = n->life;
                    s->aux0 = (float)n->tmp;
                    s->aux1 = (float)n->ctype;
                    sim_kill_particle(j);
                }
            } else if (s->tmp != 0 && r == EL_SPRK && n->ctype == EL_PSCN && n->life >= 1 && n->life <= 3) {
                stor_release(i, x, y);
            }
        }
    return 0;
}
