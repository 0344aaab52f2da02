// The sign editor. Not built yet: no sign is placed or edited.
#include "ui/sign_editor.h"

void ui_show_sign_editor(uint32_t *frame, int x, int y)
{
}
