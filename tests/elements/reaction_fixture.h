// Shared fixture of the energy, explosive and fusion elements' tests: the
// element behaviours installed, a fresh grid with no gravity field or
// masses, particles placed unchecked, and a check that the store and both
// pixel maps agree.
#ifndef GROVIX_TESTS_ELEMENTS_REACTION_FIXTURE_H
#define GROVIX_TESTS_ELEMENTS_REACTION_FIXTURE_H

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "app/app_state.h"
#include "elements/element_functions.h"
#include "sim/gravity/gravity.h"
#include "sim/movement_rules.h"
#include "tests/elements/grid_fixture.h"

class ReactionTest : public GridTest {
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        srand(1);
        sand_effect = 0;
        paused = 0;
        legacyEnable = 0;
        gravityMode = 0;
        edgeloop = 0;
        memcpy(saved_elements, element_table, sizeof(saved_elements));
        elem_install_functions();
        grav_alloc_maps();
        sim_build_move_table();
        reset();
    }
    void TearDown() override
    {
        memcpy(element_table, saved_elements, sizeof(saved_elements));
        sim_build_move_table();
        GridTest::TearDown();
    }

    // A fresh grid; the mass map, which sim_reset keeps, is cleared too.
    static void reset()
    {
        sim_reset();
        if (grav_mass_map)
            memset(grav_mass_map, 0, sizeof(float) * cell_cols * cell_rows);
    }
    // Removes every particle, keeping the maps and fields: cheaper than a
    // reset between the trials of a loop.
    static void remove_all()
    {
        for (int k = 0; k <= last_index; k++)
            sim_kill_particle(k);
    }
    static int energy_at(int x, int y) { return map_elem(energy_map[y][x]); }
    static float &mass_at(int x, int y)
    {
        return grav_mass_map[(y / cell_size) * cell_cols + x / cell_size];
    }
    // Live particles of element t; none lies above last_index, so the scan
    // stops there.
    static int count(int t)
    {
        int n = 0;
        for (int k = 0; k <= last_index; k++)
            n += parts[k].type == t;
        return n;
    }
    static float speed(int i) { return hypotf(parts[i].vx, parts[i].vy); }

    // Every map word names a live particle of its element standing on that
    // pixel, in the map its element belongs to; the free list holds only
    // free slots, once each; no live particle lies above last_index.
    static void expect_store_consistent()
    {
        for (int y = 0; y < grid_height; y++)
            for (int x = 0; x < grid_width; x++)
                for (int energy = 0; energy < 2; energy++) {
                    int32_t w = energy ? energy_map[y][x] : particle_map[y][x];
                    if (!map_elem(w))
                        continue;
                    int j = map_index(w);
                    ASSERT_LT(j, max_parts) << x << "," << y;
                    const particle &p = parts[j];
                    ASSERT_EQ(p.type, map_elem(w)) << "stale word at " << x << "," << y;
                    EXPECT_EQ(elem_has(p.type, prop_energy), energy) << x << "," << y;
                    EXPECT_EQ(sim_round(p.x), x);
                    EXPECT_EQ(sim_round(p.y), y);
                }
        std::vector<char> seen(max_parts, 0);
        int steps = 0;
        for (int s = free_head; s != -1; s = parts[s].life) {
            ASSERT_GE(s, 0);
            ASSERT_LT(s, max_parts);
            ASSERT_EQ(parts[s].type, 0) << "live slot " << s << " in the free list";
            ASSERT_FALSE(seen[s]) << "slot " << s << " twice in the free list";
            seen[s] = 1;
            ASSERT_LE(++steps, max_parts);
        }
        for (int k = last_index + 1; k < max_parts; k++)
            ASSERT_EQ(parts[k].type, 0) << "live slot " << k << " above last_index";
        for (int k = 0; k < max_parts; k++)
            ASSERT_EQ(part_types[k], sim_type_byte(parts[k].type)) << "type byte of slot " << k;
    }

    element_props saved_elements[element_count];
};

#endif
