// Shared fixture of the burning elements' tests: a fresh grid, particles
// placed unchecked, and an update call at the particle's own pixel.
#ifndef GROVIX_TESTS_ELEMENTS_BURNING_FIXTURE_H
#define GROVIX_TESTS_ELEMENTS_BURNING_FIXTURE_H

#include <gtest/gtest.h>

#include <stdlib.h>

#include "elements/burning.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

class BurningTest : public testing::Test {
protected:
    void SetUp() override
    {
        srand(1);
        sim_reset();
        legacyEnable = 0;
    }
    void TearDown() override { legacyEnable = 0; }

    static int place(int x, int y, int t)
    {
        int i = sim_create_particle(create_unchecked, x, y, t);
        EXPECT_GE(i, 0) << "placing " << t << " at " << x << "," << y;
        return i;
    }
    static int elem_at(int x, int y) { return map_elem(particle_map[y][x]); }
    static particle &at(int x, int y) { return parts[map_index(particle_map[y][x])]; }
    static float &pressure_at(int x, int y) { return pressure_map[y / cell_size][x / cell_size]; }
    static int run(update_func_t f, int i, int empty = 8, int unlike = 8)
    {
        return f(i, sim_round(parts[i].x), sim_round(parts[i].y), empty, unlike);
    }
    // Particles of element t on the grid.
    static int count(int t)
    {
        int n = 0;
        for (int k = 0; k < max_parts; k++)
            n += parts[k].type == t;
        return n;
    }
};

#endif
