// Air field and ambient heat: the kernel, one step of a pressure peak, the
// air modes, the clamp, and the ambient heat's border, rise and expansion.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "sim/air/air.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"

namespace {

// Fixture for tests that share the simulation's global grids. SetUp resets them before each test,
// builds the kernel, and puts the modes and the outside temperature at known values. The block
// maps are zeroed by hand, so the wall column one test draws does not reach the next.
class AirTest : public testing::Test {
protected:
    void SetUp() override
    {
        sim_reset();
        air_init_kernel();
        airMode = 0;
        gravityMode = 0;
        outside_temp = 295.15f;
        memset(air_block_map, 0, sizeof air_block_map);
        memset(heat_block_map, 0, sizeof heat_block_map);
    }

    // Fills a grid with values from -scale / 2 to scale / 2, so a scale of 20 gives -10 to 10. It
    // draws from rand(), so the caller seeds first to get a repeatable grid.
    static void fill_random(float (*m)[cell_cols], float scale)
    {
        for (int y = 0; y < cell_rows; y++)
            for (int x = 0; x < cell_cols; x++)
                m[y][x] = ((float)rand() / RAND_MAX - 0.5f) * scale;
    }
    // Compares exactly, without tolerance, and a NaN anywhere gives 0. The 0 or 1 result is
    // compared directly with the expected flags in AirModes.
    static int all_equal(const float (*m)[cell_cols], float v)
    {
        for (int y = 0; y < cell_rows; y++)
            for (int x = 0; x < cell_cols; x++)
                if (m[y][x] != v)
                    return 0;
        return 1;
    }
};

// One centre weight, four edge weights and four corner weights: 0.619347 + 4 * 0.0838195 + 4 *
// 0.0113437 comes to 1, so smoothing neither adds nor removes pressure by itself.
TEST_F(AirTest, KernelWeights)
{
    EXPECT_NEAR(air_kernel[1][1], 0.61934704f, 1e-7);
    const int edge[4][2] = {{0, 1}, {2, 1}, {1, 0}, {1, 2}};
    const int corner[4][2] = {{0, 0}, {0, 2}, {2, 0}, {2, 2}};
    float sum = 0;
    for (int k = 0; k < 4; k++) {
        EXPECT_NEAR(air_kernel[edge[k][0]][edge[k][1]], 0.083819508f, 1e-8);
        EXPECT_NEAR(air_kernel[corner[k][0]][corner[k][1]], 0.011343737f, 1e-8);
    }
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 3; i++)
            sum += air_kernel[j][i];
    EXPECT_NEAR(sum, 1.0f, 1e-6);
}

TEST_F(AirTest, PressurePeakSpreadsByTheKernel)
{
    pressure_map[48][76] = 10.0f;
    air_step();
    for (int y = 0; y < cell_rows; y++)
        for (int x = 0; x < cell_cols; x++) {
            // Within the 3 x 3 block a distance of 0 is the centre, 1 an edge and 2 a corner.
            int d = abs(x - 76) + abs(y - 48);
            int near = abs(x - 76) <= 1 && abs(y - 48) <= 1;
            // Each value is 10 times the kernel weight times a loss of 0.9999: the centre is
            // 6.193470 * 0.9999 = 6.192851, an edge 0.838195 * 0.9999 = 0.838111.
            float expect = !near ? 0.0f : d == 0 ? 6.192851f : d == 1 ? 0.838111f : 0.113426f;
            ASSERT_NEAR(pressure_map[y][x], expect, 1e-5) << x << "," << y;
        }
    // The gradient pushed air out of the peak on all four sides.
    EXPECT_GT(velocity_x_map[48][76], 0.0f);
    // The left and upper sides are read one cell before the peak, at 75 and 47, because cell 76,
    // 48 itself holds the push to the right and down.
    EXPECT_LT(velocity_x_map[48][75], 0.0f);
    EXPECT_GT(velocity_y_map[48][76], 0.0f);
    EXPECT_LT(velocity_y_map[47][76], 0.0f);
}

TEST_F(AirTest, ZeroGridStaysZero)
{
    for (int k = 0; k < 5; k++)
        air_step();
    EXPECT_TRUE(all_equal(pressure_map, 0));
    EXPECT_TRUE(all_equal(velocity_x_map, 0));
    EXPECT_TRUE(all_equal(velocity_y_map, 0));
}

