// TRON: heads move one pixel a frame with a trail of tmp2 cells, the trail
// grows, heads steer clear of walls, crash in dead ends and fade; the look
// and the colour table.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "elements/element_functions.h"
#include "elements/tron.h"
#include "render/render_state.h"
#include "sim/element_table.h"
#include "sim/frame_update.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

namespace {

// Resets the simulation around each test and supplies helpers to place, find, count and draw TRON
// cells. Movement, growth and crashes are tested through whole frames, which need the element
// functions and the move table that SetUp installs, while scoring and graphics are called
// directly. A head's state is packed in its tmp: flag bits, the direction in bits 5 and 6, and the
// colour index from bit 11. Its tmp2 is the trail length, and a tail cell fades as its life runs
// down.
class TronTest : public testing::Test {
protected:
    void SetUp() override
    {
        elem_install_functions();
        sim_build_move_table();
        tron_init_colours();
        srand(1);
        sim_reset();
        paused = 0;
    }
    void TearDown() override { sim_reset(); }

    // A head at (x, y) moving in direction d.
    static int head(int x, int y, int d, int extra_bits = 0)
    {
        int i = sim_create_particle(create_normal, x, y, EL_TRON);
        EXPECT_GE(i, 0);
        // Clears only the two direction bits and leaves the rest of tmp as creation set it.
        // Directions are 0 left, 1 up, 2 right and 3 down, so 2 sets 0x40.
        parts[i].tmp = (parts[i].tmp & ~0x60) | (d << 5) | extra_bits;
        return i;
    }
    static int find_head(void)
    {
        // Returns the lowest slot holding a head, or -1 when there is none, so callers must check
        // before indexing parts.
        for (int k = 0; k <= last_index; k++)
            if (parts[k].type == EL_TRON && (parts[k].tmp & tron_head))
                return k;
        return -1;
    }
    static int count_tron(void)
    {
        int n = 0;
        for (int k = 0; k <= last_index; k++)
            n += parts[k].type == EL_TRON;
        return n;
    }
    static void block(int x0, int y0, int x1, int y1)
    {
        for (int x = x0; x <= x1; x++)
            for (int y = y0; y <= y1; y++)
                sim_create_particle(create_unchecked, x, y, EL_DMND);
    }
    static int look(particle *p, int *mode, int *a, int *fa)
    {
        // The starting values are flat, opaque and without fire, so whatever differs afterwards
        // was set by tron_graphics. The colours are thrown away.
        int r, g, b, fr = 0, fg = 0, fb = 0;
        *mode = PIX_FLAT;
        *a = 255;
        *fa = 0;
        return tron_graphics(p, 0, 0, mode, a, &r, &g, &b, fa, &fr, &fg, &fb);
    }
};

TEST_F(TronTest, HeadMovesOnePixelAFrameWithItsTrailBehind)
{
    head(306, 192, 2);
    sim_update_frame();
    int h = find_head();
    for (int f = 0; f < 60; f++) {
        int px = sim_round(parts[h].x), py = sim_round(parts[h].y);
        sim_update_frame();
        // Looked up again after each frame, because the head need not stay in the same slot.
        h = find_head();
        ASSERT_GE(h, 0) << f;
        // The sum of both distances is 1 only for a straight step; a diagonal one would give 2 and
        // a halt 0.
        int step = abs(sim_round(parts[h].x) - px) + abs(sim_round(parts[h].y) - py);
        EXPECT_EQ(step, 1) << "frame " << f;
        // The first frames are left out because the trail is still building up to its full length.
        if (f >= 5) {
            EXPECT_EQ(count_tron(), 5) << "the head and 4 tail cells, frame " << f;
        }
    }
}

TEST_F(TronTest, TrailGrowsAboutEvery95Frames)
{
    const struct {
        int no_grow;
        // The trail starts at 4. The two checks stand on either side of frame 95, so exactly one
        // growth step falls between them, and none when tron_no_grow is set.
        int after_90, after_110;
    } cases[] = {{0, 4, 5}, {1, 4, 4}};
    for (const auto &c : cases) {
        sim_reset();
        head(306, 192, 1, c.no_grow ? tron_no_grow : 0);
        for (int f = 0; f < 90; f++)
            sim_update_frame();
        EXPECT_EQ(parts[find_head()].tmp2, c.after_90) << c.no_grow;
        for (int f = 0; f < 20; f++)
            sim_update_frame();
        EXPECT_EQ(parts[find_head()].tmp2, c.after_110) << c.no_grow;
    }
}

TEST_F(TronTest, ScoreCountsTheFreeTriangleAhead)
{
    // A wall 3 pixels ahead leaves 2 cells on the ray, with 2 + 2 beside the first and 1 + 1
    // beside the second, so 8. A wall right ahead gives 0 even though the cells beside it are
    // free.
    const struct {
        int wall_at; // DMND this many pixels to the right, 0 for none
        int len;
        int score;
    } cases[] = {
        {0, 4, 10}, // 4 on the ray, 2 + 2, 1 + 1 beside it
        {0, 1, 1},  {0, 0, 0}, {0, -3, 0}, {1, 4, 0}, {3, 4, 8}, {0, 2, 2},
    };
    for (const auto &c : cases) {
        sim_reset();
        if (c.wall_at)
            sim_create_particle(create_unchecked, 300 + c.wall_at, 200, EL_DMND);
        EXPECT_EQ(tron_score_direction(300, 200, 2, c.len), c.score) << c.wall_at << " " << c.len;
    }
    // The edge of the area counts as blocked.
    EXPECT_EQ(tron_score_direction(5, 200, 0, 4), 0);
    // One free cell on the ray plus 2 + 2 beside it makes 5.
    EXPECT_EQ(tron_score_direction(6, 200, 0, 4), 5) << "column 5 is the last free one";
}

TEST_F(TronTest, HeadTurnsAwayFromAWall)
{
    block(320, 150, 322, 250);
    int i = head(300, 200, 2);
    parts[i].tmp2 = 10;
    // Nineteen free columns lie between the head and the wall, so 40 frames carry it well past the
    // point where it has to turn.
    for (int f = 0; f < 40; f++)
        sim_update_frame();
    int h = find_head();
    ASSERT_GE(h, 0);
    EXPECT_EQ(parts[h].tmp & tron_crashed, 0);
    EXPECT_LT(parts[h].x, 320.0f);
    int d = (parts[h].tmp >> 5) & 3;
    EXPECT_TRUE(d == 1 || d == 3) << "heading up or down, not into the wall: " << d;
}

TEST_F(TronTest, DeadEndCrashesWithAFlareAndTheTrailFades)
{
    block(90, 95, 130, 105);
    for (int x = 100; x <= 120; x++) // a one-pixel corridor closed at 121
        sim_delete_at(x, 100, 0);
    head(100, 100, 2);
    int crashed = -1;
    // Stops on the frame in which the crash shows, since the crashed cell must be drawn before it
    // fades away.
    for (int f = 0; f < 40 && crashed < 0; f++) {
        sim_update_frame();
        for (int k = 0; k <= last_index; k++)
            if (parts[k].type == EL_TRON && (parts[k].tmp & tron_crashed))
                crashed = k;
    }
    ASSERT_GE(crashed, 0);
    // Column 120 is the last free one, so the head ran to the very end of the corridor.
    EXPECT_EQ(sim_round(parts[crashed].x), 120);
    int mode, a, fa;
    look(&parts[crashed], &mode, &a, &fa);
    EXPECT_TRUE(mode & PIX_FLARE);
    EXPECT_TRUE(mode & PIX_FIRE_ADD);
    EXPECT_EQ(fa, 255);
    for (int f = 0; f < 10; f++)
        sim_update_frame();
    EXPECT_EQ(count_tron(), 0) << "the whole trail is gone within tmp2 frames";
}

TEST_F(TronTest, KeptTailNeverFades)
{
    head(306, 192, 2, tron_keep_tail);
    for (int f = 0; f < 50; f++)
        sim_update_frame();
    // Each of the 50 frames leaves one cell behind, plus the head itself.
    EXPECT_EQ(count_tron(), 51);
    for (int k = 0; k <= last_index; k++) {
        if (parts[k].type != EL_TRON || (parts[k].tmp & tron_head))
            continue;
        int mode, a, fa;
        look(&parts[k], &mode, &a, &fa);
        EXPECT_EQ(mode & PIX_BLEND, 0);
        EXPECT_EQ(a, 255);
    }
}

TEST_F(TronTest, TailFadesWithItsLife)
{
    // Alpha is life * 255 / tmp2 cut to a whole number: 2 of 4 gives 127 and 1 of 10 gives 25. A
    // full life needs no blending, a head stays opaque whatever its life, and a tmp2 of 0 must not
    // be divided by.
    const struct {
        int tmp, life, tmp2;
        int blend, alpha, glow;
    } cases[] = {
        {0, 2, 4, 1, 127, 0}, {0, 4, 4, 0, 255, 0}, {0, 1, 10, 1, 25, 0},
        {tron_head, 2, 4, 0, 255, 1}, {0, -1, 0, 0, 255, 0},
    };
    for (const auto &c : cases) {
        particle p = {};
        p.type = EL_TRON;
        p.tmp = c.tmp;
        p.life = c.life;
        p.tmp2 = c.tmp2;
        int mode, a, fa;
        EXPECT_EQ(look(&p, &mode, &a, &fa), 0);
        EXPECT_EQ((mode & PIX_BLEND) != 0, c.blend) << c.life << "/" << c.tmp2;
        EXPECT_EQ((mode & PIX_FLAT) != 0, !c.blend);
        EXPECT_EQ(a, c.alpha) << c.life << "/" << c.tmp2;
        EXPECT_EQ((mode & PIX_GLOW) != 0, c.glow);
    }
}

TEST_F(TronTest, ColoursByHueAndTheLastEntryBeyond)
{
    EXPECT_EQ(tron_colours[0], 0xFF0000u);
    EXPECT_EQ(tron_colours[15], 0x0000FFu); // hue 240
    // At 16 degrees of hue an entry, entry 22 is at 352 and entry 23 would pass the full circle,
    // so the rest repeat entry 22.
    for (int k = 23; k < 32; k++)
        EXPECT_EQ(tron_colours[k], tron_colours[22]) << k;
    EXPECT_NE(tron_colours[22], tron_colours[21]);

    particle p = {};
    p.type = EL_TRON;
    // 31 is the largest index five bits can hold, and it must still yield a valid colour.
    p.tmp = tron_head | (31 << 11);
    int mode = PIX_FLAT, a = 255, r, g, b, fa = 0, fr, fg, fb;
    tron_graphics(&p, 0, 0, &mode, &a, &r, &g, &b, &fa, &fr, &fg, &fb);
    EXPECT_EQ((uint32_t)((r << 16) | (g << 8) | b), tron_colours[22]);
}

} // namespace
