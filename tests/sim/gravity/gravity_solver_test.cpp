// Gravity solver: field values against the inverse-square law, no wrap-around
// across the grid's edges, and the no-change path.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "sim/gravity/gravity.h"
#include "sim/sim_state.h"

namespace {

// Size in bytes of one whole map, for the memset and memcmp calls. The maps are flat and
// row-major, so cell (x, y) sits at y * cell_cols + x.
const size_t map_bytes = sizeof(float) * cell_rows * cell_cols;

// These tests write straight into grav_worker_maps and call grav_compute_field on the test's own
// thread. No worker is started, so they take no lock.
class GravitySolver : public testing::Test {
protected:
    void SetUp() override
    {
        sim_reset();
        grav_alloc_maps();
        // An ASSERT, so that a failed allocation ends the setup before the memsets below write
        // through the map pointers.
        ASSERT_NE(grav_mask, nullptr);
        memset(grav_worker_maps.mass, 0, map_bytes);
        memset(grav_worker_maps.prev_mass, 0, map_bytes);
    }

    static void put_mass(int x, int y, float m) { grav_worker_maps.mass[y * cell_cols + x] = m; }
    static float field_x(int x, int y) { return grav_worker_maps.x[y * cell_cols + x]; }
    static float field_y(int x, int y) { return grav_worker_maps.y[y * cell_cols + x]; }
};

// The field of the masses at (x, y) by direct summation, in double.
void direct_field(const float *mass, int x, int y, double *fx, double *fy)
{
    *fx = *fy = 0;
    for (int my = 0; my < cell_rows; my++) {
        for (int mx = 0; mx < cell_cols; mx++) {
            double m = mass[my * cell_cols + mx];
            // The point's own cell is left out because r would be 0 there and the division below
            // would fail.
            if (m == 0 || (mx == x && my == y))
                continue;
            // The offset runs from the point to the mass, so a positive mass pulls toward itself.
            // Dividing by r cubed gives the unit direction times 1 / r²: a mass of 1 at distance
            // 10 yields 0.6673 / 100 = 0.006673.
            double dx = mx - x, dy = my - y;
            double r = sqrt(dx * dx + dy * dy);
            *fx += 0.6673 * m * dx / (r * r * r);
            *fy += 0.6673 * m * dy / (r * r * r);
        }
    }
}

TEST_F(GravitySolver, SingleMassFollowsInverseSquareLawWithoutWrapping)
{
    // The expected values are 0.6673 * m / r², split into components. Across the width r is 152,
    // so 0.6673 / 23104 = 2.888e-5; across the height r is 95, so 0.6673 / 9025 = 7.394e-5.
    struct {
        const char *what;
        int mx, my;
        float m;
        int px, py;
        double ex, ey;
    } cases[] = {
        {"pull toward a mass on the left", 76, 48, 1, 86, 48, -0.006673, 0},
        {"pull toward a mass above", 76, 48, 1, 76, 58, 0, -0.006673},
        {"pull toward a mass on the right", 76, 48, 1, 66, 48, 0.006673, 0},
        {"negative mass repels", 76, 48, -1, 86, 48, 0.006673, 0},
        {"no field on the mass cell", 76, 48, 1, 76, 48, 0, 0},
        // Wrapped, these would act as next-door neighbours with the opposite sign.
        {"across the whole width", 0, 48, 1, 152, 48, -2.888e-5, 0},
        {"across the whole height", 76, 0, 1, 76, 95, 0, -7.394e-5},
        {"corner to corner", 152, 95, 1, 0, 0, 1.7613e-5, 1.1008e-5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        memset(grav_worker_maps.mass, 0, map_bytes);
        // Several cases put the same mass on the same cell. With prev_mass left over from the case
        // before, the solver would see no change and grav_changed would be 0.
        memset(grav_worker_maps.prev_mass, 0, map_bytes);
        put_mass(c.mx, c.my, c.m);
        grav_compute_field();
        EXPECT_EQ(grav_changed, 1);
        // 0.5% of the expected strength, with a floor for the components near 0.
        double tol = 0.005 * sqrt(c.ex * c.ex + c.ey * c.ey) + 2e-7;
        float fx = field_x(c.px, c.py), fy = field_y(c.px, c.py);
        EXPECT_NEAR(fx, c.ex, tol);
        EXPECT_NEAR(fy, c.ey, tol);
        // The magnitude is held against the components the solver itself wrote, not the ideal
        // ones, which is why the tolerance can be so tight.
        EXPECT_NEAR(grav_worker_maps.magnitude[c.py * cell_cols + c.px], sqrtf(fx * fx + fy * fy), 1e-9);
    }
}

TEST_F(GravitySolver, ManyMassesMatchDirectSummation)
{
    srand(12);
    double total = 0;
    for (int i = 0; i < 40; i++) {
        // Masses run from -5.00 to 5.00 in steps of 0.01, so pull and repulsion are both present.
        float m = (float)(rand() % 1001 - 500) / 100.0f;
        put_mass(rand() % cell_cols, rand() % cell_rows, m);
    }
    // Summed from the map and not while drawing, since two draws can hit the same cell and the
    // later one replaces the earlier.
    for (int k = 0; k < cell_rows * cell_cols; k++)
        total += fabs(grav_worker_maps.mass[k]);
    grav_compute_field();
    double worst = 0;
    for (int i = 0; i < 300; i++) {
        int x = rand() % cell_cols, y = rand() % cell_rows;
        double ex, ey;
        direct_field(grav_worker_maps.mass, x, y, &ex, &ey);
        worst = fmax(worst, fabs(field_x(x, y) - ex));
        worst = fmax(worst, fabs(field_y(x, y) - ey));
    }
    // The allowed error grows with the total absolute mass: a total of 100 allows 2e-6.
    EXPECT_LT(worst, 2e-8 * total);
}

TEST_F(GravitySolver, UnchangedMassesSkipTheComputation)
{
    const float nan = nanf("");
    // The comparison is exact but numeric: one float step counts as a change, while -0.0 equals
    // 0.0. A plain != would report the NaN row as changed, and a bytewise compare the -0.0 row.
    struct {
        const char *what;
        float before, after;
        int changed;
    } cases[] = {
        {"same masses", 2.5f, 2.5f, 0},
        {"one cell nudged", 2.5f, nextafterf(2.5f, 3.0f), 1},
        {"negative zero against zero", 0.0f, -0.0f, 0},
        {"NaN against a number counts as equal", 2.5f, nan, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        memset(grav_worker_maps.mass, 0, map_bytes);
        memset(grav_worker_maps.prev_mass, 0, map_bytes);
        put_mass(30, 40, 1.0f);
        put_mass(100, 20, c.before);
        grav_compute_field();
        ASSERT_EQ(grav_changed, 1);
        // A marker value in the field shows whether the second call wrote to it. If the call was
        // skipped, 123 is still there.
        for (int k = 0; k < cell_rows * cell_cols; k++)
            grav_worker_maps.x[k] = 123.0f;
        put_mass(100, 20, c.after);
        grav_compute_field();
        EXPECT_EQ(grav_changed, c.changed);
        if (!c.changed) {
            EXPECT_EQ(field_x(10, 10), 123.0f);
        }
        // -0.0 and NaN differ in their bytes from what was there before, so this shows that
        // prev_mass takes the new masses even when the computation is skipped.
        EXPECT_EQ(memcmp(grav_worker_maps.prev_mass, grav_worker_maps.mass, map_bytes), 0);
    }
}

TEST_F(GravitySolver, SolverCanBeFreedAndRebuilt)
{
    put_mass(76, 48, 1);
    grav_compute_field();
    EXPECT_EQ(grav_fft_ready, 1);
    float before = field_x(86, 48);
    grav_free_fft();
    EXPECT_EQ(grav_fft_ready, 0);
    // Freeing twice in a row must be harmless.
    grav_free_fft();
    // The masses have not changed, so without this the solver would skip the work and the old
    // field would pass the comparison below.
    memset(grav_worker_maps.prev_mass, 0, map_bytes);
    grav_compute_field();
    EXPECT_EQ(grav_fft_ready, 1);
    EXPECT_EQ(field_x(86, 48), before);
    grav_free_fft();
}

} // namespace
