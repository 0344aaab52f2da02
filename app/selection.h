// Selection, copy, paste and zoom placement: the frame loop's steps.
#ifndef GROVIX_APP_SELECTION_H
#define GROVIX_APP_SELECTION_H

extern int zoom_select;  // 0 off, 1 while the zoom key is held, 2 until a click
extern int select_state; // 0 none, 1 choosing the first corner, 2 dragging
extern int paste_active; // a stamp or copied area follows the mouse

// Follows the zoom keys and the mouse with the zoom window.
void app_update_zoom_state(void);
// A paste, a selection or the zoom placement; 1 when one took the mouse.
int app_handle_area_actions(void);
// The zoom window and the selection or paste outline.
void app_draw_zoom_window(void);

#endif
