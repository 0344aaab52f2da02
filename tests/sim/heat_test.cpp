// Heat exchange and transitions: mixing with neighbours and the air cell,
// pressure-shifted boiling, latent heat holds, the in-code targets, and the
// pressure and gravity-field transitions.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include "sim/element_table.h"
#include "sim/gravity/gravity.h"
#include "sim/heat.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/transition_table.h"

namespace {

// Most tests place a few particles and call the heat or pressure update on one of them directly,
// with no frame run. That way nothing moves and a single call can be checked.
class HeatTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Whether a call exchanges heat is partly a matter of chance, so a fixed seed keeps the
        // runs repeatable.
        srand(1);
        grav_alloc_maps();
        // Follows the allocation, so that the gravity maps exist when the reset clears them;
        // set_field writes into them later.
        sim_reset();
        sim_build_move_table();
        elem_sync_compact(); // heat is called here without a frame
        legacyEnable = 0;
        // Tests that switch on realistic or aheat_enable don't switch them off again. They rely on
        // these lines running before the next test.
        realistic = 0;
        aheat_enable = 0;
    }

    int put(int x, int y, int t, float temp)
    {
        int i = sim_create_particle(create_unchecked, x, y, t);
        EXPECT_GE(i, 0);
        // Set after creation, so the test's temperature stands whatever the element starts with.
        sim_set_temp(i, temp);
        return i;
    }
    // The neighbour words as the particle pass hands them over.
    void gather(int i, int32_t nv[neighbour_count])
    {
        // The eight positions go column by column from the left, each from top to bottom, without
        // the particle's own. There is no bounds check, so a particle must lie at least one pixel
        // inside the map.
        int x = sim_round(parts[i].x), y = sim_round(parts[i].y);
        static const int dx[neighbour_count] = {-1, -1, -1, 0, 0, 1, 1, 1};
        static const int dy[neighbour_count] = {-1, 0, 1, -1, 1, -1, 0, 1};
        for (int k = 0; k < neighbour_count; k++)
            nv[k] = particle_map[y + dy[k]][x + dx[k]];
    }
    int heat(int i)
    {
        int32_t nv[neighbour_count];
        // Gathered anew for each call, because the call before may have changed or removed a
        // neighbour.
        gather(i, nv);
        return sim_update_heat(i, nv);
    }
    // Runs heat exchange until the particle changes element (or n calls).
    int heat_until_change(int i, int n)
    {
        // The starting element is taken once and the first different result is returned, so a
        // chain of transitions stops at its first step. A change that keeps the element, such as a
        // new ctype, goes unnoticed.
        int t = parts[i].type;
        for (int k = 0; k < n; k++) {
            int r = heat(i);
            if (r != t)
                return r;
        }
        return t;
    }
    void set_pressure(int i, float p)
    {
        int x = sim_round(parts[i].x), y = sim_round(parts[i].y);
        // One pressure cell covers cell_size pixels each way, so particles close together share
        // the value set here.
        pressure_map[y / cell_size][x / cell_size] = p;
    }
    void set_field(int i, float gx, float gy)
    {
        int x = sim_round(parts[i].x), y = sim_round(parts[i].y);
        // Unlike pressure_map, the gravity maps are flat arrays, hence the row times cell_cols.
        grav_x_map[(y / cell_size) * cell_cols + x / cell_size] = gx;
        grav_y_map[(y / cell_size) * cell_cols + x / cell_size] = gy;
    }
};

// The middle particle mixes with both sides: (300 + 400 + 500) / 3 = 400. Had the INSL taken part,
// the mean would be 1400 / 4 = 350.
TEST_F(HeatTest, PlainMixingAveragesParticipants)
{
    int a = put(50, 50, EL_METL, 300.0f);
    int b = put(51, 50, EL_METL, 400.0f);
    int c = put(52, 50, EL_METL, 500.0f);
    int off = put(51, 51, EL_HSWC, 1000.0f); // off: takes no part
    int insl = put(50, 49, EL_INSL, 200.0f); // hconduct 0
    EXPECT_EQ(heat(b), EL_METL);
    EXPECT_FLOAT_EQ(parts[a].temp, 400.0f);
    EXPECT_FLOAT_EQ(parts[b].temp, 400.0f);
    EXPECT_FLOAT_EQ(parts[c].temp, 400.0f);
    EXPECT_FLOAT_EQ(parts[off].temp, 1000.0f);
    EXPECT_FLOAT_EQ(parts[insl].temp, 200.0f);

    // Switched on, the HSWC takes part.
    parts[off].life = 10;
    EXPECT_EQ(heat(b), EL_METL);
    // Now four take part: (3 * 400 + 1000) / 4 = 550. The INSL is still left out.
    EXPECT_FLOAT_EQ(parts[off].temp, 550.0f);
    EXPECT_FLOAT_EQ(parts[b].temp, 550.0f);
}

