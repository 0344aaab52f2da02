// The virus in its three states (VIRS liquid, VRSS solid, VRSG gas): it
// infects what it touches, remembering the victim's element in tmp2, dies
// when its life (aux1) runs out, and while being cured (aux0 counting down)
// neither infects nor dies; a finished cure gives back the old element.
#include "elements/living.h"

#include "base/util.h"
#include "base/util_random.h"
#include "elements/framework.h"
#include "sim/element_table.h"
#include "sim/particles.h"

static const float virs_solid_below = 305.0f;
static const float virs_gas_above = 673.0f;

// The whole part of a count; a script may have written any float there.
static int virs_whole(float v)
{
    return (int)util_clamp_float(v, -1e9f, 1e9f);
}

static int virs_is_virus(int t)
{
    return t == EL_VIRS || t == EL_VRSS || t == EL_VRSG;
}

static void virs_infect(particle *p, int j, int tn, int nx, int ny)
{
    particle *n = &parts[j];
    n->aux0 = 0;
    n->tmp2 = tn;
    n->aux1 = (float)(virs_whole(p->aux1) + (util_rand() % 3 > 0 ? 1 : 0));
    int t = n->temp < virs_solid_below ? EL_VRSS : (n->temp > virs_gas_above ? EL_VRSG : EL_VIRS);
    sim_change_type(j, nx, ny, t);
}

static void virs_neighbour(particle *p, int nx, int ny)
{
    int32_t w = elem_read_scan_word(nx, ny);
    int tn = map_elem(w);
    if (!tn || !elem_valid(tn))
        return;
    int j = map_index(w);
    if (virs_is_virus(tn) && parts[j].aux0 != 0) {
        // The cure spreads, one or two steps longer.
        if (p->aux0 == 0)
            p->aux0 = (float)(virs_whole(parts[j].aux0) + 1 + (util_rand() % 6 > 0 ? 1 : 0));
        return;
    }
    if (p->aux0 != 0 || virs_is_virus(tn))
        return;
    if (tn == EL_CURE) {
        p->aux0 = 10;
        if (util_rand() % 10 == 0)
            sim_kill_particle(j);
    } else if (!elem_has(tn, prop_indestructible) && util_rand() % 50 == 0) {
        virs_infect(p, j, tn, nx, ny);
    }
}

int virs_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    if (p->aux0 != 0 && util_rand() % 2 == 1) {
        p->aux0 -= 1;
        // Below 0 too: a script's fraction or negative count still ends.
        if (p->aux0 <= 0) {
            sim_change_type(i, x, y, p->tmp2);
            p->aux0 = 0;
            p->tmp2 = 0;
            p->aux1 = 0;
            return 0;
        }
    }
    if (p->aux1 <= 0) {
        if (p->aux0 == 0) {
            sim_kill_particle(i);
            return 1;
        }
    } else if (util_rand() % 15 == 0) {
        p->aux1 -= 1;
    }
    for (int rx = -2; rx <= 2; rx++)
        for (int ry = -2; ry <= 2; ry++)
            if ((rx != 0 || ry != 0) && living_in_scan(x + rx, y + ry))
                virs_neighbour(p, x + rx, y + ry);
    return 0;
}
