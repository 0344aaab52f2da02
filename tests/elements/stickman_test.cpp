// Stick figures, spawn points and fighters, stepped through whole frames on
// a small floor, and the figure routines called directly where one effect
// is looked at.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include "elements/element_functions.h"
#include "elements/side_tables.h"
#include "elements/stickman.h"
#include "render/render_state.h"
#include "sim/element_table.h"
#include "sim/frame_update.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"
#include "tests/elements/grid_fixture.h"

namespace {

// Builds figures on a fresh grid and checks how they stand, walk, fight, throw and react to what
// they touch. A figure's state lives in two places: the particle holds position, life, temperature
// and the element shown in ctype, while its record holds the element, the keys, the legs and
// whether it is present. The player's record is stkm_figure; a fighter's is the entry of
// figh_figures numbered by the particle's tmp. Tests write keys and element into the record, then
// step whole frames or call stickman_update, figh_update or stickman_touch directly.
class StickmanTest : public GridTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, then the grid, then the globals, which are set for each
        // test because one of them turns gravity off with gravityMode 1.
        GridTest::SetUp();
        fresh_installed_grid();
        gravityMode = 0;
        legacyEnable = 0;
        paused = 0;
    }
    void TearDown() override
    {
        // The reverse order of SetUp: the grid is emptied while the base fixture is still in
        // place.
        sim_reset();
        GridTest::TearDown();
    }

    // A diamond floor with its top at row 200, thick enough that no foot
    // steps through it in one frame.
    static void floor(int x0, int x1)
    {
        for (int x = x0; x <= x1; x++)
            for (int y = 200; y < 215; y++)
                sim_create_particle(create_unchecked, x, y, EL_DMND);
    }
    // A player figure that stands on the floor at column x, element DUST.
    static int standing_stkm(int x)
    {
        // The figure starts 20 rows above the floor and gets 100 frames to fall and come to rest.
        // It may die on the way, so callers check its type before relying on the index.
        int i = sim_create_particle(create_normal, x, 180, EL_STKM);
        stkm_figure.elem = EL_DUST;
        frames(100);
        return i;
    }
};

TEST_F(StickmanTest, FigureStandsOnItsLegs)
{
    floor(100, 300);
    int i = standing_stkm(150);
    ASSERT_EQ(parts[i].type, EL_STKM);
    EXPECT_NEAR(parts[i].x, 150.0f, 1.0f);
    EXPECT_GT(parts[i].y, 185.0f) << "it came down";
    EXPECT_LT(parts[i].y, 192.0f) << "and stands on its legs above the floor";
    EXPECT_NEAR(parts[i].vy, 0.0f, 0.05f);
    // legs[5] and legs[13] are the heights of the two feet, and legs[4] and legs[12] are their
    // columns, eight entries apart for the two legs. A foot rests in the rows just above the
    // floor's top at 200.
    for (int k : {5, 13}) { // both feet rest on the floor's top row
        EXPECT_GE(stkm_figure.legs[k], 198.0f);
        EXPECT_LT(stkm_figure.legs[k], 200.0f);
    }
    EXPECT_LT(fabsf(stkm_figure.legs[4] - stkm_figure.legs[12]), 8.0f) << "feet under the body";
    EXPECT_EQ(parts[i].ctype, EL_DUST) << "ctype shows the element";
    EXPECT_EQ(parts[i].life, 100);
}

TEST_F(StickmanTest, WalkingKeysMoveTheFigure)
{
    // The bounds also keep the figure over its floor: 200 pixels either way from x 300 ends
    // between 100 and 500, and the floor runs from 20 to 590. With no key held it may drift by one
    // pixel at most.
    const struct {
        int command;
        float min_dx, max_dx;
    } cases[] = {
        {stickman_right, 20, 200}, {stickman_left, -200, -20}, {0, -1, 1},
    };
    for (const auto &c : cases) {
        sim_reset();
        floor(20, 590);
        int i = standing_stkm(300);
        float x0 = parts[i].x;
        stkm_figure.command = (uint8_t)c.command;
        frames(40);
        ASSERT_EQ(parts[i].type, EL_STKM) << c.command;
        float dx = parts[i].x - x0;
        EXPECT_GE(dx, c.min_dx) << c.command;
        EXPECT_LE(dx, c.max_dx) << c.command;
        EXPECT_LT(parts[i].y, 200.0f) << "still above the floor";
        stkm_figure.command = 0;
    }
}

