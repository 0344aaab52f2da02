// Particle life cycle: creation modes, starting values, removal, retyping,
// moving and the per-pixel helpers.
#include <gtest/gtest.h>

#include <math.h>
#include <stddef.h>
#include <stdlib.h>

#include "app/app_state.h"
#include "elements/stickman.h"
#include "sim/balls.h"
#include "sim/element_table.h"
#include "sim/frame_update.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"
#include "ui/ui_state.h"

namespace {

// Checks sim_create_particle and the calls that later change, move, read or remove what it made,
// by looking at the parts store, the two pixel maps and the free list. Tests make particles
// through the public calls, sometimes write a field by hand to reach a state, then compare slots,
// map words and global counters. The slot index ties these together: creation returns it,
// particle_map or energy_map holds it packed with the type, and unused slots are chained by it
// from free_head. The simulation is global state shared by the tests, so SetUp resets it before
// each one.
class ParticlesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fixed seed makes values drawn from rand() repeat from run to run, so a failing range
        // check can be reproduced.
        srand(1);
        sim_build_move_table();
        sim_reset();
        input_state.modifiers = 0;
        sand_effect = 0;
        // Set by hand because sim_reset leaves this setting as it was. Tests that need brushed
        // BALL particles to form a ball change it to 0.
        ball_join_last = 1;
    }

    // The maps are indexed row first, so y comes before x here and in the direct energy_map
    // checks.
    int at(int x, int y) { return particle_map[y][x]; }
    int free_list_length()
    {
        int n = 0;
        // A free slot keeps the index of the next free slot in life, and a negative value ends the
        // chain. The bound on n stops the walk if a damaged chain loops back on itself.
        for (int k = free_head; k >= 0 && n <= max_parts; k = parts[k].life)
            n++;
        return n;
    }
};

TEST_F(ParticlesTest, SparkTurnsAnIdleConductorIntoASpark)
{
    int m = sim_create_particle(create_normal, 20, 20, EL_METL);
    ASSERT_GE(m, 0);
    // The spark takes over the conductor's own slot, so the call returns m and not a new index.
    // The old type moves to ctype, and the map word has to change with the type.
    EXPECT_EQ(sim_create_particle(create_normal, 20, 20, EL_SPRK), m);
    EXPECT_EQ(parts[m].type, EL_SPRK);
    EXPECT_EQ(parts[m].ctype, EL_METL);
    EXPECT_EQ(parts[m].life, 4);
    EXPECT_EQ(at(20, 20), map_word(m, EL_SPRK));

    int busy = sim_create_particle(create_normal, 30, 20, EL_METL);
    // A nonzero life makes the METL busy, so the spark is refused and the type stays. The empty
    // pixel at 40, 20 is refused too, because a spark needs a conductor to replace.
    parts[busy].life = 3;
    EXPECT_EQ(sim_create_particle(create_normal, 30, 20, EL_SPRK), -1);
    EXPECT_EQ(parts[busy].type, EL_METL);
    EXPECT_EQ(sim_create_particle(create_normal, 40, 20, EL_SPRK), -1);

    int wire = sim_create_particle(create_normal, 50, 20, EL_WIRE);
    // WIRE reports -1 like a refusal, yet it has taken the spark: the effect shows in ctype, not
    // in the type or the return value.
    EXPECT_EQ(sim_create_particle(create_normal, 50, 20, EL_SPRK), -1);
    EXPECT_EQ(parts[wire].ctype, 1);
}

TEST_F(ParticlesTest, AnyElementOnAnOpenActvSparksIt)
{
    int a = sim_create_particle(create_normal, 20, 20, EL_ACTV);
    parts[a].life = 10;
    // Remembered to show that the spark reuses the ACTV slot: had the WATR been created as well, a
    // slot would have been popped and free_head would differ.
    int before = free_head;
    EXPECT_EQ(sim_create_particle(create_brush, 20, 20, EL_WATR), a);
    EXPECT_EQ(parts[a].type, EL_SPRK);
    EXPECT_EQ(parts[a].ctype, EL_ACTV);
    EXPECT_EQ(parts[a].life, 4);
    EXPECT_EQ(free_head, before);
}

