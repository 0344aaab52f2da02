// Shared fixture of the spark-driven devices' tests: a fresh grid with the
// element functions installed, particles placed unchecked, and sparks made
// in place with a chosen life.
#ifndef GROVIX_TESTS_ELEMENTS_DEVICE_FIXTURE_H
#define GROVIX_TESTS_ELEMENTS_DEVICE_FIXTURE_H

#include "elements/ray_devices.h"
#include "elements/side_tables.h"
#include "tests/elements/grid_fixture.h"

class DeviceTest : public GridTest {
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        fresh_installed_grid();
    }
    void TearDown() override
    {
        sim_reset();
        GridTest::TearDown();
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
};

#endif
