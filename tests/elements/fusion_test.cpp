// Fusion of noble gas and hydrogen, and hydrogen burning and hydrogenating.
#include "elements/fusion.h"

#include "tests/elements/reaction_fixture.h"

namespace {

typedef ReactionTest FusionTest;

// Updates (up to 200) until particle i is no longer of element t; 0 if never.
int updates_until_changed(update_func_t f, int i, int t)
{
    for (int k = 1; k <= 200; k++) {
        f(i, sim_round(parts[i].x), sim_round(parts[i].y), 8, 8);
        if (parts[i].type != t)
            return k;
    }
    return 0;
}

TEST_F(FusionTest, FusionNeedsHeatAndPressure)
{
    const struct {
        int t;
        float temp, pressure;
        int fuses;
    } cases[] = {
        {EL_NBLE, 5300.0f, 100.5f, 1}, {EL_NBLE, 5300.0f, 100.0f, 0}, {EL_NBLE, 5273.15f, 300.0f, 0},
        {EL_HYGN, 2300.0f, 50.5f, 1},  {EL_HYGN, 2300.0f, 50.0f, 0},  {EL_HYGN, 2273.15f, 300.0f, 0},
    };
    for (const auto &c : cases) {
        reset();
        int i = place(200, 200, c.t);
        parts[i].temp = c.temp;
        pressure_at(200, 200) = c.pressure;
        update_func_t f = c.t == EL_NBLE ? nble_update : hygn_update;
        EXPECT_EQ(f(i, 200, 200, 8, 8), 0);
        if (c.t == EL_HYGN && parts[i].type == EL_HYGN) {
            EXPECT_EQ(parts[i].tmp, c.fuses) << "hot under pressure marks it";
        }
        int k = parts[i].type == c.t ? updates_until_changed(f, i, c.t) : 1;
        EXPECT_EQ(k != 0, c.fuses) << c.t << " " << c.temp << " K at " << c.pressure;
        if (c.fuses) {
            EXPECT_EQ(parts[i].type, c.t == EL_NBLE ? EL_CO2 : EL_NBLE);
        }
    }
}

TEST_F(FusionTest, FusionThrowsOutItsProductsAndStaysBelow10000K)
{
    const struct {
        int t;
        float temp;
        int product, photon_colour;
        float heat_low, heat_high;
    } cases[] = {
        {EL_NBLE, 6000.0f, EL_CO2, 0xF800000, 7750.0f, 8249.0f},
        // Neither the products nor the fused particle are held to 9999 K.
        {EL_NBLE, 9000.0f, EL_CO2, 0xF800000, 10750.0f, 11249.0f},
        {EL_NBLE, 12000.0f, EL_CO2, 0xF800000, 13750.0f, 14249.0f},
        {EL_HYGN, 3000.0f, EL_NBLE, 0x7C0000, 3750.0f, 4249.0f},
        {EL_HYGN, 9500.0f, EL_NBLE, 0x7C0000, 10250.0f, 10749.0f},
    };
    for (const auto &c : cases) {
        int electrons = 0;
        for (int trial = 0; trial < 300; trial++) {
            remove_all();
            int i = place(200, 200, c.t);
            parts[i].temp = c.temp;
            pressure_at(200, 200) = 500.0f;
            update_func_t f = c.t == EL_NBLE ? nble_update : hygn_update;
            ASSERT_GT(updates_until_changed(f, i, c.t), 0);
            ASSERT_EQ(parts[i].type, c.product);
            EXPECT_GE(parts[i].temp, c.heat_low);
            EXPECT_LE(parts[i].temp, c.heat_high);
            EXPECT_FLOAT_EQ(pressure_at(200, 200), c.t == EL_NBLE ? 550.0f : 530.0f);
            int neut = 0, phot = 0, plsm = 0;
            for (int k = 0; k <= last_index; k++) {
                const particle &p = parts[k];
                if (k == i || !p.type)
                    continue;
                EXPECT_LE(fabsf(p.x - 200.0f), 1.0f);
                EXPECT_LE(fabsf(p.y - 200.0f), 1.0f);
                EXPECT_FLOAT_EQ(p.temp, c.temp) << p.type;
                neut += p.type == EL_NEUT;
                electrons += p.type == EL_ELEC;
                if (p.type == EL_PHOT) {
                    phot++;
                    EXPECT_EQ(p.ctype, c.photon_colour);
                }
                if (p.type == EL_PLSM) {
                    plsm++;
                    EXPECT_EQ(p.tmp & 1, 1) << "fusion plasma";
                }
            }
            EXPECT_EQ(neut, 1);
            EXPECT_EQ(phot, 1);
            EXPECT_EQ(plsm, 1);
        }
        // An electron one time in 25 (NBLE) or 10 (HYGN).
        if (c.t == EL_NBLE) {
            EXPECT_LT(electrons, 27) << c.temp;
        } else {
            EXPECT_GT(electrons, 15) << c.temp;
            EXPECT_LT(electrons, 50) << c.temp;
        }
    }
}

TEST_F(FusionTest, HydrogenBurnsWithAFlameOnlyBelowPressure45)
{
    const struct {
        int flame, flame_tmp, flame_ctype;
        float pressure;
        int burns;
    } cases[] = {
        {EL_FIRE, 0, 0, 44.9f, 1}, {EL_FIRE, 0, 0, 45.0f, 0},       {EL_FIRE, 2, 0, 0.0f, 1},
        {EL_PLSM, 0, 0, 0.0f, 1},  {EL_PLSM, 1, 0, 0.0f, 0},        {EL_LAVA, 0, 0, 0.0f, 1},
        {EL_LAVA, 0, EL_BMTL, 0.0f, 0}, {EL_LAVA, 0, EL_IRON, 0.0f, 1}, {EL_EMBR, 0, 0, 0.0f, 0},
    };
    for (const auto &c : cases) {
        reset();
        int h = place(200, 200, EL_HYGN);
        parts[h].tmp2 = 9;
        int n = place(202, 199, c.flame);
        parts[n].tmp = c.flame_tmp;
        parts[n].ctype = c.flame_ctype;
        float flame_temp = parts[n].temp;
        pressure_at(200, 200) = c.pressure;
        EXPECT_EQ(run(hygn_update, h), 0);
        EXPECT_EQ(parts[h].type, c.burns ? EL_FIRE : EL_HYGN) << c.flame << " at " << c.pressure;
        if (!c.burns) {
            EXPECT_FLOAT_EQ(pressure_at(200, 200), c.pressure);
            continue;
        }
        EXPECT_EQ(parts[h].tmp2, 0) << "re-created";
        EXPECT_EQ(parts[h].tmp & 1, 1);
        EXPECT_GE(parts[h].temp, element_table[EL_FIRE].heat);
        EXPECT_LT(parts[h].temp, element_table[EL_FIRE].heat + 250.0f);
        EXPECT_FLOAT_EQ(pressure_at(200, 200), c.pressure + 0.1f);
        if (c.flame == EL_FIRE) {
            EXPECT_FLOAT_EQ(parts[n].temp, c.flame_tmp & 2 ? 3473.0f : 2473.15f);
            EXPECT_EQ(parts[n].tmp & 1, 1);
        } else {
            EXPECT_FLOAT_EQ(parts[n].temp, flame_temp);
        }
    }
}

TEST_F(FusionTest, HydrogenTurnsDieselIntoWaterAndOil)
{
    const struct {
        float pressure, temp;
        int reacts;
    } cases[] = {{8.5f, 300.0f, 1}, {8.0f, 300.0f, 0}, {300.0f, 5000.0f, 1}};
    for (const auto &c : cases) {
        reset();
        int h = place(200, 200, EL_HYGN);
        parts[h].temp = c.temp;
        int d = place(198, 202, EL_DESL);
        pressure_at(200, 200) = c.pressure;
        for (int k = 0; k < 50; k++)
            hygn_update(h, 200, 200, 8, 8);
        EXPECT_EQ(parts[d].type, c.reacts ? EL_WATR : EL_DESL) << c.pressure;
        // Oil that was hydrogen does not fuse, however hot and compressed.
        EXPECT_EQ(parts[h].type, c.reacts ? EL_OIL : EL_HYGN) << c.pressure;
        EXPECT_EQ(count(EL_NBLE), 0);
    }
}

} // namespace
