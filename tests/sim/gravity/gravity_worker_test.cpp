// Gravity worker: the hand-over of masses and field between the main thread
// and the worker, pausing, reset, shielding, and starting and stopping.
#include <gtest/gtest.h>

#include <dirent.h>
#include <math.h>
#include <string.h>
#include <time.h>

#include "sim/gravity/gravity.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"

namespace {

const int map_cells = cell_rows * cell_cols;

void sleep_ms(int ms)
{
    struct timespec ts = {0, ms * 1000000L};
    nanosleep(&ts, NULL);
}

// Waits until the worker has published a computation.
int wait_until_ready(void)
{
    for (int i = 0; i < 10000; i++) {
        pthread_mutex_lock(&grav_mutex);
        int ready = grav_ready;
        pthread_mutex_unlock(&grav_mutex);
        if (ready)
            return 1;
        sleep_ms(1);
    }
    return 0;
}

int count_threads(void)
{
    DIR *d = opendir("/proc/self/task");
    if (!d)
        return -1;
    int n = 0;
    while (struct dirent *e = readdir(d))
        n += e->d_name[0] != '.';
    closedir(d);
    return n;
}

int wait_for_threads(int n)
{
    for (int i = 0; i < 2000 && count_threads() != n; i++)
        sleep_ms(1);
    return count_threads();
}

int all_zero(const float *map)
{
    for (int k = 0; k < map_cells; k++)
        if (map[k] != 0)
            return 0;
    return 1;
}

class GravityWorker : public testing::Test {
protected:
    void SetUp() override
    {
        grav_alloc_maps();
        ASSERT_NE(grav_mask, nullptr);
        sim_reset();
        // The reset keeps deposited masses (only a hand-over clears them), and
        // with no worker running, masses an earlier test drew are still there.
        memset(grav_mass_map, 0, sizeof(float) * map_cells);
        paused = 0;
        step_once = 0;
    }

    void TearDown() override
    {
        grav_stop();
        paused = 0;
        step_once = 0;
    }

    static float at(const float *map, int x, int y) { return map[y * cell_cols + x]; }

    // One frame as the frame loop runs it: masses deposited, then the
    // hand-over once the worker is done with the previous one.
    static void frame(int x, int y, float m)
    {
        if (m != 0)
            grav_mass_map[y * cell_cols + x] = m;
        ASSERT_TRUE(wait_until_ready());
        grav_sync();
    }
};

TEST_F(GravityWorker, HandOverPublishesTheFieldAndKeepsItWhileMassesStay)
{
    grav_start();
    EXPECT_EQ(gravityEnable, 1);
    frame(76, 48, 1);
    EXPECT_TRUE(all_zero(grav_mass_map)) << "the frame's masses are gone after the hand-over";
    frame(76, 48, 1);
    EXPECT_NEAR(at(grav_x_map, 86, 48), -0.006673, 0.005 * 0.006673);
    EXPECT_NEAR(at(grav_y_map, 76, 58), -0.006673, 0.005 * 0.006673);
    EXPECT_NEAR(at(grav_magnitude_map, 86, 48), 0.006673, 0.005 * 0.006673);

    // The same masses again: nothing new is computed and the field stays put.
    float *published = grav_x_map;
    frame(76, 48, 1);
    frame(76, 48, 1);
    EXPECT_EQ(grav_x_map, published);
    EXPECT_NEAR(at(grav_x_map, 86, 48), -0.006673, 0.005 * 0.006673);

    // The masses go away: so does the field.
    frame(0, 0, 0);
    frame(0, 0, 0);
    EXPECT_TRUE(all_zero(grav_x_map));
    EXPECT_TRUE(all_zero(grav_y_map));
}

TEST_F(GravityWorker, PausedFramesHandNothingOverAndDiscardTheirMasses)
{
    grav_start();
    frame(76, 48, 1);
    frame(76, 48, 1);
    float before = at(grav_x_map, 86, 48);
    ASSERT_LT(before, 0);

    paused = 1;
    float *mass_map = grav_mass_map;
    for (int i = 0; i < 3; i++) {
        frame(20, 20, 5);
        EXPECT_EQ(grav_mass_map, mass_map) << "no hand-over while paused";
        EXPECT_TRUE(all_zero(grav_mass_map));
        EXPECT_EQ(at(grav_x_map, 86, 48), before);
    }

    step_once = 1;
    frame(20, 20, 5);
    EXPECT_NE(grav_mass_map, mass_map) << "a single step hands over";
}

TEST_F(GravityWorker, ResetMakesTheWorkerForgetItsMasses)
{
    grav_start();
    frame(76, 48, 1);
    frame(76, 48, 1);
    frame(76, 48, 1);
    ASSERT_LT(at(grav_x_map, 86, 48), 0);

    // The worker's last masses equal the ones coming next; without the
    // clear request it would see no change and the field would stay zero.
    sim_reset();
    EXPECT_TRUE(all_zero(grav_x_map));
    frame(76, 48, 1);
    frame(76, 48, 1);
    EXPECT_NEAR(at(grav_x_map, 86, 48), -0.006673, 0.005 * 0.006673);
}

TEST_F(GravityWorker, ClosedRingOfGravwallReadsZeroAfterHandOver)
{
    for (int i = 100; i <= 120; i++) {
        wall_map[30][i] = wall_map[50][i] = WL_GRAVWALL;
        wall_map[i - 70][100] = wall_map[i - 70][120] = WL_GRAVWALL;
    }
    grav_build_mask();
    grav_start();
    frame(76, 48, 1);
    frame(76, 48, 1);
    EXPECT_NEAR(at(grav_x_map, 86, 48), -0.006673, 0.005 * 0.006673) << "outside";
    EXPECT_LT(at(grav_x_map, 99, 40), 0) << "outside, next to the ring";
    struct {
        const char *what;
        int x, y;
    } shielded[] = {{"ring", 100, 40}, {"ring corner", 120, 50}, {"inside", 110, 40}, {"inside", 101, 31}};
    for (const auto &c : shielded) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(at(grav_x_map, c.x, c.y), 0.0f);
        EXPECT_EQ(at(grav_y_map, c.x, c.y), 0.0f);
        EXPECT_GT(at(grav_magnitude_map, c.x, c.y), 0.0f) << "the magnitude is not masked";
    }
}

