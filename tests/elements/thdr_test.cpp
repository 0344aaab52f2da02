// THDR: sparks idle conductors, strikes the rest, ignores the indestructible.
#include "tests/elements/burning_fixture.h"

namespace {

// Places a bolt, calls thdr_update once and checks the return value, 1 when the bolt is used up,
// against the neighbour and the pressure. An idle conductor becomes SPRK without pressure, while
// other neighbours that can be struck add 100 each.
typedef BurningTest ThdrTest;

TEST_F(ThdrTest, SparksStrikesOrLeaves)
{
    const struct {
        int other, other_life;
        int gone, other_after;
        float pressure;
    } cases[] = {
        {EL_METL, 0, 1, EL_SPRK, 0},   {EL_METL, 3, 1, EL_METL, 100}, {EL_STNE, 0, 1, EL_STNE, 100},
        {EL_DMND, 0, 0, EL_DMND, 0},   {EL_THDR, 0, 0, EL_THDR, 0},   {EL_WATR, 0, 1, EL_WATR, 100},
    };
    for (const auto &c : cases) {
        sim_reset();
        int b = place(100, 100, EL_THDR);
        int n = place(101, 101, c.other);
        parts[n].life = c.other_life;
        EXPECT_EQ(run(thdr_update, b), c.gone) << c.other;
        EXPECT_EQ(parts[b].type, c.gone ? 0 : EL_THDR) << c.other;
        EXPECT_EQ(parts[n].type, c.other_after) << c.other;
        EXPECT_FLOAT_EQ(pressure_at(100, 100), c.pressure) << c.other;
        if (c.other_after == EL_SPRK) {
            // The spark keeps the conductor's element in ctype.
            EXPECT_EQ(parts[n].ctype, c.other);
            EXPECT_EQ(parts[n].life, 4);
            EXPECT_EQ(elem_at(101, 101), EL_SPRK);
        }
    }
}

TEST_F(ThdrTest, EveryNeighbourInOneFrameAndOpenPinvSeenThrough)
{
    int b = place(100, 100, EL_THDR);
    int m1 = place(98, 98, EL_METL);
    int m2 = place(102, 102, EL_METL);
    place(100, 102, EL_STNE);
    place(99, 100, EL_STNE);
    EXPECT_EQ(run(thdr_update, b), 1);
    EXPECT_EQ(parts[m1].type, EL_SPRK);
    EXPECT_EQ(parts[m2].type, EL_SPRK);
    // Two stones at 100 each; the two metals, at opposite corners of the scan, add nothing.
    EXPECT_FLOAT_EQ(pressure_at(100, 100), 200.0f);

    sim_reset();
    b = place(100, 100, EL_THDR);
    int pinv = place(101, 100, EL_PINV);
    // With life 10 the bolt passes over it and survives; with life 0 it is struck.
    parts[pinv].life = 10;
    EXPECT_EQ(run(thdr_update, b), 0);
    parts[pinv].life = 0;
    EXPECT_EQ(run(thdr_update, b), 1);
}

TEST_F(ThdrTest, LegacyBoltSometimesLingersAsFire)
{
    int lingered = 0;
    for (int k = 0; k < 2000 && !lingered; k++) {
        sim_reset();
        legacyEnable = 1;
        int b = place(100, 100, EL_THDR);
        place(101, 100, EL_STNE);
        // Lingering is a matter of chance, hence the many tries. A return of 0 means the slot is
        // still in use, now as fire.
        if (run(thdr_update, b) == 0) {
            lingered = 1;
            EXPECT_EQ(parts[b].type, EL_FIRE);
            EXPECT_GE(parts[b].life, 120);
            EXPECT_LT(parts[b].life, 170);
        }
    }
    EXPECT_TRUE(lingered);
}

} // namespace