TEST_F(StickmanTest, JumpLiftsAStandingFigure)
{
    floor(100, 300);
    int i = standing_stkm(150);
    float y0 = parts[i].y;
    stkm_figure.command = stickman_jump;
    float top = y0;
    // y grows downwards, so the highest point is the smallest y. It is tracked in each frame
    // because the figure falls back within the jump.
    for (int k = 0; k < 10; k++) {
        sim_update_frame();
        if (parts[i].y < top)
            top = parts[i].y;
    }
    EXPECT_LT(top, y0 - 3);
}

TEST_F(StickmanTest, WithoutGravityTheKeysMoveNothing)
{
    // Every push of walking and jumping is a multiple of gravity.
    float end[2][3];
    // The first run holds no key and the second holds all three. Both start from the same place,
    // so body and foot must end at the same position if the keys have no effect.
    const int commands[2] = {0, stickman_left | stickman_right | stickman_jump};
    for (int k = 0; k < 2; k++) {
        sim_reset();
        gravityMode = 1;
        floor(100, 300);
        int i = sim_create_particle(create_normal, 150, 188, EL_STKM);
        stkm_figure.elem = EL_DUST;
        stkm_figure.command = (uint8_t)commands[k];
        frames(30);
        end[k][0] = parts[i].x;
        end[k][1] = parts[i].y;
        end[k][2] = stkm_figure.legs[4];
    }
    for (int c = 0; c < 3; c++)
        EXPECT_FLOAT_EQ(end[0][c], end[1][c]) << c;
    stkm_figure.command = 0;
}

TEST_F(StickmanTest, PressureKillsIntoItsElementUnlessItBlowsAir)
{
    // The limit is met at exactly 4.5, while 4.49 spares the figure. With TOOL_AIR as its element
    // the figure survives the same 4.5.
    const struct {
        float pressure;
        int elem;
        int dies;
    } cases[] = {
        {4.5f, EL_WATR, 1}, {4.49f, EL_WATR, 0}, {4.5f, TOOL_AIR, 0}, {10.0f, EL_SAND, 1},
    };
    for (const auto &c : cases) {
        sim_reset();
        int i = sim_create_particle(create_normal, 300, 150, EL_STKM);
        sim_update_frame(); // places the figure in the map
        stkm_figure.elem = c.elem;
        parts[i].ctype = c.elem;
        // The pressure map has one entry per cell, so pixel coordinates are divided by cell_size.
        // The direct call that follows leaves no air step in between that could change the value.
        pressure_map[150 / cell_size][300 / cell_size] = c.pressure;
        EXPECT_EQ(stickman_update(&stkm_figure, i, 300, 150), c.dies);
        EXPECT_EQ(parts[i].type == EL_STKM, !c.dies) << c.pressure << " " << c.elem;
        if (c.dies) {
            EXPECT_EQ(stkm_figure.present, 0);
            // The figure bursts into a ring two pixels away from it: a 5 by 5 square without its
            // inner 3 by 3, 25 - 9 = 16 pixels.
            EXPECT_EQ(count(c.elem), 16);
            for (int d = -2; d <= 2; d++) {
                EXPECT_EQ(map_elem(particle_map[148][300 + d]), c.elem);
                EXPECT_EQ(map_elem(particle_map[152][300 + d]), c.elem);
                EXPECT_EQ(map_elem(particle_map[150 + d][298]), c.elem);
            }
        }
    }
}