TEST_F(GravityWorker, CallsWithoutAWorkerDoNothingHarmful)
{
    // The setting may say "on" without a thread (preferences, saves).
    gravityEnable = 1;
    grav_mass_map[7] = 3;
    grav_sync();
    EXPECT_EQ(grav_mass_map[7], 3) << "no hand-over without a worker";
    grav_stop();
    EXPECT_EQ(gravityEnable, 0);
    grav_cleanup();
    EXPECT_EQ(grav_running, 0);
}

TEST_F(GravityWorker, RepeatedStartsAndStopsKeepAtMostOneWorker)
{
    // One cycle first, so that helper threads a runtime starts with the first
    // thread are counted in the baseline.
    grav_start();
    ASSERT_TRUE(wait_until_ready());
    grav_stop();
    sleep_ms(100);
    int baseline = count_threads();

    for (int cycle = 0; cycle < 20; cycle++) {
        SCOPED_TRACE(cycle);
        grav_start();
        grav_start();
        EXPECT_EQ(grav_running, 1);
        EXPECT_EQ(gravityEnable, 1);
        EXPECT_EQ(count_threads(), baseline + 1);
        // Some cycles stop the worker in the middle of a computation, some
        // after a field has been published.
        for (int f = 0; f < cycle % 4; f++)
            frame(10 + cycle, 48, (float)(f + 1));
        grav_stop();
        EXPECT_EQ(grav_running, 0);
        EXPECT_EQ(gravityEnable, 0);
        EXPECT_TRUE(all_zero(grav_x_map));
        EXPECT_TRUE(all_zero(grav_y_map));
        EXPECT_TRUE(all_zero(grav_magnitude_map));
        EXPECT_EQ(wait_for_threads(baseline), baseline);
    }

    // The worker still works after all that.
    grav_start();
    frame(76, 48, 1);
    frame(76, 48, 1);
    EXPECT_NEAR(at(grav_x_map, 86, 48), -0.006673, 0.005 * 0.006673);
    grav_cleanup();
    EXPECT_EQ(grav_fft_ready, 0);
    EXPECT_TRUE(all_zero(grav_x_map));
}

} // namespace