TEST_F(ParticlesTest, BrushPaintingSetsTargets)
{
    int c = sim_create_particle(create_normal, 20, 20, EL_CLNE);
    // Painting on a CLNE returns -1 because no particle is made, but the painted element is stored
    // in ctype. Painting CLNE on CLNE is ignored, so the earlier WATR target survives.
    EXPECT_EQ(sim_create_particle(create_brush, 20, 20, EL_WATR), -1);
    EXPECT_EQ(parts[c].ctype, EL_WATR);
    EXPECT_EQ(sim_create_particle(create_brush, 20, 20, EL_CLNE), -1);
    EXPECT_EQ(parts[c].ctype, EL_WATR);

    int conv = sim_create_particle(create_normal, 22, 20, EL_CONV);
    // The code carries a sub-kind above its low eight bits. CONV splits it: EL_LIFE goes to ctype
    // and the 5 goes to tmp.
    sim_create_particle(create_brush, 22, 20, (5 << 8) | EL_LIFE);
    EXPECT_EQ(parts[conv].ctype, EL_LIFE);
    EXPECT_EQ(parts[conv].tmp, 5);

    int pcln = sim_create_particle(create_normal, 24, 20, EL_PCLN);
    // PCLN does not accept PSCN as a target, so ctype keeps its starting 0.
    sim_create_particle(create_brush, 24, 20, EL_PSCN);
    EXPECT_EQ(parts[pcln].ctype, 0);

    int stor = sim_create_particle(create_normal, 26, 20, EL_STOR);
    // STOR is selective: METL leaves ctype at 0, while WATR is stored. DTEC below does accept
    // METL, so the filter belongs to the painted element and not to the brush.
    sim_create_particle(create_brush, 26, 20, EL_METL);
    EXPECT_EQ(parts[stor].ctype, 0);
    sim_create_particle(create_brush, 26, 20, EL_WATR);
    EXPECT_EQ(parts[stor].ctype, EL_WATR);

    int dtec = sim_create_particle(create_normal, 28, 20, EL_DTEC);
    sim_create_particle(create_brush, 28, 20, EL_METL);
    EXPECT_EQ(parts[dtec].ctype, EL_METL);

    // Painting on an ordinary particle changes nothing and creates nothing.
    int dust = sim_create_particle(create_normal, 30, 20, EL_DUST);
    int head = free_head;
    EXPECT_EQ(sim_create_particle(create_brush, 30, 20, EL_WATR), -1);
    EXPECT_EQ(parts[dust].ctype, 0);
    EXPECT_EQ(free_head, head);
}

TEST_F(ParticlesTest, NormalModeRespectsOccupants)
{
    int glas = sim_create_particle(create_normal, 20, 20, EL_GLAS);
    ASSERT_GE(glas, 0);
    // PHOT is recorded in energy_map and GLAS in particle_map, so both can occupy one pixel
    // without either entry overwriting the other.
    int phot = sim_create_particle(create_normal, 20, 20, EL_PHOT);
    EXPECT_GE(phot, 0);
    EXPECT_EQ(energy_map[20][20], map_word(phot, EL_PHOT));
    EXPECT_EQ(at(20, 20), map_word(glas, EL_GLAS));

    // Neither a solid nor a gas gives way in normal mode: WATR is refused on STNE and on GAS
    // alike.
    sim_create_particle(create_normal, 30, 20, EL_STNE);
    EXPECT_EQ(sim_create_particle(create_normal, 30, 20, EL_WATR), -1);
    sim_create_particle(create_normal, 32, 20, EL_GAS);
    EXPECT_EQ(sim_create_particle(create_normal, 32, 20, EL_WATR), -1);

    // Figures may always be placed.
    EXPECT_GE(sim_create_particle(create_normal, 30, 20, EL_STKM), 0);
}

TEST_F(ParticlesTest, FiguresAreSingleAndPlaceTheirSpawn)
{
    int s = sim_create_particle(create_normal, 100, 100, EL_STKM);
    ASSERT_GE(s, 0);
    EXPECT_EQ(stkm_figure.present, 1);
    EXPECT_EQ(spwn_present, 1);
    EXPECT_EQ(parts[s].life, 100);
    // The legs are placed relative to the creation point: 100 - 1 = 99 for x and 100 + 6 = 106 for
    // y.
    EXPECT_FLOAT_EQ(stkm_figure.legs[0], 99);
    EXPECT_FLOAT_EQ(stkm_figure.legs[1], 106);
    EXPECT_EQ(map_elem(at(100, 100)), EL_SPWN); // the figure enters the map next frame
    EXPECT_EQ(sim_create_particle(create_normal, 150, 100, EL_STKM), -1);

    // Removal must clear the present flag, or no later STKM could be created. The spawn point is
    // separate and outlives the figure, which is why the second figure adds none.
    sim_kill_particle(s);
    EXPECT_EQ(stkm_figure.present, 0);
    int again = sim_create_particle(create_normal, 150, 100, EL_STKM);
    EXPECT_GE(again, 0);
    EXPECT_EQ(map_elem(at(150, 100)), 0); // spawn point already present: none added
}

TEST_F(ParticlesTest, FightersAreLimitedToOneHundred)
{
    int first = -1;
    for (int k = 0; k < max_fighters; k++) {
        // Lays the fighters out in two rows of 50 so that no two share a pixel. For k = 73, x is
        // 10 + 23 * 10 = 240 and y is 10 + 1 * 20 = 30.
        int i = sim_create_particle(create_normal, 10 + k % 50 * 10, 10 + k / 50 * 20, EL_FIGH);
        ASSERT_GE(i, 0) << k;
        // tmp holds the index of the fighter's record in figh_figures, and records are handed out
        // from 0 upwards.
        EXPECT_EQ(parts[i].tmp, k);
        if (k == 0)
            first = i;
    }
    EXPECT_EQ(figh_count, 100);
    int head = free_head;
    EXPECT_EQ(sim_create_particle(create_normal, 300, 300, EL_FIGH), -1);
    EXPECT_EQ(free_head, head); // a refused creation pops no slot
    // Frees record 0 while 1 to 99 stay in use, so the next fighter must get record 0 again, with
    // its elem back at DUST.
    sim_kill_particle(first);
    EXPECT_EQ(figh_count, 99);
    int reused = sim_create_particle(create_normal, 300, 300, EL_FIGH);
    ASSERT_GE(reused, 0);
    EXPECT_EQ(parts[reused].tmp, 0);
    EXPECT_EQ(figh_figures[0].elem, EL_DUST);
}

