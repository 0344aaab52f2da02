// Checks the wall, tool and decoration-tool records code by code, the closing
// zero record, and which codes count as walls.
#include <gtest/gtest.h>

#include "sim/wall_table.h"

namespace {

// Holds the expected wall and tool records and compares them with wall_table field by field. The
// table is indexed by code minus wall_first and has one zeroed record after the last real one.
// Further tests check which of the codes count as walls that can stand in a cell, as opposed to
// tools, and that some names are used twice. The listing is matched by position, so its order has
// to follow the codes.
struct wall_row {
    int code, tool;
    const char *name;
    uint32_t colour, glow;
    int draw_style;
    const char *description;
};

// Row k must describe code wall_first + k, so a new record belongs at its place in the sequence.
// The tool code is the wall code plus 100, as in 122 and 222. A draw style of -1 marks the tools
// and other entries that have no cell pattern.
const wall_row wall_rows[] = {
    {122, 222, "ELECWALL", 0xC0C0C0, 0x101010, 0, "Wall. Indestructible. Blocks everything. Conductive."},
    {123, 223, "EWALL", 0x808080, 0x808080, 0, "E-Wall. Becomes transparent when electricity is connected."},
    {124, 224, "DETECTOR", 0xFF8080, 0xFF2008, 1, "Detector. Generates electricity when a particle is inside."},
    {125, 225, "STREAM", 0x808080, 0x000000, 0, "Streamline. Set start point of a streamline."},
    {126, 226, "SIGN", 0x808080, 0x000000, -1, "Sign. Click on a sign to edit it or anywhere else to place a new one."},
    {127, 227, "FAN", 0x8080FF, 0x000000, 1, "Fan. Accelerates air. Use line tool to set direction and strength."},
    {128, 228, "LIQUIDWALL", 0xC0C0C0, 0x101010, 2, "Wall. Blocks most particles but lets liquids through. Conductive."},
    {129, 229, "ABSORBWALL", 0x808080, 0x000000, 1, "Wall. Absorbs particles but lets air currents through."},
    {130, 230, "ERASE", 0x808080, 0x000000, -1, "Erases walls."},
    {131, 231, "WALL", 0x808080, 0x000000, 3, "Wall. Indestructible. Blocks everything."},
    {132, 232, "AIRWALL", 0x3C3C3C, 0x000000, 1, "Wall. Indestructible. Blocks particles, allows air"},
    {133, 233, "POWDERWALL", 0x575757, 0x000000, 1, "Wall. Indestructible. Blocks liquids and gases, allows powders"},
    {134, 234, "ELECWALL2", 0xFFFF22, 0x101010, 2, "Conductor, allows particles, conducts electricity"},
    {135, 235, "EHOLE", 0x242424, 0x101010, 0, "E-Hole, absorbs particles, release them when powered"},
    {136, 236, "AIR", 0xFFFFFF, 0x000000, -1, "Air, creates airflow and pressure"},
    {137, 237, "HEAT", 0xFFBB00, 0x000000, -1, "Heats the targeted element."},
    {138, 238, "COOL", 0x00BBFF, 0x000000, -1, "Cools the targeted element."},
    {139, 239, "VAC", 0x303030, 0x000000, -1, "Vacuum, reduces air pressure."},
    {140, 240, "GASWALL", 0x579777, 0x000000, 1, "Wall. Indestructible. Blocks liquids and solids, allows gases"},
    {141, 241, "WIND", 0x000000, 0x000000, -1, "Drag tool"},
    {142, 242, "GRAVWALL", 0xFFEE00, 0xAA9900, 4, "Gravity wall"},
    {143, 243, "PGRV", 0x0000BB, 0x000000, -1, "Positive gravity tool."},
    {144, 244, "NGRV", 0x000099, 0x000000, -1, "Negative gravity tool."},
    {145, 245, "ENERGYWALL", 0xFFAA00, 0xAA5500, 4, "Energy wall, allows only energy type particles to pass"},
    {146, 246, "PROP", 0xFFAA00, 0x000000, -1, "Property drawing tool"},
    {147, 247, "ERASEALL", 0x808080, 0x000000, -1, "Erases walls, particles, and signs"},
    {148, 248, "DRAW", 0xFF0000, 0x000000, -1, "Draw"},
    {149, 249, "ERASE", 0x000000, 0x000000, -1, "Erase"},
    {150, 250, "LIGH", 0xDDDDDD, 0x000000, -1, "Lighten"},
    {151, 251, "DARK", 0x111111, 0x000000, -1, "Darken"},
    {152, 252, "SMDG", 0x00FF00, 0x000000, -1, "Smudge"},
};

TEST(WallTable, EveryRecordAsListed)
{
    // Has to hold before the loop, which reads wall_count rows and would run past a shorter
    // listing.
    ASSERT_EQ(sizeof(wall_rows) / sizeof(wall_rows[0]), (size_t)wall_count);
    for (int k = 0; k < wall_count; k++) {
        const wall_row &r = wall_rows[k];
        SCOPED_TRACE(r.code);
        // Stops at the first row out of step; going on would compare the following rows with the
        // wrong records.
        ASSERT_EQ(r.code, wall_first + k);
        EXPECT_EQ(r.tool, r.code + tool_code_offset);
        const wall_type &w = wall_table[r.code - wall_first];
        // Compares the text; EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ(w.name, r.name);
        EXPECT_EQ(w.colour, r.colour);
        EXPECT_EQ(w.glow_colour, r.glow);
        EXPECT_EQ(w.draw_style, r.draw_style);
        EXPECT_STREQ(w.description, r.description);
    }
}

TEST(WallTable, EndsWithAZeroRecord)
{
    // Index wall_count is one past the last real record, so the table needs wall_count + 1
    // entries. The null name lets a loop stop without knowing the count.
    const wall_type &w = wall_table[wall_count];
    EXPECT_EQ(w.name, nullptr);
    EXPECT_EQ(w.colour, 0u);
    EXPECT_EQ(w.glow_colour, 0u);
    EXPECT_EQ(w.draw_style, 0);
    EXPECT_EQ(w.description, nullptr);
}

TEST(WallTable, WallsAreTheCodesWithACellPattern)
{
    // These are the codes whose draw style above is 0 or higher, fifteen of the thirty-one.
    const int walls[] = {WL_ELECWALL, WL_EWALL, WL_DETECTOR, WL_STREAM, WL_FAN, WL_LIQUIDWALL,
                         WL_ABSORBWALL, WL_WALL, WL_AIRWALL, WL_POWDERWALL, WL_ELECWALL2, WL_EHOLE,
                         WL_GASWALL, WL_GRAVWALL, WL_ENERGYWALL};
    // Covers each value a byte can hold, so codes outside the table must be reported as not a wall
    // too.
    bool is_wall[256] = {};
    for (int code : walls)
        is_wall[code] = true;
    for (int code = 0; code < 256; code++)
        EXPECT_EQ(wall_is_wall(code) != 0, is_wall[code]) << code;
    // Tests the codes just outside either end, where an off-by-one in the range check would show.
    EXPECT_FALSE(wall_valid(wall_first - 1));
    EXPECT_FALSE(wall_valid(wall_last + 1));
    EXPECT_FALSE(wall_valid(0));
}

TEST(WallTable, NamesSharedBetweenWallAndDecorationTools)
{
    // Codes 130 and 149 share this name, so a name alone does not identify a record; the code
    // does.
    EXPECT_STREQ(wall_table[WL_ERASE - wall_first].name, "ERASE");
    EXPECT_STREQ(wall_table[WL_DECO_ERASE - wall_first].name, "ERASE");
    EXPECT_STREQ(wall_table[WL_DECO_LIGH - wall_first].name, "LIGH");
    // The offset works for decoration tools as well: 250 - 100 = 150.
    EXPECT_EQ(TOOL_DECO_LIGH - tool_code_offset, WL_DECO_LIGH);
}

} // namespace
