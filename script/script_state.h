// Per-element scripted behaviour slots that the particle pass and renderer read.
//
// The engine is built without an interpreter: its entry points answer 0
// until the script host installs the interpreter's implementations below.
#ifndef GROVIX_SCRIPT_SCRIPT_STATE_H
#define GROVIX_SCRIPT_SCRIPT_STATE_H

#include <stdint.h>

// 0 none, 1 after the built-in behaviour, 2 instead of it.
extern int32_t script_update_modes[181];
// Interpreter registry references, 0 = none.
extern int32_t script_update_refs[181];
extern int32_t script_graphics_refs[181];

// SDL tick count at which the current call into the interpreter began; the
// event pump restarts it on every poll so time in a dialog never counts.
extern uint32_t script_loop_timer;

// Runs element t's scripted update for particle i; 0 when t has none, else
// 1 when the function returned true or removed or replaced particle i.
int script_call_element_update(int t, int i, int x, int y, int empty_neighbours, int unlike_neighbours);
// Runs element t's scripted graphics function over the nine outputs, each
// keeping its value when the script gives none; returns the cache flag.
int script_call_element_graphics(int t, int i, int *pixel_mode, int *cola, int *colr, int *colg,
                                 int *colb, int *firea, int *firer, int *fireg, int *fireb);

// The interpreter's implementations, set by script_init; null without one.
// They are only reached for an element 1..180 whose reference is set.
typedef int (*script_update_impl_t)(int t, int i, int x, int y, int empty_neighbours,
                                    int unlike_neighbours);
typedef int (*script_graphics_impl_t)(int t, int i, int *pixel_mode, int *cola, int *colr,
                                      int *colg, int *colb, int *firea, int *firer, int *fireg,
                                      int *fireb);
extern script_update_impl_t script_update_impl;
extern script_graphics_impl_t script_graphics_impl;

#endif
