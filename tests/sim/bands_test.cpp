// Banded passes: the row split, the workers, and the air and ambient-heat
// steps giving bit for bit the fields of one scan whatever the band count.
#include <gtest/gtest.h>

#include <pthread.h>
#include <stdlib.h>
#include <string.h>

#include "sim/air/air.h"
#include "sim/bands.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"

namespace {

// Each band must start where the one before ended and the last must end at the row count, so no
// row is skipped or done twice. Sizes may differ by one: 7 rows in 3 bands give sizes of 2 and 3,
// and 1 row in 2 bands leaves one band empty.
TEST(Bands, RowsSplitInOrderWithoutGapsAndNearlyEvenly)
{
    const int row_counts[] = {1, 7, 96, 388};
    for (int rows : row_counts)
        for (int n = 1; n <= sim_bands_max; n++) {
            // The extremes start at the opposite ends, so the first band replaces both.
            int next = 0, smallest = rows, largest = 0;
            for (int b = 0; b < n; b++) {
                int first, end;
                sim_band_rows(b, n, rows, &first, &end);
                EXPECT_EQ(first, next) << rows << " rows, band " << b << " of " << n;
                next = end;
                smallest = end - first < smallest ? end - first : smallest;
                largest = end - first > largest ? end - first : largest;
            }
            EXPECT_EQ(next, rows) << rows << " rows in " << n;
            EXPECT_LE(largest - smallest, 1) << rows << " rows in " << n;
        }
}

// What one sim_run_bands call did. The calls and thread arrays are indexed by band, so no two
// bands write the same element.
struct band_record {
    int calls[sim_bands_max];
    pthread_t thread[sim_bands_max];
    int bands_seen;
};

void record_band(void *arg, int band, int bands)
{
    band_record *r = (band_record *)arg;
    r->calls[band]++;
    r->thread[band] = pthread_self();
    r->bands_seen = bands;
}

TEST(Bands, EveryBandRunsOnceOnThreadsKeptBetweenCalls)
{
    // The count grows and then drops to 2, so the last round shows that band 1 still has the
    // thread it was first given.
    const int counts[] = {1, 3, sim_bands_max, 2};
    pthread_t first_thread[sim_bands_max];
    // Bands from 1 up to known - 1 have their thread on record. A band at or above it is seen for
    // the first time and is recorded instead of compared with an unset entry.
    int known = 0;
    for (int n : counts) {
        sim_set_band_count(n);
        for (int call = 0; call < 20; call++) {
            // A zeroed record for every call, so a count of 1 means once in this call. It lives on
            // the stack and is read right after the call, which relies on sim_run_bands returning
            // only when all bands are done.
            band_record r = {};
            sim_run_bands(record_band, &r);
            ASSERT_EQ(r.bands_seen, n);
            // Goes over the full table, so a band run beyond the count shows up too.
            for (int b = 0; b < sim_bands_max; b++)
                ASSERT_EQ(r.calls[b], b < n ? 1 : 0) << "band " << b << " of " << n;
            EXPECT_TRUE(pthread_equal(r.thread[0], pthread_self())) << "band 0 runs on the caller";
            for (int b = 1; b < n; b++) {
                EXPECT_FALSE(pthread_equal(r.thread[b], pthread_self()));
                if (b >= known) {
                    first_thread[b] = r.thread[b];
                    known = b + 1;
                }
                EXPECT_TRUE(pthread_equal(r.thread[b], first_thread[b])) << "band " << b << " kept its thread";
            }
        }
    }
    sim_set_band_count(0);
    EXPECT_EQ(sim_band_count(), 1) << "counts below 1 run in one piece";
    sim_set_band_count(99);
    EXPECT_EQ(sim_band_count(), sim_bands_max);
}

// A copy of the four fields the steps change: take saves the global grids and put writes them
// back. Walls, fan speeds and block maps are not included, so a run restarted with put relies on
// those staying as fill_rough_air left them.
struct air_fields {
    float p[cell_rows][cell_cols], vx[cell_rows][cell_cols], vy[cell_rows][cell_cols], h[cell_rows][cell_cols];
    void take()
    {
        memcpy(p, pressure_map, sizeof p);
        memcpy(vx, velocity_x_map, sizeof vx);
        memcpy(vy, velocity_y_map, sizeof vy);
        memcpy(h, aheat_map, sizeof h);
    }
    void put() const
    {
        memcpy(pressure_map, p, sizeof p);
        memcpy(velocity_x_map, vx, sizeof vx);
        memcpy(velocity_y_map, vy, sizeof vy);
        memcpy(aheat_map, h, sizeof h);
    }
    // Compares bits, not values, so even 0.0 against -0.0 counts as a difference.
    bool operator==(const air_fields &o) const
    {
        return !memcmp(p, o.p, sizeof p) && !memcmp(vx, o.vx, sizeof vx) && !memcmp(vy, o.vy, sizeof vy) &&
               !memcmp(h, o.h, sizeof h);
    }
};

// Rough fields with walls across band edges and warm air under cold, so
// the rise writes velocity y on most rows.
void fill_rough_air(void)
{
    // The fixed seed makes a second call write the same fields and put the fans on the same cells.
    srand(7);
    for (int y = 0; y < cell_rows; y++)
        for (int x = 0; x < cell_cols; x++) {
            pressure_map[y][x] = (float)(rand() % 2000 - 1000) * 0.05f;
            velocity_x_map[y][x] = (float)(rand() % 2000 - 1000) * 0.004f;
            velocity_y_map[y][x] = (float)(rand() % 2000 - 1000) * 0.004f;
            // Rows above 48 get 200 to 500 degrees and the rest up to 3200.
            aheat_map[y][x] = 200.0f + (float)(rand() % 3000) * (y < 48 ? 0.1f : 1.0f);
            int wall = rand() % 13 == 0;
            air_block_map[y][x] = (uint8_t)wall;
            // Every cell that blocks air also blocks heat, and about one in 17 of the others
            // blocks heat alone.
            heat_block_map[y][x] = (uint8_t)(wall || rand() % 17 == 0);
            if (rand() % 29 == 0) {
                wall_map[y][x] = WL_FAN;
                fan_vx_map[y][x] = 0.3f;
                fan_vy_map[y][x] = -0.2f;
            }
        }
}

TEST(Bands, AirAndAmbientHeatGiveTheFieldsOfOneScan)
{
    static air_fields start, one, banded;
    const int counts[] = {2, 3, 4, 5, 7, sim_bands_max};
    const int gravity_modes[] = {0, 1};
    sim_reset();
    air_init_kernel();
    airMode = 0;
    outside_temp = 295.15f;
    for (int gm : gravity_modes) {
        gravityMode = gm;
        fill_rough_air();
        start.take();
        // The run with one band is the reference for all other counts.
        sim_set_band_count(1);
        for (int k = 0; k < 6; k++) {
            air_step();
            air_step_ambient_heat();
        }
        one.take();
        for (int n : counts) {
            start.put();
            sim_set_band_count(n);
            // Six rounds feed each step's result into the next, so a stale row read at a band edge
            // has time to show.
            for (int k = 0; k < 6; k++) {
                air_step();
                air_step_ambient_heat();
            }
            banded.take();
            EXPECT_TRUE(banded == one) << n << " bands, gravity mode " << gm;
        }
    }
    // This test has no fixture, so it puts the shared mode and maps back itself.
    gravityMode = 0;
    sim_reset();
    memset(air_block_map, 0, sizeof air_block_map);
    memset(heat_block_map, 0, sizeof heat_block_map);
}

} // namespace