TEST_F(AirTest, AirModes)
{
    srand(3);
    fill_random(pressure_map, 20);
    fill_random(velocity_x_map, 4);
    fill_random(velocity_y_map, 4);
    static float p0[cell_rows][cell_cols], vx0[cell_rows][cell_cols], vy0[cell_rows][cell_cols];
    // Every mode below must start from the same fields, and air_step overwrites them, so they are
    // kept here and copied back before each run.
    memcpy(p0, pressure_map, sizeof p0);
    memcpy(vx0, velocity_x_map, sizeof vx0);
    memcpy(vy0, velocity_y_map, sizeof vy0);

    // Mode 4 must leave all three fields unchanged to the bit, hence memcmp and not a tolerance.
    airMode = 4;
    air_step();
    EXPECT_EQ(memcmp(p0, pressure_map, sizeof p0), 0);
    EXPECT_EQ(memcmp(vx0, velocity_x_map, sizeof vx0), 0);
    EXPECT_EQ(memcmp(vy0, velocity_y_map, sizeof vy0), 0);
    // The ambient heat still runs and still moves the air.
    aheat_map[40][40] = 900.0f;
    air_step_ambient_heat();
    EXPECT_NE(memcmp(p0, pressure_map, sizeof p0), 0);
    EXPECT_NE(memcmp(vy0, velocity_y_map, sizeof vy0), 0);

    // Mode 1 zeroes the pressure, 2 both velocities, 3 all of them, and 0 none. The zeros in the
    // table are checked as well, so a mode that clears too much fails.
    const struct {
        int mode, p_zero, v_zero;
    } modes[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}};
    for (const auto &m : modes) {
        memcpy(pressure_map, p0, sizeof p0);
        memcpy(velocity_x_map, vx0, sizeof vx0);
        memcpy(velocity_y_map, vy0, sizeof vy0);
        airMode = m.mode;
        air_step();
        EXPECT_EQ(all_equal(pressure_map, 0), m.p_zero) << m.mode;
        EXPECT_EQ(all_equal(velocity_x_map, 0) && all_equal(velocity_y_map, 0), m.v_zero) << m.mode;
    }
}

TEST_F(AirTest, ClampAndNonFiniteValues)
{
    // Smoothing alone would leave about 619 of the 1000 in the peak, still beyond 256, so the
    // bounds below only hold if the step limits the pressure.
    pressure_map[48][76] = 1000.0f;
    pressure_map[20][20] = -1000.0f;
    wall_map[60][100] = WL_FAN;
    fan_vx_map[60][100] = 1000.0f;
    fan_vy_map[60][100] = -1000.0f;
    air_step();
    EXPECT_LE(pressure_map[48][76], 256.0f);
    EXPECT_GE(pressure_map[20][20], -256.0f);
    EXPECT_EQ(velocity_x_map[60][100], 256.0f);
    EXPECT_EQ(velocity_y_map[60][100], -256.0f);

    // Values a script or an element may write: the steps turn them finite
    // and spread nothing that is not.
    sim_reset();
    // One bad value per cell, spaced apart, so each has clean neighbours it could spread into
    // during the three rounds.
    velocity_x_map[50][50] = INFINITY;
    velocity_y_map[50][60] = -INFINITY;
    velocity_x_map[50][70] = NAN;
    velocity_y_map[30][30] = 1e30f;
    pressure_map[70][70] = INFINITY;
    aheat_map[40][40] = NAN;
    for (int k = 0; k < 3; k++) {
        air_step();
        air_step_ambient_heat();
    }
    for (int y = 0; y < cell_rows; y++)
        for (int x = 0; x < cell_cols; x++) {
            // Each round ends with the ambient heat step, which can still change a pressure the
            // air step has limited, so the bound is a little above 256. A NaN fails this
            // comparison too.
            ASSERT_LE(fabsf(pressure_map[y][x]), 256.1f) << x << "," << y;
            ASSERT_TRUE(isfinite(velocity_x_map[y][x]) && isfinite(velocity_y_map[y][x])) << x << "," << y;
            ASSERT_TRUE(aheat_map[y][x] >= 0 && aheat_map[y][x] <= 9999) << x << "," << y;
        }
    // An infinite heat takes the end of the heat range, NaN the outside air,
    // and neither moves the pressure.
    sim_reset();
    aheat_map[40][40] = INFINITY;
    aheat_map[40][60] = NAN;
    air_step_ambient_heat();
    EXPECT_EQ(aheat_map[40][40], 9999.0f);
    EXPECT_EQ(aheat_map[40][60], outside_temp);
    EXPECT_EQ(pressure_map[40][40], 0.0f);
    EXPECT_TRUE(isfinite(velocity_y_map[41][40])) << "the rise below the infinite heat";
}

TEST_F(AirTest, BlockedCellsHoldNoVelocityAcrossWalls)
{
    // The wall takes the whole column, so there is no way round it. The kernel reaches one cell
    // per step, and 40 steps are more than the 12 cells from the peak to column 82.
    for (int y = 0; y < cell_rows; y++)
        air_block_map[y][80] = 1;
    pressure_map[45][70] = 50.0f;
    for (int k = 0; k < 40; k++)
        air_step();
    // Air spread on the left of the wall, none crossed it.
    EXPECT_NE(pressure_map[45][78], 0.0f);
    EXPECT_EQ(pressure_map[45][82], 0.0f);
    EXPECT_EQ(velocity_x_map[45][82], 0.0f);
}

