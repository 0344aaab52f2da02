// Fusion: noble gas and hydrogen, hot and under pressure, fuse into the
// next element and throw out a neutron, light, plasma and now and then an
// electron; hydrogen at low pressure burns with a flame instead.
#include "elements/fusion.h"

#include "base/util_random.h"
#include "elements/burning.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

enum {
    nble_photon_colour = 0xF800000,
    hygn_photon_colour = 0x7C0000,
    plsm_no_burn = 1, // PLSM tmp bit 0: fusion plasma, which OXYG and HYGN do not burn with
    fire_with_oxygen = 2,
};

static const float nble_fuses_above = 5273.15f;
static const float nble_pressure = 100.0f;
static const float hygn_fuses_above = 2273.15f;
static const float hygn_pressure = 50.0f;
static const float hygn_burns_below = 45.0f;
static const float hygn_hydrogenates_above = 8.0f;

// One product at a random adjacent pixel, placed even on an occupied one.
static int fusion_emit(int x, int y, int t, float temp)
{
    int ax, ay;
    burn_random_adjacent(x, y, &ax, &ay);
    int k = sim_create_particle(create_unchecked, ax, ay, t);
    if (k >= 0)
        sim_set_temp(k, temp);
    return k;
}

// Particle i becomes `product` and its products fly out; electron_odds is
// the n of the electron's 1-in-n chance. Its own heat rises by heat_gain
// plus up to 499, unclamped like the products' heat. 0 when the product
// could not be created (nothing changes).
static int fusion_fuse(int i, int x, int y, int product, int electron_odds, int photon_colour,
                       float heat_gain, float pressure_gain)
{
    float t = parts[i].temp;
    if (sim_create_particle(i, x, y, product) < 0)
        return 0;
    fusion_emit(x, y, EL_NEUT, t);
    if (util_rand() % electron_odds == 0)
        fusion_emit(x, y, EL_ELEC, t);
    int k = fusion_emit(x, y, EL_PHOT, t);
    if (k >= 0)
        parts[k].ctype = photon_colour;
    k = fusion_emit(x, y, EL_PLSM, t);
    if (k >= 0)
        parts[k].tmp |= plsm_no_burn;
    sim_set_temp(i, (float)(util_rand() % 500) + t + heat_gain);
    *burn_cell_pressure(x, y) += pressure_gain;
    return 1;
}

int nble_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    if (parts[i].temp > nble_fuses_above && *burn_cell_pressure(x, y) > nble_pressure &&
        util_rand() % 5 == 0)
        fusion_fuse(i, x, y, EL_CO2, 25, nble_photon_colour, 1750.0f, 50.0f);
    return 0;
}

// A flame hydrogen burns with: FIRE, plasma not made by fusion, and lava
// other than molten BMTL.
static int hygn_is_flame(int j, int e)
{
    return e == EL_FIRE || (e == EL_PLSM && !(parts[j].tmp & plsm_no_burn)) ||
           (e == EL_LAVA && parts[j].ctype != EL_BMTL);
}

static void hygn_burn(int i, int x, int y, int j, int e)
{
    if (e == EL_FIRE) {
        sim_set_temp(j, (parts[j].tmp & fire_with_oxygen) ? 3473.0f : 2473.15f);
        parts[j].tmp |= 1;
    }
    if (sim_create_particle(i, x, y, EL_FIRE) >= 0) {
        sim_set_temp(i, parts[i].temp + (float)(util_rand() % 250));
        parts[i].tmp |= 1;
    }
    *burn_cell_pressure(x, y) += 0.1f;
}

int hygn_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    float *pressure = burn_cell_pressure(x, y);
    if (parts[i].temp > hygn_fuses_above && *pressure > hygn_pressure)
        parts[i].tmp = 1;
    for (int nx = x - 2; nx <= x + 2; nx++)
        for (int ny = y - 2; ny <= y + 2; ny++) {
            int j, e;
            if ((nx == x && ny == y) || !burn_neighbour(nx, ny, &j, &e))
                continue;
            if (*pressure > hygn_hydrogenates_above && e == EL_DESL) {
                sim_change_type(j, nx, ny, EL_WATR);
                sim_change_type(i, x, y, EL_OIL);
            } else if (*pressure < hygn_burns_below && hygn_is_flame(j, e)) {
                hygn_burn(i, x, y, j, e);
            }
        }
    // Only hydrogen fuses: a particle the scan turned into oil or fire does not.
    if (parts[i].type == EL_HYGN && parts[i].temp > hygn_fuses_above &&
        *pressure > hygn_pressure && util_rand() % 5 < 1)
        fusion_fuse(i, x, y, EL_NBLE, 10, hygn_photon_colour, 750.0f, 30.0f);
    return 0;
}
