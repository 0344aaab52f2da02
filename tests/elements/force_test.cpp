// Force elements and moving-solid members.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "elements/ball.h"
#include "elements/element_functions.h"
#include "elements/force.h"
#include "sim/balls.h"
#include "sim/element_table.h"
#include "sim/frame_update.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "tests/elements/grid_fixture.h"

namespace {

// Checks elements that push others (ACEL, DCEL, FRAY, RPEL), TTAN's blocking of air and heat, and
// the members of moving BALL bodies. Most tests place particles by hand, run one update function
// and compare velocities or map cells; a few run a whole frame to see the update work together
// with movement. SetUp starts from a fresh grid, unpaused. The ball tests clear ball_join_last
// before creating members, and TearDown puts it back to 1 because it is global and would carry
// over into later tests.
class ForceTest : public GridTest {
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        fresh_installed_grid();
        paused = 0;
        step_once = 0;
        msrotation = 0;
    }
    void TearDown() override
    {
        ball_join_last = 1;
        GridTest::TearDown();
    }
};

TEST_F(ForceTest, AcelAndDcelScaleOrthogonalMovableNeighbours)
{
    // Only the four orthogonal neighbours are scaled, and only if they can move, so diagonal water
    // and metal keep their speed. The element's own tmp records whether it scaled anything: 1
    // after a hit, 0 otherwise.
    const struct {
        int t;
        update_func_t f;
        float factor;
    } kinds[] = {{EL_ACEL, acel_update, 1.1f}, {EL_DCEL, dcel_update, 0.9f}};
    const struct {
        int dx, dy, t;
        int scaled;
    } cases[] = {
        {0, -1, EL_WATR, 1}, {-1, 0, EL_DUST, 1}, {1, 0, EL_GAS, 1}, {0, 1, EL_PHOT, 1},
        {1, 1, EL_WATR, 0},  {-1, -1, EL_DUST, 0}, {0, 1, EL_METL, 0},
    };
    for (const auto &k : kinds) {
        for (const auto &c : cases) {
            sim_reset();
            int a = place(100, 100, k.t);
            int n = place(100 + c.dx, 100 + c.dy, c.t);
            parts[n].vx = 1.0f;
            parts[n].vy = -2.0f;
            EXPECT_EQ(run(k.f, a), 0);
            float want = c.scaled ? k.factor : 1.0f;
            EXPECT_EQ(parts[n].vx, 1.0f * want) << k.t << " " << c.dx << "," << c.dy;
            EXPECT_EQ(parts[n].vy, -2.0f * want) << k.t << " " << c.dx << "," << c.dy;
            EXPECT_EQ(parts[a].tmp, c.scaled);
        }
    }
}

TEST_F(ForceTest, AcelSpeedsUpAParticlePassingThroughTheFrame)
{
    // A photon flying past just above a row of ACEL, and one past DCEL.
    for (int t : {EL_ACEL, EL_DCEL}) {
        sim_reset();
        for (int x = 100; x < 140; x++)
            place(x, 101, t);
        int p = place(100, 100, EL_PHOT);
        parts[p].vx = 1.0f;
        parts[p].vy = 0.0f;
        // Five scalings take a speed of 1 to about 1.61 with ACEL and 0.59 with DCEL. Four would
        // give only 1.46, so the limit of 1.5 fails if the photon misses the effect in a frame.
        for (int k = 0; k < 5; k++)
            sim_update_frame();
        ASSERT_EQ(parts[p].type, EL_PHOT);
        if (t == EL_ACEL)
            EXPECT_GT(parts[p].vx, 1.5f);
        else
            EXPECT_LT(parts[p].vx, 0.7f);
    }
}

TEST_F(ForceTest, FrayPushesAlongTheRayAwayFromTheSpark)
{
    for (float temp : {373.15f, 173.15f}) {
        sim_reset();
        int f = place(100, 100, EL_FRAY);
        parts[f].temp = temp;
        int s = place(99, 100, EL_METL);
        sim_change_type(s, 99, 100, EL_SPRK);
        int ray[13];
        // The index is the distance from the FRAY. The metal at 4 must stay at rest without
        // stopping the ray, and the water at 12 lies just past its reach of 11 pixels.
        for (int k = 1; k <= 12; k++)
            ray[k] = place(100 + k, 100, k == 4 ? EL_METL : EL_WATR);
        int off = place(101, 101, EL_WATR);
        run(fray_update, f);
        // The push is a tenth of the distance from 273.15 K: 373.15 gives +10, away from the
        // spark, and 173.15 gives -10, back toward it.
        float push = (temp - 273.15f) * 0.1f;
        for (int k = 1; k <= 12; k++) {
            float want = (k <= 11 && k != 4) ? push : 0.0f;
            EXPECT_NEAR(parts[ray[k]].vx, want, 1e-4) << temp << " pixel " << k;
            EXPECT_EQ(parts[ray[k]].vy, 0.0f);
        }
        EXPECT_EQ(parts[off].vx, 0.0f);
    }
}

