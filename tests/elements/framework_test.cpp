// Powered switching on hand-built grids, the default look, and the shared
// scan conventions of element code.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include "elements/framework.h"
#include "render/render_state.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

namespace {

// Checks elem_powered_update on small grids where switches and pumps sit near sparks, then the
// default look and the helpers that element code shares for scanning. The powered tests cover two
// forms of the same rule: with pflag_powered one update floods a whole connected body, and without
// it a particle looks only at neighbours within two pixels. State is a countdown field in which 10
// is on and 0 is off, and a value between them is on its way to off. Each update is called
// directly on one particle, so the order of the calls decides how far a change has spread.
class PoweredTest : public testing::Test {
protected:
    void SetUp() override
    {
        srand(1);
        sim_reset();
    }

    static int place(int x, int y, int t) { return sim_create_particle(create_unchecked, x, y, t); }
    // A powered particle; the neighbour form has no pflag_powered.
    static int powered(int x, int y, int t, int life, bool flood_form)
    {
        int i = place(x, y, t);
        parts[i].life = life;
        // Created particles keep the flag for the flood form; clearing it selects the neighbour
        // form.
        if (!flood_form)
            parts[i].flags &= ~(uint32_t)pflag_powered;
        return i;
    }
    static int spark(int x, int y, int conductor, int life, int tmp = 0)
    {
        // The conductor is placed first and then changed into SPRK. Its element goes into ctype,
        // because the switching rules depend on which conductor carries the spark.
        int i = place(x, y, conductor);
        sim_change_type(i, x, y, EL_SPRK);
        parts[i].ctype = conductor;
        parts[i].life = life;
        parts[i].tmp = tmp;
        return i;
    }
    static int update(int i)
    {
        return elem_powered_update(i, sim_round(parts[i].x), sim_round(parts[i].y), 0, 0);
    }
};

TEST_F(PoweredTest, CountdownRunsOneFieldTowardOnOrOff)
{
    // Values from 1 to 9 count down while 10, 0 and negative values stay. Only one field moves per
    // update: a PPTI with tmp2 at 5 runs tmp2 and leaves life alone, but with tmp2 at 0 or 10 the
    // portal's life runs instead. PUMP ignores tmp2.
    const struct {
        int t, life, tmp2, want_life, want_tmp2;
    } cases[] = {
        {EL_SWCH, 10, 0, 10, 0}, {EL_SWCH, 9, 0, 8, 0},   {EL_SWCH, 1, 0, 0, 0},
        {EL_SWCH, 0, 0, 0, 0},   {EL_SWCH, -3, 0, -3, 0}, {EL_ANIM, 12, 0, 11, 0},
        {EL_PPTI, 5, 5, 5, 4},   {EL_PPTO, 5, 10, 4, 10}, {EL_PPTI, 5, 0, 4, 0},
        {EL_PUMP, 5, 5, 4, 5},
    };
    for (const auto &c : cases) {
        sim_reset();
        int i = powered(50, 50, c.t, c.life, true);
        parts[i].tmp2 = c.tmp2;
        EXPECT_EQ(update(i), 0);
        EXPECT_EQ(parts[i].life, c.want_life) << c.t << " life " << c.life;
        EXPECT_EQ(parts[i].tmp2, c.want_tmp2) << c.t << " life " << c.life;
    }
}

TEST_F(PoweredTest, NeighbourFormFollowsFreshSemiconductorSparks)
{
    // Spark lives 1 to 3 count as fresh; 0 and 4 do not. PSCN switches on to 10, but a life of 14
    // is already above that and just counts down to 13. NSCN sets 9, the first step toward off,
    // even on a switch that was at 0.
    const struct {
        int conductor, spark_life, life, want;
    } cases[] = {
        {EL_PSCN, 3, 0, 10}, {EL_PSCN, 1, 0, 10}, {EL_PSCN, 4, 0, 0},  {EL_PSCN, 0, 0, 0},
        {EL_PSCN, 3, 5, 10}, {EL_PSCN, 3, 14, 13}, {EL_NSCN, 3, 10, 9}, {EL_NSCN, 2, 0, 9},
        {EL_NSCN, 4, 10, 10}, {EL_METL, 3, 0, 0},
    };
    for (const auto &c : cases) {
        sim_reset();
        int s = powered(50, 50, EL_SWCH, c.life, false);
        spark(52, 51, c.conductor, c.spark_life);
        EXPECT_EQ(update(s), 0);
        EXPECT_EQ(parts[s].life, c.want) << c.conductor << " spark " << c.spark_life << " from " << c.life;
        EXPECT_EQ(parts[s].type, EL_SWCH);
    }
}

TEST_F(PoweredTest, OnSwitchesTurnIntoSparksOfOtherConductors)
{
    // Only SWCH and ACTV turn into sparks, in both forms. An INWR spark with tmp 1 is refused,
    // while one with tmp 0 converts like metal.
    const struct {
        int t, conductor, inwr_tmp;
        bool flood_form, converts;
    } cases[] = {
        {EL_SWCH, EL_METL, 0, false, true}, {EL_SWCH, EL_METL, 0, true, true},
        {EL_ACTV, EL_METL, 0, false, true}, {EL_ACTV, EL_METL, 0, true, true},
        {EL_SWCH, EL_INWR, 1, false, false}, {EL_SWCH, EL_INWR, 1, true, false},
        {EL_SWCH, EL_INWR, 0, true, true},  {EL_PUMP, EL_METL, 0, true, false},
        {EL_HSWC, EL_METL, 0, false, false},
    };
    for (const auto &c : cases) {
        sim_reset();
        int s = powered(50, 50, c.t, 10, c.flood_form);
        spark(49, 50, c.conductor, 2, c.inwr_tmp);
        EXPECT_EQ(update(s), 0);
        SCOPED_TRACE(testing::Message() << c.t << " by " << c.conductor << " flood " << c.flood_form);
        if (c.converts) {
            EXPECT_EQ(parts[s].type, EL_SPRK);
            // The spark remembers the switch in ctype. The map word must change along with the
            // particle, or scans of this pixel would still see a switch.
            EXPECT_EQ(parts[s].ctype, c.t);
            EXPECT_EQ(parts[s].life, 4);
            EXPECT_EQ(particle_map[50][50], map_word(s, EL_SPRK));
        } else {
            EXPECT_EQ(parts[s].type, c.t);
            EXPECT_EQ(parts[s].life, 10);
        }
    }
    // An off switch stays a switch.
    sim_reset();
    int off = powered(50, 50, EL_SWCH, 0, false);
    spark(49, 50, EL_METL, 3);
    update(off);
    EXPECT_EQ(parts[off].type, EL_SWCH);
}

TEST_F(PoweredTest, InsulatorMidwayShieldsSwitchesOnly)
{
    int s = powered(50, 50, EL_SWCH, 0, false);
    // The insulator sits exactly halfway between (50, 50) and (52, 50). The pump below has the
    // same layout and switches on all the same.
    place(51, 50, EL_INSL);
    spark(52, 50, EL_PSCN, 3);
    update(s);
    EXPECT_EQ(parts[s].life, 0);

    int pump = powered(50, 60, EL_PUMP, 0, false);
    place(51, 60, EL_INSL);
    spark(52, 60, EL_PSCN, 3);
    update(pump);
    EXPECT_EQ(parts[pump].life, 10);

    // Off the midpoint the insulator does not shield.
    int t = powered(50, 70, EL_SWCH, 0, false);
    place(51, 71, EL_INSL);
    spark(52, 70, EL_PSCN, 3);
    update(t);
    EXPECT_EQ(parts[t].life, 10);
}

TEST_F(PoweredTest, SameElementSpreadsWithinTwoPixels)
{
    int a = powered(50, 50, EL_SWCH, 0, false);
    int b = powered(52, 50, EL_SWCH, 0, false);
    int c = powered(53, 50, EL_SWCH, 10, false);
    // The order matters here: a is out of reach of c, so it can follow only after b, two pixels
    // away, has been switched on by c.
    update(a);
    EXPECT_EQ(parts[a].life, 0); // the nearest on switch is three pixels away
    update(b);
    EXPECT_EQ(parts[b].life, 10);
    update(a);
    EXPECT_EQ(parts[a].life, 10);

    // On follows a turning-off neighbour; another element is not followed.
    parts[c].life = 5;
    // b has a at 10 on one side and c at 5 on the other. The one turning off wins, and b drops to
    // 9.
    update(b);
    EXPECT_EQ(parts[b].life, 9);
    int pump = powered(50, 60, EL_PUMP, 0, false);
    powered(51, 60, EL_SWCH, 10, false);
    update(pump);
    EXPECT_EQ(parts[pump].life, 0);
}

TEST_F(PoweredTest, FloodFormSwitchesTheWholeBodyAndMarksIt)
{
    int body[10];
    for (int k = 0; k < 10; k++)
        body[k] = powered(50 + k, 50, EL_PUMP, 0, true);
    int apart = powered(70, 50, EL_PUMP, 0, true);
    int s = spark(49, 50, EL_PSCN, 3);

    // The spark touches only the first pump, yet this single update must reach the tenth. The pump
    // at 70 is not connected and keeps both its life and its flags.
    EXPECT_EQ(update(body[0]), 0);
    for (int k = 0; k < 10; k++) {
        EXPECT_EQ(parts[body[k]].life, 10) << k;
        EXPECT_EQ(parts[body[k]].flags, (uint32_t)(pflag_powered | pflag_skip)) << k;
    }
    EXPECT_EQ(parts[apart].life, 0);
    EXPECT_EQ(parts[apart].flags & pflag_skip, 0u);

    parts[s].ctype = EL_NSCN;
    // The members still carry pflag_skip from the first flood, and the second one passes through
    // them all the same.
    update(body[0]);
    for (int k = 0; k < 10; k++)
        EXPECT_EQ(parts[body[k]].life, 9) << k;

    // Sparks that are not fresh switch nothing.
    for (int life : {0, 4}) {
        for (int k = 0; k < 10; k++)
            parts[body[k]].life = 0;
        parts[s].ctype = EL_PSCN;
        parts[s].life = life;
        update(body[0]);
        // The member farthest from the spark is checked, since it can change only through a flood.
        EXPECT_EQ(parts[body[9]].life, 0) << life;
    }
}

TEST_F(PoweredTest, PortalBodiesKeepTheirStateInTmp2)
{
    // A spark of life 3 acts on tmp2 and leaves life at 0, so a portal body holds two separate
    // states. NSCN sends tmp2 to 9 in the same way as life elsewhere.
    int a = powered(50, 50, EL_PPTI, 0, true);
    int b = powered(51, 50, EL_PPTI, 0, true);
    int s = spark(49, 50, EL_PSCN, 3);
    update(a);
    EXPECT_EQ(parts[a].tmp2, 10);
    EXPECT_EQ(parts[b].tmp2, 10);
    EXPECT_EQ(parts[b].life, 0);

    parts[s].ctype = EL_NSCN;
    update(a);
    EXPECT_EQ(parts[b].tmp2, 9);

    // A spark of life 2 floods life instead.
    parts[a].tmp2 = parts[b].tmp2 = 0;
    parts[s].ctype = EL_PSCN;
    parts[s].life = 2;
    update(a);
    EXPECT_EQ(parts[b].life, 10);
    EXPECT_EQ(parts[b].tmp2, 0);
}

TEST_F(PoweredTest, AnimBodiesAnswerMetalSparks)
{
    int a = powered(50, 50, EL_ANIM, 0, true);
    int b = powered(51, 50, EL_ANIM, 0, true);
    int s = spark(49, 50, EL_METL, 3);
    // A metal spark of life 3 toggles the body. From 0 it goes to 12 and the update returns 1;
    // from 10 it drops to 9 and returns 0.
    EXPECT_EQ(update(a), 1);
    EXPECT_EQ(parts[a].life, 12);
    EXPECT_EQ(parts[b].life, 12);
    EXPECT_NE(parts[b].flags & pflag_skip, 0u);

    parts[a].life = parts[b].life = 10;
    EXPECT_EQ(update(a), 0);
    EXPECT_EQ(parts[b].life, 9);

    parts[a].life = parts[b].life = 10;
    // Set to nonzero values on the member away from the spark, to show that switching off by NSCN
    // clears both fields through the whole body.
    parts[b].tmp = 5;
    parts[b].tmp2 = 6;
    parts[s].ctype = EL_NSCN;
    EXPECT_EQ(update(a), 0);
    EXPECT_EQ(parts[b].life, 9);
    EXPECT_EQ(parts[b].tmp, 0);
    EXPECT_EQ(parts[b].tmp2, 0);

    // A metal spark of life 2 is the ordinary rule: it switches nothing.
    parts[a].life = parts[b].life = 0;
    parts[s].ctype = EL_METL;
    parts[s].life = 2;
    EXPECT_EQ(update(a), 0);
    EXPECT_EQ(parts[b].life, 0);
}

TEST(DefaultGraphicsTest, LookFollowsThePropertyBits)
{
    const struct {
        int t, mode_in, colour[3];
        int mode_out, fire[4]; // alpha, red, green, blue
    } cases[] = {
        {EL_GAS, PIX_FLAT, {200, 100, 50}, PIX_FIRE_BLEND | PIX_DECO_FIRE, {125, 100, 50, 25}},
        {EL_GAS, PIX_FLAT | PIX_ADD | PIX_FIRE_ADD, {-3, 7, 255},
         PIX_FIRE_ADD | PIX_FIRE_BLEND | PIX_DECO_FIRE, {125, -1, 3, 127}},
        {EL_PLUT, PIX_FLAT, {10, 20, 30}, PIX_FLAT | PIX_GLOW, {0, -9, -9, -9}},
        {EL_WATR, PIX_FLAT, {10, 20, 30}, PIX_FLAT | PIX_BLUR, {0, -9, -9, -9}},
        {EL_METL, PIX_FLAT, {10, 20, 30}, PIX_FLAT, {0, -9, -9, -9}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.t);
        particle p = {};
        p.type = c.t;
        int mode = c.mode_in, cola = 255, colr = c.colour[0], colg = c.colour[1], colb = c.colour[2];
        // -9 is a marker that halving these colours cannot produce, so finding it afterwards
        // proves the fire colours were left alone.
        int firea = 0, firer = -9, fireg = -9, fireb = -9;
        EXPECT_EQ(elem_default_graphics(&p, 10, 10, &mode, &cola, &colr, &colg, &colb, &firea, &firer,
                                        &fireg, &fireb),
                  1);
        EXPECT_EQ(mode, c.mode_out);
        EXPECT_EQ(cola, 255);
        EXPECT_EQ(colr, c.colour[0]);
        EXPECT_EQ(colg, c.colour[1]);
        EXPECT_EQ(colb, c.colour[2]);
        EXPECT_EQ(firea, c.fire[0]);
        EXPECT_EQ(firer, c.fire[1]);
        EXPECT_EQ(fireg, c.fire[2]);
        EXPECT_EQ(fireb, c.fire[3]);
    }
}

TEST(ElementConventionsTest, ChannelFromTemperature)
{
    // Channels are 100 K wide and channel 1 starts at 73.15 K: 295.15 is 2.22 widths above that,
    // which gives 3. Results are held within 0 to 100. NaN and 1e30 need handling before any
    // conversion to int, which is undefined for them.
    const struct {
        float temp;
        int channel;
    } cases[] = {{295.15f, 3}, {73.15f, 1}, {0.0f, 0}, {-500.0f, 0}, {9999.0f, 100},
                 {10173.15f, 100}, {1e30f, 100}, {NAN, 0}, {1000.0f, 10}};
    for (const auto &c : cases)
        EXPECT_EQ(elem_channel_from_temp(c.temp), c.channel) << c.temp;
}

TEST(ElementConventionsTest, OpenPinvReadsAsEmptyInScans)
{
    sim_reset();
    int open = sim_create_particle(create_unchecked, 20, 20, EL_PINV);
    int shut = sim_create_particle(create_unchecked, 21, 20, EL_PINV);
    int dust = sim_create_particle(create_unchecked, 22, 20, EL_DUST);
    // A PINV counts as open at life 10 and not at 9. The dust has life 10 as well, to show that
    // the element is checked too.
    parts[open].life = 10;
    parts[shut].life = 9;
    parts[dust].life = 10;
    EXPECT_EQ(elem_read_scan_word(20, 20), 0);
    EXPECT_EQ(elem_read_scan_word(21, 20), map_word(shut, EL_PINV));
    EXPECT_EQ(elem_read_scan_word(22, 20), map_word(dust, EL_DUST));
    EXPECT_EQ(elem_read_scan_word(23, 20), 0);
    EXPECT_TRUE(elem_is_open_pinv(map_word(open, EL_PINV)));
    // An index past the end of parts has to be turned down before the particle is read.
    EXPECT_FALSE(elem_is_open_pinv(map_word(max_parts + 5, EL_PINV)));
}

TEST(ElementConventionsTest, FilterWithInversion)
{
    // A ctype of 0 lets everything through, even when inverted. Only the lowest bit of tmp
    // inverts: 3 acts like 1, and 2 acts like 0.
    const struct {
        int ctype, tmp, e;
        bool passes;
    } cases[] = {
        {0, 0, EL_WATR, true},       {0, 1, EL_WATR, true},       {EL_WATR, 0, EL_WATR, true},
        {EL_WATR, 0, EL_DUST, false}, {EL_WATR, 1, EL_WATR, false}, {EL_WATR, 1, EL_DUST, true},
        {EL_WATR, 3, EL_WATR, false}, {EL_WATR, 2, EL_DUST, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(elem_filter_passes(c.ctype, c.tmp, c.e) != 0, c.passes)
            << c.ctype << " " << c.tmp << " " << c.e;
}

} // namespace