TEST_F(ParticlesTest, StartingValues)
{
    // One row per element. Life is a range because some elements start with a random value; equal
    // bounds demand an exact one. A tmp of -1 means "not compared", except for SOAP, where -1 is
    // the real starting value.
    struct Case {
        int t;
        int life_min, life_max; // inclusive
        int ctype, tmp, tmp2;
    } cases[] = {
        {EL_FIRE, 120, 169, 0, 0, 0},
        {EL_NEUT, 480, 959, 0, 0, 0},
        {EL_PHOT, 680, 680, 0x3FFFFFFF, 0, 0},
        {EL_ELEC, 680, 680, 0, 0, 0},
        {EL_LAVA, 240, 359, 0, 0, 0},
        {EL_ICE, 0, 0, EL_WATR, 0, 0},
        {EL_COAL, 110, 110, 0, 50, 0},
        {EL_FUSE, 50, 50, 0, 50, 0},
        {EL_ANIM, 10, 10, 0, 1, 0},
        {EL_EXOT, 1000, 1000, 0, 244, 0},
        {EL_TRON, 5, 5, 0, -1, 4},
        {EL_SOAP, 0, 0, 0, -1, -1},
        {EL_MERC, 0, 0, 0, 10, 0},
        {EL_DTEC, 0, 0, 0, 0, 2},
        {EL_TSNS, 0, 0, 0, 0, 1},
        {EL_BIZR, 0, 0, 0x47FFFF, 0, 0},
        {EL_PUMP, 10, 10, 0, 0, 0},
        {EL_PIPE, 60, 60, 0, 0, 0},
        {EL_IGNC, 3, 3, 0, 0, 0},
        {EL_PLSM, 50, 199, 0, 0, 0},
    };
    int x = 10;
    for (const Case &c : cases) {
        // Eight creations per row give the random values several chances to leave their range. x
        // grows by 2 each time, so the 160 particles all land on different pixels and none is
        // refused as occupied.
        for (int rep = 0; rep < 8; rep++, x += 2) {
            int i = sim_create_particle(create_normal, x % 600 + 5, 10 + x / 600 * 10, c.t);
            ASSERT_GE(i, 0) << c.t;
            const particle &p = parts[i];
            EXPECT_GE(p.life, c.life_min) << c.t;
            EXPECT_LE(p.life, c.life_max) << c.t;
            EXPECT_EQ(p.ctype, c.ctype) << c.t;
            // Lets the TRON row skip the exact comparison, since its tmp is partly random and is
            // checked bit by bit below, while SOAP still has its -1 verified.
            if (c.tmp != -1 || c.t == EL_SOAP) {
                EXPECT_EQ(p.tmp, c.tmp) << c.t;
            }
            EXPECT_EQ(p.tmp2, c.tmp2) << c.t;
            EXPECT_FLOAT_EQ(p.temp, element_table[c.t].heat) << c.t;
            // The powered flag in the particle must agree with the element's property. Comparing
            // with 0 first turns the masked bits into a plain true or false.
            EXPECT_EQ((p.flags & pflag_powered) != 0, elem_has(c.t, prop_powered)) << c.t;
            if (c.t == EL_PHOT) {
                float speed = hypotf(p.vx, p.vy);
                EXPECT_NEAR(speed, 3, 1e-4);
                // Converts the heading from radians to degrees. A photon starts along one of the
                // eight directions 45 degrees apart, so deg / 45 must be close to a whole number;
                // -135 degrees, for example, gives -3.
                float deg = atan2f(p.vy, p.vx) * 57.29578f;
                float steps = deg / 45;
                EXPECT_NEAR(steps, roundf(steps), 1e-3);
            }
            if (c.t == EL_NEUT) {
                float speed = hypotf(p.vx, p.vy);
                // The bounds are 128 / 127 and 255 / 127, about 1.008 and 2.008, widened by 1e-4
                // for float rounding in the two components.
                EXPECT_GE(speed, 128 * 0.007874016f - 1e-4f);
                EXPECT_LE(speed, 255 * 0.007874016f + 1e-4f);
            }
            if (c.t == EL_ANIM) {
                // These two must be ASSERTs: the loop below reads max_frames words and would run
                // through a null pointer or past a shorter buffer.
                ASSERT_NE(p.frames, nullptr);
                ASSERT_EQ(sim_frames_length(p.frames), max_frames);
                for (int k = 0; k < max_frames; k++)
                    EXPECT_EQ(p.frames[k], 0);
            }
            if (c.t == EL_TRON) {
                // Bit 0 is set on every new TRON, and the bits from 7 upwards hold a value below
                // 360.
                EXPECT_EQ(p.tmp & 1, 1);
                EXPECT_LT(p.tmp >> 7, 360);
            }
        }
    }
}