TEST_F(HeatTest, FiltAndTheRaysCrossingItExchangeNoHeat)
{
    struct pair_case {
        int t, n;             // the particle heated and its neighbour
        float t_temp, n_temp; // inside both elements' transition bands
        bool exchanges;
    };
    // FILT is tried both as the particle heated and as the neighbour. The two METL rows are the
    // control: they show that FILT and PHOT do exchange heat with other elements, so it is the
    // pairing that blocks it.
    const pair_case cases[] = {
        {EL_FILT, EL_BIZR, 200.0f, 300.0f, false}, {EL_FILT, EL_BRAY, 200.0f, 300.0f, false},
        {EL_FILT, EL_BIZG, 200.0f, 300.0f, false}, {EL_PHOT, EL_FILT, 200.0f, 300.0f, false},
        {EL_BRAY, EL_FILT, 200.0f, 300.0f, false}, {EL_BIZG, EL_FILT, 50.0f, 80.0f, false},
        {EL_BIZR, EL_FILT, 200.0f, 300.0f, false}, {EL_FILT, EL_METL, 200.0f, 300.0f, true},
        {EL_PHOT, EL_METL, 200.0f, 300.0f, true},
    };
    int x = 50;
    for (const pair_case &c : cases) {
        uint8_t saved = element_table[c.t].hconduct;
        // With the exchange certain on each call, an unchanged temperature can't be put down to
        // chance.
        element_table[c.t].hconduct = 251; // exchanges on every call
        // Has to follow each edit of element_table here, since no frame runs to carry the new
        // value over to the heat code.
        elem_sync_compact();
        int a = put(x, 50, c.t, c.t_temp);
        int b = put(x + 1, 50, c.n, c.n_temp);
        heat(a);
        float mean = (c.t_temp + c.n_temp) / 2.0f;
        EXPECT_FLOAT_EQ(parts[a].temp, c.exchanges ? mean : c.t_temp) << c.t << " next to " << c.n;
        EXPECT_FLOAT_EQ(parts[b].temp, c.exchanges ? mean : c.n_temp) << c.t << " next to " << c.n;
        element_table[c.t].hconduct = saved;
        elem_sync_compact();
        // Ten pixels apart, the pairs of different cases can't touch each other.
        x += 10;
    }
}

TEST_F(HeatTest, ExchangeChanceFollowsConductivity)
{
    // hconduct 10: about 10 exchanges in 250 calls; 251: every call.
    int saved = element_table[EL_METL].hconduct;
    // 10 in 250 is 4%, so 2500 calls should give about 100 exchanges. The bounds of 60 and 140
    // leave room for chance.
    element_table[EL_METL].hconduct = 10;
    elem_sync_compact();
    int a = put(50, 50, EL_METL, 300.0f);
    int b = put(51, 50, EL_METL, 500.0f);
    int exchanged = 0;
    for (int k = 0; k < 2500; k++) {
        // Both temperatures are put back before each call, so every exchange shows up as exactly
        // (300 + 500) / 2 = 400 on the neighbour.
        sim_set_temp(a, 300.0f);
        sim_set_temp(b, 500.0f);
        heat(a);
        exchanged += parts[b].temp == 400.0f;
    }
    EXPECT_GT(exchanged, 60);
    EXPECT_LT(exchanged, 140);
    element_table[EL_METL].hconduct = (uint8_t)saved;
    elem_sync_compact();

    // GEL with tmp 0 never exchanges.
    int g = put(60, 50, EL_GEL, 300.0f);
    int h = put(61, 50, EL_METL, 500.0f);
    // For GEL the chance scales with tmp, so 0 rules out an exchange however many calls are made.
    parts[g].tmp = 0;
    for (int k = 0; k < 200; k++)
        heat(g);
    EXPECT_FLOAT_EQ(parts[h].temp, 500.0f);
    parts[g].tmp = 4; // 4 x 2.55 x 29 > 250: every call
    heat(g);
    EXPECT_FLOAT_EQ(parts[h].temp, 400.0f);
}

