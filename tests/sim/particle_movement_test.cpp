// Particle movement: piles, levelling liquids, reflection and refraction,
// filtering and pipes, paths stopped by walls, wrap-around and explosions.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "../engine_settings.h"
#include "app/app_state.h"
#include "elements/pipe.h"
#include "sim/element_table.h"
#include "sim/frame_update.h"
#include "sim/movement_rules.h"
#include "sim/particle_movement.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"

namespace {

int fling_update(int i, int x, int y, int e, int u)
{
    parts[i].vx = 1e9f;
    parts[i].vy = 3e8f;
    return 0;
}

class ParticleMovementTest : public testing::Test {
protected:
    void SetUp() override
    {
        test_default_engine_settings();
        srand(1);
        sand_effect = 0;
        paused = 0;
        gravityMode = 0;
        edgeloop = 0;
        sim_reset();
        sim_build_move_table();
        memcpy(saved, element_table, sizeof(saved));
    }
    void TearDown() override
    {
        memcpy(element_table, saved, sizeof(saved));
        gravityMode = 0;
        edgeloop = 0;
    }

    int put(int x, int y, int t) { return sim_create_particle(create_unchecked, x, y, t); }
    void walls(int cx0, int cy0, int cx1, int cy1)
    {
        for (int cy = cy0; cy <= cy1; cy++)
            for (int cx = cx0; cx <= cx1; cx++)
                wall_map[cy][cx] = WL_WALL;
    }
    void run(int frames)
    {
        for (int n = 0; n < frames; n++)
            sim_update_frame();
    }
    int count(int t)
    {
        int n = 0;
        for (int i = 0; i <= last_index; i++)
            n += parts[i].type == t;
        return n;
    }
    int in_wall(int i)
    {
        int x = sim_round(parts[i].x), y = sim_round(parts[i].y);
        return wall_map[y / cell_size][x / cell_size] != 0;
    }
    // Particles of element t per column x0..x1 (from the map).
    void column_counts(int t, int x0, int x1, int *out)
    {
        for (int x = x0; x <= x1; x++) {
            out[x - x0] = 0;
            for (int y = 0; y < grid_height; y++)
                out[x - x0] += map_elem(particle_map[y][x]) == t;
        }
    }

