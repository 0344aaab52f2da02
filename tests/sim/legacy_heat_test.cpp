// Legacy heat rules: each neighbour rule and pressure rule with the mode on
// and off, the scan's bounds, and a few whole frames.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "elements/element_functions.h"
#include "sim/element_table.h"
#include "sim/frame_update.h"
#include "sim/legacy_heat.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

namespace {

// Each test places particles by hand and runs the legacy rules on one of them, so nothing moves
// and other elements' updates stay out of it. Only the last test runs whole frames.
class LegacyHeatTest : public testing::Test {
protected:
    void SetUp() override
    {
        srand(1);
        sim_reset();
        legacyEnable = 1;
    }
    void TearDown() override
    {
        // The flag is global, so it is switched off again for tests that run later in the same
        // process.
        legacyEnable = 0;
        sim_reset();
    }
    static int place(int x, int y, int t)
    {
        int i = sim_create_particle(create_unchecked, x, y, t);
        EXPECT_GE(i, 0);
        return i;
    }
    // One application of the rules to particle i at its own rounded position. Most rules act by
    // chance, so the tests call this in a loop.
    static int run(int i)
    {
        return sim_update_legacy_heat(i, sim_round(parts[i].x), sim_round(parts[i].y), 8, 8);
    }
};

// A particle of `element` with one neighbour two pixels away, the rule run
// until something changes: what each becomes.
TEST_F(LegacyHeatTest, NeighbourRulesChangeThePairs)
{
    // In the ICE rows it is the neighbour that changes, so both particles have to be watched. A
    // neighbour_becomes of -1 leaves the neighbour unchecked.
    const struct {
        int element, neighbour;
        int becomes, neighbour_becomes; // -1: either of the two listed below
        int or_becomes;
    } cases[] = {
        {EL_WATR, EL_FIRE, EL_WTRV, EL_FIRE, 0}, {EL_WATR, EL_LAVA, EL_WTRV, EL_LAVA, 0},
        {EL_DSTW, EL_FIRE, EL_WTRV, EL_FIRE, 0}, {EL_SLTW, EL_LAVA, -1, EL_LAVA, EL_SALT},
        {EL_WTRV, EL_WATR, EL_WATR, EL_WATR, 0}, {EL_WTRV, EL_SLTW, EL_WATR, EL_WATR, 0},
        {EL_WTRV, EL_ICE, EL_WATR, -1, 0},      {EL_ICE, EL_WATR, EL_ICE, EL_ICE, 0},
        {EL_ICE, EL_DSTW, EL_ICE, EL_ICE, 0},    {EL_SNOW, EL_WATR, -1, -1, EL_ICE},
    };
    for (const auto &c : cases) {
        sim_reset();
        int i = place(100, 100, c.element);
        // Two pixels across and one up, so a scan reaching only the eight adjacent positions would
        // not find it.
        int j = place(102, 99, c.neighbour);
        int k = 0;
        // The loop stops as soon as either particle has changed. The cap turns a rule that does
        // not fire into a failure instead of an endless loop.
        for (; k < 100000 && parts[i].type == c.element && parts[j].type == c.neighbour; k++)
            EXPECT_EQ(run(i), 0);
        ASSERT_LT(k, 100000) << c.element << " next to " << c.neighbour << " never changed";
        if (c.becomes >= 0)
            EXPECT_EQ(parts[i].type, c.becomes) << c.element << " next to " << c.neighbour;
        else
            EXPECT_TRUE(parts[i].type == EL_WTRV || parts[i].type == EL_WATR || parts[i].type == c.or_becomes)
                << c.element << " became " << parts[i].type;
        if (c.neighbour_becomes >= 0) {
            EXPECT_EQ(parts[j].type, c.neighbour_becomes) << c.element << " next to " << c.neighbour;
        }
        EXPECT_EQ(map_elem(particle_map[100][100]), parts[i].type) << "the map follows";
    }
}

TEST_F(LegacyHeatTest, NothingChangesWithLegacyHeatOffOrWithoutARule)
{
    // The first three pairs do react with the mode on, so there it is the switch that stops them.
    // The last three have no rule: ICE freezes the WATR beside it, but running WATR beside ICE
    // does nothing.
    const struct {
        int legacy, element, neighbour;
    } cases[] = {
        {0, EL_WATR, EL_FIRE}, {0, EL_ICE, EL_WATR}, {0, EL_WTRV, EL_WATR},
        {1, EL_ICE, EL_FIRE},  {1, EL_WATR, EL_ICE}, {1, EL_SAND, EL_LAVA},
    };
    for (const auto &c : cases) {
        sim_reset();
        legacyEnable = c.legacy;
        int i = place(100, 100, c.element);
        int j = place(101, 100, c.neighbour);
        // One quiet call proves little about a rule that acts by chance, hence the 5000.
        for (int k = 0; k < 5000; k++)
            run(i);
        EXPECT_EQ(parts[i].type, c.element) << c.legacy << " " << c.element << " " << c.neighbour;
        EXPECT_EQ(parts[j].type, c.neighbour);
    }
}

TEST_F(LegacyHeatTest, PressureRules)
{
    const struct {
        int legacy, element;
        float pressure;
        int becomes;
    } cases[] = {
        {1, EL_OIL, -6.5f, EL_GAS},  {1, EL_OIL, -6.0f, EL_OIL},  {1, EL_GAS, 6.5f, EL_OIL},
        {1, EL_GAS, 6.0f, EL_GAS},   {1, EL_DESL, 12.5f, EL_FIRE}, {1, EL_DESL, 12.0f, EL_DESL},
        {1, EL_WTRV, 5.0f, EL_DSTW}, {1, EL_WTRV, 4.0f, EL_WTRV}, {0, EL_OIL, -10.0f, EL_OIL},
        {0, EL_WTRV, 5.0f, EL_WTRV},
    };
    for (const auto &c : cases) {
        sim_reset();
        legacyEnable = c.legacy;
        int i = place(100, 100, c.element);
        pressure_map[100 / cell_size][100 / cell_size] = c.pressure;
        // There are no neighbours and one call is enough, as the pressure rules don't depend on
        // chance.
        run(i);
        EXPECT_EQ(parts[i].type, c.becomes) << c.element << " at " << c.pressure;
        if (c.becomes == EL_FIRE) {
            // The new fire gets a life from 120 to 169.
            EXPECT_GE(parts[i].life, 120);
            EXPECT_LT(parts[i].life, 170);
        }
    }
}

TEST_F(LegacyHeatTest, SteamThatMetWaterStillCondensesUnderPressure)
{
    // The rule chosen at the start runs to its end: steam that turned into
    // water beside distilled water still condenses under the pressure.
    int i = place(100, 100, EL_WTRV);
    // Fills the 5 by 5 square around the steam with 24 particles, everything within two pixels, so
    // that a meeting comes up soon.
    for (int dx = -2; dx <= 2; dx++)
        for (int dy = -2; dy <= 2; dy++)
            if (dx || dy)
                place(100 + dx, 100 + dy, EL_DSTW);
    pressure_map[100 / cell_size][100 / cell_size] = 5.0f;
    int met = 0;
    for (int k = 0; k < 3000 && !met; k++) {
        // The pressure has condensed the steam in the round before, so it is turned back for the
        // next try.
        sim_change_type(i, 100, 100, EL_WTRV);
        run(i);
        // Holds in every round, whether the steam met water first or not. In a round with a
        // meeting it becomes WATR and then, in the same call, DSTW.
        EXPECT_EQ(parts[i].type, EL_DSTW);
        for (int dx = -2; dx <= 2; dx++)
            for (int dy = -2; dy <= 2; dy++)
                met += (dx || dy) && map_elem(particle_map[100 + dy][100 + dx]) == EL_WATR;
    }
    EXPECT_EQ(met, 1) << "one neighbour met turned into water with it";
}

TEST_F(LegacyHeatTest, SaltWaterGivesSteamThreeTimesInFour)
{
    int salt = 0, steam = 0;
    int i = place(100, 100, EL_SLTW);
    place(101, 100, EL_LAVA);
    // The lava is not used up, so one is enough for all 400 rounds; only the salt water is put
    // back.
    for (int n = 0; n < 400; n++) {
        sim_change_type(i, 100, 100, EL_SLTW);
        while (parts[i].type == EL_SLTW)
            run(i);
        salt += parts[i].type == EL_SALT;
        steam += parts[i].type == EL_WTRV;
    }
    EXPECT_EQ(salt + steam, 400);
    // Three in four of 400 is 300. The standard deviation is about 8.7, so 50 either way is more
    // than five of them.
    EXPECT_GT(steam, 250);
    EXPECT_LT(steam, 350);
}

TEST_F(LegacyHeatTest, ScanStaysOnTheGridAndOffRowZero)
{
    // A flame on row 0 is never seen; one at the map's left edge is.
    int i = place(10, 1, EL_WATR);
    place(10, 0, EL_FIRE);
    for (int k = 0; k < 2000; k++)
        run(i);
    EXPECT_EQ(parts[i].type, EL_WATR);

    sim_reset();
    // At x = 0 part of the scan falls left of the map. Those positions must be skipped without
    // giving up the rest, where the flame is.
    i = place(0, 100, EL_WATR);
    place(2, 101, EL_FIRE);
    for (int k = 0; k < 2000 && parts[i].type == EL_WATR; k++)
        run(i);
    EXPECT_EQ(parts[i].type, EL_WTRV);
}

// Whole frames: the pass runs the rules for every particle while the mode
// is on, and only then.
TEST_F(LegacyHeatTest, FramesRunTheRulesOnlyInLegacyMode)
{
    // A whole frame runs the elements' own functions and movement too, so both tables have to be
    // ready first.
    elem_install_functions();
    sim_build_move_table();
    paused = 0;
    const struct {
        int legacy;
        int oil_becomes;
    } cases[] = {{1, EL_GAS}, {0, EL_OIL}};
    for (const auto &c : cases) {
        sim_reset();
        legacyEnable = c.legacy;
        int i = place(100, 100, EL_OIL);
        // Below the OIL limit of -6, so one frame is enough when the rules run.
        pressure_map[100 / cell_size][100 / cell_size] = -7.0f;
        sim_update_frame();
        // Looked up by index and not by position, since the frame may have moved the particle.
        EXPECT_EQ(parts[i].type, c.oil_becomes) << c.legacy;
    }
}

} // namespace
