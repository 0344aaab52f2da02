// The element menu: the section column on the right, the row of items of the
// active section in the bar under the simulation area, the old menu's
// pop-ups, and the frame loop's menu step.
//
// A menu_item_id names an item and is what a mouse tool holds:
//   0..180            element id (0 the eraser)
//   222..252          wall, tool or decoration-tool code (wall table row id - 222)
//   78 + 256 r        Life rule r (0..23): LIFE with the rule in the upper bits
//   300..314          option item (315 accepted, does nothing)
//   400..454          HUD item (row id - 400)
//   -1                none
// Section numbers and ids that come from scripts, saves or the preferences
// are range-checked here before they index a table.
//
// State (process-wide, main thread, kept for the whole run): selected_left,
// selected_right, selected_alt, last_selected_tool, active_menu,
// visible_sections, show_hidden and alt_section_shown live in ui/ui_state.h;
// the rest below.
#ifndef GROVIX_UI_ELEMENT_MENU_H
#define GROVIX_UI_ELEMENT_MENU_H

#include <stdint.h>

#include "ui/menu_items.h"


extern int last_drawn_menu;    // 14, 17 or 18: the last special page drawn
extern int old_menu;           // 1: the old layout with pop-ups
extern int alt_section;        // specific-delete filter section, -1 none
extern int recent_tools[recent_tool_count]; // entry 0 is 300 (MORE)
extern int fav_pinned;         // 0..18 pinned entries at the end of recent_tools
extern int hud_group;          // 0..3: HUD items listed on the HUD page
extern int menu_hovered;       // item under the mouse this frame, -1 none
extern int menu_last_hovered;  // the last item that was under the mouse
extern int menu_fade;          // 0..51, strength of the description

// Recomputes every section's count.
void menu_count_items(void);
// Draws the section's row with hover and selection marks; the id under the
// mouse, or -1 (never while a button has been held since the last frame).
int menu_draw_section_items(int mx, int my, int mb, int mb_prev, int section);
// Horizontal offset of an over-long row; draws its scroll indicator.
int menu_get_scroll_offset(int width, int mx, int y);
// One frame of the menu bar of the new menu; what the click did.
void menu_handle_bar(uint32_t *frame, int section, int mb, int mb_prev, int mx, int my);
// The old menu's modal pop-up of one section.
void menu_show_section_popup(uint32_t *frame, int section);

// The frame loop's menu step: section column, quick options and the bar, or
// the old layout; reads the mouse itself.
void menu_handle_frame(void);

#endif
