// The waters and CO2: salt, rubidium, fire, fizzing and carbonation.
#include "elements/element_functions.h"
#include "elements/waters.h"
#include "sim/frame_update.h"
#include "sim/movement_rules.h"
#include "tests/elements/burning_fixture.h"

namespace {

// Calls the update functions of WATR, DSTW, SLTW, BUBW and CO2 directly on small hand-placed
// scenes, with water_function choosing the function by element and run_while repeating it until
// the element changes. Many reactions depend on chance, so the tests either repeat up to a
// generous limit and look at the outcome, or count outcomes and accept a range. The update
// functions return 1 when the particle's slot was emptied or the CO2 was used up, which ends the
// loops. The last two tests run whole frames instead.
typedef BurningTest WatersTest;

update_func_t water_function(int t)
{
    // Anything not listed falls through to co2_update, so a new kind of water needs its own case
    // here.
    switch (t) {
    case EL_WATR:
        return watr_update;
    case EL_DSTW:
        return dstw_update;
    case EL_SLTW:
        return sltw_update;
    case EL_BUBW:
        return bubw_update;
    default:
        return co2_update;
    }
}

// Runs f on particle i until its element is no longer t or `limit` calls
// have passed; the number of calls made.
int run_while(update_func_t f, int i, int t, int limit)
{
    int n = 0;
    // The type is tested before each call, so a particle that is already something else gives 0
    // calls, and f is never run on an element it was not meant for.
    while (n < limit && parts[i].type == t) {
        f(i, sim_round(parts[i].x), sim_round(parts[i].y), 8, 8);
        n++;
    }
    return n;
}

TEST_F(WatersTest, SaltAndSaltWaterChangeTheWaters)
{
    // A neighbour_becomes of 0 reads two ways. If the water stays, the neighbour must be gone; if
    // the water changes, the neighbour is not checked, because salt may or may not dissolve along
    // with it.
    const struct {
        int water, neighbour;
        int water_becomes;   // 0: the water stays
        int neighbour_becomes;
    } cases[] = {
        {EL_WATR, EL_SALT, EL_SLTW, 0},
        {EL_DSTW, EL_SALT, EL_SLTW, 0},
        {EL_WATR, EL_SLTW, EL_SLTW, EL_SLTW},
        {EL_DSTW, EL_WATR, EL_WATR, EL_WATR},
        {EL_DSTW, EL_SLTW, EL_WATR, EL_SLTW},
        {EL_SLTW, EL_SALT, 0, EL_SLTW},
        {EL_SLTW, EL_PLNT, 0, 0},
        {EL_WATR, EL_SAND, 0, EL_SAND},
    };
    for (const auto &c : cases) {
        sim_reset();
        int w = place(100, 100, c.water);
        int n = place(101, 101, c.neighbour);
        update_func_t f = water_function(c.water);
        // Ends at the first change on either side. WATR beside SAND never changes, so that case
        // runs through all 100000 calls to show that nothing happens.
        for (int k = 0; k < 100000 && parts[w].type == c.water; k++) {
            EXPECT_EQ(f(w, 100, 100, 8, 8), 0);
            if (!c.water_becomes && parts[n].type != c.neighbour)
                break;
        }
        EXPECT_EQ(parts[w].type, c.water_becomes ? c.water_becomes : c.water) << c.water << " " << c.neighbour;
        if (c.neighbour_becomes) {
            EXPECT_EQ(parts[n].type, c.neighbour_becomes) << c.water << " " << c.neighbour;
        } else if (!c.water_becomes) {
            EXPECT_EQ(parts[n].type, 0) << c.water << " " << c.neighbour; // eaten
        }
    }
}

TEST_F(WatersTest, SaltSometimesDissolvesWithTheWater)
{
    int both = 0, trials = 300;
    for (int t = 0; t < trials; t++) {
        sim_reset();
        int w = place(100, 100, EL_WATR);
        int s = place(100, 101, EL_SALT);
        run_while(watr_update, w, EL_WATR, 100000);
        both += parts[s].type == EL_SLTW;
    }
    // One time in three is expected, so about 100 of 300. The standard deviation is near 8, which
    // puts the limits of 60 and 140 almost five deviations away.
    EXPECT_GT(both, trials / 3 - 40);
    EXPECT_LT(both, trials / 3 + 40);
}

TEST_F(WatersTest, FireIsQuenchedUnlessTheWaterLitIt)
{
    // A flame whose ctype is EL_WATR was lit by the water itself. WATR and BUBW spare it, while
    // DSTW, SLTW and CO2 put it out all the same.
    const struct {
        int water;
        int fire_ctype;
        int quenched;
    } cases[] = {
        {EL_WATR, 0, 1},       {EL_WATR, EL_WATR, 0}, {EL_BUBW, 0, 1},       {EL_BUBW, EL_WATR, 0},
        {EL_DSTW, EL_WATR, 1}, {EL_SLTW, EL_WATR, 1}, {EL_CO2, EL_WATR, 1},
    };
    for (const auto &c : cases) {
        sim_reset();
        int w = place(100, 100, c.water);
        int f = place(102, 98, EL_FIRE);
        parts[f].ctype = c.fire_ctype;
        pressure_at(100, 100) = 5.0f; // no fizzing of BUBW
        water_function(c.water)(w, 100, 100, 8, 8);
        EXPECT_EQ(parts[f].type == 0, c.quenched) << c.water << " " << c.fire_ctype;
    }
}

// At the grid's edge the scan stops at column 0 and row 1: row 0 is never seen.
TEST_F(WatersTest, ScanAtTheEdgeSkipsRowZero)
{
    for (int water : {EL_WATR, EL_DSTW, EL_SLTW}) {
        sim_reset();
        int w = place(0, 1, water);
        // One pixel away diagonally and well within reach, so only its row protects it. The other
        // fire, at the far corner of the scan, proves that the scan ran.
        int top = place(1, 0, EL_FIRE);
        int near = place(2, 3, EL_FIRE);
        water_function(water)(w, 0, 1, 8, 8);
        EXPECT_EQ(parts[top].type, EL_FIRE) << water;
        EXPECT_EQ(parts[near].type, 0) << water;
    }
}

TEST_F(WatersTest, QuenchingSometimesUsesTheWaterUp)
{
    int fires = 0, result = 0;
    int w = place(100, 100, EL_WATR);
    while (fires < 5000 && parts[w].type == EL_WATR) {
        // The previous fire was quenched in the last call, so its pixel is free again for a new
        // one.
        place(99, 100, EL_FIRE);
        fires++;
        result = watr_update(w, 100, 100, 8, 8);
    }
    EXPECT_EQ(parts[w].type, 0);
    EXPECT_EQ(result, 1);
    // The limits are wide because the loss is random. If the water were never used up, the loop
    // would stop at 5000 fires and the type check above would fail.
    EXPECT_GT(fires, 3);
    EXPECT_LT(fires, 1500);
}

TEST_F(WatersTest, RubidiumSetsTheWatersAlight)
{
    // The limits are exclusive: WATR at exactly 285.15 and DSTW at exactly 12 do not ignite. With
    // legacyEnable set, WATR, BUBW and DSTW ignite at low temperatures too, but SLTW does not
    // ignite even at 300.
    const struct {
        int water;
        int legacy;
        float temp;
        int ignites;
    } cases[] = {
        {EL_WATR, 0, 300.0f, 1}, {EL_WATR, 0, 285.15f, 0}, {EL_WATR, 1, 100.0f, 1},
        {EL_BUBW, 0, 300.0f, 1}, {EL_BUBW, 0, 280.0f, 0},  {EL_BUBW, 1, 100.0f, 1},
        {EL_DSTW, 0, 13.0f, 1},  {EL_DSTW, 0, 12.0f, 0},   {EL_DSTW, 1, 5.0f, 1},
        {EL_SLTW, 0, 300.0f, 1}, {EL_SLTW, 1, 300.0f, 0},  {EL_SLTW, 0, 280.0f, 0},
    };
    for (const auto &c : cases) {
        for (int rubidium : {EL_RBDM, EL_LRBD}) {
            sim_reset();
            legacyEnable = c.legacy;
            int w = place(100, 100, c.water);
            place(98, 102, rubidium);
            parts[w].temp = c.temp;
            // An arbitrary mark that shows afterwards whether igniting has overwritten ctype.
            parts[w].ctype = 77;
            pressure_at(100, 100) = 5.0f;
            // The cases that must not ignite use up all 20000 calls, so a rare ignition would show
            // as well.
            run_while(water_function(c.water), w, c.water, 20000);
            EXPECT_EQ(parts[w].type == EL_FIRE, c.ignites) << c.water << " " << c.legacy << " " << c.temp;
            if (parts[w].type != EL_FIRE)
                continue;
            EXPECT_EQ(parts[w].life, 4);
            // WATR and BUBW mark the flame as their own; the others keep ctype.
            int own = c.water == EL_WATR || c.water == EL_BUBW;
            EXPECT_EQ(parts[w].ctype, own ? EL_WATR : 77) << c.water;
        }
    }
}

TEST_F(WatersTest, CarbonatedWaterFizzesAtLowPressure)
{
    // Fizzing adds 0.5 to the pressure, so -2.0 becomes -1.5. At 3.5 the bubble already holds.
    const struct {
        float pressure;
        int fizzes;
        float pressure_after;
    } cases[] = {{-0.5f, 1, 0.0f}, {-2.0f, 1, -1.5f}, {3.5f, 0, 3.5f}, {10.0f, 0, 10.0f}};
    for (const auto &c : cases) {
        sim_reset();
        int b = place(100, 100, EL_BUBW);
        pressure_at(100, 100) = c.pressure;
        // At low pressure a single call must be enough; at high pressure many calls are needed to
        // show that it does not happen by chance either.
        int calls = c.fizzes ? 1 : 20000;
        for (int k = 0; k < calls && parts[b].type == EL_BUBW; k++)
            bubw_update(b, 100, 100, 8, 8);
        EXPECT_EQ(parts[b].type == EL_CO2, c.fizzes) << c.pressure;
        if (c.fizzes) {
            // A ctype of 5 marks CO2 that came out of bubbles and still has a drop of water to
            // give back.
            EXPECT_EQ(parts[b].ctype, 5);
            EXPECT_FLOAT_EQ(pressure_at(100, 100), c.pressure_after);
        }
    }
}

TEST_F(WatersTest, FizzingCountdownSpreadsThroughBubbles)
{
    const struct {
        int tmp_low, tmp_high; // of the lower and the higher index
        int run_low;           // update the lower index, else the higher
        int want_low, want_high;
    } cases[] = {
        {0, 10, 1, 9, 10},  // idle takes the neighbour's, one less being lower
        {10, 0, 0, 10, 10}, // idle higher index takes it as it is
        {5, 0, 1, 4, 5},    // a fizzing lower index gives one more
        {0, 5, 0, 4, 4},    // a fizzing higher index gives its own
        {3, 7, 1, 2, 7},    // both fizzing: nothing shared
    };
    for (const auto &c : cases) {
        sim_reset();
        int lo = place(100, 100, EL_BUBW);
        int hi = place(101, 100, EL_BUBW);
        // The rules differ for the lower and the higher index, so the cases only mean something if
        // the slots were handed out in this order.
        ASSERT_LT(lo, hi);
        parts[lo].tmp = c.tmp_low;
        parts[hi].tmp = c.tmp_high;
        pressure_at(100, 100) = 5.0f;
        // Only one of the two is updated, so its effect can be told apart. With 5 and 0, the lower
        // one counts down to 4 and hands over 4 + 1 = 5; with 0 and 5, the higher one counts down
        // to 4 and hands over 4.
        if (c.run_low)
            bubw_update(lo, 100, 100, 8, 8);
        else
            bubw_update(hi, 101, 100, 8, 8);
        EXPECT_EQ(parts[lo].tmp, c.want_low) << c.tmp_low << " " << c.tmp_high << " " << c.run_low;
        EXPECT_EQ(parts[hi].tmp, c.want_high) << c.tmp_low << " " << c.tmp_high << " " << c.run_low;
    }
}

TEST_F(WatersTest, BubbleJitterDriftsBackToTwenty)
{
    int b = place(100, 100, EL_BUBW);
    pressure_at(100, 100) = 5.0f;
    // The highest value allowed, so a single step can only go down.
    parts[b].tmp2 = 39;
    for (int k = 0; k < 2000; k++) {
        int before = parts[b].tmp2;
        bubw_update(b, 100, 100, 8, 8);
        int now = parts[b].tmp2;
        ASSERT_GE(now, 0);
        ASSERT_LT(now, 40);
        // Either one step toward 20 or a fresh draw.
        if (abs(now - before) == 1) {
            EXPECT_LT(abs(now - 20), abs(before - 20));
        }
    }
}

TEST_F(WatersTest, CarbonDioxideCarbonatesOneWater)
{
    const struct {
        int ctype;
        // CO2 that still carries its drop turns into that water, while plain CO2 leaves an empty
        // slot. Both return 1.
        int becomes; // the CO2's slot afterwards
    } cases[] = {{5, EL_WATR}, {0, 0}};
    for (const auto &c : cases) {
        sim_reset();
        // Walled in with glass so no rain can fall; water at both ends of the scan.
        for (int nx = 98; nx <= 102; nx++)
            for (int ny = 98; ny <= 102; ny++)
                if (!(nx == 100 && ny == 100))
                    place(nx, ny, EL_GLAS);
        // The glass in the two opposite corners has to go first, so that the water finds free
        // pixels.
        sim_kill_particle(map_index(particle_map[98][98]));
        sim_kill_particle(map_index(particle_map[102][102]));
        int first = place(98, 98, EL_WATR);
        int last = place(102, 102, EL_WATR);
        int g = place(100, 100, EL_CO2);
        parts[g].ctype = c.ctype;
        int result = 0;
        for (int k = 0; k < 20000 && !result; k++)
            result = co2_update(g, 100, 100, 8, 8);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(parts[g].type, c.becomes) << c.ctype;
        // Exactly one, even with two in reach: the CO2 is spent on the first and must not go on to
        // the other.
        EXPECT_EQ((parts[first].type == EL_BUBW) + (parts[last].type == EL_BUBW), 1) << c.ctype;
    }
}

TEST_F(WatersTest, CarbonDioxideFromBubblesRainsOneDrop)
{
    int g = place(100, 100, EL_CO2);
    parts[g].ctype = 5;
    // Making the drop resets ctype from 5 to 0, which ends the loop and is also what prevents a
    // second drop.
    for (int k = 0; k < 5000 && parts[g].ctype == 5; k++)
        co2_update(g, 100, 100, 8, 8);
    ASSERT_EQ(parts[g].ctype, 0);
    ASSERT_EQ(count(EL_WATR), 1);
    // Only one drop: with it gone, no more comes.
    for (int k = 0; k < max_parts; k++)
        if (parts[k].type == EL_WATR)
            sim_kill_particle(k);
    for (int k = 0; k < 5000; k++)
        co2_update(g, 100, 100, 8, 8);
    EXPECT_EQ(count(EL_WATR), 0);
    EXPECT_EQ(parts[g].type, EL_CO2);
}

TEST_F(WatersTest, HotCompressedCarbonDioxideFuses)
{
    int g = place(100, 100, EL_CO2);
    // Just above the temperature limit, with the pressure above its own limit of 200. Fusion is
    // random, so up to 1000 calls are allowed.
    parts[g].temp = 9800.0f;
    pressure_at(100, 100) = 250.0f;
    run_while(co2_update, g, EL_CO2, 1000);
    ASSERT_EQ(parts[g].type, EL_OXYG);
    // 15000 K, above the 9999 K that heat exchange keeps.
    EXPECT_FLOAT_EQ(parts[g].temp, 15000.0f);
    // The 250 set above plus a burst of 100.
    EXPECT_FLOAT_EQ(pressure_at(100, 100), 350.0f);
    // The neutron is certain. An electron is not required, but if there is one it must be as hot
    // and as close.
    ASSERT_EQ(count(EL_NEUT), 1);
    for (int k = 0; k < max_parts; k++)
        if (parts[k].type == EL_NEUT || parts[k].type == EL_ELEC) {
            EXPECT_FLOAT_EQ(parts[k].temp, 15000.0f);
            EXPECT_LE(abs(sim_round(parts[k].x) - 100), 1);
            EXPECT_LE(abs(sim_round(parts[k].y) - 100), 1);
        }

    // Each case sits exactly on one limit while the other condition is met, so both comparisons
    // have to be strict.
    const struct {
        float temp, pressure;
    } cold[] = {{9773.15f, 250.0f}, {9800.0f, 200.0f}};
    for (const auto &c : cold) {
        sim_reset();
        g = place(100, 100, EL_CO2);
        parts[g].temp = c.temp;
        pressure_at(100, 100) = c.pressure;
        run_while(co2_update, g, EL_CO2, 500);
        EXPECT_EQ(parts[g].type, EL_CO2) << c.temp << " " << c.pressure;
    }
}

TEST_F(WatersTest, SaltDroppedInWaterMakesSaltWater)
{
    // sim_update_frame relies on the installed element functions and the move table, which the
    // tests with direct calls do without.
    elem_install_functions();
    sim_build_move_table();
    // A glass tank of water with salt poured on top.
    for (int y = 200; y <= 230; y++) {
        place(199, y, EL_GLAS);
        place(221, y, EL_GLAS);
    }
    for (int x = 199; x <= 221; x++)
        place(x, 231, EL_GLAS);
    for (int x = 200; x <= 220; x++)
        for (int y = 210; y <= 230; y++)
            place(x, y, EL_WATR);
    // Eleven grains, dropped from ten rows above the surface.
    for (int x = 205; x <= 215; x++)
        place(x, 200, EL_SALT);
    for (int n = 0; n < 300; n++)
        sim_update_frame();
    // More salt water than ten pixels and fewer than the eleven grains left: the salt has to sink
    // in and react, not just lie on top.
    EXPECT_GT(count(EL_SLTW), 10);
    EXPECT_LT(count(EL_SALT), 11);
}

TEST_F(WatersTest, WaterPutsOutAFireInTheFrame)
{
    elem_install_functions();
    sim_build_move_table();
    int f = place(300, 250, EL_FIRE);
    // Two rows above the fire, at the limit of the scan's reach, so the water need not fall first
    // and one frame is enough.
    for (int x = 297; x <= 303; x++)
        place(x, 248, EL_WATR);
    sim_update_frame();
    // The slot may be empty or already reused, so the test only asks that it no longer holds fire.
    EXPECT_NE(parts[f].type, EL_FIRE);
}

} // namespace