TEST_F(ForceTest, RpelPushesByTemperature)
{
    for (float temp : {273.15f, 373.15f, 173.15f}) {
        sim_reset();
        int r = place(100, 100, EL_RPEL);
        parts[r].temp = temp;
        // Fill the square it picks from with dust above and below, a solid row through it.
        for (int x = 90; x < 110; x++)
            for (int y = 90; y < 110; y++)
                if (x != 100 || y != 100)
                    place(x, y, y == 95 ? EL_METL : EL_DUST);
        // Each update picks its targets at random, so 20 of them are needed before more than 50
        // grains have moved. Nothing else runs, so the grains stay where they were placed.
        for (int k = 0; k < 20; k++)
            run(rpel_update, r);
        int moved = 0, wrong = 0;
        for (int x = 90; x < 110; x++) {
            for (int y = 90; y < 110; y++) {
                const particle &q = parts[map_index(particle_map[y][x])];
                if (x == 100 && y == 100)
                    continue;
                if (q.type == EL_METL) {
                    wrong += q.vx != 0 || q.vy != 0;
                    continue;
                }
                if (q.vx == 0 && q.vy == 0)
                    continue;
                moved++;
                // Pushed away from the RPEL when warm, pulled toward it when cold.
                float s = temp > 273.15f ? 1.0f : -1.0f;
                // Velocity times offset is positive for a push away and negative for a pull, and s
                // flips the sign for the cold case. With a warm RPEL, dust at x = 95 needs a
                // negative vx. An axis on which the offset is 0 has no direction to check.
                wrong += (x != 100 && (q.vx * (x - 100)) * s <= 0) || (y != 100 && (q.vy * (y - 100)) * s <= 0);
            }
        }
        EXPECT_EQ(wrong, 0) << temp;
        if (temp == 273.15f)
            EXPECT_EQ(moved, 0);
        else
            EXPECT_GT(moved, 50) << temp;
    }
}

TEST_F(ForceTest, TitaniumBlocksTheAirWhenEnclosed)
{
    // A 3 x 3 block in one cell (columns 100..102 lie in cell 25, rows 100..102 in 25).
    for (int x = 100; x <= 102; x++)
        for (int y = 100; y <= 102; y++)
            place(x, y, EL_TTAN);
    place(201, 201, EL_TTAN);
    sim_update_frame();
    EXPECT_EQ(air_block_map[25][25], 1);
    EXPECT_EQ(heat_block_map[25][25], 1);
    EXPECT_EQ(air_block_map[50][50], 0);

    // The rules one by one: unlike neighbours, tmp and orthogonal TTAN.
    const struct {
        // Up to two unlike neighbours block, and so do six with two orthogonal TTAN beside it, but
        // seven do not. With tmp set, even eight unlike neighbours block.
        int unlike, tmp, orthogonal;
        int blocks;
    } cases[] = {{2, 0, 0, 1}, {3, 0, 0, 0}, {8, 1, 0, 1}, {6, 0, 2, 1}, {6, 0, 1, 0}, {7, 0, 2, 0}};
    for (const auto &c : cases) {
        sim_reset();
        int t = place(300, 300, EL_TTAN);
        parts[t].tmp = c.tmp;
        if (c.orthogonal >= 1)
            place(300, 299, EL_TTAN);
        if (c.orthogonal >= 2)
            place(301, 300, EL_TTAN);
        // Cleared by hand so that a mark found afterwards can only come from this one update.
        // Pixel 300 lies in cell 75.
        air_block_map[75][75] = heat_block_map[75][75] = 0;
        run(ttan_update, t, 0, c.unlike);
        EXPECT_EQ(air_block_map[75][75], c.blocks) << c.unlike << " " << c.tmp << " " << c.orthogonal;
        EXPECT_EQ(heat_block_map[75][75], c.blocks);
    }
}

TEST_F(ForceTest, MembersBreakUnderPressure)
{
    // The first member breaks at 11 in either direction, the others only under suction. At 9 both
    // hold. Both pixels lie in cell 25, so they feel the same pressure.
    const struct {
        float pressure;
        int centre_stays, other_stays;
    } cases[] = {{11.0f, 0, 1}, {-11.0f, 0, 0}, {9.0f, 1, 1}, {-9.0f, 1, 1}};
    for (const auto &c : cases) {
        sim_reset();
        ball_join_last = 0;
        int centre = sim_create_particle(create_brush, 100, 100, EL_BALL);
        int other = sim_create_particle(create_brush, 101, 100, EL_BALL);
        pressure_map[25][25] = c.pressure;
        EXPECT_EQ(run(ball_update, centre), c.centre_stays ? 0 : 1);
        EXPECT_EQ(run(ball_update, other), c.other_stays ? 0 : 1);
        EXPECT_EQ(parts[centre].type != 0, c.centre_stays) << c.pressure;
        EXPECT_EQ(parts[other].type != 0, c.other_stays) << c.pressure;
    }
}

