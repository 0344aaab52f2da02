// Menu item tables and the kind, name and colour of every id range.
#include <gtest/gtest.h>

#include <string.h>

#include "sim/element_table.h"
#include "sim/wall_table.h"
#include "ui/menu_items.h"

namespace {

// Checks how an item id is turned into a kind, a name and a colour, and that the tables behind
// those lookups have the expected contents. An id matches at most one of the three kinds, while
// option and HUD items match none and are known by name alone. Ids in the gaps between ranges must
// give an empty name instead of reading past a table.
TEST(MenuItems, KindsOfEveryRange)
{
    // Range ends are tested in pairs, such as 180 with 181 and 252 with 253. Life rules keep their
    // number above the low byte, so rule 23 is (23 << 8) | EL_LIFE.
    struct { int id, element, life, wall; const char *name; } cases[] = {
        {0, 1, 0, 0, ""},
        {EL_DUST, 1, 0, 0, "DUST"},
        {EL_LIFE, 0, 1, 0, "GOL"},
        {(3 << 8) | EL_LIFE, 0, 1, 0, "2x2"},
        {(23 << 8) | EL_LIFE, 0, 1, 0, "BRAN"},
        {(24 << 8) | EL_LIFE, 0, 0, 0, ""}, // no rule 24
        {180, 1, 0, 0, "EXPL"},
        {181, 0, 0, 0, ""},
        {221, 0, 0, 0, ""},
        {222, 0, 0, 1, "ELECWALL"},
        {TOOL_PROP, 0, 0, 1, "PROP"},
        {252, 0, 0, 1, "SMDG"},
        {253, 0, 0, 0, ""},
        {300, 0, 0, 0, "MORE"},
        {311, 0, 0, 0, "REAL"},
        {314, 0, 0, 0, ""},
        {315, 0, 0, 0, ""},
        {400, 0, 0, 0, "BACK"},
        {408, 0, 0, 0, "FPS#"},
        {454, 0, 0, 0, "LIFE"},
        {455, 0, 0, 0, ""},
        {-1, 0, 0, 0, ""},
        {-334, 0, 0, 0, ""},
    };
    for (auto &c : cases) {
        EXPECT_EQ(menu_item_is_element(c.id), c.element) << c.id;
        EXPECT_EQ(menu_item_is_life_rule(c.id), c.life) << c.id;
        EXPECT_EQ(menu_item_is_wall(c.id), c.wall) << c.id;
        EXPECT_STREQ(menu_item_name(c.id), c.name) << c.id;
    }
}

TEST(MenuItems, Colours)
{
    EXPECT_EQ(menu_item_colour(EL_WATR), element_table[EL_WATR].colour);
    EXPECT_EQ(menu_item_colour((8 << 8) | EL_LIFE), 0x500000u);
    EXPECT_EQ(menu_item_colour(222), wall_table[0].colour);
    EXPECT_EQ(menu_item_colour(300), 0xFF7F00u);
    EXPECT_EQ(menu_item_colour(404), 0xFF8A08u);
    // HUD options borrow element ((7 + 53 row) mod 180) + 1: row 5 is element 93.
    EXPECT_EQ(menu_item_colour(405), element_table[93].colour);
    // Row 54: 7 + 53 * 54 = 2869, which leaves 169 modulo 180, so element 170.
    EXPECT_EQ(menu_item_colour(454), element_table[(7 + 53 * 54) % 180 + 1].colour);
    EXPECT_EQ(menu_item_colour(9999), 0u);
}

TEST(MenuItems, Tables)
{
    EXPECT_EQ(menu_sections[14].icon[0], '\xE2');
    // A \b and the letter after it come before each visible character; without these pairs the
    // name reads Favorite.
    EXPECT_STREQ(menu_sections[14].name, "\brF\bla\bov\bgo\btr\bbi\bpt\bwe");
    EXPECT_STREQ(menu_sections[16].name, "Tallow!");
    for (int s = 0; s < menu_section_count; s++)
        EXPECT_EQ(menu_sections[s].shown, s < 16 ? 1 : 0) << s;
    int groups[4] = {0, 0, 0, 0};
    for (int r = 0; r < hud_item_count; r++) {
        // The group is used as an index into groups, so its range is asserted first.
        ASSERT_GE(hud_menu_items[r].group, 0);
        ASSERT_LE(hud_menu_items[r].group, 3);
        groups[hud_menu_items[r].group]++;
    }
    EXPECT_EQ(groups[0], 5);
    EXPECT_EQ(groups[1] + groups[2] + groups[3], 50);
    EXPECT_STREQ(life_rule_items[12].description, "B2/S");
    EXPECT_STREQ(option_items[14].name, "");
    EXPECT_EQ(menu_section_valid(18), 1);
    EXPECT_EQ(menu_section_valid(19), 0);
    EXPECT_EQ(menu_section_valid(-1), 0);
}

} // namespace