    element_props saved[element_count];
};

TEST_F(ParticleMovementTest, SandColumnSettlesIntoAPileOnAWallFloor)
{
    walls(10, 80, 140, 81); // floor: pixel rows 320..327
    for (int y = 200; y < 300; y++)
        put(300, y, EL_SAND);
    run(600);
    ASSERT_EQ(count(EL_SAND), 100) << "none lost";
    int lowest = 0, columns = 0, tallest = 0;
    int counts[101];
    column_counts(EL_SAND, 250, 350, counts);
    for (int k = 0; k <= 100; k++) {
        columns += counts[k] > 0;
        if (counts[k] > tallest)
            tallest = counts[k];
    }
    for (int i = 0; i <= last_index; i++) {
        if (parts[i].type != EL_SAND)
            continue;
        EXPECT_FALSE(in_wall(i)) << "particle " << i;
        if (sim_round(parts[i].y) > lowest)
            lowest = sim_round(parts[i].y);
    }
    EXPECT_EQ(lowest, 319) << "resting on the floor";
    EXPECT_GE(columns, 15) << "spread into a pile";
    EXPECT_LE(tallest, 12);

    float before[100];
    int n = 0;
    for (int i = 0; i <= last_index; i++)
        if (parts[i].type == EL_SAND)
            before[n++] = parts[i].x * 1000 + parts[i].y;
    run(30);
    n = 0;
    int moved = 0;
    for (int i = 0; i <= last_index; i++)
        if (parts[i].type == EL_SAND)
            moved += fabsf(before[n++] - (parts[i].x * 1000 + parts[i].y)) > 1.5f;
    EXPECT_EQ(moved, 0) << "the pile is at rest";
}

TEST_F(ParticleMovementTest, WaterPouredIntoAUOfWallsLevelsOut)
{
    walls(30, 80, 50, 81); // floor, pixel rows 320..327
    walls(30, 60, 30, 79); // left side, pixels 120..123
    walls(50, 60, 50, 79); // right side, pixels 200..203
    int made = 0;
    for (int y = 250; y < 265; y++)
        for (int x = 124; x < 144; x++)
            made += put(x, y, EL_WATR) >= 0;
    ASSERT_EQ(made, 300);
    run(1500);
    EXPECT_EQ(count(EL_WATR), 300);
    int counts[76];
    column_counts(EL_WATR, 124, 199, counts);
    int lo = 1000, hi = 0;
    for (int c : counts) {
        lo = c < lo ? c : lo;
        hi = c > hi ? c : hi;
    }
    EXPECT_GE(lo, 3) << "every column of the U holds water";
    EXPECT_LE(hi - lo, 2) << "the surface is level";
    for (int i = 0; i <= last_index; i++) {
        if (parts[i].type == EL_WATR) {
            EXPECT_FALSE(in_wall(i));
        }
    }
}

// A falling WATR drop inside a body of water looks sideways along its own
// row and the row below: over its own kind up to 29 pixels away, stopped by
// any other pixel or a wall in its row. Holes are cut at the same distance
// on both sides, so the side drawn does not matter.
TEST_F(ParticleMovementTest, LiquidSearchesSidewaysThroughItsOwnKind)
{
    const int x0 = 300, y0 = 200;
    struct {
        int hole;        // distance of the holes in the row below
        int blocker;     // distance of a SAND in the drop's own row, 0 none
        int wall_cell;   // distance in cells of a wall in the drop's rows, 0 none
        int wall;        // that wall
        int reached;     // the drop ends in a hole
    } cases[] = {
        {5, 0, 0, 0, 1},
        {29, 0, 0, 0, 1},
        {30, 0, 0, 0, 0},
        {20, 10, 0, 0, 0},
        {20, 0, 3, WL_WALL, 0},
        {20, 0, 3, WL_STREAM, 1},
    };
    for (const auto &c : cases) {
        sim_reset();
        for (int y = y0; y <= y0 + 2; y++)
            for (int x = x0 - 40; x <= x0 + 40; x++)
                if (!(y == y0 + 1 && (x == x0 - c.hole || x == x0 + c.hole))) {
                    ASSERT_GE(put(x, y, EL_WATR), 0);
                }
        if (c.blocker) {
            sim_kill_particle(map_index(particle_map[y0][x0 - c.blocker]));
            sim_kill_particle(map_index(particle_map[y0][x0 + c.blocker]));
            put(x0 - c.blocker, y0, EL_SAND);
            put(x0 + c.blocker, y0, EL_SAND);
        }
        if (c.wall_cell) {
            wall_map[y0 / cell_size][x0 / cell_size - c.wall_cell] = (uint8_t)c.wall;
            wall_map[y0 / cell_size][x0 / cell_size + c.wall_cell] = (uint8_t)c.wall;
        }
        int i = map_index(particle_map[y0][x0]);
        parts[i].vy = 1;
        sim_update_movement(i, x0, y0, 0, 1, 0, 0);
        int x = sim_round(parts[i].x), y = sim_round(parts[i].y);
        int in_hole = y >= y0 + 1 && (x == x0 - c.hole || x == x0 + c.hole);
        EXPECT_EQ(in_hole, c.reached) << "hole " << c.hole << " blocker " << c.blocker << " wall "
                                      << c.wall << ": ended at " << x << "," << y;
        if (!c.reached) {
            EXPECT_EQ(x, x0);
        }
        memset(wall_map, 0, sizeof(wall_map));
    }
}

TEST_F(ParticleMovementTest, FastPhotonComesBackFromAFlatWallMirrored)
{
    walls(30, 20, 35, 60); // face at pixel column 120
    int p = put(80, 150, EL_PHOT);
    parts[p].vx = 3;
    parts[p].vy = 0;
    int turned = 0;
    for (int n = 0; n < 30 && !turned; n++) {
        sim_update_frame();
        ASSERT_EQ(parts[p].type, EL_PHOT);
        turned = parts[p].vx < 0;
    }
    ASSERT_TRUE(turned);
    EXPECT_FLOAT_EQ(parts[p].vx, -3);
    EXPECT_NEAR(parts[p].vy, 0, 1e-5);
    run(5);
    EXPECT_LT(parts[p].x, 110);
    EXPECT_NEAR(parts[p].y, 150, 1e-3);
}

TEST_F(ParticleMovementTest, FastPowderStopsBeforeTheWallItHits)
{
    walls(28, 20, 30, 30); // face at pixel column 112
    int d = put(104, 100, EL_DUST);
    put(111, 99, EL_DMND); // both diagonals from the clear point are taken
    put(111, 101, EL_DMND);
    parts[d].vx = 10;
    sim_update_frame();
    EXPECT_EQ(sim_round(parts[d].x), 110) << "moved to the clear point";
    EXPECT_EQ(sim_round(parts[d].y), 100);
    EXPECT_FALSE(parts[d].flags & pflag_stuck);
    EXPECT_EQ(parts[d].vx, 0) << "times DUST's collision 0";

    // With the diagonals free it slides along the face.
    sim_reset();
    walls(28, 20, 30, 30);
    d = put(104, 100, EL_DUST);
    parts[d].vx = 10;
    sim_update_frame();
    EXPECT_EQ(sim_round(parts[d].x), 111);
    EXPECT_EQ(abs(sim_round(parts[d].y) - 100), 1);
    EXPECT_FALSE(in_wall(d));
}

TEST_F(ParticleMovementTest, PhotonColourIsFilteredByWhatBlocksIt)
{
    gravityMode = 1; // the slabs stay put
    struct {
        int slab;
        int ctype_after; // -1: the photon is removed
    } cases[] = {
        {EL_NITR, 0x0007C000},
        {EL_DUST, 0x3FFFFFC0},
        {EL_PSCN, -1},
        {EL_STNE, 0x3FFFFFFF},
    };
    for (const auto &c : cases) {
        sim_reset();
        for (int y = 80; y <= 120; y++)
            for (int x = 110; x <= 114; x++)
                put(x, y, c.slab);
        int p = put(107, 100, EL_PHOT);
        parts[p].vx = 1;
        parts[p].vy = 0;
        run(3);
        if (c.ctype_after < 0) {
            EXPECT_EQ(parts[p].type, 0) << "slab " << c.slab;
            continue;
        }
        ASSERT_EQ(parts[p].type, EL_PHOT) << "slab " << c.slab;
        EXPECT_EQ(parts[p].ctype, c.ctype_after) << "slab " << c.slab;
        EXPECT_FLOAT_EQ(parts[p].vx, -1) << "slab " << c.slab;
    }
}

TEST_F(ParticleMovementTest, EmptyPipeTakesInAPhoton)
{
    int p = put(100, 100, EL_PHOT);
    int pipe = put(101, 100, EL_PIPE);
    for (int y = 80; y <= 120; y++)
        if (y != 100)
            put(101, y, EL_PIPE);
    parts[p].vx = 1;
    parts[p].vy = 0;
    parts[p].tmp = 7;
    parts[p].ctype = 0x1F00;
    sim_update_frame();
    EXPECT_EQ(parts[p].type, 0);
    EXPECT_EQ(parts[pipe].tmp & 0xFF, EL_PHOT);
    EXPECT_EQ(parts[pipe].tmp2, 679) << "the photon's life after this frame's countdown";
    EXPECT_EQ(pipe_store_get(parts[pipe].aux0), 7);
    EXPECT_EQ(pipe_store_get(parts[pipe].aux1), 0x1F00);

    // A full pipe does not: the photon reflects off the pipes.
    int q = put(100, 100, EL_PHOT);
    parts[q].vx = 1;
    parts[q].vy = 0;
    sim_update_frame();
    EXPECT_EQ(parts[q].type, EL_PHOT);
    EXPECT_FLOAT_EQ(parts[q].vx, -1);
}

TEST_F(ParticleMovementTest, PhotonBendsTowardTheNormalEnteringGlass)
{
    gravityMode = 1;
    for (int y = 40; y <= 260; y++)
        for (int x = 110; x <= 160; x++)
            put(x, y, EL_GLAS);
    int p = put(100, 150, EL_PHOT);
    parts[p].vx = 1.5f;
    parts[p].vy = 0.75f;
    float slope_before = parts[p].vy / parts[p].vx;
    int inside = 0;
    for (int n = 0; n < 20 && !inside; n++) {
        sim_update_frame();
        ASSERT_EQ(parts[p].type, EL_PHOT);
        inside = map_elem(particle_map[sim_round(parts[p].y)][sim_round(parts[p].x)]) == EL_GLAS;
    }
    ASSERT_TRUE(inside);
    EXPECT_GT(parts[p].vx, 0);
    EXPECT_LT(fabsf(parts[p].vy / parts[p].vx), slope_before * 0.9f);
    int bits = 0;
    for (int k = 0; k < 30; k++)
        bits += (parts[p].ctype >> k) & 1;
    EXPECT_EQ(bits, 5) << "narrowed to one band";
}

TEST_F(ParticleMovementTest, UnstableParticlesExplode)
{
    gravityMode = 1;
    const int n = 300;
    int idx[n];
    for (int k = 0; k < n; k++) {
        idx[k] = put(20 + (k % 60) * 8, 40 + (k / 60) * 40, EL_DMND);
        parts[idx[k]].flags |= pflag_unstable;
    }
    int done[n] = {0}, embr = 0, other = 0;
    for (int frame = 0; frame < 200; frame++) {
        sim_update_frame();
        for (int k = 0; k < n; k++) {
            particle *p = &parts[idx[k]];
            if (done[k] || p->type == EL_DMND)
                continue;
            done[k] = 1;
            EXPECT_FLOAT_EQ(p->temp, 9999);
            if (p->type == EL_EMBR)
                embr++;
            else if (p->type == EL_PLSM || p->type == EL_BOMB)
                other++;
            else
                ADD_FAILURE() << "became " << p->type;
            int x = sim_round(p->x), y = sim_round(p->y);
            EXPECT_GE(pressure_map[y / 4][x / 4], 4.9f);
            pressure_map[y / 4][x / 4] = 0;
        }
    }
    EXPECT_EQ(embr + other, n);
    EXPECT_GT(embr, n / 2);
    EXPECT_LT(embr, n * 4 / 5);
}

TEST_F(ParticleMovementTest, HugeVelocityEndsQuickly)
{
    element_table[EL_DMND].update_func = fling_update;
    for (int loop : {0, 1}) {
        sim_reset();
        edgeloop = (uint8_t)loop;
        int d = put(300, 200, EL_DMND);
        clock_t start = clock();
        sim_update_frame();
        double seconds = (double)(clock() - start) / CLOCKS_PER_SEC;
        EXPECT_LT(seconds, 0.5) << "edgeloop " << loop;
        if (!loop) {
            EXPECT_EQ(parts[d].type, 0) << "flung out of the live area";
        }
    }

    element_table[EL_DMND].update_func = NULL;
    sim_reset();
    int d = put(300, 200, EL_DMND);
    sim_update_frame();
    parts[d].vx = NAN;
    element_table[EL_DMND].loss = 1;
    sim_update_frame();
    EXPECT_EQ(parts[d].type, 0) << "a velocity that is not a number removes the particle";
}

// A script may write any float into a velocity. A huge or infinite one is a
// very fast particle: after one frame it stands where a speed of 10000 in
// the same direction puts it (before the wall on the right, or off the grid
// on the left); then it is flung again every frame. The sanitizer build
// checks every conversion on the way.
TEST_F(ParticleMovementTest, HugeAndInfiniteVelocitiesMoveLikeFastOnes)
{
    const float inf = INFINITY;
    const struct {
        int t;
        float vx, vy;
    } cases[] = {
        {EL_DUST, 3e38f, 0},       {EL_DUST, 3e38f, 3e38f}, {EL_DUST, -1e30f, 0},
        {EL_DUST, -1e30f, -1e30f}, {EL_DUST, inf, 0},       {EL_DUST, -inf, 1},
        {EL_DUST, inf, -inf},      {EL_PHOT, 3e38f, 0},     {EL_PHOT, 3e38f, -3e38f},
        {EL_PHOT, -1e30f, 0},      {EL_PHOT, -1e30f, 1e30f}, {EL_PHOT, inf, 0},
        {EL_PHOT, inf, inf},       {EL_PHOT, 2, -inf},
    };
    // The same direction at 10000: an infinite axis leaves the finite one none.
    auto reference = [](float v, float other) {
        if (isinf(other) && !isinf(v))
            return 0.0f;
        return fabsf(v) >= 1e4f ? copysignf(1e4f, v) : v;
    };
    for (const auto &c : cases) {
        for (int loop : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.t << " (" << c.vx << ", " << c.vy << ") edgeloop " << loop);
            int type[2], x[2], y[2];
            for (int fast : {0, 1}) {
                sim_reset();
                srand(7); // both runs slide to the same side
                edgeloop = (uint8_t)loop;
                walls(100, 20, 101, 80); // x 400..407
                int p = put(300, 200, c.t);
                ASSERT_GE(p, 0);
                parts[p].vx = fast ? c.vx : reference(c.vx, c.vy);
                parts[p].vy = fast ? c.vy : reference(c.vy, c.vx);
                sim_update_frame();
                type[fast] = parts[p].type;
                x[fast] = sim_round(parts[p].x);
                y[fast] = sim_round(parts[p].y);
                for (int n = 1; n < 60; n++) {
                    if (!parts[p].type)
                        break;
                    parts[p].vx = c.vx;
                    parts[p].vy = c.vy;
                    sim_update_frame();
                }
                if (parts[p].type) {
                    EXPECT_TRUE(sim_in_grid(sim_round(parts[p].x), sim_round(parts[p].y)));
                }
            }
            // A photon's infinite speed reaches the air field, whose answer
            // (not a number) may remove it within the frame.
            if (c.t != EL_PHOT) {
                EXPECT_EQ(type[1], type[0]);
            }
            if (type[0] && type[1]) {
                EXPECT_EQ(x[1], x[0]);
                EXPECT_EQ(y[1], y[0]);
            }
        }
    }
}