TEST_F(ParticlesTest, LifeAndLightningStartingValues)
{
    // On creation the sub-kind 3 goes to ctype, unlike painting on a CONV, where ctype receives
    // EL_LIFE and the sub-kind goes to tmp.
    int l = sim_create_particle(create_normal, 20, 20, (3 << 8) | EL_LIFE);
    EXPECT_EQ(parts[l].ctype, 3);
    EXPECT_EQ(parts[l].tmp, 1); // a two-state rule starts fully alive at state 1

    // The expected angles below hold for this gravity mode only, so the test sets it and does not
    // rely on what ran before.
    gravityMode = 0;
    for (int rep = 0; rep < 20; rep++) {
        int g = sim_create_particle(create_normal, 40 + rep * 2, 40, EL_LIGH);
        ASSERT_GE(g, 0);
        EXPECT_EQ(parts[g].life, 30);
        EXPECT_FLOAT_EQ(parts[g].temp, 4500);
        EXPECT_EQ(parts[g].tmp2, 4);
        // Gravity points down, which is 270 degrees with y up, give or take 20.
        EXPECT_GE(parts[g].tmp, 250);
        EXPECT_LT(parts[g].tmp, 290);
    }
    // The creation mode matters as well as the element: a brushed LIGH starts with life 0, where
    // the normal mode gave 30.
    int b = sim_create_particle(create_brush, 100, 100, EL_LIGH);
    EXPECT_EQ(parts[b].life, 0);
}

TEST_F(ParticlesTest, FramesBuffersKnowTheirLength)
{
    max_frames = 0; // a setting from a save or script; the buffer still has a word
    int a = sim_create_particle(create_normal, 20, 20, EL_ANIM);
    ASSERT_GE(a, 0);
    EXPECT_EQ(sim_frames_length(parts[a].frames), 1);
    // Put back by hand, since SetUp does not assign it and StartingValues compares buffer lengths
    // with it.
    max_frames = 25;
    // The allocator gives null for a count of zero or less, so the one-word buffer above depends
    // on creation not passing max_frames = 0 straight through. Null in turn counts as length 0 and
    // may be freed.
    EXPECT_EQ(sim_alloc_frames(0), nullptr);
    EXPECT_EQ(sim_alloc_frames(-3), nullptr);
    EXPECT_EQ(sim_frames_length(nullptr), 0);
    sim_free_frames(nullptr);
}

TEST_F(ParticlesTest, TeslaCoilTakesItsSizeFromTheBrush)
{
    // The last two arguments are the brush size, and TESC derives tmp from them: 5 by 5 gives 47
    // and 40 by 40 gives 300. With a sub-kind bit set in the code, the same 5 by 5 brush leaves
    // tmp at 0.
    int a = sim_create_particle_sized(create_normal, 20, 20, EL_TESC, 5, 5);
    EXPECT_EQ(parts[a].tmp, 47);
    int b = sim_create_particle_sized(create_normal, 30, 20, EL_TESC, 40, 40);
    EXPECT_EQ(parts[b].tmp, 300);
    int c = sim_create_particle_sized(create_normal, 40, 20, EL_TESC | (1 << 8), 5, 5);
    EXPECT_EQ(parts[c].tmp, 0);
}

TEST_F(ParticlesTest, PointTools)
{
    int anim = sim_create_particle(create_normal, 20, 20, EL_ANIM);
    int pump = sim_create_particle(create_normal, 22, 20, EL_PUMP);
    int dust = sim_create_particle(create_normal, 24, 20, EL_DUST);
    // A tool acts on the particle already at the pixel and returns its index. Nothing is created,
    // so the temperature change is the result to check.
    EXPECT_EQ(sim_create_particle(create_normal, 20, 20, TOOL_HEAT), anim);
    EXPECT_FLOAT_EQ(parts[anim].temp, element_table[EL_ANIM].heat + 1);
    // With these modifier bits the step for ANIM is 25 instead of 1. The temperature accumulates,
    // so the expected offset is 1 + 25 = 26.
    input_state.modifiers = 0x1 | 0x40;
    sim_create_particle(create_normal, 20, 20, TOOL_HEAT);
    EXPECT_FLOAT_EQ(parts[anim].temp, element_table[EL_ANIM].heat + 26);
    input_state.modifiers = 0;
    sim_create_particle(create_normal, 22, 20, TOOL_HEAT);
    EXPECT_NEAR(parts[pump].temp, element_table[EL_PUMP].heat + 0.1f, 1e-3);
    // Starting close to the limits shows the clamping: the result is held at 0 at the bottom and
    // 9999 at the top.
    parts[dust].temp = 2;
    sim_create_particle(create_normal, 24, 20, TOOL_COOL);
    EXPECT_FLOAT_EQ(parts[dust].temp, 0);
    parts[dust].temp = 9998;
    sim_create_particle(create_normal, 24, 20, TOOL_HEAT);
    EXPECT_FLOAT_EQ(parts[dust].temp, 9999);
    EXPECT_EQ(sim_create_particle(create_normal, 26, 20, TOOL_HEAT), -1);

    // Air tools work on cells of 4 by 4 pixels, so pixel 41, 42 falls in cell 10, 10. They return
    // -1 even when they succeed, as no particle is involved; VAC then takes away what AIR added.
    EXPECT_EQ(sim_create_particle(create_normal, 41, 42, TOOL_AIR), -1);
    EXPECT_FLOAT_EQ(pressure_map[10][10], 0.1f);
    EXPECT_EQ(sim_create_particle(create_normal, 41, 42, TOOL_VAC), -1);
    EXPECT_NEAR(pressure_map[10][10], 0, 1e-6);

    // The whole 32-bit value is copied to the particle, including the top byte, which is why the
    // comparison is unsigned.
    deco_colour = 0x80112233;
    sim_create_particle(create_normal, 24, 20, TOOL_DECO_DRAW);
    EXPECT_EQ(parts[dust].dcolour, 0x80112233u);

    // Codes that are neither enabled elements nor tools applied here.
    int head = free_head;
    const int refused[] = {0, 181, 222, 235, 240, 242, 245, 247, 253, 255, EL_BRAN, EL_EXPL};
    for (int code : refused)
        EXPECT_EQ(sim_create_particle(create_normal, 60, 60, code), -1) << code;
    EXPECT_EQ(free_head, head);
    EXPECT_EQ(sim_create_particle(create_normal, 60, 60, TOOL_WIND), -1);
}

