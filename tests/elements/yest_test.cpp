// YEST: multiplying by temperature and dying from DYST.
#include "tests/elements/element_grid_fixture.h"

#include "elements/living.h"

namespace {

// Runs yest_update on a single particle to check the temperature window in which yeast multiplies
// and its conversion by nearby DYST.
typedef ElementGridTest YestTest;

TEST_F(YestTest, MultipliesOnlyWhenWarm)
{
    // Both ends are excluded: 303 and 317 give no growth, 303.1 does.
    const struct {
        float temp;
        int grows;
    } cases[] = {{310.0f, 1}, {303.0f, 0}, {317.0f, 0}, {303.1f, 1}, {295.15f, 0}};
    for (const auto &c : cases) {
        sim_reset();
        int y = place(100, 100, EL_YEST);
        parts[y].temp = c.temp;
        for (int k = 0; k < 50; k++)
            run(yest_update, y);
        EXPECT_EQ(count(EL_YEST) > 1, c.grows) << c.temp;
        // Only the first particle is updated, so it can fill at most its eight neighbouring cells.
        EXPECT_LE(count(EL_YEST), 9);
    }
}

TEST_F(YestTest, DeadYeastSpreadsExceptInLegacyHeat)
{
    for (int legacy : {0, 1}) {
        sim_reset();
        legacyEnable = legacy;
        int y = place(100, 100, EL_YEST);
        // Two cells away diagonally, still within reach.
        place(102, 102, EL_DYST);
        for (int k = 0; k < 1000 && parts[y].type == EL_YEST; k++)
            run(yest_update, y);
        EXPECT_EQ(parts[y].type, legacy ? EL_YEST : EL_DYST) << legacy;
    }
}

} // namespace
