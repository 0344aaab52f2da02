// Particle pass: live area and wall rules, air drag and forces, conductor
// charging, pressure explosions and the behaviour dispatch.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "app/app_state.h"
#include "script/script_state.h"
#include "sim/element_table.h"
#include "sim/frame_update.h"
#include "sim/gravity/gravity.h"
#include "sim/gravity_field.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"

namespace {

// Behaviour hooks for the dispatch tests.
int hook_calls;
// Value counting_update hands back to the pass. SetUp clears it, so a test that wants the movement
// suppressed has to set it before running a frame.
int hook_result;
// Index into parts of the particle to retype; a negative value means none, and SetUp restores -1
// because indices go stale at each sim_reset.
int hook_victim = -1;
int hook_victim_type;

// Leaves its particle untouched, so any difference in movement between two frames comes from the
// returned value alone.
int counting_update(int i, int x, int y, int e, int u)
{
    hook_calls++;
    return hook_result;
}

// Writes a foreign element id into another particle, then removes itself.
int vandal_update(int i, int x, int y, int e, int u)
{
    if (hook_victim >= 0)
        parts[hook_victim].type = hook_victim_type;
    // Removing itself limits the hook to one run: in the next frame no DUST is left to write the
    // foreign id again.
    sim_kill_particle(i);
    return 0;
}

// Emits a fast photon beside itself, ahead of the pass, once.
int emitted = -1;
uint32_t emit_flags;
int emitter_update(int i, int x, int y, int e, int u)
{
    // emitted doubles as the once-only latch. It outlives sim_reset, so a test has to set it back
    // to -1 before each run or nothing is emitted.
    if (emitted >= 0)
        return 0;
    emitted = sim_create_particle(create_unchecked, x + 1, y, EL_PHOT);
    parts[emitted].vx = 3;
    parts[emitted].vy = 0;
    parts[emitted].temp = 500;
    parts[emitted].flags |= emit_flags;
    return 0;
}

// Works on the global simulation state. Tests overwrite element_table, script modes and
// gravityMode, so SetUp copies the table and TearDown puts all three back; otherwise a hook
// installed by one test would run in the next.
class ParticlePassTest : public testing::Test {
protected:
    void SetUp() override
    {
        srand(1);
        sand_effect = 0;
        paused = 0;
        gravityMode = 0;
        sim_reset();
        sim_build_move_table();
        memcpy(saved, element_table, sizeof(saved));
        hook_calls = 0;
        hook_result = 0;
        hook_victim = -1;
    }
    void TearDown() override
    {
        memcpy(element_table, saved, sizeof(saved));
        memset(script_update_modes, 0, sizeof(script_update_modes));
        gravityMode = 0;
    }

    int put(int x, int y, int t) { return sim_create_particle(create_unchecked, x, y, t); }

