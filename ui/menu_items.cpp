// Menu item tables. Rows are indexed by id - 300 (option items), id - 400
// (HUD items) and rule number (Life rules).
#include "ui/menu_items.h"

#include "sim/element_table.h"
#include "sim/wall_table.h"

// Columns: glyph drawn in the section column, name (the description line
// shows it), item count (filled by menu_count_items), shown flag.
menu_section menu_sections[menu_section_count] = {
    {"\xC1", "Walls", 0, 1},
    {"\xC2", "Electronics", 0, 1},
    {"\xD6", "Powered Materials", 0, 1},
    {"\xD6", "Sensors", 0, 1},
    {"\xE3", "Force Creating", 0, 1},
    {"\xC3", "Explosives", 0, 1},
    {"\xC5", "Gases", 0, 1},
    {"\xC4", "Liquids", 0, 1},
    {"\xD0", "Powders", 0, 1},
    {"\xD1", "Solids", 0, 1},
    {"\xC6", "Radioactive", 0, 1},
    {"\xCC", "Special", 0, 1},
    {"\xD2", "Life", 0, 1},
    {"\xD7", "Tools", 0, 1},
    {"\xE2", "\brF\bla\bov\bgo\btr\bbi\bpt\bwe", 0, 1},
    {"\xE5", "Deco", 0, 1},
    {"\xC8", "Tallow!", 0, 0},
    {"\xE2", "Favorite2", 0, 0},
    {"\xE2", "HUD", 0, 0},
};

// Columns: name, button colour 0xRRGGBB, description (some rows are
// followed by the current value on the description line).
const option_item option_items[option_item_count] = {
    {"MORE", 0xFF7F00, "Display different options"}, // 300
    {"BACK", 0xFF7F00, "Go back to the favorites menu"}, // 301
    {"HUD", 0x20D8FF, "Left click to toggle a different HUD. Now using the "}, // 302
    {"FIND", 0xFF0000, "Finds the currently selected element on the screen and temporarily colors it red"}, // 303
    {"INFO", 0x00FF00, "Displays statistics and records about The Grovix. Left click to toggle display"}, // 304
    {"SPIN", 0x0010A0, "Makes moving solids rotate. Currently "}, // 305
    {"HEAT", 0xFF00D4, "Changes heat display mode. Current mode: "}, // 306
    {"SAVE", 0x2B1AC9, "Makes saves/stamps compatible with: "}, // 307
    {"LUA", 0xFFFF00, "Add Lua code to a save"}, // 308
    {"HUD2", 0x20D8FF, "Make a custom HUD"}, // 309
    {"AUTO", 0xDF1BFF, "Sets how often your work is autosaved. Currently: "}, // 310
    {"REAL", 0xFF6800, "Turns on realistic heat mode, by morvik. Now "}, // 311
    {"FND2", 0xDF0000, "Alternate find mode, looks different but may find things better. Now "}, // 312
    {"DATE", 0x3FBB3F, "Change date and time format. Example: "}, // 313
    {"", 0x000000, ""}, // 314
};

