// Keyboard shortcuts of the main screen: one fixed table, run once per frame
// on the key the scripts let through (input_state.key_down, key_up and
// modifiers). A key acts only on its own rows; a row that opens a dialog is
// the last to act in that frame.
#ifndef GROVIX_APP_SHORTCUTS_H
#define GROVIX_APP_SHORTCUTS_H

// The left tool in use before "b" switched to the decoration brush; "b"
// again gives it back. 1 (DUST) at start.
extern int deco_saved_tool;

// Acts on this frame's key; 1 when a quit was confirmed.
int app_handle_shortcuts(void);

// Ctrl+z: copies the undo copies back over the particles, the pixel map and
// the cell maps. A frames buffer in the copy is kept only while the same
// slot still owns it; buffers the restored records no longer name are freed.
void app_undo(void);

#endif
