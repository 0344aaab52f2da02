// Selection, copy, paste and zoom placement: the frame loop's steps and the
// operations the keys start.
//
// Selection: none -> (app_begin_selection) choosing the first corner ->
// (left press) dragging -> (release) a stamp, copy or cut, or cancelled ->
// none; a right press while choosing cancels, and every end sets the action
// back to a stamp. Paste: none -> (app_begin_paste) the data follows the
// mouse over its preview -> (left release) merged into the simulation, or
// (right release) dropped. A paste is served before a selection, so a
// selection started while pasting waits for the paste to end. Zoom: hidden
// -> (zoom_select set) following the mouse -> (click) fixed.
#ifndef GROVIX_APP_SELECTION_H
#define GROVIX_APP_SELECTION_H

#include <stdint.h>

#include "base/util.h"

enum {
    select_stamp = 0, // what a finished selection does
    select_copy = 1,
    select_cut = 2,
};

extern int zoom_select;  // 0 off, 1 while the zoom key is held, 2 until a click
extern int select_state; // 0 none, 1 choosing the first corner, 2 dragging
extern int select_action;
extern int select_x, select_y, select_w, select_h; // first corner and signed size
extern int paste_active; // a stamp or copied area follows the mouse

// The copied area in the save format, held until the next copy or cut.
extern int clipboard_save_ready;
extern uint8_t *clipboard_save_data;
extern int clipboard_save_size;

// The data being pasted and its preview; owned by the paste.
extern uint8_t *paste_data;
extern int paste_size;
extern uint32_t *paste_preview;
extern int paste_w, paste_h;

// Follows the zoom keys and the mouse with the zoom window.
void app_update_zoom_state(void);
// A paste, a selection or the zoom placement; 1 when one took the mouse.
int app_handle_area_actions(void);
// The zoom window, while it is shown.
void app_draw_zoom_window(void);

// Starts choosing a rectangle for select_action.
void app_begin_selection(void);
// Takes ownership of save data and starts pasting it, replacing a paste in
// progress; 0 (data released, nothing pasted) when no preview can be made.
int app_begin_paste(uint8_t *data, int size);
// Pastes a copy of the copied area; 0 when none is held or it cannot be shown.
int app_paste_clipboard(void);
// Pastes stamp i of the library, moving it to the front; 0 when it cannot
// be read or shown. A paste in progress is the caller's to drop first.
int app_paste_stamp(int i);
// Ends a paste in progress without placing it.
void app_drop_paste(void);
// Turns, mirrors or moves the pasted data; 0 (the paste unchanged) when the
// transform gives no new data.
int app_transform_paste(mat2 m, vec2 t);

#endif
