// Mouse input and drawing: the brush size, the scripts' mouse functions,
// strokes of the brush, lines, boxes, floods and sampling in the simulation
// area, the undo copy and the brush outline. The frame loop calls the four
// functions below in this order, each once per frame.
//
// A stroke: none -> (press) a free stroke, a pending line or a pending box
// -> (release) the line or box is drawn -> none. Floods and samples never
// start a stroke. The bar's buttons act only while stroke_button is 0.
#ifndef GROVIX_APP_MOUSE_INPUT_H
#define GROVIX_APP_MOUSE_INPUT_H

#include <stdint.h>

#include "sim/sim_state.h"

enum { mouse_left = 1, mouse_middle = 2, mouse_right = 4, brush_radius_limit = 1180 };

extern int brush_rx, brush_ry;         // brush radii, 0..1180
extern int mouse_x, mouse_y;           // this frame's mouse, then the simulation pixel under it
extern int mouse_buttons;              // after the scripts' mouse functions
extern int mouse_buttons_raw;          // as read
extern int mouse_buttons_prev;         // mouse_buttons_raw of the previous frame
extern int stroke_button;              // buttons that started the stroke, 0 none
extern int stroke_mode;                // 0 free strokes, 1 line pending, 2 box pending
extern int stroke_x, stroke_y;         // start of a pending line or box, else the last point
extern int line_end_x, line_end_y;     // end of the pending line as last shown

// The undo copies taken at the start of every free stroke (parts_undo is in
// app/startup.h); Ctrl+z copies them back.
extern int32_t particle_map_undo[grid_height][grid_width];
extern float velocity_x_undo[cell_rows][cell_cols];
extern float velocity_y_undo[cell_rows][cell_cols];
extern float pressure_undo[cell_rows][cell_cols];
extern float aheat_undo[cell_rows][cell_cols];
extern uint8_t wall_map_undo[cell_rows][cell_cols];
extern uint8_t elec_map_undo[cell_rows][cell_cols];

// Wheel, buttons and position, and the scripts' mouse functions.
void app_read_mouse(void);
// The mouse position through the zoom window; no buttons while a text box
// of the decoration editor has the keyboard.
void app_map_mouse_through_zoom(void);
// Strokes of the brush, lines, boxes, fills and sampling.
void app_handle_drawing(void);
// The brush outline; remembers where it was drawn (mouse_sim_x, mouse_sim_y).
void app_draw_brush_outline(void);

// Copies the particles, the pixel map and the cell maps into the undo copies.
void app_take_undo_copy(void);
// Adds (ax, ay) to the air velocity of the cell under every brush pixel
// around (px, py).
void app_add_wind(int px, int py, float ax, float ay);
// The left tool from the particle or decoration colour at (x, y).
void app_sample_at(int x, int y, int tool);

#endif
