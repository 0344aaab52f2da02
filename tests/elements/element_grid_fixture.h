// Shared fixture of element behaviour tests: a fresh grid, particles placed
// unchecked, update calls at the particle's own pixel, and whole frames run
// with the installed element functions.
#ifndef GROVIX_TESTS_ELEMENTS_ELEMENT_GRID_FIXTURE_H
#define GROVIX_TESTS_ELEMENTS_ELEMENT_GRID_FIXTURE_H

#include "tests/elements/grid_fixture.h"

class ElementGridTest : public GridTest {
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        fresh_installed_grid();
        legacyEnable = 0;
        vine_mode = 0;
    }
};

#endif
