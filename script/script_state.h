// Per-element scripted behaviour slots that the particle pass and renderer read.
#ifndef GROVIX_SCRIPT_SCRIPT_STATE_H
#define GROVIX_SCRIPT_SCRIPT_STATE_H

#include <stdint.h>

// 0 none, 1 after the built-in behaviour, 2 instead of it.
extern int32_t script_update_modes[181];
extern int32_t script_update_refs[181];
extern int32_t script_graphics_refs[181];

#endif
