// Radioactive matter that reacts through the pressure of its cell:
// plutonium decays into neutrons under compression, uranium heats up, and
// the isotopes decay into photons under suction.
#include "elements/energy.h"

#include "base/util.h"
#include "base/util_random.h"
#include "elements/burning.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

static const float isoz_speed_unit = 0.007874016f; // 1/127

int plut_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    if (util_rand() % 100 == 0 && util_rand() % 1000 < burn_pressure_int(x, y, 5.0f))
        sim_create_particle(i, x, y, EL_NEUT);
    return 0;
}

int uran_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    float p = *burn_cell_pressure(x, y);
    if (!legacyEnable && p > 0.0f)
        sim_set_temp(i, util_clamp_float((p * 0.0005f + 1.0f) * parts[i].temp, 0.0f, 9999.0f));
    return 0;
}

int isoz_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    if (util_rand() % 200 == 0 && util_rand() % 1000 < burn_pressure_int(x, y, -4.0f)) {
        if (sim_create_particle(i, x, y, EL_PHOT) >= 0) {
            float s = (float)(util_rand() % 228 + 128) * isoz_speed_unit;
            energy_set_velocity(i, s, util_rand() % 360);
        }
    }
    return 0;
}
