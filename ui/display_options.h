// The display options pop-up: render-mode presets, display options and the
// colour mode, over a live (not stepped) picture of the simulation.
#ifndef GROVIX_UI_DISPLAY_OPTIONS_H
#define GROVIX_UI_DISPLAY_OPTIONS_H

#include <stdint.h>

// Modal; (a, b) is the pop-up's bottom-right corner. Every change replaces
// the mode lists and masks at once; closing undoes nothing.
void ui_show_display_options(uint32_t *frame, int a, int b);

#endif
