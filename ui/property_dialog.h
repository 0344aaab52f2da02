// The property tool dialog.
#ifndef GROVIX_UI_PROPERTY_DIALOG_H
#define GROVIX_UI_PROPERTY_DIALOG_H

#include <stdint.h>

enum { prop_entry_count = 12 };

// Picks the particle field and value the PROP tool writes.
void ui_show_property_dialog(uint32_t *frame);

// Reads the value text for entry k of the dialog's list ("type" .. "flags")
// into 4 bytes (one for the byte formats) of *value. 1 when it parsed; 0
// with the reason for the error box in *error.
int ui_parse_property_value(int entry, const char *text, uint8_t value[4], const char **error);

#endif
