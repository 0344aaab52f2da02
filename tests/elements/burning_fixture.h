// Shared fixture of the burning elements' tests: a fresh grid, particles
// placed unchecked, and an update call at the particle's own pixel.
#ifndef GROVIX_TESTS_ELEMENTS_BURNING_FIXTURE_H
#define GROVIX_TESTS_ELEMENTS_BURNING_FIXTURE_H

#include <stdlib.h>

#include "elements/burning.h"
#include "tests/elements/grid_fixture.h"

class BurningTest : public GridTest {
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        srand(1);
        sim_reset();
        legacyEnable = 0;
    }
};

#endif
