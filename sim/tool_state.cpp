// Shell settings the engine reads, all 0 at start-up.
#include "sim/tool_state.h"

int brush_shape;
int replace_mode;
int sand_effect;
int sand_tint[3];
int vine_mode;
