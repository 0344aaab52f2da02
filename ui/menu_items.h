// The menu's item tables (sections, option items, HUD items, Life rules)
// and the kind, name and colour of any menu_item_id (see ui/element_menu.h).
#ifndef GROVIX_UI_MENU_ITEMS_H
#define GROVIX_UI_MENU_ITEMS_H

#include <stdint.h>

enum {
    menu_section_count = 19,
    menu_section_favorite = 14,
    menu_section_deco = 15,
    menu_section_favorite2 = 17,
    menu_section_hud = 18,
    recent_tool_count = 19,
    option_item_first = 300,
    option_item_count = 15,    // 300..314
    hud_item_first = 400,
    hud_item_count = 55,       // 400..454
    menu_life_rule_count = 24,
};

struct menu_section {
    const char *icon; // one glyph byte
    const char *name;
    int32_t count;    // items, for layout only (menu_count_items)
    int32_t shown;    // 1 for 0..15; which buttons show is visible_sections
};

struct option_item {
    const char *name;
    uint32_t colour; // 0xRRGGBB
    const char *description;
};

struct hud_menu_item {
    const char *name; // a '#' marks a number of decimal places
    uint32_t colour;  // 0: drawn in an element's colour
    int group;        // 0 controls, 1 top line, 2 particle box, 3 coordinates box
    const char *description;
};

struct life_rule_item {
    const char *name;
    uint32_t colour;
    const char *description;
};

extern menu_section menu_sections[menu_section_count];
extern const option_item option_items[option_item_count];
extern const hud_menu_item hud_menu_items[hud_item_count];
extern const life_rule_item life_rule_items[menu_life_rule_count];

// Kind tests of a menu_item_id.
int menu_item_is_life_rule(int id);   // (id & 0xFF) == 78, rule 0..23
int menu_item_is_element(int id);     // 0..180 and not a Life rule
int menu_item_is_wall(int id);        // 222..252
// Name and colour of any id; "" and 0 for ids without a record.
const char *menu_item_name(int id);
uint32_t menu_item_colour(int id);

// 1 for a section number 0..18.
int menu_section_valid(int section);

#endif
