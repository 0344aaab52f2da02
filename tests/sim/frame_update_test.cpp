// Frame update: map and free-list rebuild, placement precedence, the life
// countdown, wall timers and the simulation-wide opening steps of the pass.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include "../engine_settings.h"
#include "app/app_state.h"
#include "elements/side_tables.h"
#include "sim/element_table.h"
#include "sim/frame_update.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"

namespace {

// Runs sim_update_frame on small hand-built scenes and checks the particle slots, maps and
// counters it leaves behind. Each test starts from a reset simulation with the pause flags
// cleared, creates particles with put, often overwrites their fields directly, runs one or more
// passes and reads the globals. A paused pass still rebuilds the maps and the free list but leaves
// life and wall timers alone, so several tests place their scene paused and then run it. Maps are
// indexed row first, [y][x], while put takes x before y.
class FrameUpdateTest : public testing::Test {
protected:
    void SetUp() override
    {
        test_default_engine_settings();
        srand(1);
        sand_effect = 0;
        paused = 0;
        step_once = 0;
        sim_reset();
        sim_build_move_table();
    }
    // The flag is global, so a test that leaves it set would otherwise pause whatever runs next in
    // the same process.
    void TearDown() override { paused = 0; }

    int put(int x, int y, int t) { return sim_create_particle(create_unchecked, x, y, t); }
    // Free slots are chained through their life field, so this follows n links from free_head. If
    // the chain ends early it returns the negative end marker instead of reading parts out of
    // range.
    int free_list_at(int n)
    {
        int k = free_head;
        while (n-- > 0 && k >= 0)
            k = parts[k].life;
        return k;
    }
};

TEST_F(FrameUpdateTest, EmptySimulationStillBuildsTheFreeList)
{
    sim_update_frame();
    EXPECT_EQ(free_head, 0);
    // In a free slot life is a link, not a lifetime: slot 0 points to slot 1.
    EXPECT_EQ(parts[0].life, 1);
    EXPECT_EQ(last_index, 0);
    EXPECT_EQ(part_count, 0);
}

TEST_F(FrameUpdateTest, PlacementPrecedenceOnOnePixel)
{
    paused = 1; // nothing moves: only the maps are rebuilt
    // WATR and FILT appear in both orders to show that WATR keeps the pixel whichever index is
    // higher, whereas two DUST go to the higher index. PLSM and EMBR take the pixel but add
    // nothing to the stack count, hence 1 with two particles present.
    struct {
        int first, second; // created in this order: second has the higher index
        int shown;         // 0 = first, 1 = second
        int stacked;
    } cases[] = {
        {EL_DUST, EL_DUST, 1, 2},
        {EL_WATR, EL_FILT, 0, 2},
        {EL_FILT, EL_WATR, 1, 2},
        {EL_WATR, EL_INVS, 0, 2},
        {EL_STNE, EL_BALL, 0, 2},
        {EL_DUST, EL_PLSM, 1, 1},
        {EL_DUST, EL_EMBR, 1, 1},
    };
    for (const auto &c : cases) {
        sim_reset();
        int a = put(100, 100, c.first);
        int b = put(100, 100, c.second);
        sim_update_frame();
        int shown = c.shown ? b : a;
        // The map word carries index and type together, so a match proves both which particle won
        // and that its type was stored.
        EXPECT_EQ(particle_map[100][100], map_word(shown, parts[shown].type))
            << c.first << " then " << c.second;
        EXPECT_EQ(stack_map[100][100], c.stacked) << c.first << " then " << c.second;
    }

    // A photon goes into its own map, so both particles stay visible on the same pixel and neither
    // displaces the other.
    sim_reset();
    int d = put(50, 50, EL_DUST);
    int ph = put(50, 50, EL_PHOT);
    sim_update_frame();
    EXPECT_EQ(particle_map[50][50], map_word(d, EL_DUST));
    EXPECT_EQ(energy_map[50][50], map_word(ph, EL_PHOT));
    EXPECT_EQ(stack_map[50][50], 1) << "energy particles are not stacked";
}

// STNE has the highest index and would normally own the pixel, but PINV keeps it and carries the
// STNE map word in tmp2. All three still count in the stack.
TEST_F(FrameUpdateTest, PinvHoldsTheHigherParticleOnItsPixel)
{
    paused = 1;
    int low = put(60, 60, EL_DUST);
    int pinv = put(60, 60, EL_PINV);
    int high = put(60, 60, EL_STNE);
    parts[pinv].tmp2 = map_word(pinv + 5, EL_WATR); // stale passenger
    sim_update_frame();
    EXPECT_EQ(particle_map[60][60], map_word(pinv, EL_PINV));
    EXPECT_EQ(parts[pinv].tmp2, map_word(high, EL_STNE));
    EXPECT_EQ(stack_map[60][60], 3);
    (void)low;

    // With STNE gone only DUST shares the pixel. Its index is below that of PINV, so it does not
    // become the passenger and tmp2 must go back to 0.
    sim_kill_particle(high);
    sim_update_frame();
    EXPECT_EQ(parts[pinv].tmp2, 0) << "the stale passenger is dropped";
}

TEST_F(FrameUpdateTest, CountdownRunsOnlyWhileRunning)
{
    int fire = put(100, 100, EL_FIRE);
    int metl = put(120, 100, EL_METL);
    parts[fire].life = 0;
    parts[metl].life = 1;

    paused = 1;
    sim_update_frame();
    EXPECT_EQ(parts[fire].type, EL_FIRE) << "not while paused";
    EXPECT_EQ(parts[metl].life, 1);

    // step_once overrides paused for this pass. FIRE at life 0 is removed, while METL goes from 1
    // to 0 and stays.
    step_once = 1;
    sim_update_frame();
    step_once = 0;
    EXPECT_EQ(parts[fire].type, 0) << "a single step runs the countdown";
    EXPECT_EQ(parts[metl].type, EL_METL);
    EXPECT_EQ(parts[metl].life, 0);

    // METL is now at 0, and a further running pass must neither take it below zero nor remove it.
    paused = 0;
    sim_update_frame();
    EXPECT_EQ(parts[metl].type, EL_METL);
    EXPECT_EQ(parts[metl].life, 0);
    EXPECT_EQ(parts[fire].type, 0);
}

TEST_F(FrameUpdateTest, LifeDecrementRemovesOnlyWithAKillBit)
{
    // FIRE: life_dec and life_kill; WATR: life_dec only.
    int fire = put(100, 100, EL_FIRE);
    int watr = put(140, 100, EL_WATR);
    parts[fire].life = 1;
    parts[watr].life = 1;
    paused = 1;
    sim_update_frame(); // place them without running
    paused = 0;
    // Both go from 1 to 0 in this pass. FIRE disappears in the same pass that reaches 0, and WATR
    // remains with life 0.
    sim_update_frame();
    EXPECT_EQ(parts[fire].type, 0);
    EXPECT_EQ(parts[watr].type, EL_WATR);
    EXPECT_EQ(parts[watr].life, 0);
}

TEST_F(FrameUpdateTest, FullStoreLeavesNoFreeSlot)
{
    paused = 1;
    int made = 0;
    // One particle on each pixel uses up the store exactly. The assertion on made guards this,
    // since the later checks mean nothing if a slot is still free.
    for (int y = 0; y < grid_height; y++)
        for (int x = 0; x < grid_width; x++)
            made += put(x, y, EL_DMND) >= 0;
    ASSERT_EQ(made, max_parts);
    sim_update_frame();
    EXPECT_EQ(free_head, -1);
    EXPECT_EQ(part_count, max_parts);
    EXPECT_EQ(last_index, max_parts - 1);
    EXPECT_EQ(put(10, 10, EL_DUST), -1);
}

TEST_F(FrameUpdateTest, FreeListIsRebuiltInIndexOrder)
{
    paused = 1;
    for (int k = 0; k < 10; k++)
        put(20 + k, 50, EL_DMND);
    // Ten slots are filled and two emptied, so the rebuilt list runs 3, 7, then the unused slots
    // 10 and 11. last_index stays 9 because slot 9 is live, and part_count is 10 - 2 = 8.
    sim_kill_particle(7);
    sim_kill_particle(3);
    sim_update_frame();
    EXPECT_EQ(free_list_at(0), 3);
    EXPECT_EQ(free_list_at(1), 7);
    EXPECT_EQ(free_list_at(2), 10);
    EXPECT_EQ(free_list_at(3), 11);
    EXPECT_EQ(last_index, 9);
    EXPECT_EQ(part_count, 8);
}

TEST_F(FrameUpdateTest, CountdownRemovalsAndTheFreeList)
{
    // Slots 0..9 live, 3 and 7 free; FIRE at 1 (before the first free slot)
    // and at 5 (after it) burn out in the walk.
    for (int k = 0; k < 10; k++)
        put(20 + 4 * k, 50, k == 1 || k == 5 ? EL_FIRE : EL_DMND);
    sim_kill_particle(7);
    sim_kill_particle(3);
    parts[1].life = 0;
    parts[5].life = 0;
    sim_update_frame();
    EXPECT_EQ(parts[1].type, 0);
    EXPECT_EQ(parts[5].type, 0);
    EXPECT_EQ(part_count, 8) << "removed particles still count in their last frame";
    // Slot 5 burns out after free slot 3 has been passed, so it lands in front of it: 5, 3, 7, 10.
    // Slot 1 burns out before the first free slot is reached and is missing from the front of the
    // list until the next pass.
    EXPECT_EQ(free_list_at(0), 5);
    EXPECT_EQ(free_list_at(1), 3);
    EXPECT_EQ(free_list_at(2), 7);
    EXPECT_EQ(free_list_at(3), 10);
    sim_update_frame();
    EXPECT_EQ(free_list_at(0), 1) << "slot 1 rejoins at the next rebuild";
    EXPECT_EQ(part_count, 6);
}

TEST_F(FrameUpdateTest, ElementIdsBeyondTheTableAreRemovedSafely)
{
    int a = put(100, 100, EL_DMND);
    int b = put(110, 100, EL_DMND);
    int c = put(120, 100, EL_DMND);
    // The ids are written straight into live slots: two too large and one negative. A paused pass
    // keeps and counts such particles but leaves them off the map, and a running pass removes
    // them.
    parts[a].type = 181;
    parts[b].type = 0x7FFF;
    parts[c].type = -4;
    paused = 1;
    sim_update_frame();
    EXPECT_EQ(particle_map[100][100], 0) << "never placed under a foreign element";
    EXPECT_EQ(particle_map[100][110], 0);
    EXPECT_EQ(parts[a].type, 181) << "kept while paused";
    EXPECT_EQ(part_count, 3);
    paused = 0;
    sim_update_frame();
    EXPECT_EQ(parts[a].type, 0);
    EXPECT_EQ(parts[b].type, 0);
    EXPECT_EQ(parts[c].type, 0);
}

TEST_F(FrameUpdateTest, WallTimersAndBlockingMaps)
{
    wall_map[10][10] = WL_WALL;
    wall_map[10][11] = WL_EWALL;
    elec_map[10][11] = 1;
    wall_map[10][12] = WL_EWALL;
    elec_map[10][12] = 5;
    wall_map[10][13] = WL_GRAVWALL;
    wall_map[10][14] = WL_ELECWALL;
    wall_map[10][15] = WL_FAN;
    elec_map[10][15] = 3;

    paused = 1;
    sim_update_frame();
    EXPECT_EQ(elec_map[10][11], 1) << "timers stand still while paused";

    paused = 0;
    sim_update_frame();
    // Cell 11 goes from 1 to 0 and already blocks air and heat in that pass, while cell 12 goes
    // from 5 to 4 and stays open. GRAVWALL stops heat but lets air through. The timer of a FAN
    // runs down too, from 3 to 2, without blocking either.
    struct {
        int cx, air, heat, timer;
    } want[] = {
        {10, 1, 1, 0}, {11, 1, 1, 0}, {12, 0, 0, 4}, {13, 0, 1, 0}, {14, 1, 1, 0}, {15, 0, 0, 2},
    };
    for (const auto &w : want) {
        EXPECT_EQ(air_block_map[10][w.cx], w.air) << "cell " << w.cx;
        EXPECT_EQ(heat_block_map[10][w.cx], w.heat) << "cell " << w.cx;
        EXPECT_EQ(elec_map[10][w.cx], w.timer) << "cell " << w.cx;
    }
}

TEST_F(FrameUpdateTest, IdleLightningCooldownAlternates)
{
    lightning_cooldown = 0;
    int seen[4];
    for (int &s : seen) {
        sim_update_frame();
        s = lightning_cooldown;
    }
    EXPECT_EQ(seen[0], 1);
    EXPECT_EQ(seen[1], 0);
    EXPECT_EQ(seen[2], 1);
    EXPECT_EQ(seen[3], 0);

    // A large value does not count down one by one: a single idle pass takes 40 to 21.
    lightning_cooldown = 40;
    sim_update_frame();
    EXPECT_EQ(lightning_cooldown, 21);

    // Paused with a live bolt the cooldown holds.
    int l = put(100, 100, EL_LIGH);
    parts[l].tmp2 = 3;
    lightning_cooldown = 5;
    paused = 1;
    sim_update_frame();
    EXPECT_EQ(lightning_cooldown, 5);
}

TEST_F(FrameUpdateTest, TallStackCollapsesIntoOneBlackHole)
{
    paused = 1;
    int first = -1;
    for (int k = 0; k < 1501; k++) {
        int i = put(200, 200, EL_DMND);
        if (first < 0)
            first = i;
    }
    put(210, 200, EL_DMND);
    // The paused pass fills stack_map before the check is requested, and the assertion confirms
    // the height of 1501.
    sim_update_frame();
    ASSERT_EQ(stack_map[200][200], 1501);
    paused = 0;
    stack_check_request = 1;
    sim_update_frame();
    EXPECT_EQ(stack_check_request, 0);
    // The lowest slot of the stack becomes the black hole and keeps the old stack height in tmp.
    // The other 1500 particles are removed, and the request flag is cleared.
    EXPECT_EQ(parts[first].type, EL_BHOL);
    EXPECT_EQ(parts[first].tmp, 1501);
    EXPECT_FLOAT_EQ(parts[first].temp, 9999);
    int left = 0;
    for (int i = 0; i <= last_index; i++)
        left += parts[i].type != 0;
    EXPECT_EQ(left, 2) << "the black hole and the lone particle beside it";
}

TEST_F(FrameUpdateTest, GravColourCycleAdvances)
{
    grav_present = 1;
    sim_update_frame();
    EXPECT_EQ(grav_present, 0);
    EXPECT_EQ(grav_cycle_frame, 1);
    int want_1[3] = {58, 0, 2}, want_2[3] = {32, 28, 0};
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(grav_cycle_colour_1[k], want_1[k]) << k;
        EXPECT_EQ(grav_cycle_colour_2[k], want_2[k]) << k;
    }
    // The pass clears grav_present, so it has to be set again here. From 180 the next step gives 0
    // instead of 181.
    grav_cycle_frame = 180;
    grav_present = 1;
    sim_update_frame();
    EXPECT_EQ(grav_cycle_frame, 0) << "wraps after 180";
}

