// Ice and snow with salt and freeze powder; FRZW and FRZZ.
#include "elements/waters.h"
#include "sim/transition_table.h"
#include "tests/elements/burning_fixture.h"

namespace {

// Places a few particles by hand and calls ice_update, frzw_update or frzz_update on them
// directly, so nothing moves between calls. Random outcomes are awaited in loops that mostly carry
// a cap and stop once the type changes; the expectation after such a loop tells a change from a
// cap that ran out. Cases share one grid and call sim_reset first, so that no neighbour of the
// case before is left.
typedef BurningTest IceTest;

TEST_F(IceTest, FreezeMarkedIceCoolsEveryFrame)
{
    for (int t : {EL_ICE, EL_SNOW}) {
        sim_reset();
        int i = place(100, 100, t);
        parts[i].ctype = EL_FRZW;
        // Each update takes one degree: 2.5, 1.5, 0.5, then 0 and not -0.5, since the fall stops
        // at zero.
        parts[i].temp = 2.5f;
        ice_update(i, 100, 100, 8, 8);
        EXPECT_FLOAT_EQ(parts[i].temp, 1.5f);
        ice_update(i, 100, 100, 8, 8);
        ice_update(i, 100, 100, 8, 8);
        EXPECT_FLOAT_EQ(parts[i].temp, 0.0f);
        parts[i].ctype = EL_WATR;
        parts[i].temp = 250.0f;
        ice_update(i, 100, 100, 8, 8);
        EXPECT_FLOAT_EQ(parts[i].temp, 250.0f);
    }
}

TEST_F(IceTest, FreezePowderMarksIceAndSometimesFreezes)
{
    int i = place(100, 100, EL_ICE);
    // Two cells away on the diagonal, so the search must reach beyond the touching pixels.
    int z = place(102, 102, EL_FRZZ);
    ice_update(i, 100, 100, 8, 8);
    EXPECT_EQ(parts[i].ctype, EL_FRZW);
    // The mark is there after a single update, but turning the powder to ice is a matter of chance
    // and needs repeated tries.
    for (int k = 0; k < 20000 && parts[z].type == EL_FRZZ; k++)
        ice_update(i, 100, 100, 8, 8);
    EXPECT_EQ(parts[z].type, EL_ICE);
}

TEST_F(IceTest, SaltMeltsIceAboveTheSaltWaterFreezingPoint)
{
    // The table is global, so the value is kept here and put back after the last case.
    float saved = transition_table[EL_SLTW].tempLowValue;
    const struct {
        int neighbour;
        float temp, sltw_freezes;
        int melts;
    } cases[] = {
        {EL_SALT, 260.0f, saved, 1},  {EL_SLTW, 260.0f, saved, 1},
        {EL_SALT, 250.0f, 255.0f, 0}, {EL_WATR, 260.0f, saved, 0},
    };
    for (const auto &c : cases) {
        sim_reset();
        // The third case raises the freezing point to 255, so ice at 250 lies below it and salt
        // must not melt it.
        transition_table[EL_SLTW].tempLowValue = c.sltw_freezes;
        int i = place(100, 100, EL_ICE);
        int n = place(101, 100, c.neighbour);
        parts[i].temp = c.temp;
        for (int k = 0; k < 30000 && parts[i].type == EL_ICE; k++)
            ice_update(i, 100, 100, 8, 8);
        EXPECT_EQ(parts[i].type == EL_SLTW, c.melts) << c.neighbour << " " << c.temp;
        // Melting turns the neighbour into salt water too; one that was EL_SLTW from the start
        // stays so in either outcome.
        EXPECT_EQ(parts[n].type == EL_SLTW, c.melts || c.neighbour == EL_SLTW);
    }
    transition_table[EL_SLTW].tempLowValue = saved;
}

TEST_F(IceTest, FreezeWaterFreezesByItsResistance)
{
    const struct {
        int life;
        int freezes;
    } cases[] = {{100, 0}, {0, 1}, {50, 1}};
    for (const auto &c : cases) {
        sim_reset();
        int w = place(100, 100, EL_FRZW);
        // Life acts as resistance: 100 must hold through all 20000 updates, while 50 only delays
        // freezing.
        parts[w].life = c.life;
        parts[w].temp = 150.0f;
        int k = 0;
        for (; k < 20000 && parts[w].type == EL_FRZW; k++)
            EXPECT_EQ(frzw_update(w, 100, 100, 8, 8), 0);
        EXPECT_EQ(parts[w].type == EL_ICE, c.freezes) << c.life;
        if (!c.freezes)
            continue;
        EXPECT_EQ(parts[w].ctype, EL_FRZW);
        EXPECT_FLOAT_EQ(parts[w].temp, 0.0f);
    }
}

TEST_F(IceTest, FreshFreezeWaterFreezesAboutThirteenInTwentyFiveHundred)
{
    int frozen = 0, frames = 0;
    // Over 200 trials the mean of about 139 has a standard error near 10, so the bounds lie about
    // three errors away.
    for (int t = 0; t < 200; t++) {
        sim_reset();
        int w = place(100, 100, EL_FRZW);
        parts[w].life = 0;
        while (parts[w].type == EL_FRZW) {
            frzw_update(w, 100, 100, 8, 8);
            frames++;
        }
        frozen++;
    }
    // About 1 / (13 / 2500 + 100 / 50000) = 139 frames each.
    EXPECT_GT(frames / frozen, 110);
    EXPECT_LT(frames / frozen, 170);
}

TEST_F(IceTest, FreezeWaterSpreadsThroughWater)
{
    int w = place(100, 100, EL_FRZW);
    // Full resistance keeps the source from freezing before it has spread.
    parts[w].life = 100;
    int n = place(101, 99, EL_WATR);
    int far = place(102, 100, EL_WATR); // outside the 3 x 3 block
    for (int k = 0; k < 1000 && parts[n].type == EL_WATR; k++)
        frzw_update(w, 100, 100, 8, 8);
    EXPECT_EQ(parts[n].type, EL_FRZW);
    EXPECT_EQ(parts[n].life, 0); // the water's own
    EXPECT_EQ(parts[far].type, EL_WATR);
}

TEST_F(IceTest, FreezePowderIsUsedUpTurningWater)
{
    int z = place(100, 100, EL_FRZZ);
    int waters[8], n = 0;
    for (int nx = 99; nx <= 101; nx++)
        for (int ny = 99; ny <= 101; ny++)
            if (nx != 100 || ny != 100)
                waters[n++] = place(nx, ny, EL_WATR);
    int result = 0;
    // Stops at the first nonzero result, so the powder is not updated again once it is gone.
    for (int k = 0; k < 1000 && !result; k++)
        result = frzz_update(z, 100, 100, 8, 8);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(parts[z].type, 0);
    int turned = 0;
    for (int w : waters)
        if (parts[w].type == EL_FRZW) {
            turned++;
            // Powder gives the water full resistance, unlike spreading freeze water, which leaves
            // the water's life alone.
            EXPECT_EQ(parts[w].life, 100);
        }
    EXPECT_GE(turned, 1);
}

} // namespace
