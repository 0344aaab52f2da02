// What a click on a menu item does: option items switch settings or open
// pages, HUD items edit the HUD layouts, every other item becomes the tool
// of the left or right button or the alternate tool, and tool choices keep
// the Favorite row (recently used tools, then the pinned ones).
#ifndef GROVIX_UI_MENU_ACTIONS_H
#define GROVIX_UI_MENU_ACTIONS_H

// buttons: 1 left, 4 right (other values do nothing); id the menu_item_id
// under the mouse, -1 for none. Modifier keys come from input_state.
void menu_handle_item_click(int buttons, int id);

// The leading decimal number of a prompt answer, 0 when there is none
// (NULL, empty or not a number); never fails.
int menu_read_answer(const char *answer);

#endif