TEST_F(ParticlesTest, RefusedModesAndPixels)
{
    int head = free_head;
    // A mode of zero or more names a slot to recreate in, and small negative values are the named
    // modes. Values from -4 down and max_parts, one past the last slot, are therefore neither.
    EXPECT_EQ(sim_create_particle(-4, 20, 20, EL_DUST), -1);
    EXPECT_EQ(sim_create_particle(-100, 20, 20, EL_DUST), -1);
    EXPECT_EQ(sim_create_particle(max_parts, 20, 20, EL_DUST), -1);
    EXPECT_EQ(sim_create_particle(create_normal, -1, 20, EL_DUST), -1);
    EXPECT_EQ(sim_create_particle(create_normal, 612, 20, EL_DUST), -1);
    EXPECT_EQ(sim_create_particle(create_normal, 20, 384, EL_DUST), -1);
    EXPECT_EQ(free_head, head);
    // The flag alone blocks a second spawn point; no SPWN particle exists here. As with the other
    // refusals, the free list must stay untouched.
    spwn_present = 1;
    EXPECT_EQ(sim_create_particle(create_normal, 20, 20, EL_SPWN), -1);
    EXPECT_EQ(free_head, head);
}

TEST_F(ParticlesTest, RecreatingInPlaceReleasesTheOldState)
{
    int s = sim_create_particle(create_normal, 50, 50, EL_STKM);
    // Passing the slot index as the mode rebuilds the particle in place. State kept outside the
    // slot, here the figure's present flag, has to be released just as on removal.
    sim_create_particle(s, 50, 50, EL_DUST);
    EXPECT_EQ(stkm_figure.present, 0);
    EXPECT_EQ(parts[s].type, EL_DUST);

    int f = sim_create_particle(create_normal, 60, 50, EL_FIGH);
    ASSERT_EQ(figh_count, 1);
    sim_create_particle(f, 60, 50, EL_DUST);
    EXPECT_EQ(figh_count, 0);
    EXPECT_EQ(figh_figures[0].present, 0);

    int a = sim_create_particle(create_normal, 70, 50, EL_SOAP);
    int b = sim_create_particle(create_normal, 71, 50, EL_SOAP);
    // Links a and b by hand. Flag 0x2 goes with the partner index in tmp and 0x4 with the one in
    // tmp2. When a becomes DUST, b must lose its 0x4 flag or it would go on pointing at a particle
    // that is no longer SOAP.
    parts[a].ctype = 0x2;
    parts[a].tmp = b;
    parts[b].ctype = 0x4;
    parts[b].tmp2 = a;
    sim_create_particle(a, 70, 50, EL_DUST);
    EXPECT_EQ(parts[b].ctype & 0x4, 0);

    // With 0 the brushed BALL starts ball 0, so its removal can be followed in the ball's member
    // count. ball_first stores a slot index plus one, which leaves 0 free to mean "no member".
    ball_join_last = 0;
    int ball = sim_create_particle(create_brush, 80, 50, EL_BALL);
    ASSERT_EQ(parts[ball].tmp2, 0);
    EXPECT_EQ(ball_members[0], 1);
    sim_create_particle(ball, 80, 50, EL_DUST);
    EXPECT_EQ(ball_members[0], 0);
    EXPECT_EQ(ball_first[0], 0);

    // The old buffer is released and the new ANIM gets a buffer of its own.
    int anim = sim_create_particle(create_normal, 90, 50, EL_ANIM);
    int32_t *old = parts[anim].frames;
    ASSERT_NE(old, nullptr);
    sim_create_particle(anim, 90, 50, EL_ANIM);
    // Only non-null is checked, not a different address from old: an allocator may hand the block
    // just freed straight back.
    EXPECT_NE(parts[anim].frames, nullptr);
    sim_create_particle(anim, 90, 50, EL_DUST);
    EXPECT_EQ(parts[anim].frames, nullptr);
    EXPECT_EQ(at(90, 50), map_word(anim, EL_DUST));
}