TEST_F(StickmanTest, ColdHurtsAndWarmthRisesToBodyHeat)
{
    // At 240 each call costs one life, 10 in 10 calls, and the figure does not warm up. At 300 it
    // gains one degree per call, 305 after 5, and stops at 310. At 320 it is not cooled down.
    const struct {
        float temp;
        int frames;
        int life;
        float temp_after;
    } cases[] = {
        {240.0f, 10, 90, 240.0f}, {300.0f, 5, 100, 305.0f}, {300.0f, 40, 100, 310.0f},
        {320.0f, 5, 100, 320.0f},
    };
    for (const auto &c : cases) {
        sim_reset();
        int i = sim_create_particle(create_normal, 300, 150, EL_STKM);
        parts[i].temp = c.temp;
        // Calling the update directly keeps heat exchange with the surroundings out, so only the
        // figure's own rule moves the temperature.
        for (int k = 0; k < c.frames; k++)
            stickman_update(&stkm_figure, i, 300, 150);
        EXPECT_EQ(parts[i].life, c.life) << c.temp;
        EXPECT_FLOAT_EQ(parts[i].temp, c.temp_after) << c.temp;
    }
}

TEST_F(StickmanTest, SpawnPointPlacesANewFigure)
{
    int i = sim_create_particle(create_normal, 200, 150, EL_STKM);
    ASSERT_GE(i, 0);
    EXPECT_EQ(count(EL_SPWN), 1) << "the first figure brings its spawn point";
    // Killing the figure clears its present flag but leaves the spawn point standing, which then
    // has a reason to place a new one.
    sim_kill_particle(i);
    EXPECT_EQ(stkm_figure.present, 0);
    frames(2);
    EXPECT_EQ(count(EL_STKM), 1);
    EXPECT_EQ(stkm_figure.present, 1);
    frames(3);
    EXPECT_EQ(count(EL_STKM), 1) << "only while none is present";

    // The second player has a spawn point and a presence of its own, so its return must not add
    // another STKM.
    int j = sim_create_particle(create_normal, 400, 150, EL_STK2);
    ASSERT_GE(j, 0);
    sim_kill_particle(j);
    frames(2);
    EXPECT_EQ(count(EL_STK2), 1);
    EXPECT_EQ(count(EL_STKM), 1);
}

TEST_F(StickmanTest, FighterWalksTowardThePlayer)
{
    const struct {
        // Both rows start 250 pixels apart, once from each side, so the fighter has to pick the
        // right direction. After 100 frames it must be closer than 190.
        int fighter_x, player_x;
    } cases[] = {{150, 400}, {450, 200}};
    for (const auto &c : cases) {
        sim_reset();
        floor(20, 590);
        sim_create_particle(create_normal, c.player_x, 180, EL_STKM);
        int f = sim_create_particle(create_normal, c.fighter_x, 180, EL_FIGH);
        ASSERT_GE(f, 0);
        float start = (float)abs(c.player_x - c.fighter_x);
        frames(100);
        ASSERT_EQ(parts[f].type, EL_FIGH);
        EXPECT_EQ(parts[f].tmp2, 1) << "it has a target";
        float now = parts[f].x - (float)c.player_x;
        EXPECT_LT(now < 0 ? -now : now, start - 60) << c.fighter_x;
    }
}

TEST_F(StickmanTest, FighterWithoutTargetStandsIdle)
{
    int f = sim_create_particle(create_normal, 300, 150, EL_FIGH);
    // The low byte of tmp is the number of the fighter's record.
    stickman_record *r = &figh_figures[parts[f].tmp & 0xFF];
    // Keys are set beforehand so that the update has something to clear. With no player on the
    // grid both the current and the previous keys must go to 0.
    r->command = stickman_right | stickman_use;
    r->previous_command = stickman_right;
    figh_update(f, 300, 150, 8, 8);
    EXPECT_EQ(r->command, 0);
    EXPECT_EQ(r->previous_command, 0);
    EXPECT_EQ(parts[f].tmp2, 0);
}

