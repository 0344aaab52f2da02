// Shared fixture of element behaviour tests: a fresh grid, particles placed
// unchecked, update calls at the particle's own pixel, and whole frames run
// with the installed element functions.
#ifndef GROVIX_TESTS_ELEMENTS_ELEMENT_GRID_FIXTURE_H
#define GROVIX_TESTS_ELEMENTS_ELEMENT_GRID_FIXTURE_H

#include <stdlib.h>

#include "app/app_state.h"
#include "elements/element_functions.h"
#include "sim/movement_rules.h"
#include "tests/elements/grid_fixture.h"

class ElementGridTest : public GridTest {
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        srand(1);
        elem_install_functions();
        sim_build_move_table();
        sim_reset();
        legacyEnable = 0;
        vine_mode = 0;
    }
};

#endif
