// QRTZ and PQRT: cracking by pressure jumps, absorbing salt water, growing
// new crystals and sharing the growth budget.
#include "tests/elements/element_grid_fixture.h"

#include "elements/crystals.h"

namespace {

// Runs qrtz_update on crystals placed in a fresh grid and compares their type, ctype and tmp with
// tables of cases. ctype is the growth budget, with -1 for a crystal that neither absorbs nor
// grows, and tmp is the shade handed on to new crystals. Tests that wait for absorbing or sharing
// repeat the update up to a limit and box the crystal in with glass, so that growth cannot disturb
// the result. The last test steps whole frames instead of calling the update directly.
typedef ElementGridTest QrtzTest;

// The limit is temp / 60 in either direction: 5 at 300, 50 at 3000, and 0 at 0, where even a jump
// of 0.01 cracks the crystal.
TEST_F(QrtzTest, PressureJumpBeyondTempOverSixtyCracksQuartz)
{
    const struct {
        float temp, change;
        int cracks;
    } cases[] = {
        {300.0f, 5.1f, 1}, {300.0f, 4.9f, 0}, {300.0f, -5.1f, 1},
        {3000.0f, 40.0f, 0}, {3000.0f, 50.5f, 1}, {0.0f, 0.01f, 1},
    };
    for (const auto &c : cases) {
        sim_reset();
        int q = place(100, 100, EL_QRTZ);
        parts[q].temp = c.temp;
        parts[q].ctype = -1;
        pressure_at(100, 100) = 0.0f;
        // This run at pressure 0 gives the second run its reference; without it there would be no
        // known jump to measure.
        run(qrtz_update, q);
        pressure_at(100, 100) = c.change;
        run(qrtz_update, q);
        EXPECT_EQ(parts[q].type, c.cracks ? EL_PQRT : EL_QRTZ) << c.temp << " " << c.change;
    }
    // Powder does not crack again, whatever the pressure does.
    sim_reset();
    int p = place(100, 100, EL_PQRT);
    parts[p].ctype = -1;
    pressure_at(100, 100) = 100.0f;
    run(qrtz_update, p);
    EXPECT_EQ(parts[p].type, EL_PQRT);
}

TEST_F(QrtzTest, SaltWaterFeedsGrowthUnlessTheCrystalIsDead)
{
    const struct {
        int ctype;
        int absorbs;
    } cases[] = {{-1, 0}, {0, 1}, {3, 1}};
    for (const auto &c : cases) {
        sim_reset();
        int q = place(100, 100, EL_QRTZ);
        parts[q].ctype = c.ctype;
        // Boxed in, so nothing can grow.
        for (int x = 99; x <= 101; x++)
            for (int y = 99; y <= 101; y++)
                if (!particle_map[y][x])
                    place(x, y, EL_GLAS);
        place(102, 102, EL_SLTW);
        // The water sits two pixels off diagonally, outside the glass. One update need not absorb
        // it, hence the high limit; the dead crystal must leave it alone for all 20000 runs.
        for (int k = 0; k < 20000 && elem_at(102, 102) == EL_SLTW; k++)
            run(qrtz_update, q);
        EXPECT_EQ(elem_at(102, 102), c.absorbs ? 0 : EL_SLTW) << c.ctype;
        EXPECT_EQ(parts[q].ctype, c.ctype + c.absorbs) << c.ctype;
        EXPECT_EQ(count(EL_QRTZ), 1);
    }
}

TEST_F(QrtzTest, GrowsQuartzCarryingItsShadeFromBothForms)
{
    for (int t : {EL_QRTZ, EL_PQRT}) {
        for (int budget : {0, -1}) {
            sim_reset();
            int q = place(100, 100, t);
            parts[q].ctype = budget;
            parts[q].tmp = 7;
            for (int k = 0; k < 50; k++)
                run(qrtz_update, q);
            // A PQRT source is not counted as QRTZ, so its expected count is one lower here and
            // below.
            EXPECT_EQ(count(EL_QRTZ), t == EL_QRTZ ? 1 : 0) << t << " budget " << budget;
        }
        sim_reset();
        int q = place(100, 100, t);
        parts[q].ctype = 1;
        parts[q].tmp = 7;
        run(qrtz_update, q);
        ASSERT_EQ(count(EL_QRTZ), t == EL_QRTZ ? 2 : 1) << t;
        EXPECT_LE(parts[q].ctype, 0);
        for (int k = 0; k < max_parts; k++) {
            if (parts[k].type == EL_QRTZ && k != q) {
                EXPECT_EQ(parts[k].tmp, 7) << t;
                EXPECT_TRUE(parts[k].ctype == 0 || parts[k].ctype == -1) << t;
            }
        }
    }
}

// The richer crystal hands over half the difference, but at least 1: 9 and 3 become 6 and 6, while
// 4 and 3 become 3 and 4. A dead neighbour, one of the other form or a richer one gets nothing.
TEST_F(QrtzTest, SharesBudgetWithPoorerCrystalsOfItsKind)
{
    const struct {
        int own, other, other_type;
        int own_after, other_after;
    } cases[] = {
        {9, 3, EL_QRTZ, 6, 6}, {4, 3, EL_QRTZ, 3, 4}, {9, -1, EL_QRTZ, 9, -1},
        {9, 3, EL_PQRT, 9, 3}, {3, 9, EL_QRTZ, 3, 9},
    };
    for (const auto &c : cases) {
        sim_reset();
        int q = place(100, 100, EL_QRTZ);
        int n = place(101, 100, c.other_type);
        parts[q].ctype = c.own;
        parts[n].ctype = c.other;
        for (int x = 98; x <= 102; x++)
            for (int y = 98; y <= 102; y++)
                if (!particle_map[y][x])
                    place(x, y, EL_GLAS);
        for (int k = 0; k < 200 && parts[n].ctype == c.other; k++)
            run(qrtz_update, q);
        EXPECT_EQ(parts[q].ctype, c.own_after) << c.own << "/" << c.other;
        EXPECT_EQ(parts[n].ctype, c.other_after) << c.own << "/" << c.other;
    }
}

TEST_F(QrtzTest, GlassAndQuartzBreakUnderChangingPressureInTheFrame)
{
    const struct {
        int t, broken;
        float change;
        int breaks;
    } cases[] = {
        {EL_QRTZ, EL_PQRT, 6.0f, 1}, {EL_QRTZ, EL_PQRT, 4.0f, 0},
        {EL_GLAS, EL_BGLA, 0.3f, 1}, {EL_GLAS, EL_BGLA, 0.2f, 0},
    };
    for (const auto &c : cases) {
        sim_reset();
        fill(100, 200, 110, 200, EL_DMND);
        int i = place(105, 199, c.t);
        parts[i].ctype = -1;
        // Lets the frame loop settle on a pressure before the change is added, so that only the
        // added amount counts as a jump.
        frames(2);
        pressure_at(105, 199) += c.change;
        frames(1);
        EXPECT_EQ(parts[i].type, c.breaks ? c.broken : c.t) << c.t << " " << c.change;
    }
}

} // namespace