TEST_F(ParticlesTest, CorruptFieldsAreRangeChecked)
{
    int f = sim_create_particle(create_normal, 60, 50, EL_FIGH);
    // The fighter count must still drop to 0 although 0xFE, 254, lies beyond the 100 records and
    // no record can be released.
    parts[f].tmp = 0xFE; // names no fighter record
    sim_kill_particle(f);
    EXPECT_EQ(figh_count, 0);

    int a = sim_create_particle(create_normal, 70, 50, EL_SOAP);
    // Both link flags are set, so removal looks at both partner indices. One lies past the end of
    // the store and the other is negative, which covers both sides of the range check.
    parts[a].ctype = 0x6;
    parts[a].tmp = max_parts + 5;
    parts[a].tmp2 = -7;
    sim_kill_particle(a); // must not write outside the store
    EXPECT_EQ(parts[a].type, 0);

    int b = sim_create_particle(create_normal, 80, 50, EL_BALL);
    parts[b].tmp2 = 4000;
    sim_kill_particle(b);
    EXPECT_EQ(parts[b].type, 0);
}

TEST_F(ParticlesTest, BallMembersJoinTheNewestBall)
{
    ball_join_last = 0;
    int first = sim_create_particle(create_brush, 100, 100, EL_BALL);
    // Joins the ball started by the first particle and stores its offset from it: 103 - 100 = 3
    // and 101 - 100 = 1. ball_first keeps naming the first member.
    int second = sim_create_particle(create_brush, 103, 101, EL_BALL);
    EXPECT_EQ(numballs, 1);
    EXPECT_EQ(parts[second].tmp2, 0);
    EXPECT_FLOAT_EQ(parts[second].aux0, 3);
    EXPECT_FLOAT_EQ(parts[second].aux1, 1);
    EXPECT_EQ(ball_members[0], 2);
    EXPECT_EQ(ball_first[0], first + 1);
    // A normal creation joins no ball even though one exists; membership comes from the brush
    // mode.
    int loose = sim_create_particle(create_normal, 120, 100, EL_BALL);
    EXPECT_EQ(parts[loose].tmp2, ball_none);
}

TEST_F(ParticlesTest, ChangeTypeRules)
{
    int d = sim_create_particle(create_normal, 20, 20, EL_DMND);
    // DMND cannot be retyped, so the request is dropped without any change.
    sim_change_type(d, 20, 20, EL_DUST);
    EXPECT_EQ(parts[d].type, EL_DMND);

    int w = sim_create_particle(create_normal, 22, 20, EL_WATR);
    // A retype keeps the other fields, unlike a creation in place: life 7 must survive the change
    // to ICE, while the map word follows the new type.
    parts[w].life = 7;
    sim_change_type(w, 22, 20, EL_ICE);
    EXPECT_EQ(parts[w].type, EL_ICE);
    EXPECT_EQ(parts[w].life, 7);
    EXPECT_EQ(at(22, 20), map_word(w, EL_ICE));

    // Crossing from matter to energy moves the entry between maps. A word left in particle_map
    // would make the pixel look occupied.
    sim_change_type(w, 22, 20, EL_PHOT);
    EXPECT_EQ(energy_map[20][22], map_word(w, EL_PHOT));
    EXPECT_EQ(at(22, 20), 0);

    int head = free_head;
    sim_change_type(w, 22, 20, EL_BRAN); // disabled: the particle vanishes
    EXPECT_EQ(parts[w].type, 0);
    // The type becomes 0, but this call does not push the slot back on the free list, so free_head
    // is unchanged.
    EXPECT_EQ(free_head, head);

    int s = sim_create_particle(create_normal, 30, 20, EL_SPWN);
    spwn_present = 1;
    sim_change_type(s, 30, 20, EL_DUST);
    EXPECT_EQ(spwn_present, 0);

    // Each call has one bad argument: an unusable type, a negative type, a negative index, then a
    // pixel outside the field. All are ignored, so s stays the DUST it became above.
    sim_change_type(s, 30, 20, 181);
    sim_change_type(s, 30, 20, -1);
    sim_change_type(-1, 30, 20, EL_DUST);
    sim_change_type(s, 700, 20, EL_WATR);
    EXPECT_EQ(parts[s].type, EL_DUST);
}

// Each way an entry gets into the energy map after the frame cleared it; a
// move must then find and clear the mover's old entry, also when a
// behaviour has retyped the mover by a plain write in the meantime.
TEST_F(ParticlesTest, MovesClearEnergyEntriesMadeDuringTheFrame)
{
    enum { by_creation, by_retype, by_retype_then_plain_write };
    for (int route : {by_creation, by_retype, by_retype_then_plain_write}) {
        SCOPED_TRACE(route);
        sim_reset();
        // Runs a whole frame first, so the entry made next is newer than the frame's clearing of
        // the energy map.
        sim_update_frame();
        int i;
        if (route == by_creation) {
            i = sim_create_particle(create_normal, 40, 40, EL_PHOT);
        } else {
            i = sim_create_particle(create_normal, 40, 40, EL_DUST);
            sim_change_type(i, 40, 40, EL_PHOT);
        }
        ASSERT_GE(i, 0);
        ASSERT_EQ(energy_map[40][40], map_word(i, EL_PHOT));
        // A plain write changes no map: energy_map still names this slot as PHOT while the slot
        // says DUST. A move that chose the map by the current type alone would leave the old entry
        // behind.
        if (route == by_retype_then_plain_write)
            parts[i].type = EL_DUST;
        sim_move_particle(i, 40, 40, 41.0f, 40.0f);
        EXPECT_EQ(energy_map[40][40], 0);
        // The new entry goes where the current type belongs: particle_map for the slot now holding
        // DUST, energy_map on the other two routes.
        int32_t placed = route == by_retype_then_plain_write ? particle_map[40][41] : energy_map[40][41];
        EXPECT_EQ(placed, map_word(i, parts[i].type));
    }
}

