// Gravity maps: allocation and bilinear resampling.
#include <gtest/gtest.h>

#include <vector>

#include "sim/gravity/gravity.h"
#include "sim/sim_state.h"

namespace {

// Checks that the gravity maps are separate buffers which a second grav_alloc_maps call leaves in
// place, and that grav_resample_map gives the expected samples when copying, enlarging and
// halving.
TEST(GravityMaps, AllocatesTenZeroedMapsOnce)
{
    // Zero-filling shows only in a process that has not allocated them yet.
    bool fresh = grav_mask == nullptr;
    grav_alloc_maps();
    const float *floats[] = {grav_mass_map, grav_x_map, grav_y_map, grav_magnitude_map,
                             grav_worker_maps.prev_mass, grav_worker_maps.mass,
                             grav_worker_maps.x, grav_worker_maps.y, grav_worker_maps.magnitude};
    for (int i = 0; i < 9; i++) {
        ASSERT_NE(floats[i], nullptr) << i;
        // Comparing each pointer with the earlier ones catches two names sharing one buffer.
        for (int j = 0; j < i; j++)
            EXPECT_NE(floats[i], floats[j]) << i << " " << j;
        for (int k = 0; fresh && k < cell_rows * cell_cols; k++)
            ASSERT_EQ(floats[i][k], 0.0f) << i << " " << k;
    }
    ASSERT_NE(grav_mask, nullptr);
    for (int k = 0; fresh && k < cell_rows * cell_cols; k++)
        ASSERT_EQ(grav_mask[k], 0u);

    // The marker must survive the second call, which rules out clearing as well as reallocating.
    grav_x_map[5] = 1.0f;
    float *x_map = grav_x_map;
    grav_alloc_maps();
    EXPECT_EQ(grav_x_map, x_map);
    EXPECT_EQ(grav_x_map[5], 1.0f);
}

TEST(GravityMaps, ResampleInterpolatesBilinearly)
{
    // Sizes are width, then height. Going from 2 to 4 columns samples at 0, 0.5, 1 and 1.5; the
    // last has no right neighbour, so {0, 1} gives 0, 0.5, 1, 1.
    struct {
        const char *what;
        int sw, sh;
        std::vector<float> src;
        int dw, dh;
        std::vector<float> expected;
    } cases[] = {
        {"same size copies", 3, 2, {1, 2, 3, 4, 5, 6}, 3, 2, {1, 2, 3, 4, 5, 6}},
        {"row doubled, last column held", 2, 1, {0, 1}, 4, 1, {0, 0.5f, 1, 1}},
        {"2 x 2 to 4 x 4", 2, 2, {0, 1, 2, 3}, 4, 4,
         {0, 0.5f, 1, 1, 1, 1.5f, 2, 2, 2, 2.5f, 3, 3, 2, 2.5f, 3, 3}},
        {"halved takes every other sample", 4, 2, {1, 2, 3, 4, 5, 6, 7, 8}, 2, 1, {1, 3}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // No case expects -1, so a sample left unwritten fails.
        std::vector<float> dst(c.dw * c.dh, -1.0f);
        grav_resample_map(c.src.data(), dst.data(), c.sw, c.sh, c.dw, c.dh);
        for (size_t k = 0; k < dst.size(); k++)
            EXPECT_FLOAT_EQ(dst[k], c.expected[k]) << k;
    }
}

} // namespace
