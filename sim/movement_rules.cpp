// Movement rules: what happens when one element moves onto another.
#include "sim/movement_rules.h"

#include "sim/element_table.h"
#include "sim/sim_state.h"

// Minimal rule set until the full movement table is built: energy particles
// pass through GLAS, everything else is blocked by any occupant or wall.
int sim_eval_move(int t, int x, int y, uint32_t *out)
{
    if (!sim_in_grid(x, y) || !elem_valid(t))
        return 0;
    uint32_t w = (uint32_t)particle_map[y][x];
    if (out)
        *out = w;
    int o = map_elem((int32_t)w);
    if (wall_map[y / cell_size][x / cell_size])
        return 0;
    if (!o)
        return 2;
    if (elem_has(t, prop_energy) && elem_has(o, prop_neut_pass | prop_solid) && o == EL_GLAS)
        return 2;
    return 0;
}
