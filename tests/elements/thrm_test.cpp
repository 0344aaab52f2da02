// THRM turning into burning lava beside flames.
#include "tests/elements/burning_fixture.h"

namespace {

// Calls thrm_update beside stone, fire and lava, checking first a single conversion to LAVA and
// then how often the flash form turns up.
typedef BurningTest ThrmTest;

TEST_F(ThrmTest, FlameTurnsItIntoThermiteLava)
{
    int t = place(100, 100, EL_THRM);
    // Control case: a neighbour that is no flame must change nothing.
    place(102, 101, EL_STNE);
    run(thrm_update, t);
    EXPECT_EQ(parts[t].type, EL_THRM);

    int f = place(98, 99, EL_FIRE);
    parts[f].life = 100;
    EXPECT_EQ(run(thrm_update, t), 0);
    EXPECT_EQ(parts[t].type, EL_LAVA);
    EXPECT_EQ(elem_at(100, 100), EL_LAVA);
    EXPECT_EQ(parts[t].temp, 3500.0f);
    // Mostly the slow form; the rare flash leaves BMTL and a pressure burst.
    if (parts[t].ctype == EL_THRM) {
        EXPECT_EQ(parts[t].life, 400);
        EXPECT_EQ(parts[t].tmp, 20);
    } else {
        EXPECT_EQ(parts[t].ctype, EL_BMTL);
        EXPECT_FLOAT_EQ(pressure_at(100, 100), 50.0f);
    }
    int flashes = 0;
    sim_reset();
    t = place(100, 100, EL_THRM);
    place(101, 100, EL_LAVA);
    for (int k = 0; k < 5000; k++) {
        // Passing the index t rebuilds THRM in the same slot, undoing the last conversion while
        // the lava beside it stays.
        ASSERT_EQ(sim_create_particle(t, 100, 100, EL_THRM), t);
        run(thrm_update, t);
        flashes += parts[t].ctype == EL_BMTL;
    }
    EXPECT_GT(flashes, 0);
    // Fewer than 40 in 5000 keeps the flash below 0.8 percent.
    EXPECT_LT(flashes, 40);
}

} // namespace
