// Debug overlay. Not built yet: nothing is drawn.
#include "render/debug_overlay.h"

int debug_flags;

void render_debug_overlay(uint32_t *buf, int drag_mode, int x1, int y1, int x2, int y2)
{
}