TEST_F(ForceTest, OrphanedMembersFadeAndBadNumbersAreIgnored)
{
    ball_join_last = 0;
    int first = sim_create_particle(create_brush, 100, 100, EL_BALL);
    int m[20];
    for (int k = 0; k < 20; k++)
        m[k] = sim_create_particle(create_brush, 101 + k, 100, EL_BALL);
    sim_kill_particle(first);
    long total = 0;
    for (int k = 0; k < 20; k++) {
        int n = 0;
        // Members fade by chance once their first particle is gone. The cap keeps a member that
        // never fades from hanging the test, and the average over 20 members is compared with wide
        // limits.
        while (parts[m[k]].type == EL_BALL && n < 20000) {
            n++;
            run(ball_update, m[k]);
        }
        ASSERT_EQ(parts[m[k]].type, 0);
        total += n;
    }
    EXPECT_GT(total / 20, 250);
    EXPECT_LT(total / 20, 1000);

    // The ball number is in tmp2. A pressure of -20 would break a real member, so staying whole
    // with a return of 0 shows that a bad number stops the update before the pressure rule.
    for (int b : {-1, 256, 100000}) {
        int i = place(200, 200, EL_BALL);
        parts[i].tmp2 = b;
        pressure_map[50][50] = -20.0f;
        EXPECT_EQ(run(ball_update, i), 0) << b;
        EXPECT_EQ(parts[i].type, EL_BALL);
        sim_kill_particle(i);
    }
}

TEST_F(ForceTest, ContactsPushBackAndSpin)
{
    ball_join_last = 0;
    int first = sim_create_particle(create_brush, 100, 100, EL_BALL);
    int below = sim_create_particle(create_brush, 102, 103, EL_BALL); // offset (2, 3)
    int left = sim_create_particle(create_brush, 97, 100, EL_BALL);   // offset (-3, 0)
    place(102, 104, EL_DMND);  // a wall under it
    place(96, 100, EL_BALL);   // a loose BALL, of no ball: counts as another ball's
    place(100, 101, EL_DUST);  // the first particle's offset is (0, 0): no contact at all
    // A starting speed shows that the push is added to the velocity rather than replacing it.
    parts[below].vy = 1.0f;
    run(ball_update, below);
    // A contact pushes back by twice the offset on that axis: 3 down gives 6 up, so 1 becomes -5.
    // It also turns the ball by 0.00002 per pixel of offset on the other axis, here 2.
    EXPECT_FLOAT_EQ(parts[below].vy, 1.0f - 6.0f);
    EXPECT_EQ(parts[below].vx, 0.0f);
    EXPECT_FLOAT_EQ(ball_angle[0], -0.00002f * 2);
    run(ball_update, left);
    EXPECT_FLOAT_EQ(parts[left].vx, 6.0f);
    // Spin adds up over the members of one ball: -0.00004 from the one below plus 0.00006 from the
    // left one leaves 0.00002.
    EXPECT_FLOAT_EQ(ball_angle[0], -0.00002f * 2 + 0.00002f * 3);
    run(ball_update, first);
    EXPECT_EQ(parts[first].vx, 0.0f);
    EXPECT_EQ(parts[first].vy, 0.0f);
    // Another element counts only where BALL may not move onto it; a member
    // of its own ball never does.
    int right = sim_create_particle(create_brush, 101, 99, EL_BALL); // offset (1, -1)
    place(102, 99, EL_DUST);
    run(ball_update, right);
    // The expectation asks the movement table instead of fixing an answer, so it stays right if
    // the rule for BALL against DUST changes. A blocked move at offset 1 gives -2.
    EXPECT_EQ(parts[right].vx, sim_eval_move(EL_BALL, 102, 99, NULL) == 0 ? -2.0f : 0.0f);
    EXPECT_EQ(parts[right].vy, 0.0f) << "(101, 98) above it is empty";
    int own = sim_create_particle(create_brush, 103, 103, EL_BALL); // offset (3, 3), beside below
    parts[own].vx = 0.0f;
    run(ball_update, own);
    EXPECT_EQ(parts[own].vx, 0.0f) << "the member to its left is of its own ball";
}

} // namespace
