// Radioactive matter and the pressure of its cell: plutonium decays under
// compression, uranium heats up, the isotopes decay under suction.
#include "elements/energy.h"

#include "tests/elements/reaction_fixture.h"

namespace {

typedef ReactionTest RadioactiveTest;

// Updates of f on a fresh t at pressure until it turns into `into`; -1 when
// it has not after `limit`.
int updates_until(update_func_t f, int t, float pressure, int into, int limit)
{
    sim_reset();
    int i = sim_create_particle(create_unchecked, 100, 100, t);
    for (int k = 1; k <= limit; k++) {
        pressure_map[100 / cell_size][100 / cell_size] = pressure;
        EXPECT_EQ(f(i, 100, 100, 8, 8), 0);
        if (parts[i].type != t)
            return parts[i].type == into ? k : -2;
    }
    return -1;
}

TEST_F(RadioactiveTest, DecayFollowsTheSignOfThePressure)
{
    // PLUT: rand() % 100 == 0, then rand() % 1000 < pressure x 5.
    // ISOZ, ISZS: rand() % 200 == 0, then rand() % 1000 < pressure x -4.
    const struct {
        update_func_t f;
        int t, into;
        float pressure;
        int decays;
    } cases[] = {
        {plut_update, EL_PLUT, EL_NEUT, 0.0f, 0},
        {plut_update, EL_PLUT, EL_NEUT, -100.0f, 0},
        {plut_update, EL_PLUT, EL_NEUT, 0.19f, 0},
        {plut_update, EL_PLUT, EL_NEUT, 200.0f, 1},
        {isoz_update, EL_ISOZ, EL_PHOT, 0.0f, 0},
        {isoz_update, EL_ISOZ, EL_PHOT, 100.0f, 0},
        {isoz_update, EL_ISOZ, EL_PHOT, -250.0f, 1},
        {isoz_update, EL_ISZS, EL_PHOT, 0.0f, 0},
        {isoz_update, EL_ISZS, EL_PHOT, -250.0f, 1},
    };
    for (const auto &c : cases) {
        int k = updates_until(c.f, c.t, c.pressure, c.into, 20000);
        if (c.decays) {
            EXPECT_GT(k, 0) << c.t << " at " << c.pressure;
        } else {
            EXPECT_EQ(k, -1) << c.t << " at " << c.pressure;
        }
    }
    // A decayed isotope flies off as a photon at 128/127 to 355/127.
    for (int trial = 0; trial < 20; trial++) {
        ASSERT_GT(updates_until(isoz_update, EL_ISOZ, -250.0f, EL_PHOT, 20000), 0);
        int i = map_index(energy_map[100][100]);
        ASSERT_EQ(parts[i].type, EL_PHOT);
        EXPECT_EQ(parts[i].ctype, 0x3FFFFFFF);
        EXPECT_GE(speed(i), 128.0f / 127.0f - 1e-4f);
        EXPECT_LE(speed(i), 355.0f / 127.0f + 1e-4f);
    }
}

TEST_F(RadioactiveTest, UraniumHeatsUnderPositivePressureOnly)
{
    const struct {
        float pressure, temp;
        int legacy;
        float want;
    } cases[] = {
        {100.0f, 1000.0f, 0, 1050.0f},
        {10.0f, 300.0f, 0, 301.5f},
        {0.0f, 1000.0f, 0, 1000.0f},
        {-50.0f, 1000.0f, 0, 1000.0f},
        {100.0f, 1000.0f, 1, 1000.0f},
        {200.0f, 9900.0f, 0, 9999.0f},
    };
    for (const auto &c : cases) {
        reset();
        legacyEnable = c.legacy;
        int u = place(100, 100, EL_URAN);
        parts[u].temp = c.temp;
        pressure_at(100, 100) = c.pressure;
        EXPECT_EQ(run(uran_update, u), 0);
        EXPECT_FLOAT_EQ(parts[u].temp, c.want) << c.pressure << " legacy " << c.legacy;
    }
}

} // namespace
