// DTEC and TSNS: detection over their range, sparking in the next update
// within radius and square, and ranges from outside held in bounds.
#include "tests/elements/electricity_fixture.h"

namespace {

// Runs a detector by hand and reads its life, which carries a detection from one update to the
// next. The first update finds a match and sets life to 1; the following one sparks the conductors
// in reach and looks again. Two calls are therefore needed before a spark can be expected.
// Detection and sparking measure distance differently, so the cases place particles on diagonals,
// where the two part.
typedef ElectricityTest DetectorsTest;

TEST_F(DetectorsTest, InRadius)
{
    // Offsets are compared by squares: (3, 4) gives 25 and fits a range of 5, (4, 4) gives 32 and
    // does not. The sign of the range does not matter, and 0 accepts even (5, 5). The lowest int
    // is written as a difference because 2147483648 does not fit an int.
    const struct {
        int range, dx, dy, in;
    } cases[] = {
        {0, 5, 5, 1}, {5, 3, 4, 1}, {5, 4, 4, 0}, {5, 5, 0, 1}, {5, 5, 1, 0}, {-5, 3, 4, 1},
        {2, 2, 2, 0}, {25, 2, 2, 1}, {-2147483647 - 1, 2, 2, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(elem_in_radius(c.range, c.dx, c.dy), c.in) << c.range << " " << c.dx << "," << c.dy;
}

TEST_F(DetectorsTest, DetectsThenSparksInRange)
{
    int d = place(100, 100, EL_DTEC);
    parts[d].ctype = EL_WATR;
    parts[d].tmp2 = 5;
    int near = place(101, 100, EL_METL);
    int diagonal = place(102, 102, EL_METL);
    int outside = place(103, 100, EL_METL); // beyond the 5 x 5 square
    int water = place(99, 100, EL_WATR);    // a conductor it never sparks
    run(dtec_update, d);
    EXPECT_EQ(parts[d].life, 1); // its own WATR neighbour is in range
    EXPECT_EQ(parts[near].type, EL_METL);
    // With the water gone, the second update still sparks on the life left by the first, but finds
    // no match and ends with life 0.
    sim_kill_particle(water);
    run(dtec_update, d);
    EXPECT_EQ(parts[d].life, 0);
    EXPECT_EQ(parts[near].type, EL_SPRK);
    EXPECT_EQ(parts[diagonal].type, EL_SPRK);
    // Three pixels is within the radius of 5, so it is the square alone that keeps this one out.
    EXPECT_EQ(parts[outside].type, EL_METL);

    // Within the square but beyond a radius of 2.
    sim_reset();
    d = place(100, 100, EL_DTEC);
    parts[d].tmp2 = 2;
    // Setting life by hand stands for an earlier detection. The diagonal METL has a squared
    // distance of 8, over the 4 that a range of 2 allows; the other has exactly 4.
    parts[d].life = 1;
    diagonal = place(102, 102, EL_METL);
    near = place(102, 100, EL_METL);
    run(dtec_update, d);
    EXPECT_EQ(parts[diagonal].type, EL_METL);
    EXPECT_EQ(parts[near].type, EL_SPRK);
}

TEST_F(DetectorsTest, RangeIsHeldToTwentyFive)
{
    // Too large a range is written back as 25, while a negative one is kept and detects nothing,
    // even next to the detector.
    const struct {
        int tmp2, distance, triggered, kept;
    } cases[] = {
        {5, 5, 1, 5},           {5, 6, 0, 5},
        {1000000000, 25, 1, 25}, {1000000000, 26, 0, 25},
        {2147483647, 25, 1, 25}, {-1, 1, 0, -1},
        {-2147483647 - 1, 1, 0, -2147483647 - 1},
    };
    for (const auto &c : cases) {
        sim_reset();
        int d = place(200, 200, EL_DTEC);
        parts[d].ctype = EL_STNE;
        parts[d].tmp2 = c.tmp2;
        // Both offsets equal the distance, so a match at 5 with a range of 5 shows that detection
        // covers a square: the squared distance of 50 would fail a radius test.
        place(200 + c.distance, 200 - c.distance, EL_STNE);
        run(dtec_update, d);
        EXPECT_EQ(parts[d].life, c.triggered) << c.tmp2 << " at " << c.distance;
        EXPECT_EQ(parts[d].tmp2, c.kept);
    }
}

TEST_F(DetectorsTest, WhatMatches)
{
    // A differing tmp rules out a match for LIFE but not for STNE. A sensor triggers on an equal
    // temperature, yet ignores another TSNS even when that is hotter.
    const struct {
        int detector, ctype, tmp;
        float temp;
        int other, other_tmp;
        float other_temp;
        int triggered;
    } cases[] = {
        {EL_DTEC, EL_LIFE, 3, 0, EL_LIFE, 3, 0, 1},
        {EL_DTEC, EL_LIFE, 3, 0, EL_LIFE, 4, 0, 0},
        {EL_DTEC, EL_STNE, 3, 0, EL_STNE, 4, 0, 1},
        {EL_DTEC, EL_STNE, 0, 0, EL_SAND, 0, 0, 0},
        {EL_TSNS, 0, 0, 300.0f, EL_STNE, 0, 300.0f, 1},
        {EL_TSNS, 0, 0, 300.0f, EL_STNE, 0, 299.0f, 0},
        {EL_TSNS, 0, 0, 300.0f, EL_TSNS, 0, 400.0f, 0},
    };
    for (const auto &c : cases) {
        sim_reset();
        int d = place(100, 100, c.detector);
        parts[d].ctype = c.ctype;
        parts[d].tmp = c.tmp;
        if (c.detector == EL_TSNS)
            parts[d].temp = c.temp;
        int o = place(101, 100, c.other);
        parts[o].tmp = c.other_tmp;
        parts[o].temp = c.other_temp;
        run(c.detector == EL_DTEC ? dtec_update : tsns_update, d);
        EXPECT_EQ(parts[d].life, c.triggered) << c.detector << " " << c.other;
    }

    // A sensor beside a hot conductor triggers and sparks it in the next update.
    sim_reset();
    int t = place(100, 100, EL_TSNS);
    parts[t].temp = 300.0f;
    int m = place(101, 100, EL_METL);
    parts[m].temp = 350.0f;
    // The first call only sets life; the second makes the spark.
    run(tsns_update, t);
    run(tsns_update, t);
    EXPECT_EQ(parts[m].type, EL_SPRK);
    EXPECT_EQ(parts[t].life, 1); // the spark is still as hot
}

} // namespace
