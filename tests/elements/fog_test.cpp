// Fog settling as rime and rime lifting back into fog.
#include "elements/waters.h"
#include "tests/elements/burning_fixture.h"

namespace {

// Checks how fog_update turns FOG into RIME beside solids and how rime_update turns it back. The
// updates are called directly, without running frames, so neighbours stay put and a spark does not
// run down between calls. In both directions the fog's life is the delay that decides the outcome.
typedef BurningTest FogTest;

TEST_F(FogTest, FogSettlesOnSolidsOnceItsDelayIsOver)
{
    // Settling needs a solid neighbour and a life of 0; CLNE and water do not count. The case with
    // life 5 stays fog through all 2000 calls, so fog_update itself does not count the delay down.
    const struct {
        int neighbour;
        int life;
        int settles;
    } cases[] = {{EL_METL, 0, 1}, {EL_METL, 5, 0}, {EL_CLNE, 0, 0}, {EL_WATR, 0, 0}};
    for (const auto &c : cases) {
        sim_reset();
        int f = place(100, 100, EL_FOG);
        place(101, 101, c.neighbour);
        parts[f].life = c.life;
        for (int k = 0; k < 2000 && parts[f].type == EL_FOG; k++)
            EXPECT_EQ(fog_update(f, 100, 100, 8, 8), 0);
        EXPECT_EQ(parts[f].type == EL_RIME, c.settles) << c.neighbour << " " << c.life;
    }
}

TEST_F(FogTest, SparksLengthenTheDelay)
{
    int f = place(100, 100, EL_FOG);
    int s = place(99, 100, EL_METL);
    sim_change_type(s, 99, 100, EL_SPRK);
    int grew = 0;
    // Each call may add 0 to 19 to the delay. An addition of 0 is allowed, so the test asks for
    // growth in more than 30 of 50 calls rather than in all.
    for (int k = 0; k < 50; k++) {
        int before = parts[f].life;
        fog_update(f, 100, 100, 8, 8);
        EXPECT_GE(parts[f].life, before);
        EXPECT_LT(parts[f].life, before + 20);
        grew += parts[f].life > before;
    }
    EXPECT_GT(grew, 30);
}

TEST_F(FogTest, RimeLiftsBySparkOrDelayedFog)
{
    const struct {
        int neighbour;
        int fog_life;
        int lifts;
    } cases[] = {{EL_SPRK, 0, 1}, {EL_FOG, 30, 1}, {EL_FOG, 0, 0}, {EL_METL, 0, 0}};
    for (const auto &c : cases) {
        sim_reset();
        int r = place(100, 100, EL_RIME);
        parts[r].vx = 1.0f;
        parts[r].vy = -2.0f;
        int n = place(100, 101, c.neighbour == EL_SPRK ? EL_METL : c.neighbour);
        if (c.neighbour == EL_SPRK)
            sim_change_type(n, 100, 101, EL_SPRK);
        // This also sets the spark's life to 0, and the rime still has to lift. For fog the value
        // matters: 30 lifts the rime, 0 does not.
        parts[n].life = c.fog_life;
        EXPECT_EQ(rime_update(r, 100, 100, 8, 8), 0);
        EXPECT_EQ(parts[r].vx, 0.0f);
        EXPECT_EQ(parts[r].vy, 0.0f);
        EXPECT_EQ(parts[r].type == EL_FOG, c.lifts) << c.neighbour;
        if (c.neighbour == EL_SPRK) {
            EXPECT_GE(parts[r].life, 60);
            EXPECT_LE(parts[r].life, 109);
        } else if (c.lifts) {
            // Rime lifted by fog takes over that fog's delay, whereas a spark gives it a fresh one
            // of 60 to 109.
            EXPECT_EQ(parts[r].life, c.fog_life);
        }
    }
}

} // namespace
