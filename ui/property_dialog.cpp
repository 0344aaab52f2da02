// The property tool dialog. Not built yet: the PROP tool keeps its field.
#include "ui/property_dialog.h"

void ui_show_property_dialog(uint32_t *frame)
{
}
