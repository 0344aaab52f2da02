// MORT puffs smoke above itself when the pixel lets smoke in.
#include "elements/waters.h"
#include "sim/movement_rules.h"
#include "tests/elements/burning_fixture.h"

namespace {

// Runs one MORT update per case on a reset grid and checks that smoke fills the pixel directly
// above when it is empty, but not when METL is there.
typedef BurningTest MortTest;

TEST_F(MortTest, SmokeAboveUnlessTheTakenPixelBarsIt)
{
    sim_build_move_table();
    const struct {
        int above;
        int smoke;
    } cases[] = {{0, 1}, {EL_METL, 0}};
    for (const auto &c : cases) {
        sim_reset();
        int m = place(100, 100, EL_MORT);
        if (c.above)
            place(100, 99, c.above);
        EXPECT_EQ(mort_update(m, 100, 100, 8, 8), 0);
        EXPECT_EQ(elem_at(100, 99) == EL_SMKE, c.smoke) << c.above;
        // Smoke anywhere else would raise this count.
        EXPECT_EQ(count(EL_SMKE), c.smoke);
    }
}

} // namespace
