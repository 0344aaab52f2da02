// Shared fixture of the electricity tests: a fresh grid with every element's
// functions installed, particles placed unchecked, sparks made by hand, and
// whole frames stepped through the particle pass.
#ifndef GROVIX_TESTS_ELEMENTS_ELECTRICITY_FIXTURE_H
#define GROVIX_TESTS_ELEMENTS_ELECTRICITY_FIXTURE_H

#include <stdlib.h>

#include "elements/electricity.h"
#include "elements/element_functions.h"
#include "elements/side_tables.h"
#include "elements/spark.h"
#include "tests/elements/grid_fixture.h"

class ElectricityTest : public GridTest {
protected:
    void SetUp() override
    {
        GridTest::SetUp();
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
        GridTest::TearDown();
        wireless_activity = 0;
        sim_reset();
    }

    // A spark of `conductor` with the given life at (x, y).
    static int spark(int x, int y, int conductor, int life)
    {
        int i = place(x, y, conductor);
        sprk_ignite(i, x, y);
        parts[i].life = life;
        return i;
    }
    // The update called as if no neighbour were empty or unlike.
    static int run(update_func_t f, int i) { return GridTest::run(f, i, 0, 0); }
};

#endif