TEST_F(StickmanTest, FighterShootsOnlyWithAHarmfulElementUpClose)
{
    const struct {
        int elem;
        int shoots;
    } cases[] = {{EL_DUST, 0}, {EL_ACID, 1}, {EL_LN2, 1}, {EL_NEUT, 1}, {TOOL_AIR, 0}};
    for (const auto &c : cases) {
        sim_reset();
        int s = sim_create_particle(create_normal, 300, 150, EL_STKM);
        int f = sim_create_particle(create_normal, 310, 150, EL_FIGH);
        ASSERT_GE(s, 0);
        stickman_record *r = &figh_figures[parts[f].tmp & 0xFF];
        r->elem = c.elem;
        parts[f].ctype = c.elem;
        // Starting from no keys, a use bit seen afterwards can only come from this update. The
        // check masks that bit because the fighter may press walking keys as well.
        r->command = 0;
        figh_update(f, 310, 150, 8, 8);
        EXPECT_EQ((r->command & stickman_use) != 0, c.shoots) << c.elem;
    }
}

TEST_F(StickmanTest, FighterRecordNumberOutOfRangeIsNotFollowed)
{
    sim_create_particle(create_normal, 200, 150, EL_STKM);
    int f = sim_create_particle(create_normal, 300, 150, EL_FIGH);
    // max_fighters is the first number past the last record, and 0xFF is the largest that the low
    // byte can hold.
    for (int k : {(int)max_fighters, 0xFF}) {
        parts[f].tmp = k;
        // 7 is a marker: steering writes 0 or 1 here, as the tests above show, so an unchanged 7
        // proves that it was skipped.
        parts[f].tmp2 = 7;
        EXPECT_EQ(figh_update(f, 300, 150, 8, 8), 0);
        EXPECT_EQ(parts[f].type, EL_FIGH);
        EXPECT_EQ(parts[f].tmp2, 7) << "no record, no steering";
    }
}

TEST_F(StickmanTest, ElementIsTakenFromWhatTheFigureTouches)
{
    // Not everything touched is taken over: METL and a plain wall leave DUST in place, TESC gives
    // LIGH instead of itself, and a fan wall gives TOOL_AIR.
    const struct {
        int neighbour;
        int wall;
        int elem;
    } cases[] = {
        {EL_WATR, 0, EL_WATR}, {EL_SAND, 0, EL_SAND}, {EL_TESC, 0, EL_LIGH},
        {EL_METL, 0, EL_DUST}, {0, WL_FAN, TOOL_AIR}, {0, WL_WALL, EL_DUST},
    };
    for (const auto &c : cases) {
        sim_reset();
        int i = sim_create_particle(create_normal, 300, 150, EL_STKM);
        sim_update_frame();
        // Record and particle both start from DUST, so a different element in either must come
        // from the touch.
        stkm_figure.elem = EL_DUST;
        parts[i].ctype = EL_DUST;
        if (c.neighbour)
            sim_create_particle(create_unchecked, 302, 149, c.neighbour);
        // Walls are stored per cell, so this marks the whole cell around the pixel at 302, 149.
        if (c.wall)
            wall_map[149 / cell_size][302 / cell_size] = (uint8_t)c.wall;
        stickman_update(&stkm_figure, i, 300, 150);
        EXPECT_EQ(stkm_figure.elem, c.elem) << c.neighbour << " " << c.wall;
        EXPECT_EQ(parts[i].ctype, c.elem);
    }
}