TEST_F(AirTest, AmbientBorderRiseAndExpansion)
{
    // The fill starts at row 2. Row 0 must return to the outside temperature whatever was written
    // there, while row 1 takes some warmth from row 2 and stays below 400.
    for (int y = 2; y < 93; y++)
        for (int x = 2; x < 150; x++)
            aheat_map[y][x] = 400.0f;
    aheat_map[0][50] = 1000.0f;
    air_step_ambient_heat();
    EXPECT_FLOAT_EQ(aheat_map[0][50], 295.15f);
    EXPECT_GT(aheat_map[1][50], 295.15f);
    EXPECT_LT(aheat_map[1][50], 400.0f);

    // A hotter cell above pushes up; a colder one does nothing.
    const struct {
        // Negative y is upward. The cell above is 100 degrees hotter, which gives 100 * 0.0002 =
        // 0.02 in gravity mode 0 and nothing in modes 1 and 2.
        int grav;
        float expect;
    } rise[] = {{0, -0.02f}, {1, 0.0f}, {2, 0.0f}};
    for (const auto &r : rise) {
        sim_reset();
        gravityMode = r.grav;
        aheat_map[49][50] = 295.15f + 100.0f;
        aheat_map[49][60] = 295.15f - 100.0f;
        air_step_ambient_heat();
        EXPECT_NEAR(velocity_y_map[50][50], r.expect, 1e-6) << r.grav;
        EXPECT_EQ(velocity_y_map[50][60], 0.0f) << r.grav;
    }
    gravityMode = 0;

    // Expansion: pressure follows the smoothed rise of the cell's heat.
    sim_reset();
    const float h = 295.15f, d = 1000.0f;
    // The heat goes into the right-hand neighbour, so cell 50, 50 is warmed only through one edge
    // weight of the kernel.
    aheat_map[50][51] = h + d;
    air_step_ambient_heat();
    // The smoothed heat counts 0.7 and the cell's old heat 0.3: 378.97 * 0.7 + 295.15 * 0.3 =
    // 353.82. That rise of 58.67 degrees gives a pressure of about 0.0117.
    float dh = (h + 0.083819508f * d) * 0.7f + 0.3f * h;
    EXPECT_NEAR(pressure_map[50][50], (dh - h) * 0.0002f, 1e-5);
    EXPECT_NEAR(aheat_map[50][50], dh, 1e-2);
}

TEST_F(AirTest, AdvectionReachesOnlyInnerSources)
{
    // Source x = 1.9 lies in cell 1: the plain smoothing, no advection.
    gravityMode = 1;
    for (int y = 0; y < cell_rows; y++)
        for (int x = 0; x < cell_cols; x++) {
            // The source lies 0.7 times the velocity upstream, so this moves it by 1.1 cells:
            // column 3 reads from 1.9 and column 4 from 2.9. Heat that grows evenly with x is
            // unchanged by the symmetric kernel, so any difference comes from advection.
            velocity_x_map[y][x] = 1.1f / 0.7f;
            aheat_map[y][x] = 300.0f + 10.0f * x;
        }
    air_step_ambient_heat();
    EXPECT_NEAR(aheat_map[50][3], 330.0f, 1e-3);
    // Source 2.9 (cell 2): blended 0.1 of column 2 and 0.9 of column 3.
    EXPECT_NEAR(aheat_map[50][4], 0.7f * 340.0f + 0.3f * 329.0f, 1e-3);

    // Source y = 92.99 lies in cell 92 and is advected; 93.0 is not.
    float plain = 0;
    // Pass 0 has no velocity, so row 93 has its source at exactly 93.0 and gives the plain
    // smoothed heat. Pass 1 moves the source to 92.99 and is compared with it.
    for (int pass = 0; pass < 2; pass++) {
        sim_reset();
        for (int y = 0; y < cell_rows; y++)
            for (int x = 0; x < cell_cols; x++) {
                velocity_y_map[y][x] = pass ? 0.01f / 0.7f : 0.0f;
                aheat_map[y][x] = 300.0f + y;
            }
        air_step_ambient_heat();
        if (!pass) {
            plain = aheat_map[93][50];
        } else {
            // Row 92 counts 0.01 with its 392, and row 93 counts 0.99 at the outside temperature,
            // not at the 393 written to it. The blend is about 296.12.
            float blend = 0.01f * 392.0f + 0.99f * 295.15f;
            EXPECT_NEAR(aheat_map[93][50], 0.7f * plain + 0.3f * blend, 2e-2);
            // The gap must exceed the 0.02 tolerance above, or a step without advection could pass
            // as well.
            EXPECT_GT(fabsf(aheat_map[93][50] - plain), 0.1f);
        }
    }
}

} // namespace
