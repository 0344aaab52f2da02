// Base of the element test fixtures: particles placed unchecked, the map
// lookups, update calls at the particle's own pixel, whole frames, counts,
// and the global settings a test may change put back when it ends. A
// fixture that overrides SetUp or TearDown calls these first (last).
#ifndef GROVIX_TESTS_ELEMENTS_GRID_FIXTURE_H
#define GROVIX_TESTS_ELEMENTS_GRID_FIXTURE_H

#include <gtest/gtest.h>

#include <stdlib.h>

#include "app/app_state.h"
#include "elements/element_functions.h"
#include "sim/element_table.h"
#include "sim/frame_update.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

class GridTest : public testing::Test {
protected:
    void SetUp() override
    {
        saved.legacy = legacyEnable;
        saved.aheat = aheat_enable;
        saved.gravity = gravityMode;
        saved.paused = paused;
        saved.step_once = step_once;
        saved.edgeloop = edgeloop;
        saved.rotation = msrotation;
        saved.sand_effect = sand_effect;
        saved.vine_mode = vine_mode;
    }
    void TearDown() override
    {
        legacyEnable = saved.legacy;
        aheat_enable = saved.aheat;
        gravityMode = saved.gravity;
        paused = saved.paused;
        step_once = saved.step_once;
        edgeloop = saved.edgeloop;
        msrotation = saved.rotation;
        sand_effect = saved.sand_effect;
        vine_mode = saved.vine_mode;
    }

    // An empty grid with every element's functions and the movement table
    // installed, and the random sequence started afresh.
    static void fresh_installed_grid()
    {
        elem_install_functions();
        sim_build_move_table();
        srand(1);
        sim_reset();
    }
    static int place(int x, int y, int t)
    {
        int i = sim_create_particle(create_unchecked, x, y, t);
        EXPECT_GE(i, 0) << "placing " << t << " at " << x << "," << y;
        return i;
    }
    // A filled rectangle of element t, columns x0..x1 and rows y0..y1.
    static void fill(int x0, int y0, int x1, int y1, int t)
    {
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++)
                place(x, y, t);
    }
    static int elem_at(int x, int y) { return map_elem(particle_map[y][x]); }
    static particle &at(int x, int y) { return parts[map_index(particle_map[y][x])]; }
    static float &pressure_at(int x, int y) { return pressure_map[y / cell_size][x / cell_size]; }
    static int run(update_func_t f, int i, int empty = 8, int unlike = 8)
    {
        return f(i, sim_round(parts[i].x), sim_round(parts[i].y), empty, unlike);
    }
    static void frames(int n)
    {
        for (int k = 0; k < n; k++)
            sim_update_frame();
    }
    static void step(int n = 1) { frames(n); }
    // Particles of element t on the grid.
    static int count(int t)
    {
        int n = 0;
        for (int k = 0; k < max_parts; k++)
            n += parts[k].type == t;
        return n;
    }

private:
    struct {
        int32_t legacy, aheat, gravity, paused, step_once, rotation;
        uint8_t edgeloop;
        int sand_effect, vine_mode;
    } saved = {};
};

#endif
