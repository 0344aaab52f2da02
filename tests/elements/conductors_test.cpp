// NTCT and PTCT cooling, the battery, and SWCH switched by crossing rays.
#include "tests/elements/electricity_fixture.h"

namespace {

typedef ElectricityTest ConductorsTest;

TEST_F(ConductorsTest, SemiconductorsCoolTowardRoomTemperature)
{
    const struct {
        float temp, after;
    } cases[] = {{473.0f, 470.5f}, {296.0f, 293.5f}, {295.0f, 295.0f}, {200.0f, 200.0f}};
    for (const auto &c : cases) {
        sim_reset();
        int i = place(100, 100, EL_PTCT);
        parts[i].temp = c.temp;
        EXPECT_EQ(run(ntct_update, i), 0);
        EXPECT_FLOAT_EQ(parts[i].temp, c.after) << c.temp;
    }

    // Heated by a METL spark, an NTCT conducts from PSCN until it cools past 373 K.
    sim_reset();
    int n = place(100, 100, EL_NTCT);
    parts[n].temp = 473.0f;
    int frames = 0;
    while (parts[n].temp > 373.0f && frames < 100) {
        run(ntct_update, n);
        frames++;
    }
    EXPECT_EQ(frames, 40);
}

TEST_F(ConductorsTest, UnlimitedBatterySparksWhatIsReady)
{
    const struct {
        int neighbour, life, dx, dy, sparked;
    } cases[] = {
        {EL_METL, 0, 1, 0, 1},  {EL_PSCN, 0, 2, 0, 1}, {EL_NSCN, 0, 0, 2, 1}, {EL_METL, 1, 1, 0, 0},
        {EL_METL, 0, 2, 2, 0},  {EL_WATR, 0, 1, 0, 0}, {EL_NTCT, 0, 1, 0, 0}, {EL_INWR, 0, 1, 0, 0},
        {EL_STNE, 0, 1, 0, 0},
    };
    for (const auto &c : cases) {
        sim_reset();
        int b = place(100, 100, EL_BTRY);
        int n = place(100 + c.dx, 100 + c.dy, c.neighbour);
        parts[n].life = c.life;
        EXPECT_EQ(run(btry_update, b), 0);
        EXPECT_EQ(parts[n].type == EL_SPRK, c.sparked) << c.neighbour << " at " << c.dx << "," << c.dy;
    }

    // Shielded by INSL midway.
    sim_reset();
    int b = place(100, 100, EL_BTRY);
    place(101, 100, EL_INSL);
    int n = place(102, 100, EL_METL);
    run(btry_update, b);
    EXPECT_EQ(parts[n].type, EL_METL);
}

// A battery with a capacity sparks only when charged by METL sparks of life
// 3 and switched on, and spends one charge per spark.
TEST_F(ConductorsTest, BatteryWithCapacityChargesAndSpends)
{
    int b = place(100, 100, EL_BTRY);
    parts[b].tmp = 3;
    int target = place(100, 102, EL_BMTL);
    run(btry_update, b);
    EXPECT_EQ(parts[target].type, EL_BMTL); // no charge, and off

    for (int k = 0; k < 5; k++) {
        int m = spark(101, 100, EL_METL, 3);
        run(btry_update, b);
        sim_kill_particle(m);
    }
    EXPECT_EQ(parts[b].ctype, 3); // full
    EXPECT_EQ(parts[target].type, EL_BMTL); // still off

    int on = spark(99, 99, EL_PSCN, 3);
    run(btry_update, b);
    EXPECT_EQ(parts[b].life, 10);
    sim_kill_particle(on);
    run(btry_update, b);
    EXPECT_EQ(parts[target].type, EL_SPRK);
    EXPECT_EQ(parts[b].ctype, 2);

    // Silicon and METL are never sparked by a battery with a capacity.
    int metl = place(99, 100, EL_METL);
    run(btry_update, b);
    EXPECT_EQ(parts[metl].type, EL_METL);
}

TEST_F(ConductorsTest, CrossingRaysFlipTheSwitch)
{
    const struct {
        int life;
        int above, right, below, left;
        int want;
    } cases[] = {
        {10, 1, 1, 0, 0, 9},  {10, 1, 0, 0, 0, 10}, {10, 0, 1, 0, 0, 10},
        {5, 1, 1, 0, 0, 14},  {0, 0, 0, 1, 1, 14},  {0, 1, 0, 0, 0, 0},
        {7, 1, 1, 0, 0, 7},
    };
    for (const auto &c : cases) {
        sim_reset();
        int s = place(100, 100, EL_SWCH);
        parts[s].life = c.life;
        const int at[4][3] = {{100, 99, c.above}, {101, 100, c.right}, {100, 101, c.below}, {99, 100, c.left}};
        for (const auto &a : at)
            if (a[2])
                parts[place(a[0], a[1], EL_BRAY)].tmp = 2;
        EXPECT_EQ(run(swch_update, s), 0);
        EXPECT_EQ(parts[s].life, c.want) << c.life << " " << c.above << c.right << c.below << c.left;
    }

    // A ray that is not erasing, or a particle at a corner above, changes nothing.
    sim_reset();
    int s = place(100, 100, EL_SWCH);
    parts[s].life = 10;
    place(100, 99, EL_BRAY);
    parts[place(101, 100, EL_BRAY)].tmp = 2;
    run(swch_update, s);
    EXPECT_EQ(parts[s].life, 10);
    parts[map_index(particle_map[99][100])].tmp = 2;
    place(99, 99, EL_STNE);
    run(swch_update, s);
    EXPECT_EQ(parts[s].life, 10);
}

} // namespace
