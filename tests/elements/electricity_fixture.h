// Shared fixture of the electricity tests: a fresh grid with every element's
// functions installed, particles placed unchecked, sparks made by hand, and
// whole frames stepped through the particle pass.
#ifndef GROVIX_TESTS_ELEMENTS_ELECTRICITY_FIXTURE_H
#define GROVIX_TESTS_ELEMENTS_ELECTRICITY_FIXTURE_H

#include <gtest/gtest.h>

#include <stdlib.h>

#include "elements/electricity.h"
#include "elements/element_functions.h"
#include "elements/side_tables.h"
#include "elements/spark.h"
#include "sim/element_table.h"
#include "sim/frame_update.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

class ElectricityTest : public testing::Test {
protected:
    void SetUp() override
    {
        saved_legacy = legacyEnable;
        saved_aheat = aheat_enable;
        saved_gravity = gravityMode;
        saved_paused = paused;
        elem_install_functions();
        srand(1);
        legacyEnable = 0;
        aheat_enable = 0;
        gravityMode = 1; // nothing falls: scenes stay where they are built
        paused = 0;
        wireless_activity = 0;
        sim_reset();
        sim_update_frame(); // settle the maps and counters
    }
    void TearDown() override
    {
        legacyEnable = saved_legacy;
        aheat_enable = saved_aheat;
        gravityMode = saved_gravity;
        paused = saved_paused;
        wireless_activity = 0;
        sim_reset();
    }

    static int place(int x, int y, int t)
    {
        int i = sim_create_particle(create_unchecked, x, y, t);
        EXPECT_GE(i, 0) << "placing " << t << " at " << x << "," << y;
        return i;
    }
    // A spark of `conductor` with the given life at (x, y).
    static int spark(int x, int y, int conductor, int life)
    {
        int i = place(x, y, conductor);
        sprk_ignite(i, x, y);
        parts[i].life = life;
        return i;
    }
    static int elem_at(int x, int y) { return map_elem(particle_map[y][x]); }
    static particle &at(int x, int y) { return parts[map_index(particle_map[y][x])]; }
    static float &pressure_at(int x, int y) { return pressure_map[y / cell_size][x / cell_size]; }
    static int run(update_func_t f, int i)
    {
        return f(i, sim_round(parts[i].x), sim_round(parts[i].y), 0, 0);
    }
    static void step(int frames = 1)
    {
        for (int k = 0; k < frames; k++)
            sim_update_frame();
    }
    static int count(int t)
    {
        int n = 0;
        for (int k = 0; k < max_parts; k++)
            n += parts[k].type == t;
        return n;
    }

private:
    int saved_legacy = 0, saved_aheat = 0, saved_gravity = 0, saved_paused = 0;
};

#endif
