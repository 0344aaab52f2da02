// Flood fills, the property fill and clearing a rectangle, on small grids
// built through the engine's own operations.
#include <gtest/gtest.h>

#include <algorithm>

#include <limits.h>
#include <math.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "../engine_settings.h"
#include "sim/element_table.h"
#include "sim/flood_fill.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"
#include "ui/ui_state.h"

namespace {

class FloodFillTest : public testing::Test {
protected:
    void SetUp() override
    {
        test_default_engine_settings();
        srand(1);
        sim_reset();
        selected_alt = 0;
        gravwall_timer = 0;
        input_state.modifiers = 0;
    }

    static int elem_at(int x, int y) { return map_elem(particle_map[y][x]); }
    static int place(int x, int y, int t) { return sim_create_particle(create_unchecked, x, y, t); }
    static int live_count()
    {
        int n = 0;
        for (int i = 0; i <= last_index; i++)
            if (parts[i].type)
                n++;
        return n;
    }
    // A ring of `wall` cells around cells c0..c1 x r0..r1 (inclusive).
    static void wall_ring(int c0, int r0, int c1, int r1, int wall)
    {
        for (int c = c0 - 1; c <= c1 + 1; c++) {
            wall_map[r0 - 1][c] = (uint8_t)wall;
            wall_map[r1 + 1][c] = (uint8_t)wall;
        }
        for (int r = r0 - 1; r <= r1 + 1; r++) {
            wall_map[r][c0 - 1] = (uint8_t)wall;
            wall_map[r][c1 + 1] = (uint8_t)wall;
        }
    }
    static void wall_block(int c0, int r0, int c1, int r1, int wall)
    {
        for (int r = r0; r <= r1; r++)
            for (int c = c0; c <= c1; c++)
                wall_map[r][c] = (uint8_t)wall;
    }
};

TEST_F(FloodFillTest, ElementFillsExactlyTheWallEnclosedInterior)
{
    // Interior cells 11..19 are pixels 44..79 in both directions.
    wall_ring(11, 11, 19, 19, WL_WALL);
    EXPECT_EQ(sim_flood_fill(50, 60, EL_SAND, -1, -1, 0), 1);
    for (int y = 36; y < 88; y++)
        for (int x = 36; x < 88; x++) {
            bool inside = x >= 44 && x < 80 && y >= 44 && y < 80;
            ASSERT_EQ(elem_at(x, y), inside ? EL_SAND : 0) << x << "," << y;
        }
    EXPECT_EQ(live_count(), 36 * 36);
}

TEST_F(FloodFillTest, StartOnAnOccupiedPixelDrawsNothing)
{
    int s = place(50, 50, EL_STNE);
    EXPECT_EQ(sim_flood_fill(50, 50, EL_SAND, -1, -1, 0), 1);
    EXPECT_EQ(live_count(), 1);
    EXPECT_EQ(parts[s].type, EL_STNE);

    // Outside the grid nothing is read or drawn.
    EXPECT_EQ(sim_flood_fill(-1, 50, EL_SAND, -1, -1, 0), 0);
    EXPECT_EQ(sim_flood_fill(50, grid_height, EL_SAND, -1, -1, 0), 0);
    EXPECT_EQ(live_count(), 1);
}

TEST_F(FloodFillTest, OpenGridFillReachesColumnsThreeAndSixHundredEight)
{
    EXPECT_EQ(sim_flood_fill(300, 4, EL_DUST, -1, -1, 0), 1);
    EXPECT_EQ(live_count(), 606 * 376);
    for (int y = 4; y <= 379; y++) {
        ASSERT_EQ(elem_at(3, y), EL_DUST);
        ASSERT_EQ(elem_at(608, y), EL_DUST);
        ASSERT_EQ(elem_at(2, y), 0);
        ASSERT_EQ(elem_at(609, y), 0);
    }
    for (int x = 0; x < grid_width; x++) {
        ASSERT_EQ(elem_at(x, 3), 0);
        ASSERT_EQ(elem_at(x, 380), 0);
    }
}

// Drawings that leave their pixels matching must end after one pass over the
// region instead of refilling the stack until it overflows.
TEST_F(FloodFillTest, FillsThatDoNotChangeTheirRegionEndAfterOnePass)
{
    struct {
        int code;
        bool empty_store;
        int result;
        int energy_pixels;
    } cases[] = {
        {EL_PHOT, false, 1, 36 * 36},      // energy particles never enter particle_map
        {TOOL_HEAT, false, 0, 0},          // a tool on empty pixels
        {TOOL_DECO_DRAW, false, 0, 0},     // a decoration tool
        {EL_SAND, true, 0, 0},             // a full store
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        sim_reset();
        wall_ring(11, 11, 19, 19, WL_WALL);
        if (c.empty_store)
            free_head = -1;
        EXPECT_EQ(sim_flood_fill(50, 50, c.code, -1, -1, 0), c.result);
        int energy = 0;
        for (int y = 0; y < grid_height; y++)
            for (int x = 0; x < grid_width; x++)
                if (energy_map[y][x])
                    energy++;
        EXPECT_EQ(energy, c.energy_pixels);
        EXPECT_EQ(live_count(), c.energy_pixels);
    }
}

TEST_F(FloodFillTest, EraseRemovesTheFourConnectedBodyOfTheStartElement)
{
    // An L of SAND, a SAND touching it only at a corner, and STNE beside it.
    for (int x = 40; x < 50; x++)
        place(x, 40, EL_SAND);
    for (int y = 41; y < 45; y++)
        place(49, y, EL_SAND);
    int corner = place(50, 45, EL_SAND);
    int stone = place(39, 40, EL_STNE);
    // An energy particle above one SAND pixel goes first, then the SAND.
    int phot = place(45, 40, EL_PHOT);

    EXPECT_EQ(sim_flood_fill(40, 40, 0, -1, -1, 0), 1);
    for (int x = 40; x < 50; x++)
        EXPECT_EQ(elem_at(x, 40), 0);
    for (int y = 41; y < 45; y++)
        EXPECT_EQ(elem_at(49, y), 0);
    EXPECT_EQ(parts[phot].type, 0);
    EXPECT_EQ(parts[corner].type, EL_SAND);
    EXPECT_EQ(parts[stone].type, EL_STNE);
}

TEST_F(FloodFillTest, EraseRefusalsUnderReplaceAndSpecificDelete)
{
    int s = place(40, 40, EL_SAND);
    place(41, 40, EL_SAND);
    selected_alt = EL_WATR;
    EXPECT_EQ(sim_flood_fill(40, 40, 0, -1, -1, 1), 0);
    EXPECT_EQ(parts[s].type, EL_SAND);
    // Specific delete of another element: nothing drawn, reported as done.
    EXPECT_EQ(sim_flood_fill(40, 40, 0, -1, -1, 2), 1);
    EXPECT_EQ(parts[s].type, EL_SAND);

    selected_alt = EL_SAND;
    EXPECT_EQ(sim_flood_fill(40, 40, 0, -1, -1, 1), 1);
    EXPECT_EQ(elem_at(40, 40), 0);
    EXPECT_EQ(elem_at(41, 40), 0);
}

TEST_F(FloodFillTest, EraseFromAnEmptyPixelErasesTheStartWallType)
{
    wall_block(10, 10, 14, 14, WL_WALL);
    wall_block(15, 10, 15, 14, WL_EWALL);    // touching, other type
    wall_block(17, 10, 18, 14, WL_WALL);     // same type, not connected
    wall_block(10, 15, 14, 15, WL_GRAVWALL); // touching, other type

    EXPECT_EQ(sim_flood_fill(45, 45, 0, -1, -1, 0), 1);
    for (int r = 10; r <= 14; r++) {
        for (int c = 10; c <= 14; c++)
            EXPECT_EQ(wall_map[r][c], 0) << c << "," << r;
        EXPECT_EQ(wall_map[r][15], WL_EWALL);
        EXPECT_EQ(wall_map[r][17], WL_WALL);
    }
    EXPECT_EQ(wall_map[15][12], WL_GRAVWALL);
    EXPECT_EQ(gravwall_timer, 0);

    // Erasing a gravity wall restarts the gravity-mask timer.
    EXPECT_EQ(sim_flood_fill(45, 61, 0, -1, -1, 0), 1);
    EXPECT_EQ(wall_map[15][12], 0);
    EXPECT_EQ(gravwall_timer, 60);

    // A cell without a wall refuses the wall erase.
    EXPECT_EQ(sim_flood_fill(200, 200, 0, -1, -1, 0), 0);
}

TEST_F(FloodFillTest, FanMarkerReachesOnlyConnectedFanCellsOverEmptyPixels)
{
    wall_block(10, 10, 14, 10, WL_FAN);
    wall_block(16, 10, 17, 10, WL_FAN); // a gap cell between
    wall_block(20, 10, 22, 10, WL_FAN);
    for (int x = 84; x < 88; x++)       // cell 21 blocked along row 42
        place(x, 42, EL_STNE);

    EXPECT_EQ(sim_flood_fill(42, 42, 255, -1, WL_FAN, 0), 1);
    for (int c = 10; c <= 14; c++)
        EXPECT_EQ(wall_map[10][c], 255);
    EXPECT_EQ(wall_map[10][16], WL_FAN);

    EXPECT_EQ(sim_flood_fill(80, 42, 255, -1, WL_FAN, 0), 1);
    EXPECT_EQ(wall_map[10][20], 255);
    EXPECT_EQ(wall_map[10][21], WL_FAN);
    EXPECT_EQ(wall_map[10][22], WL_FAN);
}

TEST_F(FloodFillTest, WallFillOverItsOwnWallEndsAfterOnePass)
{
    wall_block(10, 10, 20, 20, WL_WALL);
    EXPECT_EQ(sim_flood_fill(50, 50, WL_WALL + tool_code_offset, -1, WL_WALL, 0), 1);
    EXPECT_EQ(wall_map[15][15], WL_WALL);
    EXPECT_EQ(wall_map[9][15], 0);
}

TEST_F(FloodFillTest, ClearAreaRemovesWallsParticlesAndSignsInside)
{
    wall_block(0, 0, 2, 2, WL_WALL);
    wall_map[1][1] = WL_GRAVWALL;
    int a = place(2, 2, EL_STNE);
    int under = place(5, 5, EL_STNE);
    int phot = place(5, 5, EL_PHOT);
    int edge = place(8, 0, EL_STNE);
    int below = place(0, 8, EL_STNE);
    const struct {
        int x, y;
        bool kept;
    } sign_cases[] = {{3, 7, false}, {0, 0, false}, {8, 0, true}, {7, 8, true}};
    for (int k = 0; k < 4; k++) {
        signs[k].x = sign_cases[k].x;
        signs[k].y = sign_cases[k].y;
        strcpy(signs[k].text, "note");
    }

    sim_clear_area(0, 0, 8, 8);
    for (int r = 0; r <= 1; r++)
        for (int c = 0; c <= 1; c++)
            EXPECT_EQ(wall_map[r][c], 0);
    EXPECT_EQ(wall_map[0][2], WL_WALL);
    EXPECT_EQ(wall_map[2][0], WL_WALL);
    EXPECT_EQ(gravwall_timer, 60);
    EXPECT_EQ(parts[a].type, 0);
    // One particle per pixel, energy first.
    EXPECT_EQ(parts[phot].type, 0);
    EXPECT_EQ(parts[under].type, EL_STNE);
    EXPECT_EQ(parts[edge].type, EL_STNE);
    EXPECT_EQ(parts[below].type, EL_STNE);
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(signs[k].text[0] != 0, sign_cases[k].kept) << k;
}

TEST_F(FloodFillTest, ClearAreaClipsToTheGrid)
{
    wall_block(0, 0, 152, 95, WL_WALL);
    int corner = place(611, 383, EL_STNE);
    sim_clear_area(-10, -10, 20, 20);
    EXPECT_EQ(wall_map[0][0], 0);
    EXPECT_EQ(wall_map[2][2], 0);
    EXPECT_EQ(wall_map[3][3], WL_WALL);
    sim_clear_area(600, 370, INT_MAX, INT_MAX);
    EXPECT_EQ(parts[corner].type, 0);
    EXPECT_EQ(wall_map[95][152], 0);
    sim_clear_area(INT_MAX, INT_MAX, INT_MAX, INT_MAX);
    sim_clear_area(10, 10, -5, -5);
    EXPECT_EQ(wall_map[50][50], WL_WALL);
}

TEST_F(FloodFillTest, PropertyFillCoversTheConnectedBodyOnly)
{
    // A TNT body of 500 pixels, a TNT touching it only diagonally, another
    // element beside it and a neutron lying on it.
    int body[500];
    int n = 0;
    for (int y = 100; y < 120; y++)
        for (int x = 100; x < 125; x++)
            body[n++] = place(x, y, EL_TNT);
    int diagonal = place(125, 120, EL_TNT);
    int other = place(99, 100, EL_C4);
    int neut = place(110, 110, EL_NEUT);

    int32_t two = 2;
    EXPECT_EQ(sim_flood_property(100, 100, offsetof(particle, tmp), &two, 0), 0);
    for (int k = 0; k < 500; k++)
        ASSERT_EQ(parts[body[k]].tmp, 2);
    EXPECT_EQ(parts[diagonal].tmp, 0);
    EXPECT_EQ(parts[other].tmp, 0);
    EXPECT_EQ(parts[neut].tmp, 0);

    // The marks of one fill do not hold back the next.
    float hot = 1000;
    sim_flood_property(124, 119, offsetof(particle, temp), &hot, 2);
    for (int k = 0; k < 500; k++)
        ASSERT_FLOAT_EQ(parts[body[k]].temp, 1000);

    // A byte write keeps the upper bytes of the field.
    int32_t wide = 0x12345678;
    sim_flood_property(100, 100, offsetof(particle, ctype), &wide, 0);
    uint8_t byte = 0xAB;
    sim_flood_property(100, 100, offsetof(particle, ctype), &byte, 1);
    EXPECT_EQ(parts[body[250]].ctype, 0x123456AB);
}

TEST_F(FloodFillTest, PropertyFillWritesOnlyWholeKnownFields)
{
    int d = place(50, 50, EL_DUST);
    place(51, 50, EL_DUST);
    parts[d].life = 5;
    int32_t value = 0x01010101;
    const struct {
        int offset, format;
    } refused[] = {
        {(int)offsetof(particle, life) + 1, 0}, {(int)offsetof(particle, life) + 2, 1},
        {(int)offsetof(particle, frames), 0},    {(int)sizeof(particle), 0},
        {-4, 0},                                  {(int)offsetof(particle, life), 3},
    };
    particle before = parts[d];
    for (const auto &c : refused) {
        EXPECT_EQ(sim_flood_property(50, 50, c.offset, &value, c.format), 0);
        ASSERT_EQ(memcmp(&before, &parts[d], sizeof(particle)), 0) << c.offset << "/" << c.format;
    }
    EXPECT_EQ(sim_flood_property(50, 50, offsetof(particle, life), nullptr, 0), 0);
    EXPECT_EQ(parts[d].life, 5);
    // An empty start pixel writes nothing anywhere.
    EXPECT_EQ(sim_flood_property(52, 50, offsetof(particle, life), &value, 0), 0);
    EXPECT_EQ(parts[d].life, 5);
}

TEST_F(FloodFillTest, PropertyFillStopsAtColumnThreeAndCoversAWholeGridBody)
{
    for (int x = 0; x <= 20; x++)
        place(x, 3, EL_DUST);
    for (int x = 0; x <= 20; x++)
        place(x, 4, EL_DUST);
    int32_t seven = 7;
    sim_flood_property(10, 4, offsetof(particle, tmp), &seven, 0);
    for (int x = 0; x <= 20; x++) {
        int j = map_index(particle_map[4][x]);
        EXPECT_EQ(parts[j].tmp, x >= 3 ? 7 : 0) << x;
        // Row 3 is never entered from row 4.
        EXPECT_EQ(parts[map_index(particle_map[3][x])].tmp, 0) << x;
    }

    // A body covering the whole live area is filled in one call.
    sim_reset();
    for (int y = 4; y <= 379; y++)
        for (int x = 4; x <= 607; x++)
            place(x, y, EL_DUST);
    sim_flood_property(300, 200, offsetof(particle, tmp), &seven, 0);
    int written = 0;
    for (int i = 0; i <= last_index; i++)
        if (parts[i].type == EL_DUST && parts[i].tmp == 7)
            written++;
    EXPECT_EQ(written, 604 * 376);
}

TEST_F(FloodFillTest, PropToolFloodsThroughTheFill)
{
    int a = place(60, 60, EL_WOOD);
    int b = place(60, 61, EL_WOOD);
    int32_t life = 33;
    prop_tool_offset = offsetof(particle, life);
    prop_tool_value = &life;
    prop_tool_format = 0;
    EXPECT_EQ(sim_flood_fill(60, 61, TOOL_PROP, -1, -1, 0), 0);
    EXPECT_EQ(parts[a].life, 33);
    EXPECT_EQ(parts[b].life, 33);
    prop_tool_value = nullptr;
}

struct visit_log {
    int count;
    int seen[64];
};

void visit_and_retype(int i, int x, int y, void *ctx)
{
    visit_log *log = (visit_log *)ctx;
    if (log->count < 64)
        log->seen[log->count] = i;
    log->count++;
    // Retyping each pixel as it is visited must not cut the walk short.
    sim_change_type(i, x, y, EL_SAND);
}

TEST_F(FloodFillTest, VisitCallsOnceForEveryParticleOfTheBody)
{
    // A snake of WOOD that doubles back, a WOOD touching it only diagonally,
    // and STNE beside it.
    int body[12];
    int n = 0;
    for (int x = 100; x < 106; x++)
        body[n++] = place(x, 100, EL_WOOD);
    for (int x = 105; x >= 100; x--)
        body[n++] = place(x, 102, EL_WOOD);
    int joint = place(105, 101, EL_WOOD);
    int diagonal = place(99, 103, EL_WOOD);
    int other = place(99, 100, EL_STNE);

    visit_log log = {};
    EXPECT_EQ(sim_flood_visit(100, 100, visit_and_retype, &log), 13);
    ASSERT_EQ(log.count, 13);
    for (int k = 0; k < 12; k++) {
        EXPECT_EQ(parts[body[k]].type, EL_SAND) << k;
        EXPECT_EQ(std::count(log.seen, log.seen + 13, body[k]), 1) << k;
    }
    EXPECT_EQ(parts[joint].type, EL_SAND);
    EXPECT_EQ(parts[diagonal].type, EL_WOOD);
    EXPECT_EQ(parts[other].type, EL_STNE);

    // The marks are undone: the next walk covers the body again.
    log = {};
    EXPECT_EQ(sim_flood_visit(100, 100, visit_and_retype, &log), 13);
    EXPECT_EQ(sim_flood_visit(50, 50, visit_and_retype, &log), 0);
    EXPECT_EQ(sim_flood_visit(-1, 50, visit_and_retype, &log), 0);
}

} // namespace
