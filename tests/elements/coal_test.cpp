// COAL and BCOL: burning down, lighting, crushing and the highest temperature.
#include "tests/elements/burning_fixture.h"

namespace {

// Drives coal_update and bcol_update one call at a time and follows two counters: tmp runs down to
// crushing, life runs down once the particle is lit. Loops that wait for a reaction are capped, so
// one that fails to come shows as a failed check and not as a hang. An update returns 1 when the
// particle is used up.
typedef BurningTest CoalTest;

TEST_F(CoalTest, CrushingCountsDownToBcol)
{
    // A tmp of 20 takes 20 updates to reach 0 and one more to convert. At 50 the countdown has to
    // be started by pressure, for which 4.3 is not enough; at 40 it does not start even under 5.0.
    const struct {
        int tmp;
        float pressure;
        int updates_to_bcol; // 0: never within 200 updates
    } cases[] = {
        {50, 5.0f, 41}, {40, 5.0f, 0}, {0, 0.0f, 1}, {50, 4.3f, 0}, {20, 0.0f, 21},
    };
    for (const auto &c : cases) {
        sim_reset();
        int i = place(100, 100, EL_COAL);
        parts[i].tmp = c.tmp;
        pressure_at(100, 100) = c.pressure;
        int n = 0;
        while (n < 200 && parts[i].type == EL_COAL) {
            n++;
            run(coal_update, i);
        }
        EXPECT_EQ(parts[i].type == EL_BCOL ? n : 0, c.updates_to_bcol) << c.tmp << " at " << c.pressure;
    }
    // Once started the countdown ignores the pressure; the BCOL is fresh.
    sim_reset();
    int i = place(100, 100, EL_COAL);
    pressure_at(100, 100) = 5.0f;
    run(coal_update, i);
    pressure_at(100, 100) = 0.0f;
    // The update under pressure and these 40 make up the 41 of the table's first case.
    for (int k = 0; k < 40; k++)
        run(coal_update, i);
    EXPECT_EQ(parts[i].type, EL_BCOL);
    EXPECT_EQ(parts[i].life, 110);
    // BCOL is never crushed.
    parts[i].tmp = 0;
    pressure_at(100, 100) = 10.0f;
    EXPECT_EQ(run(bcol_update, i), 0);
    EXPECT_EQ(parts[i].type, EL_BCOL);
}

TEST_F(CoalTest, LitCoalBurnsDownThrowingFlames)
{
    for (int t : {EL_COAL, EL_BCOL}) {
        sim_reset();
        int i = place(100, 100, t);
        int f = place(102, 98, EL_FIRE);
        parts[f].life = 1000;
        int n = 0;
        while (n < 20000 && parts[i].life > 100) {
            n++;
            run(t == EL_COAL ? coal_update : bcol_update, i);
        }
        ASSERT_EQ(parts[i].life, 99) << t;
        // Lighting drops life straight to 99, so 99 updates bring it to 0 and the one after them
        // turns the particle into FIRE.
        for (int k = 0; k < 99; k++)
            EXPECT_EQ(run(t == EL_COAL ? coal_update : bcol_update, i), 0);
        EXPECT_EQ(parts[i].life, 0);
        // The FIRE placed above counts as one, so more than one means that flames were thrown.
        EXPECT_GT(count(EL_FIRE), 1);
        EXPECT_EQ(run(t == EL_COAL ? coal_update : bcol_update, i), 1);
        EXPECT_EQ(parts[i].type, EL_FIRE);
    }
}

TEST_F(CoalTest, IronLavaTakesTheCoalAndHighestTemperatureIsKept)
{
    int i = place(100, 100, EL_COAL);
    int lava = place(101, 100, EL_LAVA);
    parts[lava].ctype = EL_IRON;
    int gone = 0;
    for (int k = 0; k < 20000 && !gone; k++)
        gone = run(coal_update, i);
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(parts[i].type, 0);
    EXPECT_EQ(parts[lava].ctype, EL_METL);

    sim_reset();
    i = place(100, 100, EL_BCOL);
    parts[i].temp = 812.7f;
    run(bcol_update, i);
    // The temperature is cut to a whole number, not rounded: 812.7 is stored as 812.
    EXPECT_EQ(parts[i].tmp2, 812);
    parts[i].temp = 400.0f;
    run(bcol_update, i);
    EXPECT_EQ(parts[i].tmp2, 812);
}

} // namespace