// Columns: name ('#': a number of decimal places), colour (0: an element's
// colour), group, description. Rows 5..54 switch HUD slot row - 5.
const hud_menu_item hud_menu_items[hud_item_count] = {
    {"BACK", 0xFF7F00, 0, "Go Back"}, // 400
    {"UI", 0x20D8FF, 0, "Change the HUD on the left"}, // 401
    {"INFO", 0xFFFFFF, 0, "Change the top right HUD with particle properties"}, // 402
    {"CORD", 0xFFFFFF, 0, "Change the bottom right HUD with corrdinate info"}, // 403
    {"RSET", 0xFF8A08, 0, "Resets the HUD's back to their default values"}, // 404
    {"VERS", 0x000000, 1, "The version number"}, // 405
    {"BLD", 0x000000, 1, "The current build number"}, // 406
    {"FPS", 0x000000, 1, "Show the current frames per second"}, // 407
    {"FPS#", 0x000000, 1, "Show FPS to"}, // 408
    {"PART", 0x000000, 1, "The number of particles on the screen"}, // 409
    {"GEN", 0x000000, 1, "The current life generation"}, // 410
    {"GRAV", 0x000000, 1, "Shows the current gravity mode, changed by pressing w"}, // 411
    {"AIR", 0x000000, 1, "Shows the current air mode, change it with y"}, // 412
    {"XTRA", 0x000000, 1, "Shows when replace mode or caps lock is activated"}, // 413
    {"GRID", 0x000000, 1, "Adds the current grid mode to the end, when it's activated."}, // 414
    {"NAME", 0x000000, 2, "Why would you want to disable this?"}, // 415
    {"CTYP", 0x000000, 2, "Puts the ctype in parentheses"}, // 416
    {"CTP2", 0x000000, 2, "Display invalid ctypes as numbers instead of showing no ctype"}, // 417
    {"MOLT", 0x000000, 2, "Molten [NAME] instead of name & ctype"}, // 418
    {"PIPE", 0x000000, 2, "PIPE ([NAME]) instead of name & not useful ctype"}, // 419
    {"CELC", 0x000000, 2, "Show temperatures in Celcius"}, // 420
    {"FARH", 0x000000, 2, "Show temperatures in Farenheit"}, // 421
    {"KELV", 0x000000, 2, "Show temperatures in Kelvin"}, // 422
    {"TEM#", 0x000000, 2, "Show all temperatures to"}, // 423
    {"LIFE", 0x000000, 2, "Show a particle's life value"}, // 424
    {"TMP", 0x000000, 2, "Show a particle's tmp value"}, // 425
    {"TMP2", 0x000000, 2, "Show a particle's tmp2 value"}, // 426
    {"CORD", 0x000000, 2, "Show a particle's coordinates (not always the same as mouse coordinates)"}, // 427
    {"CRD#", 0x000000, 2, "Show x and y coordinates to"}, // 428
    {"VEL", 0x000000, 2, "Show a particle's x and y velocities"}, // 429
    {"VEL#", 0x000000, 2, "Show x and y velocities to"}, // 430
    {"PRES", 0x000000, 2, "Show the pressure"}, // 431
    {"PRS#", 0x000000, 2, "Show pressure to"}, // 432
    {"INDX", 0x000000, 3, "The index of a particle"}, // 433
    {"MCRD", 0x000000, 3, "Shows the mouse coordinates"}, // 434
    {"GRAV", 0x000000, 3, "Shows the gravity at a spot if newtonian gravity is enabled"}, // 435
    {"GRV#", 0x000000, 3, "Show gravity to"}, // 436
    {"PRES", 0x000000, 3, "Show the pressure"}, // 437
    {"PRS#", 0x000000, 3, "Show pressure to"}, // 438
    {"AMB", 0x000000, 3, "Show the ambient heat"}, // 439
    {"AMB#", 0x000000, 3, "Show ambient heat to"}, // 440
    {"DAY", 0x000000, 1, "Show the weekday, month, and day"}, // 441
    {"TIME", 0x000000, 1, "Show the time of day"}, // 442
    {"YEAR", 0x000000, 1, "Show the year"}, // 443
    {"TIME", 0x000000, 1, "The time played since The Grovix was started"}, // 444
    {"TTME", 0x000000, 1, "The total time played ever"}, // 445
    {"AFPS", 0x000000, 1, "Show the average FPS"}, // 446
    {"AFS#", 0x000000, 1, "Show the average FPS to"}, // 447
    {"VEL", 0x000000, 3, "Show the velocity"}, // 448
    {"VEL#", 0x000000, 3, "Show velocity to"}, // 449
    {"PHOT", 0x000000, 2, "Show the color of the photon wavelength"}, // 450
    {"DECO", 0x000000, 2, "Show the decoration color"}, // 451
    {"FLAG", 0x000000, 2, "Show the flags (mostly unused)"}, // 452
    {"WALL", 0x000000, 2, "Show wall names"}, // 453
    {"LIFE", 0x000000, 2, "Show the name of life particles instead of LIFE([NAME])"}, // 454
};

// Columns: name, colour, description; row r is rule r.
const life_rule_item life_rule_items[menu_life_rule_count] = {
    {"GOL", 0x0CAC00, "Game Of Life B3/S23"}, // 0
    {"HLIF", 0xFF0000, "High Life B36/S23"}, // 1
    {"ASIM", 0x0000FF, "Assimilation B345/S4567"}, // 2
    {"2x2", 0xFFFF00, "2x2 B36/S125"}, // 3
    {"DANI", 0x00FFFF, "Day and Night B3678/S34678"}, // 4
    {"AMOE", 0xFF00FF, "Amoeba B357/S1358"}, // 5
    {"MOVE", 0xFFFFFF, "'Move' particles. Does not move things.. it is a life type B368/S245"}, // 6
    {"PGOL", 0xE05010, "Pseudo Life B357/S238"}, // 7
    {"DMOE", 0x500000, "Diamoeba B35678/S5678"}, // 8
    {"34", 0x500050, "34 B34/S34"}, // 9
    {"LLIF", 0x505050, "Long Life B345/S5"}, // 10
    {"STAN", 0x5000FF, "Stains B3678/S235678"}, // 11
    {"SEED", 0xFBEC7D, "B2/S"}, // 12
    {"MAZE", 0xA8E4A0, "B3/S12345"}, // 13
    {"COAG", 0x9ACD32, "B378/S235678"}, // 14
    {"WALL", 0x0047AB, "B45678/S2345"}, // 15
    {"GNAR", 0xE5B73B, "B1/S1"}, // 16
    {"REPL", 0x259588, "B1357/S1357"}, // 17
    {"MYST", 0x0C3C00, "B3458/S05678"}, // 18
    {"LOTE", 0xFF0000, "Behaves kinda like Living on the Edge S3458/B37/4"}, // 19
    {"FRG2", 0x00FF00, "Like Frogs rule S124/B3/3"}, // 20
    {"STAR", 0x0000FF, "Like Star Wars rule S3456/B278/6"}, // 21
    {"FROG", 0x00AA00, "Frogs S12/B34/3"}, // 22
    {"BRAN", 0xCCCC00, "Brian 6 S6/B246/3"}, // 23
};

