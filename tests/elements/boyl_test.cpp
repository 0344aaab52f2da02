// BOYL: the pressure pull toward its temperature, fog and water.
#include "elements/waters.h"
#include "tests/elements/burning_fixture.h"

namespace {

typedef BurningTest BoylTest;

TEST_F(BoylTest, PullsSevenCellsTowardAHundredthOfItsTemperature)
{
    // At 500 K the target is 5. Cells start at 10 (above) or 0 (below).
    const struct {
        int dx, dy;
        // 1 means the cell is raised but never lowered, 0 that it is pulled both ways. For start 0
        // every touched cell goes to 0.005. For start 10 the cells marked 0 fall to 9.995 and
        // those marked 1 stay at 10.
        int raise_only; // -1: never touched
    } cells[] = {
        {0, 0, 1},  {0, 1, 1},  {0, -1, 1}, {1, 0, 0},  {1, 1, 0},
        {-1, 0, 0}, {-1, -1, 0}, {1, -1, -1}, {-1, 1, -1},
    };
    for (float start : {0.0f, 10.0f}) {
        sim_reset();
        int b = place(100, 100, EL_BOYL);
        parts[b].temp = 500.0f;
        // Pressure is held per 4 x 4 pixel cell, so pixel 100 lies in cell 100 / 4 = 25.
        for (const auto &c : cells)
            pressure_map[25 + c.dy][25 + c.dx] = start;
        EXPECT_EQ(boyl_update(b, 100, 100, 8, 8), 0);
        for (const auto &c : cells) {
            float want = start + (5.0f - start) * 0.001f;
            if (c.raise_only < 0 || (c.raise_only && start > 5.0f))
                want = start;
            EXPECT_FLOAT_EQ(pressure_map[25 + c.dy][25 + c.dx], want) << c.dx << "," << c.dy << " " << start;
        }
    }
}

TEST_F(BoylTest, WaterBecomesFogAndOxygenMakesWater)
{
    int b = place(100, 100, EL_BOYL);
    parts[b].temp = 0.0f; // target 0: no pull on a zero field
    int w = place(99, 99, EL_WATR);
    for (int k = 0; k < 2000 && parts[w].type == EL_WATR; k++)
        boyl_update(b, 100, 100, 8, 8);
    EXPECT_EQ(parts[w].type, EL_FOG);

    int o = place(101, 101, EL_OXYG);
    for (int k = 0; k < 2000 && parts[b].type == EL_BOYL; k++)
        boyl_update(b, 100, 100, 8, 8);
    EXPECT_EQ(parts[b].type, EL_WATR);
    EXPECT_EQ(parts[o].type, 0);
    // The reaction adds 4 to the pressure. The exact value can be checked because the target of 0
    // left the field at zero until then.
    EXPECT_FLOAT_EQ(pressure_at(100, 100), 4.0f);
}

} // namespace