TEST_F(ParticlesTest, MovingAcrossTheMarginRemoves)
{
    int a = sim_create_particle(create_normal, 10, 10, EL_DUST);
    // Column 4 is the last one inside the margin and 3 is already outside. A normal move returns
    // 0; crossing returns -1, removes the particle and clears its old map entry.
    EXPECT_EQ(sim_move_particle(a, 10, 10, 4.0f, 10.0f), 0);
    EXPECT_EQ(at(4, 10), map_word(a, EL_DUST));
    EXPECT_EQ(at(10, 10), 0);
    EXPECT_EQ(sim_move_particle(a, 4, 10, 3.0f, 10.0f), -1);
    EXPECT_EQ(parts[a].type, 0);
    EXPECT_EQ(at(4, 10), 0);

    ball_join_last = 0;
    int b = sim_create_particle(create_brush, 10, 10, EL_BALL);
    // The return value is -1 as for a removal, but a ball member keeps its type, so callers cannot
    // take -1 to mean that the slot is free.
    EXPECT_EQ(sim_move_particle(b, 10, 10, 2.0f, 10.0f), -1);
    EXPECT_EQ(parts[b].type, EL_BALL); // left to its ball

    int p = sim_create_particle(create_normal, 20, 20, EL_PHOT);
    EXPECT_EQ(sim_move_particle(p, 20, 20, 21.0f, 20.0f), 0);
    EXPECT_EQ(energy_map[20][21], map_word(p, EL_PHOT));
    EXPECT_EQ(energy_map[20][20], 0);
}

TEST_F(ParticlesTest, OpenPinvHoldsTheParticleInside)
{
    int pinv = sim_create_particle(create_normal, 30, 30, EL_PINV);
    int d = sim_create_particle(create_normal, 29, 30, EL_DUST);
    // The PINV keeps the map entry for the pixel and stores the visitor's map word in its own
    // tmp2. Moving out must reset tmp2 to 0, or the PINV would still name a particle that has
    // left.
    sim_move_particle(d, 29, 30, 30.0f, 30.0f);
    EXPECT_EQ(at(30, 30), map_word(pinv, EL_PINV));
    EXPECT_EQ(parts[pinv].tmp2, map_word(d, EL_DUST));
    sim_move_particle(d, 30, 30, 31.0f, 30.0f);
    EXPECT_EQ(parts[pinv].tmp2, 0);
    EXPECT_EQ(at(31, 30), map_word(d, EL_DUST));
}

TEST_F(ParticlesTest, DeleteAtPrefersEnergyAndHonoursTheFilter)
{
    int g = sim_create_particle(create_normal, 20, 20, EL_GLAS);
    int p = sim_create_particle(create_normal, 20, 20, EL_PHOT);
    // One call removes one particle. The photon goes first, and the GLAS under it needs a call of
    // its own.
    sim_delete_at(20, 20, 0);
    EXPECT_EQ(parts[p].type, 0);
    EXPECT_EQ(parts[g].type, EL_GLAS);

    selected_alt = EL_WATR;
    // Filter value 2 deletes only particles whose menu section is the one shown. No element
    // matches -1 here, so the GLAS stays until its own section is set.
    alt_section_shown = -1;
    sim_delete_at(20, 20, 2);
    EXPECT_EQ(parts[g].type, EL_GLAS);
    alt_section_shown = element_table[EL_GLAS].menusection;
    sim_delete_at(20, 20, 2);
    EXPECT_EQ(parts[g].type, 0);
    selected_alt = 0;
    // There is nothing to compare afterwards; the test passes if the outside pixel is simply
    // ignored.
    sim_delete_at(-5, 20, 0);
}

TEST_F(ParticlesTest, PropertyToolWritesOnlyWholeKnownFields)
{
    int d = sim_create_particle(create_normal, 20, 20, EL_DUST);
    int32_t life = 77;
    // The last argument gives the kind of value: 0 for a 32-bit integer, 1 for a single byte, 2
    // for a float. Success returns the index of the particle written.
    EXPECT_EQ(sim_set_property_at(20, 20, offsetof(particle, life), &life, 0), d);
    EXPECT_EQ(parts[d].life, 77);
    float temp = 500;
    EXPECT_EQ(sim_set_property_at(20, 20, offsetof(particle, temp), &temp, 2), d);
    EXPECT_FLOAT_EQ(parts[d].temp, 500);
    uint8_t byte = 0x12;
    // A byte write replaces only the low byte of the field, so 0x7700 becomes 0x7712 and the upper
    // bytes survive.
    parts[d].tmp = 0x7700;
    EXPECT_EQ(sim_set_property_at(20, 20, offsetof(particle, tmp), &byte, 1), d);
    EXPECT_EQ(parts[d].tmp, 0x7712);

    int32_t value = 5;
    // Refused in turn: an offset inside a field, the frames pointer, an offset past the struct, an
    // unknown kind, a null value and an empty pixel. Writing frames would replace an owned buffer
    // pointer with a plain number.
    EXPECT_EQ(sim_set_property_at(20, 20, offsetof(particle, life) + 1, &value, 0), -1);
    EXPECT_EQ(sim_set_property_at(20, 20, offsetof(particle, frames), &value, 0), -1);
    EXPECT_EQ(sim_set_property_at(20, 20, 4000, &value, 0), -1);
    EXPECT_EQ(sim_set_property_at(20, 20, offsetof(particle, life), &value, 3), -1);
    EXPECT_EQ(sim_set_property_at(20, 20, offsetof(particle, life), nullptr, 0), -1);
    EXPECT_EQ(sim_set_property_at(21, 20, offsetof(particle, life), &value, 0), -1);
    // The type field also has its value checked, as a type that names no element would break later
    // table lookups.
    int32_t bad_type = 200;
    EXPECT_EQ(sim_set_property_at(20, 20, offsetof(particle, type), &bad_type, 0), -1);
    EXPECT_EQ(parts[d].type, EL_DUST);
    int32_t good_type = EL_SAND;
    EXPECT_EQ(sim_set_property_at(20, 20, offsetof(particle, type), &good_type, 0), d);
    EXPECT_EQ(parts[d].type, EL_SAND);
}

