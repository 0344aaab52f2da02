// Clay dust: paste with water, TNT with nitroglycerine, and attraction.
#include "elements/waters.h"
#include "tests/elements/burning_fixture.h"

namespace {

// Places grains by hand, calls clst_update on one of them and reads back its velocity or type.
// sim_reset separates the cases, so an index taken before it must not be used after it.
typedef BurningTest ClstTest;

TEST_F(ClstTest, GrainsPullTogetherHarderWhenCold)
{
    const struct {
        float temp, strength;
    } cases[] = {{100.0f, 0.05f}, {194.9f, 0.05f}, {195.0f, 0.015f}, {294.9f, 0.015f},
                 {295.0f, 0.01f}, {349.9f, 0.01f}, {350.0f, 0.005f}, {2000.0f, 0.005f}};
    for (const auto &c : cases) {
        sim_reset();
        int a = place(100, 100, EL_CLST);
        place(101, 100, EL_CLST);
        place(98, 101, EL_CLST);
        parts[a].temp = c.temp;
        EXPECT_EQ(clst_update(a, 100, 100, 8, 8), 0);
        // Each neighbour adds its offset times the strength: dx is 1 and -2, dy is 0 and 1, so 100
        // K gives a vx of -0.05 and a vy of 0.05.
        EXPECT_FLOAT_EQ(parts[a].vx, (1 - 2) * c.strength) << c.temp;
        EXPECT_FLOAT_EQ(parts[a].vy, 1 * c.strength) << c.temp;
    }
}

TEST_F(ClstTest, WaterMakesPasteAndNitroglycerineMakesExplosive)
{
    int a = place(100, 100, EL_CLST);
    int w = place(102, 100, EL_WATR);
    // Water may need many updates, hence the capped loop; the nitroglycerine below has to react in
    // a single one.
    for (int k = 0; k < 20000 && parts[a].type == EL_CLST; k++)
        clst_update(a, 100, 100, 8, 8);
    EXPECT_EQ(parts[a].type, EL_PSTS);
    EXPECT_EQ(parts[w].type, 0);

    sim_reset();
    a = place(100, 100, EL_CLST);
    int n = place(100, 98, EL_NITR);
    clst_update(a, 100, 100, 8, 8);
    EXPECT_EQ(parts[a].type, EL_TNT);
    EXPECT_EQ(parts[n].type, EL_TNT);
    EXPECT_EQ(elem_at(100, 98), EL_TNT);
}

} // namespace
