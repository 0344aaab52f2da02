// Moving solids: making balls with the brush, moving them as one body, and
// the bookkeeping of their members.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <set>
#include <utility>

#include "app/app_state.h"
#include "sim/balls.h"
#include "sim/element_table.h"
#include "sim/frame_update.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "tests/sim/installed_functions.h"

namespace {

typedef std::set<std::pair<int, int>> offset_set;

class BallsTest : public testing::Test {
protected:
    void SetUp() override
    {
        functions.install();
        sim_build_move_table();
        srand(1);
        sim_reset();
        paused = 0;
        step_once = 0;
        msrotation = 0;
        saved_shape = brush_shape;
        brush_shape = 1; // rectangle: radii 3, 3 make a 7 x 7 square
    }
    void TearDown() override
    {
        functions.restore();
        brush_shape = saved_shape;
        msrotation = 0;
        ball_join_last = 1;
    }
    int saved_shape = 0;
    installed_functions functions;

    static void floor_at(int y, int x1, int x2)
    {
        for (int yy = y; yy < y + 3; yy++)
            for (int x = x1; x <= x2; x++)
                ASSERT_GE(sim_create_particle(create_unchecked, x, yy, EL_DMND), 0);
    }
    // Pixel offsets of ball b's live members from its first particle.
    static offset_set shape(int b)
    {
        offset_set s;
        const particle &f = parts[ball_first[b] - 1];
        for (int i = 0; i <= last_index; i++)
            if (parts[i].type == EL_BALL && parts[i].tmp2 == b)
                s.insert({sim_round(parts[i].x) - sim_round(f.x), sim_round(parts[i].y) - sim_round(f.y)});
        return s;
    }
    static int members_of(int b)
    {
        int n = 0;
        for (int i = 0; i <= last_index; i++)
            n += parts[i].type && elem_has(parts[i].type, prop_moving_solid) && parts[i].tmp2 == b;
        return n;
    }
    static offset_set square(int r)
    {
        offset_set s;
        for (int dy = -r; dy <= r; dy++)
            for (int dx = -r; dx <= r; dx++)
                s.insert({dx, dy});
        return s;
    }
};

TEST_F(BallsTest, SquareBallFallsAsOneBlockAndStopsOnTheFloor)
{
    floor_at(200, 150, 250);
    sim_create_ball(200, 100, 3, 3, EL_BALL);
    ASSERT_EQ(numballs, 1);
    EXPECT_EQ(ball_members[0], 49);
    EXPECT_EQ(ball_join_last, 1);
    const particle &f = parts[ball_first[0] - 1];
    EXPECT_EQ(f.x, 200.0f);
    EXPECT_EQ(f.y, 100.0f);
    EXPECT_EQ(shape(0), square(3));

    float last_y = f.y;
    for (int k = 0; k < 300; k++) {
        sim_update_frame();
        ASSERT_EQ(shape(0), square(3)) << "frame " << k;
        if (k == 5) {
            EXPECT_GT(f.y, last_y) << "falling";
        }
    }
    // It stays on the floor: each frame its lowest row touches it, the
    // contact pushes it up by a few pixels, and it never sinks through.
    for (int k = 0; k < 100; k++) {
        sim_update_frame();
        ASSERT_GE(f.y, 180.0f) << k;
        ASSERT_LE(sim_round(f.y) + 3, 201) << k;
    }
    EXPECT_EQ(shape(0), square(3));
    EXPECT_EQ(ball_members[0], 49);
    EXPECT_EQ(members_of(0), 49);
}

TEST_F(BallsTest, TwoBallsCollideAndBothStayWhole)
{
    floor_at(250, 100, 300);
    sim_create_ball(200, 150, 3, 3, EL_BALL);
    sim_create_ball(202, 100, 3, 3, EL_BALL);
    ASSERT_EQ(numballs, 2);
    for (int k = 0; k < 200; k++)
        sim_update_frame();
    for (int b = 0; b < 2; b++) {
        EXPECT_EQ(shape(b), square(3)) << b;
        EXPECT_EQ(ball_members[b], 49) << b;
        EXPECT_EQ(members_of(b), ball_members[b]) << b;
    }
    // Both end up on the floor, neither below it.
    for (int b = 0; b < 2; b++) {
        const particle &f = parts[ball_first[b] - 1];
        EXPECT_GT(f.y, 200.0f) << b;
        EXPECT_LE(sim_round(f.y) + 3, 251) << b;
    }
}

TEST_F(BallsTest, NumbersStayWithinTheTable)
{
    // A start that would make ball 255 (the no-ball number) or beyond starts none.
    for (int made : {254, 255, 256}) {
        sim_reset();
        numballs = made;
        ball_join_last = 0;
        int i = sim_create_particle(create_brush, 100, 100, EL_BALL);
        ASSERT_GE(i, 0);
        if (made == 254) {
            EXPECT_EQ(parts[i].tmp2, 254);
            EXPECT_EQ(numballs, 255);
        } else {
            EXPECT_EQ(parts[i].tmp2, ball_none) << made;
            EXPECT_EQ(numballs, made);
            EXPECT_EQ(ball_members[255], 0);
        }
    }
    // With 255 balls made, drawing a ball makes nothing.
    sim_reset();
    numballs = 255;
    sim_create_ball(100, 100, 3, 3, EL_BALL);
    EXPECT_EQ(parts[0].type, 0);
    EXPECT_EQ(particle_map[100][100], 0);
}

TEST_F(BallsTest, MembersAreCountedOffOnce)
{
    sim_create_ball(100, 100, 1, 1, EL_BALL);
    ASSERT_EQ(ball_members[0], 9);
    int first = ball_first[0] - 1;
    int a = map_index(particle_map[100][101]);
    int b = map_index(particle_map[101][101]);
    int c = map_index(particle_map[99][99]);
    // Removed twice.
    sim_kill_particle(a);
    sim_kill_particle(a);
    EXPECT_EQ(ball_members[0], 8);
    // Retyped into a moving solid again, then removed.
    sim_change_type(b, 101, 101, EL_BALL);
    EXPECT_EQ(ball_members[0], 7);
    sim_kill_particle(b);
    EXPECT_EQ(ball_members[0], 7);
    // Retyped to another element, then removed.
    sim_change_type(c, 99, 99, EL_DUST);
    sim_kill_particle(c);
    EXPECT_EQ(ball_members[0], 6);
    // A script's ball number out of the table is never used as an index.
    int d = map_index(particle_map[99][100]);
    parts[d].tmp2 = -7;
    sim_kill_particle(d);
    parts[map_index(particle_map[99][101])].tmp2 = 100000;
    for (int k = 0; k < 5; k++)
        sim_update_frame();
    EXPECT_EQ(ball_members[0], 6);
    EXPECT_EQ(ball_first[0], first + 1);
    sim_kill_particle(first);
    EXPECT_EQ(ball_first[0], 0);
    EXPECT_EQ(ball_members[0], 5);
}

TEST_F(BallsTest, RotationIsFoldedOnceAndTurnsTheOffsets)
{
    const double two_pi = 6.283185307179586;
    const struct {
        float angle;
        double theta;
    } cases[] = {{7.0f, 7.0 - two_pi}, {-7.0f, -7.0 + two_pi}, {1.0f, 1.0}, {13.0f, 13.0 - two_pi}};
    for (const auto &c : cases) {
        sim_reset();
        msrotation = 1;
        ball_join_last = 0;
        int f = sim_create_particle(create_brush, 200, 200, EL_BALL);
        int m = sim_create_particle(create_brush, 203, 201, EL_BALL);
        ASSERT_EQ(parts[m].tmp2, 0);
        ball_angle[0] = c.angle;
        sim_update_balls();
        EXPECT_NEAR(ball_rotation[0], c.theta, 1e-5) << c.angle;
        EXPECT_NEAR(parts[m].x, 200 + 3 * cos(c.theta) - 1 * sin(c.theta), 1e-4) << c.angle;
        EXPECT_NEAR(parts[m].y, 200 + 3 * sin(c.theta) + 1 * cos(c.theta), 1e-4) << c.angle;
        EXPECT_EQ(parts[f].x, 200.0f);
        EXPECT_FLOAT_EQ(parts[m].vy, 0.2f);
        EXPECT_EQ(ball_vy[0], 0.0f);
    }
    msrotation = 0;
    ball_angle[0] = 2.0f;
    sim_update_balls();
    EXPECT_EQ(ball_rotation[0], 0.0f);
}

TEST_F(BallsTest, OrphansStayPutAndLeaversAreRemoved)
{
    ball_join_last = 0;
    int f = sim_create_particle(create_brush, 100, 100, EL_BALL);
    int near = sim_create_particle(create_brush, 102, 100, EL_BALL);
    // An offset of (0, 0) on a member that is not the first one.
    int same = sim_create_particle(create_brush, 100, 100, EL_BALL);
    ASSERT_EQ(same, -1) << "brush never paints over a particle";
    same = sim_create_particle(create_unchecked, 100, 100, EL_BALL);
    parts[same].tmp2 = 0;
    parts[same].aux0 = parts[same].aux1 = 0;
    parts[same].x = 150.0f;
    ball_members[0]++;
    ball_vx[0] = 3 * 1.5f;
    sim_update_balls();
    EXPECT_EQ(parts[same].x, 150.0f);
    EXPECT_FLOAT_EQ(parts[same].vx, 1.5f);
    EXPECT_FLOAT_EQ(parts[near].vx, 1.5f);

    // Carried off the right edge with its first particle, a member goes.
    parts[f].x = 606.0f;
    sim_update_balls();
    EXPECT_EQ(parts[near].type, 0);
    EXPECT_EQ(parts[f].type, EL_BALL);

    // Once the first particle is gone the others are no longer placed.
    sim_reset();
    ball_join_last = 0;
    f = sim_create_particle(create_brush, 100, 100, EL_BALL);
    near = sim_create_particle(create_brush, 102, 100, EL_BALL);
    sim_kill_particle(f);
    parts[near].x = 130.0f;
    parts[near].vx = 0.5f;
    sim_update_balls();
    EXPECT_EQ(parts[near].x, 130.0f);
    EXPECT_EQ(parts[near].vx, 0.5f);
    parts[near].y = 380.0f;
    sim_update_balls();
    EXPECT_EQ(parts[near].type, 0);
}

} // namespace