TEST_F(StickmanTest, TouchesHurtOrHeal)
{
    // Loss is counted from a full life of 100. A spark costs a random 32 to 52, which is why each
    // row runs 20 times; the other losses are fixed.
    const struct {
        int touched;
        int elem;
        int min_loss, max_loss;
    } cases[] = {
        {EL_SPRK, EL_DUST, 32, 52}, {EL_SPRK, EL_LIGH, 0, 0}, {EL_ACID, EL_DUST, 5, 5},
        {EL_URAN, EL_DUST, 3, 3} /* radioactive and 325 K */, {EL_STNE, EL_DUST, 0, 0},
        {EL_LN2, EL_DUST, 2, 2},    {EL_LAVA, EL_LIGH, 0, 0} /* the heat spares LIGH */,
    };
    for (const auto &c : cases) {
        for (int k = 0; k < 20; k++) {
            sim_reset();
            int i = sim_create_particle(create_normal, 300, 150, EL_STKM);
            stkm_figure.elem = c.elem;
            // A spark needs a conductor under it, so METL is placed first and then turned into a
            // spark by hand.
            int j = sim_create_particle(create_unchecked, 300, 170, c.touched == EL_SPRK ? EL_METL : c.touched);
            if (c.touched == EL_SPRK) {
                parts[j].type = EL_SPRK;
                parts[j].ctype = EL_METL;
                // The map word carries the type as well as the index, so it has to be rewritten or
                // the map would still say METL.
                particle_map[170][300] = map_word(j, EL_SPRK);
            }
            stickman_touch(&stkm_figure, i, 300, 170);
            int loss = 100 - parts[i].life;
            EXPECT_GE(loss, c.min_loss) << c.touched;
            EXPECT_LE(loss, c.max_loss) << c.touched;
        }
    }

    sim_reset();
    int i = sim_create_particle(create_normal, 300, 150, EL_STKM);
    sim_update_frame();
    // Half life leaves room for the plant's 5 points to show, 50 + 5 = 55.
    parts[i].life = 50;
    int plant = sim_create_particle(create_unchecked, 301, 151, EL_PLNT);
    stickman_update(&stkm_figure, i, 300, 150);
    EXPECT_EQ(parts[i].life, 55);
    EXPECT_EQ(parts[plant].type, 0) << "the plant is eaten";
}

TEST_F(StickmanTest, LightningIsThrownAtMostOnceIn30Frames)
{
    int i = sim_create_particle(create_normal, 300, 150, EL_STKM);
    stkm_figure.elem = EL_LIGH;
    // A long wait since the last shot, so that the first bolt can go at once.
    stkm_figure.frames_since_shot = 100;
    parts[i].ctype = EL_LIGH;
    stkm_figure.command = stickman_use;
    stkm_figure.previous_command = stickman_right;
    int shots = 0;
    for (int k = 0; k < 90; k++) {
        int before = count(EL_LIGH);
        stickman_update(&stkm_figure, i, 300, 150);
        shots += count(EL_LIGH) > before;
        // Bolts are removed after each call, so that a new one shows as a rise in the count and
        // old ones do not act on the figure.
        for (int j = 0; j < max_parts; j++)
            if (parts[j].type == EL_LIGH)
                sim_kill_particle(j);
        // The update moves the figure, so it is put back to start each call from the same spot.
        parts[i].x = 300;
        parts[i].y = 150;
    }
    // One bolt at the start and then one per 30 frames make three in 90.
    EXPECT_EQ(shots, 3);
}

TEST_F(StickmanTest, ThrowsTheElementTheWayItFaces)
{
    // The direction comes from previous_command, while command only says to throw. The element
    // appears three pixels ahead with a speed of 5 that way; with both directions set they cancel
    // out, giving x 300 and speed 0.
    const struct {
        int facing;
        int x;
        float vx;
    } cases[] = {
        {stickman_right, 303, 5.0f}, {stickman_left, 297, -5.0f}, {stickman_left | stickman_right, 300, 0.0f},
    };
    for (const auto &c : cases) {
        sim_reset();
        int i = sim_create_particle(create_normal, 300, 150, EL_STKM);
        stkm_figure.elem = EL_DUST;
        parts[i].ctype = EL_DUST;
        stkm_figure.command = stickman_use;
        stkm_figure.previous_command = (int8_t)c.facing;
        stickman_update(&stkm_figure, i, 300, 150);
        int j = -1;
        // The height of the throw varies, so the three rows it can come from are searched.
        for (int y = 147; y <= 149; y++)
            if (map_elem(particle_map[y][c.x]) == EL_DUST)
                j = map_index(particle_map[y][c.x]);
        ASSERT_GE(j, 0) << c.facing;
        EXPECT_FLOAT_EQ(parts[j].vx, c.vx) << c.facing;
        EXPECT_EQ(stkm_figure.frames_since_shot, 0);
    }

    // A solid in front is sparked instead.
    sim_reset();
    int i = sim_create_particle(create_normal, 300, 150, EL_STKM);
    // The metal covers the same three rows, so the throw meets it at whichever height it comes.
    for (int y = 147; y <= 149; y++)
        sim_create_particle(create_unchecked, 303, y, EL_METL);
    stkm_figure.command = stickman_use;
    stkm_figure.previous_command = stickman_right;
    stickman_update(&stkm_figure, i, 300, 150);
    EXPECT_EQ(count(EL_SPRK), 1);
    EXPECT_EQ(count(EL_DUST), 0);
}

