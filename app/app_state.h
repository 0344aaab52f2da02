// Program-shell settings: the HUD, zoom and quit switches, and (from
// sim/tool_state.h) the drawing settings the engine reads.
#ifndef GROVIX_APP_APP_STATE_H
#define GROVIX_APP_APP_STATE_H

#include "sim/tool_state.h"

extern int hud_enable;              // draw the HUD, 1 at start
extern int debug_mode;              // preference "Debug mode": debug HUD, portal links
extern int grid_size;               // grid overlay step in cells, 0..9, 0 off
extern int fastquit;                // preference: closing the window quits without asking
// Simulation pixel where the frame loop last drew the brush outline.
extern int mouse_sim_x, mouse_sim_y;

// Zoom window: 0 hidden, 1 following the mouse, 2 fixed. The magnified
// square's top-left and side in simulation pixels, screen pixels per source
// pixel (256 / zoom_size), and the window's top-left on the screen.
extern int zoom_state;
extern int zoom_source_x, zoom_source_y;
extern int zoom_size, zoom_factor;
extern int zoom_window_x, zoom_window_y;

// Takes the start-up copies of the element and transition tables.
void app_copy_tables(void);

#endif
