// The menu's buttons: tool buttons of the item row, the square section
// buttons of the right-hand column, and the 16 x 16 icon buttons of dialogs.
#ifndef GROVIX_RENDER_MENU_BUTTONS_H
#define GROVIX_RENDER_MENU_BUTTONS_H

#include <stdint.h>

enum { tool_button_advance = 26, tool_button_last_x = 586 };

// 1: a white label reads on this colour (0xRRGGBB), 0: black does.
int gfx_label_is_white(uint32_t colour, int brush_tool);
// The 26 x 14 button of menu_item_id `item` filling (x + 1, y + 1) ..
// (x + 26, y + 14) in `colour` (0xRRGGBB) or the item's own picture, with
// its centred label; nothing when x > 586. Returns the advance, 26.
int gfx_draw_tool_button(uint32_t *buf, int x, int y, int item, uint32_t colour);
// Section `section`'s square in the column; `active` is the shown section.
void gfx_draw_section_button(uint32_t *buf, int section, int active);
// A 16 x 16 button with one glyph; inverted draws it black on white.
void gfx_draw_icon_button(uint32_t *buf, int x, int y, int glyph, int inverted);

#endif
