// ACID and CAUS: what their strength and the neighbour's hardness allow.
#include "elements/waters.h"
#include "tests/elements/burning_fixture.h"

namespace {

// Hardness is edited for a few elements; put it back after each test.
class AcidsTest : public BurningTest {
protected:
    // One slot per element, indexed by element number as element_table is, so a test may edit any
    // entry without registering it for restoring.
    int saved_hardness[element_count];
    void SetUp() override
    {
        // The base setup runs before the copy is taken, so the saved values are the ones a test
        // really starts from.
        BurningTest::SetUp();
        for (int t = 0; t < element_count; t++)
            saved_hardness[t] = element_table[t].hardness;
    }
    void TearDown() override
    {
        for (int t = 0; t < element_count; t++)
            element_table[t].hardness = saved_hardness[t];
        BurningTest::TearDown();
    }
};

TEST_F(AcidsTest, StrengthDecidesWhetherTheAcidSurvivesAContact)
{
    // SAND is made soft enough to dissolve every time, GLAS always resists
    // (hardness 0), DMND is indestructible.
    const struct {
        int neighbour;
        int life;
        int dies;
        int dissolves;
        // Strength left on the acid. It is compared only when the acid survives, so the 0 in the
        // rows with dies = 1 is never read.
        int life_after;
    } cases[] = {
        {EL_DMND, 50, 1, 0, 0},  {EL_DMND, 51, 0, 0, 51}, {EL_GLAS, 50, 1, 0, 0},
        {EL_SAND, 51, 0, 1, 50}, {EL_SAND, 50, 0, 1, 49}, {EL_SAND, 49, 1, 0, 0},
    };
    for (update_func_t f : {acid_update, caus_update}) {
        // The limit lies at 50, but differs by neighbour. One that resists kills the acid at 50
        // and spares it at 51. SAND is dissolved at 50, which costs one point and leaves 49; at 49
        // the acid dies and the SAND stays.
        for (const auto &c : cases) {
            sim_reset();
            // The chance to dissolve is hardness in 1000: 50 gives one in twenty, so 1000 passes
            // on every try.
            element_table[EL_SAND].hardness = 1000;
            int a = place(100, 100, f == acid_update ? EL_ACID : EL_CAUS);
            int n = place(101, 100, c.neighbour);
            parts[a].life = c.life;
            // The return value must agree with the slot: 1 exactly when the acid's own particle is
            // gone.
            EXPECT_EQ(f(a, 100, 100, 8, 8), c.dies) << c.neighbour << " " << c.life;
            EXPECT_EQ(parts[a].type == 0, c.dies);
            EXPECT_EQ(parts[n].type == 0, c.dissolves) << c.neighbour << " " << c.life;
            if (!c.dies) {
                EXPECT_EQ(parts[a].life, c.life_after);
            }
        }
    }
}

TEST_F(AcidsTest, DiamondNeverDissolves)
{
    int a = place(100, 100, EL_ACID);
    int d = place(100, 101, EL_DMND);
    for (int k = 0; k < 5000; k++)
        ASSERT_EQ(acid_update(a, 100, 100, 8, 8), 0);
    EXPECT_EQ(parts[d].type, EL_DMND);
    // Creation gives ACID a life of 75. Above the limit of 50, a neighbour that resists costs it
    // nothing, even after 5000 contacts.
    EXPECT_EQ(parts[a].life, 75);
}

TEST_F(AcidsTest, SoftElementDissolvesAndHeatsTheAcid)
{
    // IRON (hardness 50) passes one test in twenty; each gives 70 K.
    int a = place(100, 100, EL_ACID);
    // Two pixels away with an empty pixel between, so this also covers the reach of the acid
    // beyond its direct neighbours.
    int n = place(102, 100, EL_IRON);
    int calls = 0;
    // Dissolving is random, so the loop runs until the IRON goes. The cap of 10000, against about
    // twenty calls expected, keeps a failure from hanging.
    while (parts[n].type == EL_IRON && calls < 10000) {
        acid_update(a, 100, 100, 8, 8);
        calls++;
    }
    ASSERT_EQ(parts[n].type, 0);
    EXPECT_EQ(parts[a].life, 74);
    EXPECT_FLOAT_EQ(parts[a].temp, 295.15f + 70.0f);

    sim_reset();
    element_table[EL_IRON].hardness = 59; // 7 K a particle
    a = place(100, 100, EL_ACID);
    // Both heats fit (60 - hardness) * 7: hardness 50 gives 70 and 59 gives 7. Here 9995 + 7 =
    // 10002 passes the upper limit, so the temperature must stop at 9999.
    parts[a].temp = 9995.0f;
    n = place(102, 100, EL_IRON);
    while (parts[n].type == EL_IRON)
        acid_update(a, 100, 100, 8, 8);
    EXPECT_FLOAT_EQ(parts[a].temp, 9999.0f);
}

TEST_F(AcidsTest, GlassBetweenShieldsTheTarget)
{
    // At this hardness the SAND would go on the first contact, so surviving a hundred calls shows
    // that the GLAS on the straight line blocks it.
    element_table[EL_SAND].hardness = 1000;
    int a = place(100, 100, EL_ACID);
    place(101, 100, EL_GLAS);
    int n = place(102, 100, EL_SAND);
    for (int k = 0; k < 100; k++)
        acid_update(a, 100, 100, 8, 8);
    EXPECT_EQ(parts[n].type, EL_SAND);
    EXPECT_EQ(parts[a].life, 75);
}

TEST_F(AcidsTest, ExplosivesBurnWithTheAcid)
{
    for (int t : {EL_GUN, EL_NITR, EL_C4, EL_RBDM, EL_LRBD}) {
        sim_reset();
        int a = place(100, 100, EL_ACID);
        int n = place(99, 100, t);
        // The acid changes type instead of dying, so its slot stays live and the update returns 0.
        EXPECT_EQ(acid_update(a, 100, 100, 8, 8), 0);
        EXPECT_EQ(parts[a].type, EL_FIRE) << t;
        EXPECT_EQ(parts[n].type, EL_FIRE) << t;
        EXPECT_EQ(parts[a].life, 4);
        EXPECT_EQ(parts[n].life, 4);
    }
    // The new flame is weak: the next thing it touches ends it.
    sim_reset();
    int a = place(100, 100, EL_ACID);
    int n = place(99, 100, EL_NITR);
    place(101, 100, EL_DMND);
    // Columns are scanned left to right, so the NITR at x = 99 turns the acid into FIRE with life
    // 4 first. The same call then meets the DMND at x = 101, and 4 is below the strength limit, so
    // the flame is killed.
    EXPECT_EQ(acid_update(a, 100, 100, 8, 8), 1);
    EXPECT_EQ(parts[a].type, 0);
    EXPECT_EQ(parts[n].type, EL_FIRE);
}

TEST_F(AcidsTest, SteamTurnsAcidCaustic)
{
    int a = place(100, 100, EL_ACID);
    int s = place(100, 102, EL_WTRV);
    int k = 0;
    for (; k < 20000 && parts[a].type == EL_ACID; k++)
        acid_update(a, 100, 100, 8, 8);
    // Asserted before the life checks, because an acid that never changed would make the range
    // below meaningless.
    ASSERT_EQ(parts[a].type, EL_CAUS);
    EXPECT_GE(parts[a].life, 25);
    EXPECT_LE(parts[a].life, 74);
    EXPECT_EQ(parts[s].type, 0);
}

TEST_F(AcidsTest, AcidEvensOutItsStrength)
{
    const struct {
        // Only the stronger side gives. 75 and 51 add up to 126, so both end at 63. 75 and 74 add
        // up to 149: the giver keeps the half rounded down, 74, and the other gets 75. Equal or
        // weaker acid changes nothing.
        int own, other, own_after, other_after;
    } cases[] = {{75, 51, 63, 63}, {75, 74, 74, 75}, {75, 75, 75, 75}, {60, 70, 60, 70}};
    for (const auto &c : cases) {
        sim_reset();
        int a = place(100, 100, EL_ACID);
        int b = place(101, 101, EL_ACID);
        parts[a].life = c.own;
        parts[b].life = c.other;
        // Stops at the first exchange, so the checks see one step. The rows that expect no change
        // run all 2000 calls.
        for (int k = 0; k < 2000 && parts[b].life == c.other; k++)
            acid_update(a, 100, 100, 8, 8);
        EXPECT_EQ(parts[a].life, c.own_after) << c.own << " " << c.other;
        EXPECT_EQ(parts[b].life, c.other_after) << c.own << " " << c.other;
    }
}

TEST_F(AcidsTest, WhatResistsEachAcid)
{
    // Made soft, so that only the property bits and PINV decide.
    element_table[EL_DMND].hardness = 1000;
    element_table[EL_CLNE].hardness = 1000;
    element_table[EL_PINV].hardness = 1000;
    const struct {
        int neighbour;
        // Written to the life of every neighbour in the table; 10 is the open state of PINV.
        int pinv_life;
        int acid_eats, caus_eats;
    } cases[] = {
        {EL_DMND, 0, 0, 1},  // indestructible stops ACID only
        {EL_CLNE, 0, 0, 0},  // cloners stop both
        {EL_PINV, 10, 0, 1}, // ACID sees through an open PINV
        {EL_PINV, 0, 1, 1},
    };
    for (const auto &c : cases) {
        for (int acid : {EL_ACID, EL_CAUS}) {
            sim_reset();
            int a = place(100, 100, acid);
            int n = place(101, 100, c.neighbour);
            parts[n].life = c.pinv_life;
            (acid == EL_ACID ? acid_update : caus_update)(a, 100, 100, 8, 8);
            int eaten = parts[n].type == 0;
            EXPECT_EQ(eaten, acid == EL_ACID ? c.acid_eats : c.caus_eats) << c.neighbour << " " << acid;
        }
    }
}

} // namespace
