// Program-shell settings that the simulation and drawing tools read.
#ifndef GROVIX_APP_APP_STATE_H
#define GROVIX_APP_APP_STATE_H

extern int brush_shape;             // 0 ellipse, 1 rectangle, 2 triangle
extern int replace_mode;
extern int sand_effect;
extern int sand_tint[3];
extern int vine_mode;
extern int hud_enable;              // draw the HUD, 1 at start

// Takes the start-up copies of the element and transition tables.
void app_copy_tables(void);

#endif
