// ARAY: normal rays to the first obstacle, collision points, erasing rays,
// FILT colours, INST rays through what they spark.
#include "tests/elements/device_fixture.h"

namespace {

typedef DeviceTest ArayTest;

TEST_F(ArayTest, RayRunsAwayFromTheSparkAndSparksWhatStopsIt)
{
    int a = place(100, 100, EL_ARAY);
    // The spark stands to the left of the emitter, so the ray must run to the right.
    spark(99, 100, EL_METL, 3);
    int target = place(110, 100, EL_METL);
    EXPECT_EQ(run(aray_update, a), 0);
    for (int x = 101; x < 110; x++) {
        ASSERT_EQ(elem_at(x, 100), EL_BRAY) << x;
        // The tmp of a BRAY tells its kind, and each kind has its own life: 0 is a normal ray with
        // 30, 1 a collision point with 1020, 2 an erasing ray's trace with 2.
        EXPECT_EQ(at(x, 100).tmp, 0);
        EXPECT_EQ(at(x, 100).life, 30);
    }
    EXPECT_EQ(parts[target].type, EL_SPRK) << "the obstacle is sparked";
    EXPECT_EQ(parts[target].ctype, EL_METL);
    EXPECT_EQ(elem_at(111, 100), 0) << "and the ray ends there";
    EXPECT_EQ(elem_at(98, 100), 0) << "nothing behind the spark";

    // A second ray crossing the first makes a collision point.
    int b = place(105, 90, EL_ARAY);
    // The spark is above the emitter, so this ray runs down column 105 and meets the first ray at
    // row 100.
    spark(105, 89, EL_METL, 3);
    run(aray_update, b);
    EXPECT_EQ(at(105, 100).tmp, 1);
    EXPECT_EQ(at(105, 100).life, 1020);
    EXPECT_EQ(elem_at(105, 99), EL_BRAY);
    EXPECT_EQ(elem_at(105, 101), 0) << "the crossing ends the second ray";
}

TEST_F(ArayTest, OnlyAReadyEmitterAndAFreshSparkFire)
{
    const struct {
        // Firing needs an emitter life of 0 and a spark life of exactly 3; 4 is too early and 2
        // too late.
        int aray_life, spark_life, fires;
    } cases[] = {{0, 3, 1}, {1, 3, 0}, {0, 4, 0}, {0, 2, 0}};
    for (const auto &c : cases) {
        sim_reset();
        int a = place(100, 100, EL_ARAY);
        parts[a].life = c.aray_life;
        spark(99, 100, EL_METL, c.spark_life);
        run(aray_update, a);
        EXPECT_EQ(elem_at(101, 100) == EL_BRAY, c.fires) << c.aray_life << " " << c.spark_life;
    }
}

TEST_F(ArayTest, ObstaclesAndWhatTheRayPasses)
{
    const struct {
        int occupant;
        int life;
        // Whether the ray goes on to the pixel behind the occupant at x = 105. The SWCH rows show
        // that only the on state, life 10, lets it through, while 5 stops it.
        int passes;
        int after; // the occupant's element afterwards
    } cases[] = {
        {EL_INWR, 0, 1, EL_INWR}, {EL_WIFI, 0, 1, EL_WIFI}, {EL_ARAY, 1, 1, EL_ARAY},
        {EL_SWCH, 10, 1, EL_SWCH}, {EL_SWCH, 5, 0, EL_SWCH}, {EL_STNE, 0, 0, EL_STNE},
        {EL_WATR, 0, 0, EL_SPRK}, {EL_PSCN, 0, 0, EL_SPRK},
    };
    for (const auto &c : cases) {
        sim_reset();
        int a = place(100, 100, EL_ARAY);
        spark(99, 100, EL_METL, 3);
        int o = place(105, 100, c.occupant);
        parts[o].life = c.life;
        run(aray_update, a);
        EXPECT_EQ(elem_at(106, 100) == EL_BRAY, c.passes) << c.occupant << " " << c.life;
        // A conductor that stops the ray ends up as SPRK, while STNE stops it unchanged.
        EXPECT_EQ(parts[o].type, c.after) << c.occupant;
    }
}

TEST_F(ArayTest, FirstPixelIsNeverSparkedOrMarked)
{
    int a = place(100, 100, EL_ARAY);
    spark(99, 100, EL_METL, 3);
    // Further along, METL would be sparked, as in the first test; directly beside the emitter it
    // stays METL.
    int m = place(101, 100, EL_METL);
    run(aray_update, a);
    EXPECT_EQ(parts[m].type, EL_METL);

    sim_reset();
    a = place(100, 100, EL_ARAY);
    spark(99, 100, EL_METL, 3);
    // An old ray on the first pixel stops the new one but is not turned into a collision point, so
    // tmp stays 0 and life is 30 rather than 1020.
    int old = place(101, 100, EL_BRAY);
    run(aray_update, a);
    EXPECT_EQ(parts[old].tmp, 0);
    EXPECT_EQ(parts[old].life, 30);
    EXPECT_EQ(elem_at(102, 100), 0);
}

TEST_F(ArayTest, ErasingRayClearsRaysAndStoresAndLeavesATrace)
{
    int a = place(100, 100, EL_ARAY);
    // A PSCN spark, instead of METL, makes the emitter send the erasing kind of ray.
    spark(99, 100, EL_PSCN, 3);
    int old = place(103, 100, EL_BRAY);
    int s = place(105, 100, EL_STOR);
    parts[s].tmp = EL_WATR;
    parts[s].tmp2 = 7;
    place(110, 100, EL_STNE);
    run(aray_update, a);
    EXPECT_EQ(parts[old].life, 1) << "old rays vanish next frame";
    EXPECT_EQ(parts[s].tmp, 0) << "the stored particle is destroyed";
    EXPECT_EQ(parts[s].life, 0);
    // Leaves out 103 and 105, which hold the old ray and the store. The ray passes both and is
    // stopped by the STNE at 110.
    for (int x : {101, 102, 104, 106, 107, 108, 109}) {
        ASSERT_EQ(elem_at(x, 100), EL_BRAY) << x;
        EXPECT_EQ(at(x, 100).tmp, 2);
        EXPECT_EQ(at(x, 100).life, 2);
    }
    EXPECT_EQ(elem_at(111, 100), 0);
    // The one spark counted is the PSCN that fired the emitter.
    EXPECT_EQ(count(EL_SPRK), 1) << "an erasing ray sparks nothing";
}

TEST_F(ArayTest, FilterColoursTheRayAfterIt)
{
    int a = place(100, 100, EL_ARAY);
    parts[a].temp = 400.0f;
    spark(99, 100, EL_METL, 3);
    int f = place(104, 100, EL_FILT);
    parts[f].ctype = 0x3F;
    run(aray_update, a);
    // The colour applies only from the filter onwards, so the pixel before it keeps ctype 0.
    EXPECT_EQ(at(103, 100).ctype, 0);
    EXPECT_EQ(at(105, 100).ctype, 0x3F);
    EXPECT_EQ(at(110, 100).ctype, 0x3F);
    EXPECT_FLOAT_EQ(at(105, 100).temp, 400.0f) << "rays carry the emitter's temperature";
}

TEST_F(ArayTest, InstRayGoesOnThroughTheConductorsItSparks)
{
    const struct {
        int spark_in;
        // Whether the ray gets past the first METL. With INST it sparks 105 and 106 and runs on to
        // 107; with METL it sparks 105 and ends there.
        int beyond;
    } cases[] = {{EL_INST, 1}, {EL_METL, 0}};
    for (const auto &c : cases) {
        sim_reset();
        int a = place(100, 100, EL_ARAY);
        spark(99, 100, c.spark_in, 3);
        int m1 = place(105, 100, EL_METL);
        int m2 = place(106, 100, EL_METL);
        run(aray_update, a);
        EXPECT_EQ(parts[m1].type, EL_SPRK) << c.spark_in;
        EXPECT_EQ(parts[m2].type == EL_SPRK, c.beyond) << c.spark_in;
        EXPECT_EQ(elem_at(107, 100) == EL_BRAY, c.beyond) << c.spark_in;
    }
}

TEST_F(ArayTest, NormalRayOpensAStoreOrHoldsItShut)
{
    int a = place(100, 100, EL_ARAY);
    spark(99, 100, EL_METL, 3);
    int empty = place(103, 100, EL_STOR);
    int full = place(106, 100, EL_STOR);
    parts[full].tmp = EL_WATR;
    // A store keeps the element in tmp and that particle's life in tmp2, so the WATR let out must
    // have life 5.
    parts[full].tmp2 = 5;
    run(aray_update, a);
    EXPECT_EQ(parts[empty].life, 10) << "an empty store takes nothing for 10 frames";
    EXPECT_EQ(parts[full].tmp, 0) << "a full store lets its particle out";
    // The released particle appears one row below the store, clear of the ray's own row.
    EXPECT_EQ(elem_at(106, 101), EL_WATR);
    EXPECT_EQ(at(106, 101).life, 5);
}

} // namespace
