// Save-reader state shared with the simulation.
#include "save/save_state.h"

int loaded_mod_version = 12;
