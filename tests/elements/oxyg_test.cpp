// OXYG feeding flames, burning, and fusing only under heat, pressure and gravity.
#include <math.h>

#include "sim/gravity/gravity.h"
#include "tests/elements/burning_fixture.h"

namespace {

// Drives oxyg_update on single OXYG pixels placed beside a flame or plasma, or under set heat,
// pressure and gravity. The burning test needs only single updates. The fusion test repeats the
// update up to 200 times, renewing its conditions before each try, and then checks the blast it
// leaves.
typedef BurningTest OxygTest;

TEST_F(OxygTest, FeedsAndCatchesFlames)
{
    int o = place(100, 100, EL_OXYG);
    int f = place(101, 100, EL_FIRE);
    parts[f].tmp = 1;
    parts[f].life = 100;
    EXPECT_EQ(run(oxyg_update, o), 0);
    EXPECT_EQ(parts[f].temp, 3473.0f);
    EXPECT_EQ(parts[f].tmp, 3);
    EXPECT_EQ(parts[o].type, EL_FIRE);
    EXPECT_TRUE(parts[o].tmp & 2);
    EXPECT_GE(parts[o].temp, element_table[EL_FIRE].heat);
    EXPECT_LE(parts[o].temp, element_table[EL_FIRE].heat + 100.0f);

    // Fusion plasma (tmp bit 0) is ignored; other plasma lights it.
    sim_reset();
    o = place(100, 100, EL_OXYG);
    int p = place(99, 99, EL_PLSM);
    parts[p].tmp = 1;
    run(oxyg_update, o);
    EXPECT_EQ(parts[o].type, EL_OXYG);
    parts[p].tmp = 0;
    run(oxyg_update, o);
    EXPECT_EQ(parts[o].type, EL_FIRE);
}

TEST_F(OxygTest, FusionNeedsHeatPressureAndGravity)
{
    grav_alloc_maps();
    ASSERT_NE(grav_x_map, nullptr);
    // One cell covers 4 by 4 pixels, so pixel 100 lies in cell 25 and the index is 25 * cell_cols
    // + 25.
    const int c = (100 / 4) * cell_cols + 100 / 4;
    const struct {
        float temp, pressure, gravity;
        int fuses;
    } cases[] = {
        {9999.0f, 251.0f, 21.0f, 1},
        {9973.0f, 251.0f, 21.0f, 0},
        {9999.0f, 250.0f, 21.0f, 0},
        {9999.0f, 251.0f, 20.0f, 0},
    };
    for (const auto &k : cases) {
        sim_reset();
        // The halves have opposite signs: 10.5 and -10.5 add up to 0, so only a sum of magnitudes,
        // 21, can pass 20.
        grav_x_map[c] = k.gravity * 0.5f;
        grav_y_map[c] = -k.gravity * 0.5f;
        int o = place(100, 100, EL_OXYG);
        int tries = 0;
        while (tries < 200 && parts[o].type == EL_OXYG) {
            tries++;
            // Set again before each try, so an update that changes heat or pressure without fusing
            // cannot spoil the next one.
            parts[o].temp = k.temp;
            pressure_at(100, 100) = k.pressure;
            run(oxyg_update, o);
        }
        EXPECT_EQ(parts[o].type == EL_BRMT, k.fuses) << k.temp << " " << k.pressure << " " << k.gravity;
        if (k.fuses) {
            EXPECT_EQ(parts[o].temp, 15000.0f);
            EXPECT_FLOAT_EQ(pressure_at(100, 100), k.pressure + 300.0f);
            EXPECT_LE(count(EL_NEUT) + count(EL_PHOT) + count(EL_PLSM), 3);
            EXPECT_GE(count(EL_NEUT) + count(EL_PHOT) + count(EL_PLSM), 1);
            for (int j = 0; j < max_parts; j++)
                if (parts[j].type == EL_PLSM) {
                    EXPECT_EQ(parts[j].temp, 15000.0f);
                    EXPECT_TRUE(parts[j].tmp & 1);
                }
        }
    }
    // The maps outlive this test, so the cell is zeroed for later ones.
    grav_x_map[c] = grav_y_map[c] = 0;
}

} // namespace
