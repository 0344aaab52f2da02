// Pressure and temperature transitions, and latent heats, per element.
#ifndef GROVIX_SIM_TRANSITION_TABLE_H
#define GROVIX_SIM_TRANSITION_TABLE_H

#include <stdint.h>

#include "sim/element_table.h"

// Target values: an element id, 0 to remove the particle, or one of these.
enum {
    transition_none = -1,   // no transition
    transition_in_code = 181, // the target is decided by the heat rules
};

struct element_transition {
    float presLowValue;
    int32_t presLowType;
    float presHighValue;
    int32_t presHighType;
    float tempLowValue;     // kelvin
    int32_t tempLowType;
    float tempHighValue;    // kelvin
    int32_t tempHighType;
};

extern element_transition transition_table[element_count];
extern element_transition transition_table_copy[element_count];
// Energy absorbed or released on a change of state; read only by realistic heat.
extern const uint32_t latent_heat_table[element_count];

#endif
