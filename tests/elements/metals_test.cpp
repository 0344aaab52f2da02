// The rust chain: IRON rusting, BMTL spreading and crumbling, BRMT and BREL
// reacting into THRM, and BREL heated by pressure.
#include "tests/elements/element_grid_fixture.h"

#include "elements/crystals.h"

namespace {

// Follows the chain one reaction at a time, calling each metal's update on hand-placed neighbours,
// then lets whole frames rust an iron row under water. In BMTL, tmp is the strength of the rust:
// it is set when iron rusts, falls with each update and limits what is passed on. Most reactions
// are random, so the tests count outcomes over many particles or repeat the update up to a cap.
typedef ElementGridTest MetalsTest;

TEST_F(MetalsTest, IronRustsBesideWaterSaltAndOxygenUnlessSparked)
{
    // Rusted out of 300 irons, each beside one neighbour, in 120 updates;
    // the bounds lie about four standard deviations from the expected count.
    const struct {
        int neighbour;
        int life;
        int low, high;
    } cases[] = {
        {EL_LOXY, 0, 300, 300},   // always, in the first update
        {EL_LOXY, 3, 0, 0},       // sparked
        {EL_WATR, 0, 10, 50},     // 1 in 1200: about 29
        {EL_SLTW, 0, 225, 277},   // 3 in 200: about 251
        {EL_SALT, 0, 260, 295},   // 3 in 140: about 278
        {EL_OXYG, 0, 85, 145},    // 1 in 250: about 114
        {EL_STNE, 0, 0, 0},
    };
    for (const auto &c : cases) {
        sim_reset();
        int irons[300];
        for (int k = 0; k < 300; k++) {
            // Thirty columns by ten rows, four pixels apart. The neighbour at x + 1 is still three
            // pixels from the next iron, so each iron touches only its own.
            int x = 10 + (k % 30) * 4, y = 10 + (k / 30) * 4;
            irons[k] = place(x, y, EL_IRON);
            parts[irons[k]].life = c.life;
            place(x + 1, y, c.neighbour);
        }
        int updates = c.neighbour == EL_LOXY ? 1 : 120;
        // Irons that have rusted are skipped, since iron_update is meant for EL_IRON alone. No
        // frame runs, so the neighbours stay in place.
        for (int u = 0; u < updates; u++)
            for (int k = 0; k < 300; k++)
                if (parts[irons[k]].type == EL_IRON)
                    run(iron_update, irons[k]);
        int rusted = 0;
        for (int k = 0; k < 300; k++) {
            if (parts[irons[k]].type == EL_BMTL) {
                rusted++;
                // Fresh rust starts at 20 to 30, strong enough to spread further.
                EXPECT_GE(parts[irons[k]].tmp, 20);
                EXPECT_LE(parts[irons[k]].tmp, 30);
            }
        }
        EXPECT_GE(rusted, c.low) << c.neighbour << " life " << c.life;
        EXPECT_LE(rusted, c.high) << c.neighbour << " life " << c.life;
    }
}

TEST_F(MetalsTest, RustSpreadsWhileStrongThenCrumbles)
{
    int b = place(100, 100, EL_BMTL);
    parts[b].tmp = 20;
    // The countdown is certain, one per update, from 20 to 1.
    for (int k = 0; k < 19; k++) {
        run(bmtl_update, b);
        EXPECT_EQ(parts[b].tmp, 19 - k);
    }
    int n = 0;
    // At 1 the strength stops falling and crumbling is left to chance; more than five updates
    // shows it is not immediate.
    while (n < 20000 && parts[b].type == EL_BMTL) {
        n++;
        run(bmtl_update, b);
    }
    EXPECT_EQ(parts[b].type, EL_BRMT);
    EXPECT_EQ(parts[b].tmp, 0);
    EXPECT_GT(n, 5);

    // Spreading into IRON and METL: strong rust passes on a little less,
    // weak rust ends at once for both.
    const struct {
        // Strong rust loses its usual one and passes on up to four less than what remains: 20
        // leaves 19 and gives 15 to 19, 9 leaves 8 and gives 4 to 8. At 8 it is weak, and both end
        // at 1.
        int neighbour, tmp;
        int low, high, own_after; // neighbour's tmp range once rusted
    } cases[] = {
        {EL_METL, 20, 15, 19, 19}, {EL_IRON, 9, 4, 8, 8}, {EL_METL, 8, 1, 1, 1}, {EL_STNE, 20, 0, 0, 19},
    };
    for (const auto &c : cases) {
        sim_reset();
        int r = place(100, 100, EL_BMTL);
        int m = place(101, 101, c.neighbour);
        for (int k = 0; k < 3000 && parts[m].type == c.neighbour; k++) {
            // Restored before every try, because each update lowers it and the rust would grow
            // weak before the random spread happened.
            parts[r].tmp = c.tmp;
            run(bmtl_update, r);
        }
        if (c.neighbour == EL_STNE) {
            EXPECT_EQ(parts[m].type, EL_STNE);
            continue;
        }
        EXPECT_EQ(parts[m].type, EL_BMTL) << c.neighbour;
        EXPECT_GE(parts[m].tmp, c.low) << c.tmp;
        EXPECT_LE(parts[m].tmp, c.high) << c.tmp;
        EXPECT_EQ(parts[r].tmp, c.own_after) << c.tmp;
    }
}

TEST_F(MetalsTest, HotBrokenMetalAndBrelReactIntoThermite)
{
    // The limit is 523.15, which is 250 Celsius, and it must be exceeded: 523.15 itself does
    // nothing while 523.2 reacts.
    const struct {
        float temp;
        int reacts;
    } cases[] = {{523.15f, 0}, {523.2f, 1}, {600.0f, 1}, {295.0f, 0}};
    for (const auto &c : cases) {
        sim_reset();
        int b = place(100, 100, EL_BRMT);
        parts[b].temp = c.temp;
        int brel = place(101, 100, EL_BREL);
        int result = 0, k = 0;
        while (k++ < 20000 && !result)
            result = run(brmt_update, b);
        EXPECT_EQ(result, c.reacts) << c.temp;
        // One of the pair turns into thermite, not both; either may be the one, so they are
        // summed.
        int thermite = (parts[b].type == EL_THRM) + (parts[brel].type == EL_THRM);
        EXPECT_EQ(thermite, c.reacts) << c.temp;
    }
}

TEST_F(MetalsTest, BrelIsHeatedByPressureWithinTheTemperatureRange)
{
    // With life, pressure 20 adds 2.5 degrees and pressure 10 adds none. Without life even 20 has
    // no effect, and a rise from 9990 is held to 9999.
    const struct {
        int life;
        float pressure, temp;
        float temp_after;
    } cases[] = {
        {1, 20.0f, 300.0f, 302.5f}, {0, 20.0f, 300.0f, 300.0f}, {1, 10.0f, 300.0f, 300.0f},
        {1, 200.0f, 9990.0f, 9999.0f},
    };
    for (const auto &c : cases) {
        sim_reset();
        int b = place(100, 100, EL_BREL);
        parts[b].life = c.life;
        parts[b].temp = c.temp;
        // Written straight into the map after the reset; with no frame run, it cannot spread or
        // fade before the update reads it.
        pressure_at(100, 100) = c.pressure;
        run(brel_update, b);
        EXPECT_FLOAT_EQ(parts[b].temp, c.temp_after) << c.life << " " << c.pressure;
        EXPECT_EQ(parts[b].type, EL_BREL);
    }
    // Extreme pressure and heat make EXOT, but only with life.
    for (int life : {0, 1}) {
        sim_reset();
        int b = place(100, 100, EL_BREL);
        pressure_at(100, 100) = 31.0f;
        // Life and heat are set again before each try, so an update that changes them cannot spoil
        // the next. Without life all 3000 tries must leave BREL unchanged.
        for (int k = 0; k < 3000 && parts[b].type == EL_BREL; k++) {
            parts[b].life = life;
            parts[b].temp = 9001.0f;
            run(brel_update, b);
        }
        EXPECT_EQ(parts[b].type, life ? EL_EXOT : EL_BREL);
        if (life) {
            EXPECT_EQ(parts[b].life, 1000);
        }
    }
}

TEST_F(MetalsTest, IronBesideWaterRustsInTheFrame)
{
    // 41 irons over 300 frames make 12300 chances. At 1 in 1200 each, about ten would rust if
    // water stayed beside them, so asking for one leaves a wide margin.
    fill(100, 200, 140, 200, EL_IRON);
    fill(100, 199, 140, 199, EL_WATR);
    frames(300);
    EXPECT_GT(count(EL_BMTL), 0);
}

} // namespace