// A behaviour may move its own particle anywhere before the movement runs;
// the pass's pixel is then stale. A move from there to just off the grid
// removes the particle, whichever corner it is.
TEST_F(ParticleMovementTest, MoveOffTheGridFromAStalePixelRemovesTheParticle)
{
    const float corners[][2] = {{-2.0f, -2.0f}, {-2.0f, 50.0f}, {50.0f, -2.0f}, {612.5f, 385.0f}};
    for (const auto &c : corners) {
        sim_reset();
        int s = put(100, 100, EL_SAND);
        ASSERT_GE(s, 0);
        parts[s].x = c[0];
        parts[s].y = c[1];
        parts[s].vx = 0.1f;
        parts[s].vy = 0.1f;
        sim_update_movement(s, 100, 100, 0, 0, 0.0f, 0.0f);
        EXPECT_EQ(parts[s].type, 0) << c[0] << ", " << c[1];
    }
}

TEST_F(ParticleMovementTest, EdgeLoopCarriesAFastParticleAcross)
{
    edgeloop = 1;
    int p = put(605, 200, EL_PHOT);
    parts[p].vx = 3;
    parts[p].vy = 0;
    sim_update_frame();
    ASSERT_EQ(parts[p].type, EL_PHOT);
    EXPECT_NEAR(parts[p].x, 4, 1e-4);
    EXPECT_FLOAT_EQ(parts[p].vx, 3);
}

} // namespace