TEST_F(StickmanTest, PortalCarriesTheFigureAndKeepsItPresent)
{
    int i = sim_create_particle(create_normal, 300, 150, EL_STKM);
    int p = sim_create_particle(create_unchecked, 300, 170, EL_PRTI);
    parts[p].temp = 573.15f; // channel 6
    stickman_touch(&stkm_figure, i, 300, 170);
    EXPECT_EQ(parts[i].type, 0);
    // The particle is gone but the figure still counts as present; otherwise a spawn point would
    // place a second one while the first is inside the portal.
    EXPECT_EQ(stkm_figure.present, 1);
    EXPECT_EQ(parts[p].tmp, 6);
    EXPECT_EQ(portal_store[6][1][0].type, EL_STKM);

    int f = sim_create_particle(create_normal, 200, 150, EL_FIGH);
    int before = figh_count;
    stickman_touch(&figh_figures[parts[f].tmp & 0xFF], f, 300, 170);
    EXPECT_EQ(parts[f].type, 0);
    EXPECT_EQ(figh_count, before) << "a stored fighter still counts";
    // The fighter came in over the same side, so it lands in the same row of the store, in the
    // slot after the player's.
    EXPECT_EQ(portal_store[6][1][1].type, EL_FIGH);
}

TEST_F(StickmanTest, VoidEatsTheFigureUnlessItsFilterSparesIt)
{
    // ctype names the element the void eats, and 0 means that it eats whatever comes. A tmp of 1
    // turns the filter round: STKM is then spared, and with WATR named the figure is eaten.
    const struct {
        int ctype, tmp;
        int eaten;
    } cases[] = {{0, 0, 1}, {EL_STKM, 0, 1}, {EL_STKM, 1, 0}, {EL_WATR, 0, 0}, {EL_WATR, 1, 1}};
    for (const auto &c : cases) {
        sim_reset();
        int i = sim_create_particle(create_normal, 300, 150, EL_STKM);
        int v = sim_create_particle(create_unchecked, 300, 170, EL_VOID);
        parts[v].ctype = c.ctype;
        parts[v].tmp = c.tmp;
        stickman_touch(&stkm_figure, i, 300, 170);
        EXPECT_EQ(parts[i].type == 0, c.eaten) << c.ctype << " " << c.tmp;
    }
}

TEST_F(StickmanTest, GraphicsLeaveTheDrawingToTheRenderer)
{
    int i = sim_create_particle(create_normal, 300, 150, EL_STKM);
    // The values start out nonzero, so the checks show that the call replaces the mode and clears
    // the colour.
    int mode = PIX_FLAT | PIX_GLOW, a = 255, r = 1, g = 2, b = 3, fa = 0, fr = 0, fg = 0, fb = 0;
    EXPECT_EQ(stickman_graphics(&parts[i], 300, 150, &mode, &a, &r, &g, &b, &fa, &fr, &fg, &fb), 0);
    EXPECT_EQ(mode, PIX_FIGURE);
    // The bitwise or is 0 only if all four values are 0.
    EXPECT_EQ(a | r | g | b, 0);
}

} // namespace
