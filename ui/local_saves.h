// Saves on disk: the save-to-disk dialog and the browser of the "Saves"
// folder. Both keep current_save in step with the file.
#ifndef GROVIX_UI_LOCAL_SAVES_H
#define GROVIX_UI_LOCAL_SAVES_H

#include <stdint.h>

// Writes the whole simulation to "Saves/<name>.cgs" under a name the player
// types. Returns 0.
int ui_show_save_to_disk_dialog(uint32_t *frame);
// The grid of saves and stamps in "Saves"; a press on one opens it in place
// of the simulation, its delete mark removes the file.
void ui_show_local_save_browser(uint32_t *frame);

// 1 when name may name a file in "Saves": not empty, not "." or "..", and
// without '/'.
int ui_valid_save_name(const char *name);
// Writes size bytes to path through a temporary file renamed over it; 1 only
// when every byte was written and the rename took place.
int ui_write_file_atomic(const char *path, const uint8_t *data, int size);

#endif