TEST_F(HeatTest, PlainAmbientExchange)
{
    aheat_enable = 1;
    int i = put(50, 50, EL_METL, 295.15f);
    aheat_map[50 / 4][50 / 4] = 395.15f;
    EXPECT_EQ(heat(i), EL_METL);
    // The air is 100 K warmer and 4 K cross over, 4% of the difference. The air cell loses what
    // the particle gains.
    EXPECT_NEAR(parts[i].temp, 299.15f, 1e-3f);
    EXPECT_NEAR(aheat_map[50 / 4][50 / 4], 391.15f, 1e-3f);

    // FILT keeps out of the air's heat.
    int f = put(100, 100, EL_FILT, 295.15f);
    aheat_map[100 / 4][100 / 4] = 395.15f;
    heat(f);
    EXPECT_FLOAT_EQ(parts[f].temp, 295.15f);
    EXPECT_FLOAT_EQ(aheat_map[100 / 4][100 / 4], 395.15f);
}

TEST_F(HeatTest, ConvectionSwapsWithTheCoolerLiquidAbove)
{
    // Smaller y is higher up. This particle is two pixels above the other, outside the eight
    // neighbour positions, so the mixing can't reach it and only convection can.
    int up = put(50, 48, EL_WATR, 300.0f);
    int low = put(50, 50, EL_WATR, 350.0f);
    heat(low);
    // The two temperatures trade places; mixing would have left both at 325.
    EXPECT_FLOAT_EQ(parts[up].temp, 350.0f);
    EXPECT_FLOAT_EQ(parts[low].temp, 300.0f);
}

TEST_F(HeatTest, PressureShiftsBoilingAndCondensing)
{
    int w = put(50, 50, EL_WATR, 390.0f);
    set_pressure(w, 10.0f);
    EXPECT_EQ(heat_until_change(w, 3000), EL_WATR); // 390 - 20 < 373
    // A pressure of 10 raises the boiling point by 20 K: 394 - 20 = 374 is above 373, so now it
    // boils.
    sim_set_temp(w, 394.0f);
    EXPECT_EQ(heat_until_change(w, 3000), EL_WTRV);
    EXPECT_EQ(parts[w].type, EL_WTRV);

    int v = put(100, 100, EL_WTRV, 392.0f);
    set_pressure(v, 10.0f);
    EXPECT_EQ(heat_until_change(v, 3000), EL_WTRV); // 392 - 20 > 371
    // 389 - 20 = 369 is below 371, so the steam condenses.
    sim_set_temp(v, 389.0f);
    EXPECT_EQ(heat_until_change(v, 3000), EL_DSTW);
    // No pressure is set here. Steam this cold goes straight to RIME instead of DSTW.
    int r = put(150, 100, EL_WTRV, 250.0f);
    EXPECT_EQ(heat_until_change(r, 3000), EL_RIME);
}

TEST_F(HeatTest, InCodeTargets)
{
    // An ICE with no ctype melts as WATR would, and its ctype is still 0 afterwards.
    int ice = put(50, 50, EL_ICE, 280.0f);
    parts[ice].ctype = 0;
    EXPECT_EQ(heat_until_change(ice, 3000), EL_WATR);
    EXPECT_EQ(parts[ice].ctype, 0);

    // The melting point comes from the ctype: at 260 K frozen SLTW melts, while the frozen WATR
    // below, at the same temperature, does not.
    int salty = put(60, 50, EL_ICE, 260.0f);
    parts[salty].ctype = EL_SLTW;
    EXPECT_EQ(heat_until_change(salty, 3000), EL_SLTW);

    // Below its own freezing point the water stays frozen.
    int cold = put(70, 50, EL_ICE, 260.0f);
    parts[cold].ctype = EL_WATR;
    EXPECT_EQ(heat_until_change(cold, 3000), EL_ICE);

    // A ctype that names no element is taken as WATR.
    int odd = put(80, 50, EL_ICE, 280.0f);
    parts[odd].ctype = -7;
    EXPECT_EQ(heat_until_change(odd, 3000), EL_WATR);

    int sl = put(90, 50, EL_SLTW, 390.0f);
    int got = heat_until_change(sl, 3000);
    // Boiling salt water turns into one or the other by chance, so both are accepted.
    EXPECT_TRUE(got == EL_WTRV || got == EL_SALT) << got;
}

