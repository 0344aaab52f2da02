// Per-element scripted behaviour slots that the particle pass and renderer read.
#ifndef GROVIX_SCRIPT_SCRIPT_STATE_H
#define GROVIX_SCRIPT_SCRIPT_STATE_H

#include <stdint.h>

// 0 none, 1 after the built-in behaviour, 2 instead of it.
extern int32_t script_update_modes[181];
extern int32_t script_update_refs[181];
extern int32_t script_graphics_refs[181];

// Runs element t's scripted update for particle i; 0 when t has none, else
// 1 when the function returned true.
int script_call_element_update(int t, int i, int x, int y, int empty_neighbours, int unlike_neighbours);
// Runs element t's scripted graphics function over the nine outputs, each
// keeping its value when the script gives none; returns the cache flag.
int script_call_element_graphics(int t, int i, int *pixel_mode, int *cola, int *colr, int *colg,
                                 int *colb, int *firea, int *firer, int *fireg, int *fireb);

#endif
