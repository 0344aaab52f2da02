// LCRY: brightness ramps and the spread of switching through touching crystals.
#include "tests/elements/electricity_fixture.h"

namespace {

// Drives single crystals through lcry_update and reads back the switching state in tmp: 0 off, 1
// dimming, 2 brightening, 3 on. Brightness is in life, moves by 2 an update and stays within 0 to
// 10.
typedef ElectricityTest LcryTest;

TEST_F(LcryTest, BrightnessRampsUpAndDown)
{
    int c = place(100, 100, EL_LCRY);
    parts[c].tmp = 2;
    const int up[] = {2, 4, 6, 8, 10};
    for (int want : up) {
        run(lcry_update, c);
        EXPECT_EQ(parts[c].life, want);
        EXPECT_EQ(parts[c].tmp2, want);
        EXPECT_EQ(parts[c].tmp, 2);
    }
    // Reaching 10 does not end the ramp; the state becomes 3 one update later.
    run(lcry_update, c);
    EXPECT_EQ(parts[c].tmp, 3);

    // An odd brightness still lands on 10 and 0.
    parts[c].life = 9;
    parts[c].tmp = 2;
    run(lcry_update, c);
    // 9 + 2 is held to 10, and below 1 - 2 is held to 0.
    EXPECT_EQ(parts[c].life, 10);
    parts[c].tmp = 1;
    parts[c].life = 1;
    run(lcry_update, c);
    EXPECT_EQ(parts[c].life, 0);
    EXPECT_EQ(parts[c].tmp, 1);
    run(lcry_update, c);
    EXPECT_EQ(parts[c].tmp, 0);
}

TEST_F(LcryTest, StateSpreadsToTouchingCrystals)
{
    // On or brightening turns an off neighbour to 2, off or dimming turns an on neighbour to 1. A
    // neighbour already dimming is left alone, and an unknown state such as 5 spreads nothing.
    const struct {
        int own, neighbour, want;
    } cases[] = {
        {0, 3, 1}, {1, 3, 1}, {2, 0, 2}, {3, 0, 2}, {0, 0, 0}, {3, 3, 3}, {2, 1, 1}, {5, 0, 0},
    };
    for (const auto &c : cases) {
        sim_reset();
        int i = place(100, 100, EL_LCRY);
        parts[i].tmp = c.own;
        // Halfway, so neither ramp can finish during this update.
        parts[i].life = 5;
        int n = place(101, 99, EL_LCRY);
        parts[n].tmp = c.neighbour;
        int far = place(102, 100, EL_LCRY);
        parts[far].tmp = c.neighbour;
        EXPECT_EQ(run(lcry_update, i), 0);
        EXPECT_EQ(parts[n].tmp, c.want) << c.own << " beside " << c.neighbour;
        EXPECT_EQ(parts[far].tmp, c.neighbour);
    }
}

} // namespace