TEST_F(HeatTest, LavaSolidifiesIntoItsOrigin)
{
    struct row {
        int ctype;
        float temp;
        int want;
    };
    // The rows for METL, 0 and THRM come in pairs on either side of the setting point, for
    // instance 1200 and 1300 for METL. Where EL_LAVA is wanted, the lava must stay molten through
    // all 3000 calls. A ctype of 0 or LAVA sets as STNE, and THRM sets as BMTL.
    const row rows[] = {
        {EL_METL, 1200.0f, EL_METL}, {EL_METL, 1300.0f, EL_LAVA},
        {0, 900.0f, EL_STNE},        {0, 1000.0f, EL_LAVA},
        {EL_THRM, 1200.0f, EL_BMTL}, {EL_THRM, 1280.0f, EL_LAVA},
        {EL_LAVA, 900.0f, EL_STNE},
    };
    int x = 20;
    for (const row &r : rows) {
        int i = put(x, 100, EL_LAVA, r.temp);
        x += 10;
        parts[i].ctype = r.ctype;
        // Thermite with tmp left would heat itself to 3500 K and not set.
        parts[i].tmp = 0;
        EXPECT_EQ(heat_until_change(i, 3000), r.want) << r.ctype << " at " << r.temp;
        if (r.want == EL_BMTL) {
            EXPECT_EQ(parts[i].tmp, 0);
        }
    }

    // Molten plutonium sets as LAVA of LAVA (which later sets as STNE).
    realistic = 1;
    int pl = put(x, 100, EL_LAVA, 900.0f);
    parts[pl].ctype = EL_PLUT;
    parts[pl].tmp = 3;
    // heat is called directly because the first step keeps the element LAVA and only rewrites
    // ctype and tmp, which heat_until_change would not report. The second call then finds LAVA of
    // LAVA at 900 K and sets it as STNE.
    EXPECT_EQ(heat(pl), EL_LAVA);
    EXPECT_EQ(parts[pl].ctype, EL_LAVA);
    EXPECT_EQ(parts[pl].tmp, 0);
    EXPECT_EQ(heat(pl), EL_STNE);
}

TEST_F(HeatTest, LavaLifeFollowsTemperature)
{
    realistic = 1; // exchanges every call
    int hot = put(50, 50, EL_LAVA, 4200.0f);
    EXPECT_EQ(heat(hot), EL_LAVA);
    EXPECT_EQ(parts[hot].life, 400);
    int warm = put(60, 50, EL_LAVA, 1050.0f);
    EXPECT_EQ(heat(warm), EL_LAVA);
    EXPECT_EQ(parts[warm].life, 50);

    // Molten thermite keeps itself at 3500 K while tmp lasts.
    int th = put(70, 50, EL_LAVA, 2000.0f);
    parts[th].ctype = EL_THRM;
    // Each exchange uses up one tmp, so 2 becomes 1 while the temperature jumps from 2000 to 3500.
    parts[th].tmp = 2;
    heat(th);
    EXPECT_FLOAT_EQ(parts[th].temp, 3500.0f);
    EXPECT_EQ(parts[th].tmp, 1);
}

TEST_F(HeatTest, MeltingIntoLavaRemembersTheElement)
{
    int s = put(50, 50, EL_SAND, 2000.0f);
    EXPECT_EQ(heat_until_change(s, 3000), EL_LAVA);
    // Melted sand is remembered as GLAS and not as SAND.
    EXPECT_EQ(parts[s].ctype, EL_GLAS);
    // The map word holds the element along with the index, so a transition has to rewrite it or
    // the map would still show SAND.
    EXPECT_EQ(particle_map[50][50], map_word(s, EL_LAVA));

    // Boiling into a gas raises the cell's pressure by 0.5.
    int o = put(100, 100, EL_OIL, 340.0f);
    EXPECT_EQ(heat_until_change(o, 3000), EL_GAS);
    EXPECT_FLOAT_EQ(pressure_map[100 / 4][100 / 4], 0.5f);

    // LN2 above 77 K vanishes.
    int n = put(150, 100, EL_LN2, 80.0f);
    // A result of 0 means the particle is gone, not that it turned into another element.
    EXPECT_EQ(heat_until_change(n, 3000), 0);
    EXPECT_EQ(parts[n].type, 0);
}

