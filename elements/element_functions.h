// Which update and graphics function each element uses.
#ifndef GROVIX_ELEMENTS_ELEMENT_FUNCTIONS_H
#define GROVIX_ELEMENTS_ELEMENT_FUNCTIONS_H

#include "sim/element_table.h"

struct element_functions {
    const char *name;          // the element's name, to check the row order
    update_func_t update;      // NULL: no behaviour of its own
    graphics_func_t graphics;  // NULL: elem_default_graphics
};

// One row per element id (ORDER ELEM).
extern const element_functions element_function_table[element_count];

// Writes update_func and graphics_func of every element_table row. Run at
// start-up before the start-up copies of the tables are taken.
void elem_install_functions(void);

#endif
