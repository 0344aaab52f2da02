// The virus: infection by temperature (never of indestructible elements), old age, the cure and its spread.
#include "tests/elements/element_grid_fixture.h"

#include "elements/living.h"

namespace {

typedef ElementGridTest VirsTest;

TEST_F(VirsTest, InfectsNeighboursInTheStateTheirTemperatureGives)
{
    const struct {
        int victim;
        float temp;
        int becomes; // 0: never infected
    } cases[] = {
        {EL_WOOD, 200.0f, EL_VRSS}, {EL_WOOD, 400.0f, EL_VIRS}, {EL_WOOD, 800.0f, EL_VRSG},
        {EL_WATR, 304.9f, EL_VRSS}, {EL_DMND, 400.0f, 0},       {EL_INDI, 400.0f, 0},
        {EL_CLNE, 400.0f, 0},
    };
    for (const auto &c : cases) {
        sim_reset();
        int v = place(100, 100, EL_VIRS);
        parts[v].aux1 = 40;
        int n = place(101, 101, c.victim);
        parts[n].temp = c.temp;
        for (int k = 0; k < 1000 && parts[n].type == c.victim; k++) {
            parts[v].aux1 = 40;
            run(virs_update, v);
        }
        if (!c.becomes) {
            EXPECT_EQ(parts[n].type, c.victim) << c.victim;
            continue;
        }
        EXPECT_EQ(parts[n].type, c.becomes) << c.victim << " at " << c.temp;
        EXPECT_EQ(parts[n].tmp2, c.victim);
        EXPECT_EQ(parts[n].aux0, 0.0f);
        EXPECT_GE(parts[n].aux1, 39.0f);
        EXPECT_LE(parts[n].aux1, 41.0f);
        EXPECT_EQ(elem_at(101, 101), c.becomes);
    }
}

TEST_F(VirsTest, DiesOfOldAgeUnlessBeingCured)
{
    int v = place(100, 100, EL_VIRS);
    parts[v].aux1 = 0;
    parts[v].aux0 = 5;
    EXPECT_EQ(run(virs_update, v), 0);
    EXPECT_EQ(parts[v].type, EL_VIRS);
    parts[v].aux0 = 0;
    EXPECT_EQ(run(virs_update, v), 1);
    EXPECT_EQ(parts[v].type, 0);
    // A full life runs down one step in about fifteen updates: about 60
    // steps in 900.
    v = place(110, 100, EL_VIRS);
    for (int k = 0; k < 900; k++)
        run(virs_update, v);
    EXPECT_GT(parts[v].aux1, 100.0f - 90.0f);
    EXPECT_LT(parts[v].aux1, 100.0f - 30.0f);
}

TEST_F(VirsTest, CureTurnsTheVirusBackIntoWhatItWas)
{
    // A virus infects wood; CURE reaches the first, the cure spreads to the
    // second; the drawn virus (tmp2 0) disappears, the wood comes back.
    int v = place(100, 100, EL_VIRS);
    int w = place(101, 100, EL_WOOD);
    parts[w].temp = 400.0f;
    for (int k = 0; k < 1000 && parts[w].type == EL_WOOD; k++)
        run(virs_update, v);
    ASSERT_EQ(parts[w].type, EL_VIRS);
    place(98, 100, EL_CURE);
    run(virs_update, v);
    EXPECT_EQ(parts[v].aux0, 10.0f);
    run(virs_update, w);
    EXPECT_GE(parts[w].aux0, 10.0f);
    EXPECT_LE(parts[w].aux0, 12.0f);
    // Being cured, neither infects.
    int stone = place(99, 99, EL_STNE);
    for (int k = 0; k < 200 && (parts[v].type || parts[w].type == EL_VIRS); k++) {
        if (parts[v].type == EL_VIRS)
            run(virs_update, v);
        if (parts[w].type == EL_VIRS)
            run(virs_update, w);
    }
    EXPECT_EQ(parts[v].type, 0);
    EXPECT_EQ(parts[w].type, EL_WOOD);
    EXPECT_EQ(parts[w].tmp2, 0);
    EXPECT_EQ(parts[stone].type, EL_STNE);
}

TEST_F(VirsTest, InfectionAndCureRunInTheFrame)
{
    // Solid wood with a virus in it; later a pocket of CURE.
    fill(100, 100, 110, 110, EL_WOOD);
    sim_kill_particle(map_index(particle_map[105][105]));
    place(105, 105, EL_VRSS);
    frames(300);
    int infected = count(EL_VRSS);
    EXPECT_GT(infected, 5);
    sim_kill_particle(map_index(particle_map[106][105]));
    place(105, 106, EL_CURE);
    frames(400);
    EXPECT_EQ(count(EL_VRSS) + count(EL_VIRS) + count(EL_VRSG), 0);
    EXPECT_GE(count(EL_WOOD), 121 - 2 - 1);
}

} // namespace