TEST_F(HeatTest, RealisticLatentHeatHoldsAtBoilingPoint)
{
    realistic = 1;
    int w = put(50, 50, EL_WATR, 374.0f);
    int around[neighbour_count];
    // Fills all eight positions around the water, because the hold at the boiling point depends on
    // there being no empty one.
    int k = 0;
    for (int dx = -1; dx <= 1; dx++)
        for (int dy = -1; dy <= 1; dy++)
            if (dx || dy)
                around[k++] = put(50 + dx, 50 + dy, EL_METL, 374.0f);
    EXPECT_EQ(heat(w), EL_WATR);
    // At 374 K the water is past boiling but short of the latent heat, so it stays water and is
    // set back to 373, while its neighbours keep their 374.
    EXPECT_NEAR(parts[w].temp, 373.0f, 1e-3f);
    for (int n : around)
        EXPECT_NEAR(parts[n].temp, 374.0f, 1e-3f);

    // With one empty neighbour position the particle ends at the mixed value.
    sim_kill_particle(around[0]);
    // The call above left the water at 373, so it has to be warmed again for the second case.
    sim_set_temp(w, 374.0f);
    EXPECT_EQ(heat(w), EL_WATR);
    EXPECT_NEAR(parts[w].temp, 374.0f, 1e-3f);

    // Well past the latent heat it boils.
    sim_set_temp(w, 600.0f);
    EXPECT_EQ(heat(w), EL_WTRV);
}

TEST_F(HeatTest, RealisticModeSurvivesZeroWeights)
{
    realistic = 1;
    aheat_enable = 1;
    int saved = element_table[EL_METL].weight;
    // Both particles are METL and the air's capacity is zero too, so a mean weighted by heat
    // capacity would come to 0 / 0. The isfinite checks would catch the resulting NaN.
    element_table[EL_METL].weight = 0;
    int a = put(50, 50, EL_METL, 300.0f);
    int b = put(51, 50, EL_METL, 500.0f);
    pressure_map[50 / 4][50 / 4] = -273.15f; // no air capacity either
    EXPECT_EQ(heat(a), EL_METL);
    EXPECT_TRUE(isfinite(parts[a].temp));
    EXPECT_TRUE(isfinite(parts[b].temp));
    EXPECT_TRUE(isfinite(aheat_map[50 / 4][50 / 4]));
    EXPECT_GE(parts[a].temp, 0.0f);
    EXPECT_LE(parts[a].temp, 9999.0f);
    // The element table is shared by the whole process, so the weight must be put back for later
    // tests.
    element_table[EL_METL].weight = saved;
}

TEST_F(HeatTest, TargetsOutsideTheTableAreNoTransition)
{
    element_transition saved_watr = transition_table[EL_WATR];
    element_transition saved_stne = transition_table[EL_STNE];
    // The ids tried are 200, 181, 5000 and -3000, so both ends of the range are covered. In each
    // case the temperature or pressure condition itself is met, and only the bad target can hold
    // the transition back.
    transition_table[EL_WATR].tempHighType = 200;
    transition_table[EL_STNE].presLowType = 181;
    // The pressure is 0, which is below 5, so the low-pressure condition holds.
    transition_table[EL_STNE].presLowValue = 5.0f;

    int w = put(50, 50, EL_WATR, 500.0f);
    EXPECT_EQ(heat_until_change(w, 500), EL_WATR);
    int s = put(100, 100, EL_STNE, 295.15f);
    EXPECT_EQ(sim_update_pressure_transitions(s), EL_STNE);
    transition_table[EL_STNE].presLowType = 5000;
    EXPECT_EQ(sim_update_pressure_transitions(s), EL_STNE);
    transition_table[EL_STNE].presHighType = -3000;
    // 0 is above -10, so the high-pressure side is now triggered as well.
    transition_table[EL_STNE].presHighValue = -10.0f;
    EXPECT_EQ(sim_update_pressure_transitions(s), EL_STNE);

    transition_table[EL_WATR] = saved_watr;
    transition_table[EL_STNE] = saved_stne;
}