TEST_F(FrameUpdateTest, WireLatchPpipShiftAndWirelessShift)
{
    paused = 1;
    int wire = put(100, 100, EL_WIRE);
    int hidden = put(120, 100, EL_WIRE);
    put(120, 100, EL_DMND); // covers the second wire in the map
    parts[wire].ctype = 2;
    parts[hidden].ctype = 2;
    int ppip = put(140, 100, EL_PPIP);
    // The top three bits, 101, must move down by three places while the low bits stay: 0xA0000005
    // becomes 0x14000005. The value is negative as an int32_t, so the result also shows that no
    // sign bits are dragged in.
    parts[ppip].tmp = (int32_t)0xA0000005u;
    sim_update_frame(); // place them
    paused = 0;
    wire_latch_request = 1;
    ppip_changed = 1;
    // Channel 7 has only next set and channel 8 only active. The pass moves next into active and
    // clears next, so 7 turns on, 8 turns off and the activity count drops from 2 to 1.
    wireless_channels[7].next = 1;
    wireless_channels[8].active = 1;
    wireless_activity = 2;
    sim_update_frame();
    // The latch copies ctype to tmp only for the wire that the map shows. The covered one keeps 0.
    EXPECT_EQ(parts[wire].tmp, 2);
    EXPECT_EQ(parts[hidden].tmp, 0);
    EXPECT_EQ(parts[ppip].tmp, 0x14000005);
    EXPECT_EQ(ppip_changed, 0);
    EXPECT_EQ(wireless_channels[7].active, 1);
    EXPECT_EQ(wireless_channels[7].next, 0);
    EXPECT_EQ(wireless_channels[8].active, 0);
    EXPECT_EQ(wireless_activity, 1);
}

TEST_F(FrameUpdateTest, HeatModeRecordsTheTemperatureRange)
{
    paused = 1;
    heatmode = 1;
    put(100, 100, EL_DMND);
    put(110, 100, EL_DMND);
    // After a reset the first two particles take slots 0 and 1. The recorded range drops the
    // fractions instead of rounding, so 1200.9 gives 1200.
    parts[0].temp = 250.7f;
    parts[1].temp = 1200.9f;
    sim_update_frame();
    heatmode = 0;
    EXPECT_EQ(heat_scale_min, 250);
    EXPECT_EQ(heat_scale_max, 1200);
}

} // namespace
