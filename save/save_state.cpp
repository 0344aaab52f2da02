// Save-codec state shared with the simulation and the preferences.
#include "save/save_state.h"

int loaded_mod_version = 12;
int save_mode = 3;
int save_version = 83;
