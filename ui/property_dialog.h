// The property tool dialog.
#ifndef GROVIX_UI_PROPERTY_DIALOG_H
#define GROVIX_UI_PROPERTY_DIALOG_H

#include <stdint.h>

// Picks the particle field and value the PROP tool writes.
void ui_show_property_dialog(uint32_t *frame);

#endif