TEST_F(HeatTest, PressureTransitions)
{
    struct row {
        int element, tmp;
        float pressure;
        int want;
    };
    // A BMTL with tmp 1 gives way earlier: 1.5 breaks it, while one with tmp 0 holds at 1.5 and
    // breaks at 2.6.
    const row rows[] = {
        {EL_BMTL, 0, 2.6f, EL_BRMT}, {EL_BMTL, 0, 1.5f, EL_BMTL},
        {EL_BMTL, 1, 1.5f, EL_BRMT}, {EL_BMTL, 1, 0.5f, EL_BMTL},
        {EL_GAS, 0, 6.5f, EL_OIL},   {EL_PSTS, 0, 0.0f, EL_PSTE},
        {EL_PSTS, 0, 1.0f, EL_PSTS},
    };
    int x = 20;
    for (const row &r : rows) {
        int i = put(x, 100, r.element, 295.15f);
        // Eight pixels are two cells, so each row has a pressure cell of its own.
        x += 8;
        parts[i].tmp = r.tmp;
        // A life other than 0 makes it visible that the transition clears it.
        parts[i].life = 7;
        set_pressure(i, r.pressure);
        EXPECT_EQ(sim_update_pressure_transitions(i), r.want)
            << r.element << " at " << r.pressure << " tmp " << r.tmp;
        EXPECT_EQ(parts[i].type, r.want);
        if (r.want != r.element) {
            EXPECT_EQ(parts[i].life, 0);
            // x has already moved on to the next row, hence the 8 taken off.
            EXPECT_EQ(particle_map[100][x - 8], map_word(i, r.want));
        }
    }

    int shld = put(300, 100, EL_SHLD, 295.15f);
    set_pressure(shld, 8.0f);
    EXPECT_EQ(sim_update_pressure_transitions(shld), 0);
    EXPECT_EQ(parts[shld].type, 0);
}

TEST_F(HeatTest, NewtonianFieldActsAsPressure)
{
    // A pressure-low transition waits while the field exceeds a quarter of
    // the target's presHighValue (PSTE: 0.5).
    int p = put(50, 50, EL_PSTS, 295.15f);
    // At this pressure alone PSTS would turn into PSTE. The field holds it back: 0.1 + 0.1 = 0.2
    // is more than 0.25 * 0.5 = 0.125.
    set_pressure(p, 0.0f);
    set_field(p, 0.1f, -0.1f);
    EXPECT_EQ(sim_update_pressure_transitions(p), EL_PSTS);

    // GAS in a field above 0.25 x 6 is compressed into OIL.
    int g = put(100, 100, EL_GAS, 295.15f);
    // The field counts as the sum of the absolute components. Here 1.0 + 0.4 = 1.4 stays under
    // 1.5; below, 1.0 + 0.6 = 1.6 passes it, although the signed sum would be only 0.4.
    set_field(g, 1.0f, 0.4f);
    EXPECT_EQ(sim_update_pressure_transitions(g), EL_GAS);
    set_field(g, 1.0f, -0.6f);
    EXPECT_EQ(sim_update_pressure_transitions(g), EL_OIL);

    // BMTL breaks in a field above 0.625, or above 0.25 once weakened.
    int b = put(150, 100, EL_BMTL, 295.15f);
    // 0.3 lies between the two limits, so the same field leaves the BMTL whole at tmp 0 and breaks
    // it at tmp 1.
    set_field(b, 0.3f, 0.0f);
    EXPECT_EQ(sim_update_pressure_transitions(b), EL_BMTL);
    parts[b].tmp = 1;
    EXPECT_EQ(sim_update_pressure_transitions(b), EL_BRMT);
    int b2 = put(200, 100, EL_BMTL, 295.15f);
    set_field(b2, 0.0f, 0.7f);
    EXPECT_EQ(sim_update_pressure_transitions(b2), EL_BRMT);
}

} // namespace
