// Item descriptions, date formats and display presets.
#ifndef GROVIX_UI_ITEM_DESCRIPTIONS_H
#define GROVIX_UI_ITEM_DESCRIPTIONS_H

extern int date_format; // 0..11, cycled by the DATE option item

// The description line of the menu_item_id under the mouse (-1 none) and the
// section shown.
void menu_draw_description(int item, int section);

#endif