TEST_F(ParticlesTest, TypeBetweenAndNearest)
{
    int a = sim_create_particle(create_normal, 20, 20, EL_PSCN);
    int b = sim_create_particle(create_normal, 24, 20, EL_SWCH);
    // The INSL sits at x = 22, exactly midway between 20 and 24. The GLAS at 23 is on the line but
    // off the midpoint, and asking for it gives 0.
    sim_create_particle(create_normal, 22, 20, EL_INSL);
    EXPECT_EQ(sim_get_type_between(a, b, EL_INSL), EL_INSL);
    sim_create_particle(create_normal, 23, 20, EL_GLAS);
    EXPECT_EQ(sim_get_type_between(a, b, EL_GLAS), 0);
    EXPECT_EQ(sim_get_type_between(b, a, EL_METL), 0);

    int e1 = sim_create_particle(create_normal, 30, 30, EL_ETRD);
    int e2 = sim_create_particle(create_normal, 40, 30, EL_ETRD);
    int e3 = sim_create_particle(create_normal, 20, 30, EL_ETRD);
    // Both others are 10 pixels away. e2 was created before e3 after a fresh reset, so it has the
    // lower index.
    EXPECT_EQ(sim_find_nearest(e1, EL_ETRD, -1), e2); // equally near: lowest index
    // A nonzero life takes e2 out of the search, which leaves e3. With a limit of 10, e3 is not
    // found either: the distance must be below the limit, not equal to it.
    parts[e2].life = 1;
    EXPECT_EQ(sim_find_nearest(e1, EL_ETRD, -1), e3);
    EXPECT_EQ(sim_find_nearest(e1, EL_ETRD, 10), -1);
    // Even with -1 for the limit the search has an end: a particle 722 pixels away is not found.
    parts[e3].x = 30 + 722;
    EXPECT_EQ(sim_find_nearest(e1, EL_ETRD, -1), -1);
    // Type -1 accepts any element. b is at squared distance 36 + 100 = 136, nearer than the GLAS
    // at 149; e2 at 100 would win but is still skipped for its life.
    EXPECT_EQ(sim_find_nearest(e1, -1, -1), b);
}

TEST_F(ParticlesTest, FullStoreRefusesCreation)
{
    paused = 1;
    int n = 0;
    // The unchecked mode ignores occupants, so pixels may repeat and only the supply of slots ends
    // the loop. For n = 1234 the pixel is 10 + 234 = 244, 10 + 2 = 12.
    while (sim_create_particle(create_unchecked, 10 + n % 500, 10 + n / 500 % 300, EL_DMND) >= 0)
        n++;
    EXPECT_EQ(n, max_parts);
    EXPECT_EQ(free_head, -1);
    EXPECT_EQ(free_list_length(), 0);
    EXPECT_EQ(sim_create_particle(create_unchecked, 300, 200, EL_DUST), -1);
    // Put back here because SetUp does not assign it. The checks above are EXPECTs, which carry on
    // after a failure, so this line is still reached.
    paused = 0;
}

TEST_F(ParticlesTest, SandEffectColoursNewPowders)
{
    sand_effect = 1;
    // With the tint at zero in all three channels, the only difference from the element's own
    // colour is the random part, which the loop limits to 25 per channel.
    sand_tint[0] = sand_tint[1] = sand_tint[2] = 0;
    int d = sim_create_particle(create_normal, 20, 20, EL_SAND);
    uint32_t c = parts[d].dcolour;
    EXPECT_EQ(c >> 24, 0xFFu);
    uint32_t base = element_table[EL_SAND].colour;
    for (int k = 0; k < 3; k++) {
        int got = (c >> (k * 8)) & 0xFF, want = (base >> (k * 8)) & 0xFF;
        EXPECT_LE(abs(got - want), 25) << k;
    }
    // WATR is not a powder, so its dcolour stays 0 even with the effect on.
    int w = sim_create_particle(create_normal, 22, 20, EL_WATR);
    EXPECT_EQ(parts[w].dcolour, 0u);
}

} // namespace
