// Scripted behaviour slots shared with the simulation.
#include "script/script_state.h"

#include <stddef.h>

int32_t script_update_modes[181];
int32_t script_update_refs[181];
int32_t script_graphics_refs[181];
uint32_t script_loop_timer;
script_update_impl_t script_update_impl = NULL;
script_graphics_impl_t script_graphics_impl = NULL;
