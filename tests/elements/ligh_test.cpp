// LIGH: the strike, the stages of a bolt, its targets and lines, and a bolt
// from the brush run to its end through the pass.
#include "tests/elements/electricity_fixture.h"

#include <vector>

#include "elements/ligh.h"
#include "elements/stickman.h"
#include "render/render_state.h"
#include "sim/drawing.h"

namespace {

// Builds bolts with chosen fields and runs ligh_update on them, or calls the line and search
// helpers directly, then inspects the particles left on the grid. The stage in tmp2 steers a bolt:
// positive stages may draw new lightning, 0 goes to -1, and -1 is removed on the following update.
// Life is its strength and tmp its direction in degrees. The brush test joins all of this by
// running whole frames until no lightning remains.
typedef ElectricityTest LighTest;

// The fields are written after creation, so creation defaults do not matter. A tmp of 180 points
// toward lower x.
static int bolt(int x, int y, int life, float temp, int stage, int tmp = 270)
{
    int i = sim_create_particle(create_unchecked, x, y, EL_LIGH);
    EXPECT_GE(i, 0);
    parts[i].life = life;
    parts[i].temp = temp;
    parts[i].tmp2 = stage;
    parts[i].tmp = tmp;
    return i;
}

// The scan ends at last_index, so it relies on no live particle lying above that slot.
static int lightning_count()
{
    int n = 0;
    for (int k = 0; k <= last_index; k++)
        n += parts[k].type == EL_LIGH;
    return n;
}

TEST_F(LighTest, StrikeHeatsPressurisesAndSparks)
{
    aheat_enable = 1;
    // The rises expected below fit this power in whole numbers: 2925 / 50 = 58 for ambient heat,
    // 2925 / 1.5 = 1950 and 2925 / 10 = 292 for particles.
    int b = bolt(100, 100, 30, 4500.0f, 0); // power 2925
    int stone = place(102, 101, EL_STNE);
    int metl = place(98, 100, EL_METL);
    parts[metl].temp = 300.0f;
    int busy = place(100, 98, EL_METL);
    // A conductor with life left is still recovering, so it must not be sparked, unlike the idle
    // one at 98,100.
    parts[busy].life = 2;
    // Pixel 100 falls in cell 25 of the coarse map, the same cell that pressure_at(100, 100)
    // reads.
    float heat = aheat_map[25][25];
    EXPECT_EQ(run(ligh_update, b), 1);
    EXPECT_FLOAT_EQ(aheat_map[25][25], heat + 58.0f);
    EXPECT_FLOAT_EQ(pressure_at(100, 100), 3 * 7.0f);
    EXPECT_FLOAT_EQ(parts[stone].temp, 295.15f + 1950.0f + 292.0f);
    EXPECT_EQ(parts[metl].type, EL_SPRK);
    EXPECT_EQ(parts[metl].ctype, EL_METL);
    EXPECT_FLOAT_EQ(parts[metl].temp, 300.0f + 1950.0f + 292.0f);
    EXPECT_EQ(parts[busy].type, EL_METL);
    EXPECT_EQ(parts[b].tmp2, -1);

    // Heat is held to 9999, and ambient heat too.
    parts[stone].temp = 9000.0f;
    aheat_map[25][25] = 9990.0f;
    // The bolt is at stage -1 now, yet it still strikes in the update that removes it.
    run(ligh_update, b);
    EXPECT_FLOAT_EQ(parts[stone].temp, 9999.0f);
    EXPECT_FLOAT_EQ(aheat_map[25][25], 9999.0f);
    EXPECT_EQ(parts[b].type, 0); // finished: removed on its next update
}

TEST_F(LighTest, StagesOfABolt)
{
    // Stage 3 waits one update by going to 0. Stages below -1 keep counting down, and a drawing
    // stage with life 1 goes to -1 without drawing, being too weak to go on.
    const struct {
        int stage, life;
        int after; // stage after the update; -100: removed
        int draws;
    } cases[] = {
        {3, 20, 0, 0},   {0, 20, -1, 0},     {-1, 20, -100, 0}, {-5, 20, -6, 0},
        {4, 1, -1, 0},   {2, 1, -1, 0},      {4, 20, -1, 1},    {1, 20, -1, 1},
    };
    for (const auto &c : cases) {
        sim_reset();
        int b = bolt(300, 200, c.life, 3000.0f, c.stage);
        // The result is 1 whether the bolt stays or is removed, so the type has to be checked
        // separately.
        EXPECT_EQ(run(ligh_update, b), 1);
        if (c.after == -100) {
            EXPECT_EQ(parts[b].type, 0) << c.stage;
        } else {
            EXPECT_EQ(parts[b].type, EL_LIGH) << c.stage;
            EXPECT_EQ(parts[b].tmp2, c.after) << c.stage;
        }
        // The bolt itself counts as one, so only a count above 1 shows that something was drawn.
        EXPECT_EQ(lightning_count() > 1, c.draws) << c.stage << " life " << c.life;
    }
}

TEST_F(LighTest, GroundedBoltIsRemovedWithoutDrawing)
{
    // EL_VOID with no ctype takes everything; with a ctype it takes that element alone, and tmp 1
    // excludes it instead. EL_PVOD grounds at life 10 but not at 0.
    const struct {
        int sink, ctype, tmp, life, grounded;
    } cases[] = {
        {EL_VACU, 0, 0, 0, 1},        {EL_BHOL, 0, 0, 0, 1},       {EL_VOID, 0, 0, 0, 1},
        {EL_VOID, EL_LIGH, 0, 0, 1},  {EL_VOID, EL_LIGH, 1, 0, 0}, {EL_VOID, EL_WATR, 0, 0, 0},
        {EL_PVOD, 0, 0, 10, 1},       {EL_PVOD, 0, 0, 0, 0},       {EL_STNE, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        sim_reset();
        // Stage 4 with life 20 would draw in the open, so a count of zero shows that grounding is
        // decided before any line is made.
        int b = bolt(300, 200, 20, 3000.0f, 4, 90);
        int s = place(301, 201, c.sink);
        parts[s].ctype = c.ctype;
        parts[s].tmp = c.tmp;
        parts[s].life = c.life;
        EXPECT_EQ(run(ligh_update, b), 1);
        if (c.grounded) {
            EXPECT_EQ(parts[b].type, 0) << c.sink;
            EXPECT_EQ(lightning_count(), 0) << c.sink;
        } else {
            EXPECT_EQ(parts[b].tmp2, -1) << c.sink;
            EXPECT_GT(lightning_count(), 1) << c.sink;
        }
    }
}

TEST_F(LighTest, FiguresHoldingLightningAreNotHurt)
{
    const struct {
        int held, life_after;
    } cases[] = {{EL_LIGH, 100}, {EL_DUST, 100 - 29}};
    for (const auto &c : cases) {
        sim_reset();
        // The same life and temperature as in the strike test, hence power 2925; the damage of 29
        // is 2925 / 100 in whole numbers.
        int b = bolt(300, 200, 30, 4500.0f, 0);
        int f = place(301, 200, EL_STKM);
        particle_map[200][301] = map_word(f, EL_STKM); // the next frame would place it
        stkm_figure.elem = c.held;
        run(ligh_update, b);
        EXPECT_EQ(parts[f].life, c.life_after) << c.held;
    }
    // The figure's state is global and outlasts this test, so it is not left holding lightning.
    stkm_figure.elem = EL_DUST;
}

TEST_F(LighTest, TargetAheadOrWhenWeak)
{
    const struct {
        int life, tmp, line;
    } cases[] = {
        {10, 0, 0},   // the target lies behind: ignored
        {10, 180, 1}, // ahead
        {4, 0, 1},    // weak: any nearest particle is struck
    };
    for (const auto &c : cases) {
        sim_reset();
        int b = bolt(300, 200, c.life, 3000.0f, 1, c.tmp);
        // Seven pixels to the left, so a line that stops short of the stone fills the six pixels
        // 294 to 299.
        place(293, 200, EL_STNE);
        run(ligh_update, b);
        int drawn = 0;
        for (int x = 294; x < 300; x++)
            drawn += elem_at(x, 200) == EL_LIGH;
        EXPECT_EQ(drawn, c.line ? 6 : 0) << c.life << " " << c.tmp;
    }
}

TEST_F(LighTest, StruckTargetHoldsTheLastPointAndForksOnlyInTheOpen)
{
    // Beside an ordinary target the line's last point is held for one update.
    int b = bolt(300, 200, 10, 3000.0f, 2, 180);
    place(293, 200, EL_STNE);
    run(ligh_update, b);
    const particle &held = at(294, 200);
    // Stage 3 gives this point one extra update: 3, 0, -1, then removal. It also gets life 4
    // instead of the bolt's 10.
    EXPECT_EQ(held.tmp2, 3);
    EXPECT_EQ(held.tmp, 0);
    EXPECT_EQ(held.life, 4);

    // Beside a TESC nothing is held.
    sim_reset();
    b = bolt(300, 200, 10, 3000.0f, 2, 180);
    place(293, 200, EL_TESC);
    run(ligh_update, b);
    // Stage 0, as for the other points of a line, so it goes to -1 on its next update without
    // waiting.
    EXPECT_EQ(at(294, 200).tmp2, 0);

    // In the open a forking tip draws two branches, each ending in a tip.
    sim_reset();
    b = bolt(300, 200, 20, 3000.0f, 2, 90);
    run(ligh_update, b);
    int tips = 0;
    // Tips are told from the rest of a branch by stage 1 or 2, since ordinary line points have
    // stage 0. The parent is skipped because it began at stage 2.
    for (int k = 0; k <= last_index; k++)
        if (k != b && parts[k].type == EL_LIGH && (parts[k].tmp2 == 1 || parts[k].tmp2 == 2)) {
            tips++;
            EXPECT_GE(parts[k].life, 12);
            EXPECT_LE(parts[k].life, 13);
            EXPECT_FLOAT_EQ(parts[k].temp, 3000.0f);
        }
    EXPECT_EQ(tips, 2);
}

TEST_F(LighTest, BoltLines)
{
    // Coordinates are offsets from 300,200. From 0,0 to 4,2 y gains a half per column and steps
    // when the half is reached: 0, 1, 1, 2, 2. The reversed line must give the same points, so the
    // direction of drawing may not affect the rounding.
    const struct {
        int x1, y1, x2, y2;
        std::vector<std::vector<int>> points;
    } cases[] = {
        {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {4, 2, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {0, 0, 0, -3, {{0, -3}, {0, -2}, {0, -1}, {0, 0}}},
        {0, 0, 0, 0, {{0, 0}}},
    };
    for (const auto &c : cases) {
        sim_reset();
        ligh_create_bolt(300 + c.x1, 200 + c.y1, 300 + c.x2, 200 + c.y2, 1234, 17, -45);
        // The loop below checks only the expected points; the count rules out extra ones.
        EXPECT_EQ(lightning_count(), (int)c.points.size()) << c.x2 << "," << c.y2;
        for (const auto &p : c.points) {
            // Must stop the test on failure, since at() would otherwise read some other particle
            // through the map.
            ASSERT_EQ(elem_at(300 + p[0], 200 + p[1]), EL_LIGH) << p[0] << "," << p[1];
            const particle &q = at(300 + p[0], 200 + p[1]);
            EXPECT_EQ(q.life, 17);
            EXPECT_FLOAT_EQ(q.temp, 1234.0f);
            EXPECT_EQ(q.tmp2, 0);
            EXPECT_EQ(q.tmp, -45);
        }
    }

    // Occupied points are left out; lines from far outside the grid are refused.
    sim_reset();
    place(302, 200, EL_STNE);
    ligh_create_bolt(300, 200, 304, 200, 1000, 5, 0);
    // Columns 300 to 304 make five points, less the one the stone holds.
    EXPECT_EQ(lightning_count(), 4);
    EXPECT_EQ(elem_at(302, 200), EL_STNE);
    sim_reset();
    ligh_create_bolt(300, 200, 2000000000, 200, 1000, 5, 0);
    // Not even the start is drawn, although it lies inside the grid.
    EXPECT_EQ(lightning_count(), 0);
}

TEST_F(LighTest, FindsNearestAndNearby)
{
    int b = bolt(300, 200, 10, 3000.0f, 1);
    int busy = place(301, 200, EL_METL);
    parts[busy].life = 3; // only idle particles are targets
    place(299, 200, EL_THDR);
    int first = place(300, 195, EL_STNE);
    place(305, 200, EL_STNE); // as near, higher index
    // Only three away, yet the stone at distance five is expected, so neutrons are passed over
    // like the closer EL_THDR.
    place(300, 203, EL_NEUT);
    EXPECT_EQ(ligh_find_nearest(b, -1), first);
    // The stone is exactly five away, so limit 5 excludes it and 6 admits it; -1 sets no limit.
    EXPECT_EQ(ligh_find_nearest(b, 5), -1); // strictly closer than the limit
    EXPECT_EQ(ligh_find_nearest(b, 6), first);

    EXPECT_EQ(ligh_find_type_near(b, EL_THDR), map_index(particle_map[200][299]));
    // The stones are five pixels off, outside the short range in which the EL_THDR next to the
    // bolt is found.
    EXPECT_EQ(ligh_find_type_near(b, EL_STNE), -1);
    EXPECT_EQ(ligh_find_type_near(-1, EL_STNE), -1);
    // max_parts is one past the last slot; like -1 above, it must give "none" rather than be used
    // as an index.
    EXPECT_EQ(ligh_find_nearest(max_parts, -1), -1);
}

TEST_F(LighTest, BrushBoltOverStoneStrikesAndEnds)
{
    aheat_enable = 1;
    gravityMode = 0; // the bolt heads down, toward the stone
    for (int x = 250; x < 350; x++)
        for (int y = 300; y < 310; y++)
            place(x, y, EL_STNE);
    step();
    // Clears any wait left from earlier lightning, so that the brush may place a bolt; placing one
    // sets the wait again.
    lightning_cooldown = 0;
    // Row 296 lies just above the top of the stone at 300, where a bolt from 290 comes down.
    float heat_before = aheat_map[296 / cell_size][300 / cell_size];
    ASSERT_EQ(sim_draw_brush(300, 290, 5, 5, EL_LIGH, 0, 1), 1);
    EXPECT_EQ(elem_at(300, 290), EL_LIGH);
    EXPECT_EQ(at(300, 290).life, 10);
    EXPECT_FLOAT_EQ(at(300, 290).temp, 1500.0f);
    EXPECT_GT(lightning_cooldown, 1);

    int frames = 0;
    // The cap keeps a bolt that renews itself forever from hanging the test; the check on frames
    // then reports it.
    while (lightning_count() > 0 && frames < 200) {
        step();
        frames++;
    }
    EXPECT_EQ(lightning_count(), 0);
    EXPECT_LT(frames, 200);

    float top_pressure = 0, hottest_stone = 0, heat = 0;
    // Takes the highest value over all columns of the slab, so the result does not depend on where
    // the bolt lands.
    for (int cx = 250 / cell_size; cx < 350 / cell_size; cx++) {
        top_pressure = pressure_map[296 / cell_size][cx] > top_pressure ? pressure_map[296 / cell_size][cx] : top_pressure;
        heat = aheat_map[296 / cell_size][cx] > heat ? aheat_map[296 / cell_size][cx] : heat;
    }
    // The powder has begun to fall; some may have melted.
    for (int k = 0; k <= last_index; k++)
        if ((parts[k].type == EL_STNE || parts[k].type == EL_LAVA) && parts[k].temp > hottest_stone)
            hottest_stone = parts[k].temp;
    EXPECT_GT(top_pressure, 0.0f);
    EXPECT_GT(heat, heat_before);
    EXPECT_GT(hottest_stone, 400.0f);
}

TEST_F(LighTest, Look)
{
    particle p = {};
    int mode = PIX_FLAT, a = 255, r = 0, g = 0, b = 0, fa = 0, fr = 0, fg = 0, fb = 0;
    EXPECT_EQ(ligh_graphics(&p, 0, 0, &mode, &a, &r, &g, &b, &fa, &fr, &fg, &fb), 1);
    // The effect flags are added to the mode passed in, so PIX_FLAT must survive.
    EXPECT_EQ(mode, PIX_FLAT | PIX_FIRE_ADD | PIX_GLOW);
    EXPECT_EQ(r, 235);
    EXPECT_EQ(g, 245);
    EXPECT_EQ(b, 255);
    EXPECT_EQ(fa, 120);
    EXPECT_EQ(fr, 235);
    EXPECT_EQ(fg, 245);
    EXPECT_EQ(fb, 255);
}

} // namespace
