// Scripted behaviour slots shared with the simulation.
#include "script/script_state.h"

int32_t script_update_modes[181];
int32_t script_update_refs[181];
int32_t script_graphics_refs[181];
