// Installs the element functions for a test and puts back what the element
// table held before, so that the engine tests run after it in the same
// process still see the table they expect.
#ifndef GROVIX_TESTS_SIM_INSTALLED_FUNCTIONS_H
#define GROVIX_TESTS_SIM_INSTALLED_FUNCTIONS_H

#include "elements/element_functions.h"
#include "sim/element_table.h"

struct installed_functions {
    update_func_t update[element_count];
    graphics_func_t graphics[element_count];

    void install()
    {
        for (int t = 0; t < element_count; t++) {
            update[t] = element_table[t].update_func;
            graphics[t] = element_table[t].graphics_func;
        }
        elem_install_functions();
    }
    void restore()
    {
        for (int t = 0; t < element_count; t++) {
            element_table[t].update_func = update[t];
            element_table[t].graphics_func = graphics[t];
        }
    }
};

#endif