    element_props saved[element_count];
};

TEST_F(ParticlePassTest, ParticlesAtRestFeelTheGravityMode)
{
    struct {
        int mode;
        float dust_vx, dust_vy;
    } cases[] = {{0, 0, 0.1f}, {1, 0, 0}};
    for (const auto &c : cases) {
        sim_reset();
        gravityMode = c.mode;
        int d = put(100, 100, EL_DUST);
        int m = put(200, 100, EL_DMND);
        sim_update_frame();
        EXPECT_FLOAT_EQ(parts[d].vx, c.dust_vx) << "mode " << c.mode;
        EXPECT_FLOAT_EQ(parts[d].vy, c.dust_vy) << "mode " << c.mode;
        EXPECT_EQ(parts[m].vx, 0);
        EXPECT_EQ(parts[m].vy, 0);
    }

    // Radial: toward (306, 192) with strength g.
    sim_reset();
    // DUST at x 206 lies 100 pixels left of the centre on the same row, so the pull is purely +x:
    // vx about 0.1, vy 0. DMND on the other side stays at rest.
    gravityMode = 2;
    int d = put(206, 192, EL_DUST);
    int m = put(406, 192, EL_DMND);
    sim_update_frame();
    EXPECT_NEAR(parts[d].vx, 0.1f, 1e-4);
    EXPECT_NEAR(parts[d].vy, 0, 1e-6);
    EXPECT_EQ(parts[m].vx, 0);
}

TEST_F(ParticlePassTest, NewtonianFieldPullsAllButSolidsAndAnarPushes)
{
    // Must come before the writes to grav_x_map and grav_y_map below, which index the maps
    // directly.
    grav_alloc_maps();
    gravityMode = 1;
    int dust = put(100, 100, EL_DUST);
    int anar = put(104, 100, EL_ANAR);
    int dmnd = put(108, 100, EL_DMND);
    // Row 25, cells 24..28 cover pixels 96..115, so the particles at 100, 104 and 108 (cells 25,
    // 26 and 27) all sit in the same field, with a cell to spare on each side.
    for (int cx = 24; cx <= 28; cx++) {
        grav_x_map[25 * cell_cols + cx] = 0.5f;
        grav_y_map[25 * cell_cols + cx] = 0;
    }
    sim_update_frame();
    EXPECT_GT(parts[dust].vx, 0.2f);
    EXPECT_LT(parts[anar].vx, -0.2f);
    EXPECT_EQ(parts[dmnd].vx, 0);
    float gx, gy;
    gravityMode = 2;
    // Pixel (306, 192) falls in cell 306 / 4 = 76, 192 / 4 = 48. The radial part vanishes at the
    // centre, leaving just this value.
    grav_x_map[48 * cell_cols + 76] = 0.25f;
    sim_get_gravity(306, 192, 1, 1, &gx, &gy);
    EXPECT_FLOAT_EQ(gx, 0.25f) << "only the field at the centre of radial gravity";
    EXPECT_FLOAT_EQ(gy, 0);
    // Only the x map was given nonzero values, so clearing it is enough to leave no pull behind.
    memset(grav_x_map, 0, sizeof(float) * cell_rows * cell_cols);
}

TEST_F(ParticlePassTest, LiveAreaMargin)
{
    int out = put(10, 100, EL_DMND);
    int in = put(10, 100, EL_DMND);
    // 3.49 rounds to pixel 3 and is removed, 3.5 rounds to 4 and survives: column 4 is the first
    // live one.
    parts[out].x = 3.49f;
    parts[in].x = 3.5f;
    parts[in].y = 120;
    sim_update_frame();
    EXPECT_EQ(parts[out].type, 0);
    EXPECT_EQ(parts[in].type, EL_DMND);
}

TEST_F(ParticlePassTest, WallRulesRemoveOrKeep)
{
    struct {
        int wall;
        int element;
        int stays;
    } cases[] = {
        {WL_POWDERWALL, EL_WATR, 0}, {WL_POWDERWALL, EL_SAND, 1}, {WL_POWDERWALL, EL_STKM, 1},
        {WL_LIQUIDWALL, EL_WATR, 1}, {WL_LIQUIDWALL, EL_SAND, 0}, {WL_GASWALL, EL_GAS, 1},
        {WL_GASWALL, EL_WATR, 0},    {WL_WALL, EL_DMND, 0},       {WL_ABSORBWALL, EL_SAND, 0},
        {WL_ENERGYWALL, EL_PHOT, 1}, {WL_ENERGYWALL, EL_DUST, 0}, {WL_EWALL, EL_DUST, 0},
        {WL_FAN, EL_DUST, 1},        {WL_DETECTOR, EL_METL, 0},   {WL_DETECTOR, EL_WATR, 1},
    };
    for (const auto &c : cases) {
        sim_reset();
        // Cell (25, 25) spans pixels 100..103, so a particle at (101, 101) stands inside the wall.
        wall_map[25][25] = (uint8_t)c.wall;
        int i = c.element == EL_STKM ? sim_create_particle(create_normal, 101, 101, EL_STKM)
                                     : put(101, 101, c.element);
        ASSERT_GE(i, 0);
        // Starting at rest keeps an initial velocity from carrying the particle out of the cell
        // and deciding the result.
        parts[i].vx = parts[i].vy = 0;
        sim_update_frame();
        EXPECT_EQ(parts[i].type != 0, c.stays) << "wall " << c.wall << " element " << c.element;
    }
    // Reads what the last case left behind, so the WATR and WL_DETECTOR row has to stay at the end
    // of the table.
    EXPECT_EQ(elec_map[25][25], 16) << "the WATR standing in the detector charged it";
}

TEST_F(ParticlePassTest, HotAirRaisesPressure)
{
    gravityMode = 1;
    int gas = put(100, 100, EL_GAS);
    // The two cells straddle the 3.5 limit: the gas's own cell at 3.4 gains a tenth of hotair, the
    // one below at 3.6 is left alone, and the right neighbour rises from 0.
    pressure_map[25][25] = 3.4f;
    pressure_map[26][25] = 3.6f;
    float hotair = element_table[EL_GAS].hotair;
    sim_update_frame();
    EXPECT_FLOAT_EQ(pressure_map[25][25], 3.4f + 0.1f * hotair);
    EXPECT_FLOAT_EQ(pressure_map[26][25], 3.6f) << "gas never pushes above 3.5";
    EXPECT_GT(pressure_map[25][26], 0);
    (void)gas;

    sim_reset();
    int fire = put(100, 100, EL_FIRE);
    // Already above the gas limit, yet FIRE still adds its full hotair rather than a tenth of it.
    pressure_map[25][25] = 5;
    float fire_hot = element_table[EL_FIRE].hotair;
    parts[fire].vx = parts[fire].vy = 0;
    sim_update_frame();
    EXPECT_FLOAT_EQ(pressure_map[25][25], 5 + fire_hot);
}

TEST_F(ParticlePassTest, PressureSetsOffExplosives)
{
    struct {
        float pressure;
        int becomes_fire;
    } cases[] = {{2.6f, 1}, {2.5f, 0}};
    // The limit is exclusive: 2.6 sets the element off, exactly 2.5 does not.
    for (int t : {EL_C4, EL_NITR}) {
        for (const auto &c : cases) {
            sim_reset();
            int i = put(100, 100, t);
            pressure_map[25][25] = c.pressure;
            sim_update_frame();
            if (c.becomes_fire) {
                EXPECT_EQ(parts[i].type, EL_FIRE) << t;
                EXPECT_GE(parts[i].life, 179) << "life 180..259, less one countdown";
                EXPECT_LE(parts[i].life, 259);
                EXPECT_GT(pressure_map[25][25], c.pressure + 0.2f);
            } else {
                EXPECT_EQ(parts[i].type, t) << t;
            }
        }
    }
}

TEST_F(ParticlePassTest, ConductorBesideATimedWallBecomesASpark)
{
    // METL at pixel column 4k touches the wall cell to its left; SPRK there
    // charges that cell.
    wall_map[25][24] = WL_ELECWALL;
    elec_map[25][24] = 13; // reads 12 during this frame's pass
    int metl = put(100, 101, EL_METL);
    sim_update_frame();
    EXPECT_EQ(parts[metl].type, EL_SPRK);
    EXPECT_EQ(parts[metl].ctype, EL_METL);
    EXPECT_EQ(parts[metl].life, 4);

    sim_reset();
    wall_map[25][24] = WL_ELECWALL;
    elec_map[25][24] = 12; // reads 11
    metl = put(100, 101, EL_METL);
    sim_update_frame();
    // Together with the case above this fixes the threshold: a reading of 12 sparks, 11 does not.
    EXPECT_EQ(parts[metl].type, EL_METL);

    sim_reset();
    wall_map[25][24] = WL_ELECWALL;
    int sprk = put(100, 101, EL_METL);
    // Type is overwritten in place, so ctype and life are filled in by hand with the values the
    // first case saw the pass produce.
    parts[sprk].type = EL_SPRK;
    parts[sprk].ctype = EL_METL;
    parts[sprk].life = 4;
    sim_update_frame();
    EXPECT_EQ(elec_map[25][24], 16);
}

TEST_F(ParticlePassTest, LifeAndWireRaiseTheirFlags)
{
    int life = put(100, 100, EL_LIFE);
    // Nonzero so that the 0 expected after the frame shows the pass resets it.
    parts[life].temp = 30;
    put(120, 100, EL_WIRE);
    sim_update_frame();
    EXPECT_EQ(life_present, 1) << "served at the top of the next pass";
    EXPECT_EQ(wire_latch_request, 1);
    EXPECT_FLOAT_EQ(parts[life].temp, 0);
}

TEST_F(ParticlePassTest, SkipFlagBetweenFramesHasNoEffect)
{
    int d = put(100, 100, EL_DUST);
    parts[d].flags |= pflag_skip;
    sim_update_frame();
    // Had the stale flag been honoured, the DUST would have been passed over and vy would still be
    // 0.
    EXPECT_FLOAT_EQ(parts[d].vy, 0.1f);
}

TEST_F(ParticlePassTest, ParticlesMadeAheadOfThePassRunThisFrameUnlessSkipped)
{
    element_table[EL_DMND].update_func = emitter_update;
    for (uint32_t flags : {0u, (uint32_t)pflag_skip}) {
        sim_reset();
        emitted = -1;
        emit_flags = flags;
        put(100, 100, EL_DMND);
        sim_update_frame();
        // Above 0 rather than at least 0: the photon needs a later slot than its emitter for the
        // running pass to still reach it.
        ASSERT_GT(emitted, 0);
        if (flags) {
            EXPECT_FLOAT_EQ(parts[emitted].x, 101) << "skipped: not moved";
            EXPECT_FLOAT_EQ(parts[emitted].temp, 500);
        } else {
            EXPECT_FLOAT_EQ(parts[emitted].x, 104) << "updated in the same pass";
        }
        sim_update_frame();
        // Created at 101 with vx 3, the skipped photon reaches 104 only now, while the other one
        // is already a step further; both clear 103.
        EXPECT_GT(parts[emitted].x, 103) << "the skip lasts one frame";
    }
}

TEST_F(ParticlePassTest, DispatchHonoursResultsAndScriptModes)
{
    element_table[EL_DUST].update_func = counting_update;
    int d = put(100, 100, EL_DUST);
    hook_result = 1;
    parts[d].vy = 3;
    sim_update_frame();
    // hook_calls is not reset within this test, so the expected counts accumulate: 1, 2, 2, 3.
    EXPECT_EQ(hook_calls, 1);
    EXPECT_EQ(sim_round(parts[d].y), 100) << "a nonzero result stops the movement";

    hook_result = 0;
    sim_update_frame();
    EXPECT_EQ(hook_calls, 2);
    EXPECT_GT(sim_round(parts[d].y), 100);

    script_update_modes[EL_DUST] = 2;
    sim_update_frame();
    EXPECT_EQ(hook_calls, 2) << "mode 2 replaces the built-in update";
    script_update_modes[EL_DUST] = 1;
    sim_update_frame();
    EXPECT_EQ(hook_calls, 3) << "mode 1 runs it first";
}

TEST_F(ParticlePassTest, BehaviourMayRetypeAnyParticleMidPass)
{
    element_table[EL_DUST].update_func = vandal_update;
    // The ids include a negative one, one too large for a byte, and 0, the type of a removed
    // particle.
    for (int bad : {181, 255, 0x12345, -7, 0}) {
        sim_reset();
        int d = put(100, 100, EL_DUST);
        int v1 = put(120, 100, EL_SAND);
        hook_victim = v1;
        hook_victim_type = bad;
        sim_update_frame();
        EXPECT_EQ(parts[d].type, 0);
        // The DUST is created first, so the SAND is retyped before its own turn in the same pass,
        // which must neither act on the id nor alter it.
        EXPECT_EQ(parts[v1].type, bad) << "left for the next frame's countdown";
        sim_update_frame();
        EXPECT_EQ(parts[v1].type, 0);
    }
}

} // namespace
