// IGNC catching and spitting fire and embers; EMBR dying on contact.
#include "tests/elements/burning_fixture.h"

namespace {

// Sets up a cord or an ember with at most one neighbour, runs its update through run() and reads
// the result from the particle's fields. For a cord, tmp is the lit mark and life the supply it
// burns down from 3. For an ember, a return value of 1 goes with its removal.
typedef BurningTest IgncTest;

TEST_F(IgncTest, CatchesFromFlamesSparksAndDyingCord)
{
    const struct {
        int neighbour, life, lights;
    } cases[] = {
        {EL_FIRE, 100, 1}, {EL_PLSM, 100, 1}, {EL_IGNC, 1, 1}, {EL_IGNC, 2, 0}, {EL_STNE, 0, 0},
    };
    for (const auto &c : cases) {
        sim_reset();
        int i = place(100, 100, EL_IGNC);
        int n = place(99, 101, c.neighbour);
        // Set after placing, so it replaces whatever creation gave. A cord neighbour lights this
        // one at life 1 but not at 2.
        parts[n].life = c.life;
        EXPECT_EQ(run(ignc_update, i), 0);
        EXPECT_EQ(parts[i].tmp, c.lights) << c.neighbour << " life " << c.life;
        EXPECT_EQ(parts[i].life, 3);
    }
}

TEST_F(IgncTest, LitCordSpitsThreeTimes)
{
    int i = place(100, 100, EL_IGNC);
    parts[i].tmp = 1;
    parts[i].temp = 400.0f;
    int before = 0;
    // Six updates are more than a life of 3 needs; the upper bound of three shows that spent cord
    // spits no more.
    for (int k = 0; k < 6; k++)
        EXPECT_EQ(run(ignc_update, i), 0);
    EXPECT_EQ(parts[i].life, 0);
    int spat = count(EL_FIRE) + count(EL_EMBR) - before;
    EXPECT_GE(spat, 1);
    EXPECT_LE(spat, 3);
    for (int k = 0; k < max_parts; k++)
        if (parts[k].type == EL_EMBR) {
            EXPECT_EQ(parts[k].life, 30);
            // The cord's 400 plus its own temperature in Celsius, 126.85, gives 526.85.
            EXPECT_FLOAT_EQ(parts[k].temp, 400.0f + 400.0f - 273.15f);
            EXPECT_GE(parts[k].vx, -10.0f);
            EXPECT_LT(parts[k].vx, 10.0f);
        }
}

TEST_F(IgncTest, EmbersDieOnSolidsLiquidsAndPowders)
{
    const struct {
        int neighbour, dies;
    } cases[] = {
        {EL_STNE, 1}, {EL_WATR, 1}, {EL_DUST, 1}, {EL_GAS, 0}, {0, 0},
    };
    for (const auto &c : cases) {
        sim_reset();
        int e = place(100, 100, EL_EMBR);
        // Element 0 stands for no neighbour: an ember in the open survives.
        if (c.neighbour)
            place(101, 101, c.neighbour);
        EXPECT_EQ(run(embr_update, e), c.dies) << c.neighbour;
        EXPECT_EQ(parts[e].type, c.dies ? 0 : EL_EMBR);
    }
    // An ember-safe solid keeps it.
    for (int t = 1; t < element_count; t++)
        if (elem_has(t, prop_ember_safe) && elem_has(t, prop_solid) && element_table[t].enabled) {
            sim_reset();
            int e = place(100, 100, EL_EMBR);
            place(101, 100, t);
            EXPECT_EQ(run(embr_update, e), 0) << t;
            break;
        }
}

} // namespace
