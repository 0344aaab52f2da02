// Oxygen feeds flames and burns with them; under extreme heat, pressure and
// gravity it fuses into BRMT with a burst of neutrons, light and plasma.
#include "elements/burning.h"

#include <math.h>
#include <stdlib.h>

#include "base/util_random.h"
#include "sim/element_table.h"
#include "sim/gravity/gravity.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

// Each update first scans the 5x5 block around the pixel for flames, which heat up and turn the
// oxygen into FIRE, and then tests for fusion. Fusion needs temperature, pressure and gravity all
// strictly above these limits, and replaces the particle in its own slot.
static const float fusion_temp = 9973.15f;
static const float fusion_pressure = 250.0f;
static const float fusion_gravity = 20.0f;
static const float fusion_product_temp = 15000.0f;
static const float hydrogen_flame_temp = 3473.0f;

// 0..100 kelvin of extra heat.
static float oxyg_heat_draw(void)
{
    return (float)(util_rand() / 21474836);
}

static float oxyg_cell_gravity(int x, int y)
{
    // Without gravity maps the result is 0, which can never exceed fusion_gravity, so fusion stays
    // off.
    if (!grav_x_map || !grav_y_map)
        return 0;
    int c = (y / cell_size) * cell_cols + x / cell_size;
    // Adds magnitudes, so opposite signs don't cancel: -12 and 9 give 21, just over the limit of
    // 20.
    return fabsf(grav_x_map[c]) + fabsf(grav_y_map[c]);
}

static void oxyg_fuse(int i, int x, int y)
{
    sim_create_particle(i, x, y, EL_BRMT);
    static const int products[3] = {EL_NEUT, EL_PHOT, EL_PLSM};
    for (int k = 0; k < 3; k++) {
        int ax, ay;
        burn_random_adjacent(x, y, &ax, &ay);
        int n = sim_create_particle(create_unchecked, ax, ay, products[k]);
        // A product that could not be created is skipped; the others still appear.
        if (n < 0)
            continue;
        sim_set_temp(n, fusion_product_temp);
        if (products[k] == EL_PLSM)
            parts[n].tmp |= 1;
    }
    sim_set_temp(i, fusion_product_temp);
    *burn_cell_pressure(x, y) += 300.0f;
}

int oxyg_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    for (int nx = x - 2; nx <= x + 2; nx++)
        for (int ny = y - 2; ny <= y + 2; ny++) {
            int j, tn;
            if ((nx == x && ny == y) || !burn_neighbour(nx, ny, &j, &tn))
                continue;
            // PLSM with tmp bit 0 set does not ignite oxygen; oxyg_fuse sets that bit on its own
            // plasma.
            if (tn != EL_FIRE && !(tn == EL_PLSM && !(parts[j].tmp & 1)))
                continue;
            if (tn == EL_FIRE) {
                particle *f = &parts[j];
                sim_put_temp(f, f->temp + oxyg_heat_draw());
                // A flame with tmp bit 0 set ends at this fixed temperature, replacing the random
                // gain just added.
                if (f->tmp & 1)
                    sim_put_temp(f, hydrogen_flame_temp);
                f->tmp |= 2;
            }
            sim_create_particle(i, x, y, EL_FIRE);
            sim_set_temp(i, parts[i].temp + oxyg_heat_draw());
            parts[i].tmp |= 2;
        }
    particle *p = &parts[i];
    // The random draw comes last, so it is made only once all three limits are passed; one in five
    // then fuses.
    if (p->temp > fusion_temp && *burn_cell_pressure(x, y) > fusion_pressure &&
        oxyg_cell_gravity(x, y) > fusion_gravity && util_rand() % 5 == 0)
        oxyg_fuse(i, x, y);
    return 0;
}