// Guards an index into menu_sections. It accepts the hidden sections 16 to 18 as well, so a caller
// that wants only visible ones must test that separately.
int menu_section_valid(int section)
{
    return section >= 0 && section < menu_section_count;
}

// A Life rule id packs two numbers: the low byte is EL_LIFE and the bits above it are the rule.
// With EL_LIFE 78, id 78 is rule 0, 334 (256 + 78) is rule 1 and 5966 (23 * 256 + 78) is rule 23,
// the last; 6222 would be rule 24 and is refused.
int menu_item_is_life_rule(int id)
{
    // The sign test has to stay: -178 also has the low byte 78 and usually shifts to -1, which is
    // below the rule count, so without it the name and colour lookups would read in front of
    // life_rule_items.
    return id >= 0 && (id & 0xFF) == EL_LIFE && (id >> 8) < menu_life_rule_count;
}

// The bare id of EL_LIFE lies in the element range but counts as Life rule 0, so it is excluded
// here. That keeps the two kinds apart: an id that passes this test indexes element_table directly
// and never fails over to a rule.
int menu_item_is_element(int id)
{
    return id >= 0 && id < element_count && !menu_item_is_life_rule(id);
}

// Wall ids are wall numbers shifted up by tool_code_offset, which puts them above the element ids.
// Both ends are included, so 222 and 252 are walls while 221 and 253 are not.
int menu_item_is_wall(int id)
{
    return id >= wall_first + tool_code_offset && id <= wall_last + tool_code_offset;
}

// Turns an id into a row of option_items, or -1 when it is no option item: 300 gives 0, 314 gives
// 14, 315 gives -1. Row 0 is a real row, so callers must compare with >= 0 and not test for
// non-zero.
static int option_row(int id)
{
    return id >= option_item_first && id < option_item_first + option_item_count
               ? id - option_item_first
               : -1;
}

// The same mapping for hud_menu_items: 400 gives row 0, 454 gives row 54, and 399 or 455 give -1.
static int hud_row(int id)
{
    return id >= hud_item_first && id < hud_item_first + hud_item_count ? id - hud_item_first : -1;
}

// Tries each kind in turn and reads the name from that kind's table. The id ranges do not overlap
// (elements to 180, walls 222 to 252, options 300 to 314, HUD items 400 to 454, rules at 78 plus
// multiples of 256), so at most one test matches. A new range must keep clear of the rule ids,
// such as 334 and 590, because the rule test comes first and would claim them.
const char *menu_item_name(int id)
{
    // The shift drops the EL_LIFE byte and leaves the rule number, which the test has just proved
    // to be a valid row.
    if (menu_item_is_life_rule(id))
        return life_rule_items[id >> 8].name;
    // An element record may have no name; it then gives an empty string, so callers need not
    // handle NULL for elements.
    if (menu_item_is_element(id))
        return element_table[id].name ? element_table[id].name : "";
    // Undoes both shifts to get a table row: the first wall id, 222, reads row 0 and the last,
    // 252, reads row 30.
    if (menu_item_is_wall(id))
        return wall_table[id - tool_code_offset - wall_first].name;
    if (option_row(id) >= 0)
        return option_items[option_row(id)].name;
    if (hud_row(id) >= 0)
        return hud_menu_items[hud_row(id)].name;
    // Reached by ids in the gaps between the ranges, such as 181 to 221, and by negative ids such
    // as -1, which means no item under the mouse.
    return "";
}

// HUD options carry no colour of their own; each row borrows an element's.
uint32_t menu_item_colour(int id)
{
    // Uses the same tests in the same order as menu_item_name, so name and colour come from the
    // same record. A rule has its own colour here instead of the one element_table holds for
    // EL_LIFE.
    if (menu_item_is_life_rule(id))
        return life_rule_items[id >> 8].colour;
    if (menu_item_is_element(id))
        return element_table[id].colour;
    if (menu_item_is_wall(id))
        return wall_table[id - tool_code_offset - wall_first].colour;
    if (option_row(id) >= 0)
        return option_items[option_row(id)].colour;
    int row = hud_row(id);
    // A row with its own colour keeps it; 0 in the table means none is set, so black cannot be
    // chosen for a HUD item.
    if (row >= 0) {
        if (hud_menu_items[row].colour)
            return hud_menu_items[row].colour;
        // Spreads the rows over elements 1 to 180: the remainder is 0 to 179 and the added 1 skips
        // element 0. Row 5 gives 7 + 265 = 272, remainder 92, element 93; row 6 gives element 146.
        // As 53 and 180 share no factor, no two of the 55 rows borrow from the same element. The
        // constants assume a table of at least 181 entries.
        return element_table[(7 + 53 * row) % 180 + 1].colour;
    }
    // 0 is also the stored colour of the blank option row 314, so a result of 0 does not prove
    // that the id has no record.
    return 0;
}
