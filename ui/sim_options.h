// The simulation options dialog: heat, ambient heat, Newtonian gravity, water
// equalisation, the air and gravity modes, and the window and edge settings.
#ifndef GROVIX_UI_SIM_OPTIONS_H
#define GROVIX_UI_SIM_OPTIONS_H

#include <stdint.h>

// Modal. Edits copies of the settings and applies all of them however it
// closes (OK, Enter, Escape or quit); there is no cancel.
void ui_show_simulation_options(uint32_t *frame);

#endif
