// Shared fixture of the spark-driven devices' tests: a fresh grid with the
// element functions installed, particles placed unchecked, and sparks made
// in place with a chosen life.
#ifndef GROVIX_TESTS_ELEMENTS_DEVICE_FIXTURE_H
#define GROVIX_TESTS_ELEMENTS_DEVICE_FIXTURE_H

#include <gtest/gtest.h>

#include <stdlib.h>

#include "elements/element_functions.h"
#include "elements/ray_devices.h"
#include "elements/side_tables.h"
#include "sim/element_table.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

class DeviceTest : public testing::Test {
protected:
    void SetUp() override
    {
        elem_install_functions();
        sim_build_move_table();
        srand(1);
        sim_reset();
    }
    void TearDown() override { sim_reset(); }

    static int place(int x, int y, int t)
    {
        int i = sim_create_particle(create_unchecked, x, y, t);
        EXPECT_GE(i, 0) << "placing " << t << " at " << x << "," << y;
        return i;
    }
    // A spark standing in `conductor` at (x, y).
    static int spark(int x, int y, int conductor, int life)
    {
        int i = place(x, y, conductor);
        parts[i].type = EL_SPRK;
        parts[i].ctype = conductor;
        parts[i].life = life;
        particle_map[y][x] = map_word(i, EL_SPRK);
        return i;
    }
    static int elem_at(int x, int y) { return map_elem(particle_map[y][x]); }
    static particle &at(int x, int y) { return parts[map_index(particle_map[y][x])]; }
    static int run(update_func_t f, int i)
    {
        return f(i, sim_round(parts[i].x), sim_round(parts[i].y), 8, 8);
    }
    static int count(int t)
    {
        int n = 0;
        for (int k = 0; k < max_parts; k++)
            n += parts[k].type == t;
        return n;
    }
};

#endif
