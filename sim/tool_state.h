// Settings of the program shell that the drawing operations and element
// rules read. The shell's keys and the scripting layer write them; nothing
// here clears them on sim_reset.
#ifndef GROVIX_SIM_TOOL_STATE_H
#define GROVIX_SIM_TOOL_STATE_H

extern int brush_shape;  // 0 ellipse, 1 rectangle, 2 triangle
extern int replace_mode; // drawing replaces only the replace element
extern int sand_effect;  // new powders get a random decoration colour
extern int sand_tint[3]; // red, green, blue offsets added to that colour
extern int vine_mode;    // PLNT grows vines; read by plnt_update

#endif
