// EMP: when it fires, how often, the flash, and what a pulse breaks.
#include "tests/elements/device_fixture.h"

#include <math.h>

namespace {

typedef DeviceTest EmpTest;

TEST_F(EmpTest, FiresOnAFreshSparkThenRests)
{
    const struct {
        int spark_life;
        int dx, dy;
        int fires;
    } cases[] = {{3, 1, 0, 1}, {1, -2, 2, 1}, {4, 1, 0, 0}, {0, 1, 0, 0}, {3, 3, 0, 0}};
    for (const auto &c : cases) {
        sim_reset();
        int e = place(100, 100, EL_EMP);
        spark(100 + c.dx, 100 + c.dy, EL_METL, c.spark_life);
        run(emp_update, e);
        EXPECT_EQ(parts[e].life, c.fires ? 220 : 0) << c.spark_life << " " << c.dx;
        EXPECT_EQ(emp_flash, c.fires ? 3 : 0);
    }

    sim_reset();
    int e = place(100, 100, EL_EMP);
    spark(101, 100, EL_METL, 3);
    run(emp_update, e);
    parts[e].life = 210; // ten frames later
    run(emp_update, e);
    EXPECT_EQ(parts[e].life, 210);
    EXPECT_EQ(emp_flash, 3) << "a resting EMP does not pulse";
}

TEST_F(EmpTest, FlashGrowsByThreeUpToForty)
{
    int e = place(100, 100, EL_EMP);
    spark(101, 100, EL_METL, 3);
    for (int k = 1; k <= 14; k++) {
        parts[e].life = 0;
        run(emp_update, e);
        EXPECT_EQ(emp_flash, k < 14 ? 3 * k : 40);
    }
}

// Far from the EMP, many sparked PSCN break now and then; unsparked PSCN
// are never touched.
TEST_F(EmpTest, PulseBreaksSparkedPartsAnywhere)
{
    int e = place(20, 20, EL_EMP);
    spark(21, 20, EL_METL, 3);
    for (int x = 100; x < 500; x += 2) {
        spark(x, 300, EL_PSCN, 2);
        place(x, 200, EL_PSCN);
    }
    run(emp_update, e);
    int brel = 0, ntct = 0, sparks = 0, plain = 0;
    for (int x = 100; x < 500; x += 2) {
        int t = elem_at(x, 300);
        brel += t == EL_BREL;
        ntct += t == EL_NTCT;
        sparks += t == EL_SPRK;
        plain += elem_at(x, 200) == EL_PSCN;
    }
    EXPECT_EQ(brel + ntct + sparks, 200);
    EXPECT_GT(brel + ntct, 0);
    EXPECT_LT(brel + ntct, 20) << "about 1 in 80 plus 1 in 120";
    EXPECT_EQ(plain, 200);
}

// A part whose position is off its pixel centre is found where the map
// has it (the rounded position); nothing is written where it is not.
TEST_F(EmpTest, PulseRetypesOnlyWhatStandsOnThePixel)
{
    int e = place(20, 20, EL_EMP);
    spark(21, 20, EL_METL, 3);
    for (int x = 100; x < 580; x += 2) {
        place(x, 300, EL_STNE);
        int s = spark(x + 1, 300, EL_PSCN, 2);
        parts[s].x = (float)x + 0.6f; // rounds to x + 1, truncates to x
    }
    for (int k = 0; k < 5; k++) {
        parts[e].life = 0;
        run(emp_update, e);
    }
    int changed = 0;
    for (int x = 100; x < 580; x += 2) {
        EXPECT_EQ(elem_at(x, 300), EL_STNE) << x;
        EXPECT_EQ(at(x, 300).type, EL_STNE);
        int32_t w = particle_map[300][x + 1];
        ASSERT_NE(w, 0) << x;
        EXPECT_EQ(parts[map_index(w)].type, map_elem(w)) << x;
        EXPECT_EQ(sim_round(parts[map_index(w)].x), x + 1);
        changed += map_elem(w) != EL_SPRK;
    }
    EXPECT_GT(changed, 0);
}

TEST_F(EmpTest, SurroundingsOfABreakablePartAreShaken)
{
    // Over many pulses a switching SWCH's neighbourhood sees each effect;
    // the parts are put back after every pulse.
    int e = place(20, 20, EL_EMP);
    spark(21, 20, EL_METL, 3);
    int dlay = place(302, 300, EL_DLAY);
    int metl = place(298, 300, EL_METL);
    int swch = place(300, 300, EL_SWCH);
    int far_metl = place(305, 300, EL_METL);
    int melted = 0, hardened = 0, delays = 0, switches_broken = 0;
    for (int k = 0; k < 3000; k++) {
        parts[swch].type = EL_SWCH;
        parts[swch].life = 5; // switching
        particle_map[300][300] = map_word(swch, EL_SWCH);
        parts[metl].type = EL_METL;
        parts[metl].temp = 295.15f;
        particle_map[300][298] = map_word(metl, EL_METL);
        float before = parts[dlay].temp;
        parts[e].life = 0;
        run(emp_update, e);
        delays += parts[dlay].temp != before;
        melted += parts[metl].temp > 3000.0f;
        hardened += parts[metl].type == EL_BMTL;
        switches_broken += parts[swch].type == EL_BREL;
    }
    EXPECT_GT(delays, 10);
    EXPECT_GE(parts[dlay].temp, 273.15f);
    EXPECT_LT(parts[dlay].temp, 273.15f + 256.0f);
    EXPECT_GT(melted, 0);
    EXPECT_GT(hardened, 0);
    EXPECT_GT(switches_broken, 10);
    EXPECT_EQ(parts[far_metl].type, EL_METL) << "three pixels away is out of reach";
    EXPECT_FLOAT_EQ(parts[far_metl].temp, 295.15f);
}

} // namespace
