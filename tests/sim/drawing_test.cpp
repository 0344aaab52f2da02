// Drawing tools: brush shapes, lines, walls, tools, replace and delete modes.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <utility>
#include <vector>

#include "../engine_settings.h"
#include "app/app_state.h"
#include "sim/drawing.h"
#include "sim/element_table.h"
#include "sim/gravity/gravity.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/wall_charge.h"
#include "sim/wall_table.h"
#include "ui/ui_state.h"

namespace {

// Calls the drawing functions on an empty simulation and reads the result back from the global
// particle, wall, pressure and charge maps. The fixture resets the simulation and the brush
// settings before a test, and its helpers turn the particle map into a set of pixels or count wall
// cells. One code argument selects what is drawn: an element id, a tool code, or a wall code plus
// 100. Brush shape, key modifiers and the alternate selection are globals, so tests set them
// before drawing. Wall and pressure cells are 4 pixels wide: pixel 100 is in cell 25.
typedef std::set<std::pair<int, int>> pixel_set;

class DrawingTest : public testing::Test {
protected:
    // Shape, modes, modifiers and timers are globals, set here one by one so that a value left by
    // one test cannot change what the next one draws.
    void SetUp() override
    {
        test_default_engine_settings();
        sim_reset();
        brush_shape = 0;
        replace_mode = 0;
        selected_alt = 0;
        input_state.modifiers = 0;
        lightning_cooldown = 0;
        gravwall_timer = 0;
    }

    // Offsets from (cx, cy) of every occupied pixel.
    static pixel_set occupied(int cx, int cy)
    {
        // Reads particle_map alone, so energy particles, which sit in energy_map, do not count.
        // With (0, 0) as the centre the offsets are plain grid coordinates.
        pixel_set s;
        for (int y = 0; y < grid_height; y++)
            for (int x = 0; x < grid_width; x++)
                if (particle_map[y][x])
                    s.insert(std::make_pair(x - cx, y - cy));
        return s;
    }
    static int wall_cells(int code)
    {
        int n = 0;
        for (int r = 0; r < cell_rows; r++)
            for (int c = 0; c < cell_cols; c++)
                n += wall_map[r][c] == code;
        return n;
    }
};

TEST_F(DrawingTest, BrushShapesCoverTheirPixels)
{
    // The counts can be worked out by hand. A disc of radius 2 has rows of 1, 3, 5, 3 and 1
    // pixels, 13 in all, and a zero x radius leaves a column of 7. The triangle's 41 fits rows of
    // 1, 1, 3, 3, 5, 5, 7, 7 and 9. A 7 by 5 rectangle loses 5 middle pixels when not filled,
    // which gives 30. Shape 3 draws nothing.
    const struct {
        int shape, rx, ry, fill;
        size_t count;
    } cases[] = {
        {0, 2, 2, 1, 13}, {0, 0, 3, 1, 7},  {0, 0, 3, 0, 7}, {2, 4, 4, 1, 41},
        {1, 3, 2, 0, 30}, {1, 3, 2, 1, 35}, {0, 0, 0, 1, 1}, {3, 4, 4, 1, 0},
    };
    for (const auto &c : cases) {
        sim_reset();
        brush_shape = c.shape;
        sim_draw_brush(100, 100, c.rx, c.ry, EL_DUST, 0, c.fill);
        EXPECT_EQ(occupied(100, 100).size(), c.count)
            << "shape " << c.shape << " radii " << c.rx << "," << c.ry << " fill " << c.fill;
    }
}

TEST_F(DrawingTest, EllipseIsTheDiscAndShapesHaveTheirEdges)
{
    sim_draw_brush(100, 100, 2, 2, EL_DUST, 0, 1);
    pixel_set disc;
    // The expected disc comes from its equation, not from the drawing code: (2, 0) gives 4 and
    // belongs, (2, 1) gives 5 and does not.
    for (int dy = -2; dy <= 2; dy++)
        for (int dx = -2; dx <= 2; dx++)
            if (dx * dx + dy * dy <= 4)
                disc.insert(std::make_pair(dx, dy));
    EXPECT_EQ(occupied(100, 100), disc);

    sim_reset();
    brush_shape = 2;
    sim_draw_brush(100, 100, 4, 4, EL_DUST, 0, 1);
    pixel_set tri = occupied(100, 100);
    // The apex is one pixel at row -4 and the base spans 9 pixels at row 4.
    EXPECT_TRUE(tri.count(std::make_pair(0, -4)));
    EXPECT_FALSE(tri.count(std::make_pair(0, -5)));
    EXPECT_FALSE(tri.count(std::make_pair(1, -4)));
    for (int dx = -4; dx <= 4; dx++)
        EXPECT_TRUE(tri.count(std::make_pair(dx, 4))) << dx;
    EXPECT_FALSE(tri.count(std::make_pair(0, 5)));

    // Rectangle outline: whole side columns, two rows at top and bottom.
    sim_reset();
    brush_shape = 1;
    sim_draw_brush(100, 100, 3, 2, EL_DUST, 0, 0);
    pixel_set rect = occupied(100, 100);
    for (int dy = -2; dy <= 2; dy++) {
        EXPECT_TRUE(rect.count(std::make_pair(-3, dy)));
        EXPECT_TRUE(rect.count(std::make_pair(3, dy)));
    }
    // Rows -2, -1, 1 and 2 are solid, so the only gap in this outline is row 0 between the side
    // columns.
    for (int dx = -2; dx <= 2; dx++) {
        EXPECT_TRUE(rect.count(std::make_pair(dx, -2)) && rect.count(std::make_pair(dx, -1)));
        EXPECT_TRUE(rect.count(std::make_pair(dx, 2)) && rect.count(std::make_pair(dx, 1)));
        EXPECT_FALSE(rect.count(std::make_pair(dx, 0))) << dx;
    }
}

TEST_F(DrawingTest, InBrushTestsAndHugeRadiiStaySound)
{
    // A zero x radius accepts the centre column only, and unknown shape 5 refuses even its own
    // centre. The radii of 40000 are there for the arithmetic: one product is 1,600,000,000, and
    // the sum of two no longer fits a signed 32-bit integer.
    const struct {
        int shape, dx, dy, rx, ry, in;
    } cases[] = {
        {0, 2, 0, 2, 2, 1},  {0, 2, 1, 2, 2, 0},  {0, 0, 3, 0, 3, 1},  {0, 1, 0, 0, 3, 0},
        {1, 3, -2, 3, 2, 1}, {1, 4, 0, 3, 2, 0},  {2, 0, -4, 4, 4, 1}, {2, 1, -4, 4, 4, 0},
        {2, -4, 4, 4, 4, 1}, {2, 0, 5, 4, 4, 0},  {5, 0, 0, 4, 4, 0},
        {2, 40000, 40000, 40000, 40000, 1}, {2, 0, -40000, 40000, 40000, 1},
    };
    for (const auto &c : cases) {
        brush_shape = c.shape;
        EXPECT_EQ(sim_is_in_brush(c.dx, c.dy, c.rx, c.ry), c.in)
            << c.shape << ": " << c.dx << "," << c.dy << " in " << c.rx << "," << c.ry;
    }
    // A brush far larger than the grid is clamped and covers every cell.
    for (int shape = 0; shape < 3; shape++) {
        sim_reset();
        brush_shape = shape;
        EXPECT_EQ(sim_draw_brush(306, 192, 2000000000, 2000000000, TOOL_AIR, 0, 1), 0);
        // Opposite corners stand for the whole grid. The top left one is the harder for the
        // triangle, which narrows upwards.
        EXPECT_GT(pressure_map[0][0], 0.0f);
        EXPECT_GT(pressure_map[95][152], 0.0f);
    }
}

TEST_F(DrawingTest, LineVisitsPixelsInOrderAndStaysConnected)
{
    sim_draw_line(10, 10, 13, 12, 0, 0, EL_DUST, 0);
    // Three steps across and two down, each a pixel of its own, make 3 + 2 + 1 = 6 pixels with no
    // diagonal jump.
    const int expect[][2] = {{10, 10}, {10, 11}, {11, 11}, {12, 11}, {12, 12}, {13, 12}};
    // Slots are taken in ascending order, so the indices give the order.
    for (int k = 0; k < 6; k++) {
        int32_t w = particle_map[expect[k][1]][expect[k][0]];
        ASSERT_EQ(map_elem(w), EL_DUST) << k;
        EXPECT_EQ(map_index(w), k);
    }
    EXPECT_EQ(occupied(0, 0).size(), 6u);

    // Reversed ends walk the same pixels.
    sim_reset();
    sim_draw_line(13, 12, 10, 10, 0, 0, EL_DUST, 0);
    EXPECT_EQ(occupied(0, 0).size(), 6u);

    // Wide element brushes get no extra dabs at the short-axis steps:
    // four filled AIR brushes of 13 pixels each.
    sim_reset();
    sim_draw_line(10, 10, 13, 12, 2, 2, TOOL_AIR, 0);
    // The long axis runs from x = 10 to 13, hence four dabs and a sum of 5.2. A dab at each of the
    // six pixels visited would give 7.8.
    double sum = 0;
    for (int r = 0; r < cell_rows; r++)
        for (int c = 0; c < cell_cols; c++)
            sum += pressure_map[r][c];
    EXPECT_NEAR(sum, 4 * 13 * 0.1, 1e-4);

    // A diagonal ELECWALL line is 4-connected: one charge runs its length.
    sim_reset();
    sim_draw_line(40, 40, 200, 120, 2, 2, WL_ELECWALL + 100, 0);
    // The line runs from cell (10, 10) to cell (50, 30). Charging its first cell must reach the
    // last one, and the loop below finds any wall cell the charge could not get to.
    sim_charge_walls(10, 10);
    EXPECT_EQ(elec_map[30][50], 16);
    EXPECT_GT(wall_cells(WL_ELECWALL), 40);
    for (int r = 0; r < cell_rows; r++)
        for (int c = 0; c < cell_cols; c++)
            if (wall_map[r][c] == WL_ELECWALL) {
                EXPECT_EQ(elec_map[r][c], 16) << c << "," << r;
            }
}

TEST_F(DrawingTest, WallBlocksStreamsAndGravityTimer)
{
    // A radius of 4 pixels gives 2 by 2 cells that begin at the centre cell 25, while the radius
    // of 8 further down gives 3 by 3 cells around it.
    EXPECT_EQ(sim_draw_brush(100, 100, 4, 4, WL_WALL + 100, 0, 1), 1);
    EXPECT_EQ(wall_cells(WL_WALL), 4);
    for (int r = 25; r <= 26; r++)
        for (int c = 25; c <= 26; c++)
            EXPECT_EQ(wall_map[r][c], WL_WALL);
    EXPECT_EQ(gravwall_timer, 0);

    memset(wall_map, 0, sizeof wall_map);
    sim_draw_brush(100, 100, 8, 8, WL_WALL + 100, 0, 1);
    EXPECT_EQ(wall_cells(WL_WALL), 9);
    EXPECT_EQ(wall_map[24][24], WL_WALL);
    EXPECT_EQ(wall_map[26][26], WL_WALL);

    // One streamline start per stroke, however large the brush.
    memset(wall_map, 0, sizeof wall_map);
    sim_draw_brush(100, 100, 8, 8, WL_STREAM + 100, 0, 1);
    sim_draw_brush(101, 100, 8, 8, WL_STREAM + 100, 0, 1);
    // Pixel 104 is in cell 26, next to the start already in cell 25, and no second start appears
    // there.
    sim_draw_point(104, 100, WL_STREAM + 100, 0);
    EXPECT_EQ(wall_cells(WL_STREAM), 1);
    EXPECT_EQ(wall_map[25][25], WL_STREAM);

    sim_draw_point(200, 200, WL_GRAVWALL + 100, 0);
    EXPECT_EQ(gravwall_timer, 60);
    EXPECT_EQ(wall_map[50][50], WL_GRAVWALL);
    // Zeroed by hand so that the 60 read below can only come from erasing the wall, not from
    // placing it.
    gravwall_timer = 0;
    sim_draw_brush(200, 200, 0, 0, TOOL_ERASE, 0, 1);
    EXPECT_EQ(wall_map[50][50], 0);
    EXPECT_EQ(gravwall_timer, 60);

    // FAN cells drop their direction.
    fan_vx_map[10][10] = 1.0f;
    sim_draw_point(40, 40, WL_FAN + 100, 0);
    EXPECT_EQ(wall_map[10][10], WL_FAN);
    EXPECT_EQ(fan_vx_map[10][10], 0.0f);

    // Walls at the grid's edges and beyond are clipped per cell.
    sim_draw_brush(0, 0, 8, 8, WL_WALL + 100, 0, 1);
    EXPECT_EQ(wall_map[0][0], WL_WALL);
    // Nothing is expected of the maps here: the brush lies wholly off the grid, and the call only
    // has to return without touching memory outside them.
    sim_draw_brush(-400, 5000, 8, 8, WL_WALL + 100, 0, 1);
}

TEST_F(DrawingTest, RefusedCodesDrawNothing)
{
    const int codes[] = {253, 254, EL_FIGH, TOOL_WIND, TOOL_SIGN, 200};
    for (int code : codes) {
        EXPECT_EQ(sim_draw_brush(100, 100, 4, 4, code, 0, 1), 0) << code;
        EXPECT_EQ(sim_draw_point(100, 100, code, 0), 0) << code;
        sim_draw_line(90, 90, 120, 110, 4, 4, code, 0);
        sim_draw_box(90, 90, 95, 95, code, 0);
    }
    // Walls share the code argument with elements and tools, so a refused number must not turn up
    // as a wall either.
    for (int r = 0; r < cell_rows; r++)
        for (int c = 0; c < cell_cols; c++)
            ASSERT_EQ(wall_map[r][c], 0) << c << "," << r;
    EXPECT_TRUE(occupied(0, 0).empty());
}

TEST_F(DrawingTest, PointToolsThroughTheBrush)
{
    grav_alloc_maps();
    ASSERT_NE(grav_mass_map, nullptr);
    // Pixels 41 and 42 are both in cell 10, so the second dab hits the same cell. The value stays
    // 5 instead of reaching 10: the gravity tools set the mass, they do not add to it.
    sim_draw_point(41, 41, TOOL_PGRV, 0);
    sim_draw_point(42, 42, TOOL_PGRV, 0);
    EXPECT_EQ(grav_mass_map[10 * cell_cols + 10], 5.0f);
    sim_draw_point(42, 42, TOOL_NGRV, 0);
    EXPECT_EQ(grav_mass_map[10 * cell_cols + 10], -5.0f);

    // AIR: 0.1 per pixel of the brush in the cell, 1.6 at most per dab.
    EXPECT_EQ(sim_draw_brush(81, 81, 0, 0, TOOL_AIR, 0, 1), 0);
    EXPECT_NEAR(pressure_map[20][20], 0.1f, 1e-6);
    brush_shape = 1;
    // The brush spans pixels 75 to 89 and so covers all 16 pixels of cell 20, adding 1.6 to the
    // earlier 0.1. It is drawn with fill off, yet an outline would miss this cell, so the tool
    // fills regardless.
    sim_draw_brush(82, 82, 7, 7, TOOL_AIR, 0, 0);
    EXPECT_NEAR(pressure_map[20][20], 1.7f, 1e-5);
    sim_draw_brush(82, 82, 7, 7, TOOL_VAC, 0, 1);
    EXPECT_NEAR(pressure_map[20][20], 0.1f, 1e-5);

    // One dab moves the temperature by 4 degrees, by 50 with shift and ctrl held, and by 0.1 on
    // PUMP. Results stop at 0 and 9999: 9990 + 50 gives 9999, and 2 - 4 gives 0.
    const struct {
        int elem, code, mods;
        float start, after;
    } heat[] = {
        {EL_METL, TOOL_HEAT, 0, 300.0f, 304.0f},
        {EL_METL, TOOL_HEAT, mod_shift | mod_ctrl, 300.0f, 350.0f},
        {EL_PUMP, TOOL_HEAT, 0, 300.0f, 300.1f},
        {EL_METL, TOOL_HEAT, 0, 9999.0f, 9999.0f},
        {EL_METL, TOOL_HEAT, mod_shift | mod_ctrl, 9990.0f, 9999.0f},
        {EL_METL, TOOL_COOL, 0, 300.0f, 296.0f},
        {EL_METL, TOOL_COOL, 0, 0.0f, 0.0f},
        {EL_METL, TOOL_COOL, 0, 2.0f, 0.0f},
    };
    for (const auto &h : heat) {
        sim_reset();
        input_state.modifiers = h.mods;
        int i = sim_create_particle(create_normal, 300, 200, h.elem);
        ASSERT_GE(i, 0);
        // Set after creation, which would otherwise leave the particle at a temperature of its
        // own.
        parts[i].temp = h.start;
        EXPECT_EQ(sim_draw_point(300, 200, h.code, 0), 1);
        EXPECT_NEAR(parts[i].temp, h.after, 1e-3) << h.elem << " from " << h.start;
    }
    input_state.modifiers = 0;
    EXPECT_EQ(sim_draw_point(10, 300, TOOL_HEAT, 0), 0);
}

TEST_F(DrawingTest, PropertyToolWritesOnlyWholeKnownFields)
{
    int i = sim_create_particle(create_normal, 300, 200, EL_METL);
    ASSERT_GE(i, 0);
    // The whole record is kept, so a refused write that lands in a neighbouring field shows up as
    // well.
    const particle before = parts[i];
    int32_t value = 77;
    prop_tool_value = &value;
    const struct {
        // Refused are an offset inside a field, the frames field, an unknown format for a good
        // field, and offsets of 60 and -4.
        int offset, format;
    } bad[] = {{1, 0}, {(int)offsetof(particle, frames), 0}, {(int)offsetof(particle, life), 5}, {60, 0}, {-4, 0}};
    for (const auto &b : bad) {
        prop_tool_offset = b.offset;
        prop_tool_format = b.format;
        EXPECT_EQ(sim_draw_brush(300, 200, 2, 2, TOOL_PROP, 0, 1), 0);
        EXPECT_EQ(memcmp(&parts[i], &before, sizeof before), 0) << b.offset;
    }
    prop_tool_offset = (int)offsetof(particle, life);
    prop_tool_format = 0;
    sim_draw_line(290, 200, 310, 200, 1, 1, TOOL_PROP, 0);
    EXPECT_EQ(parts[i].life, 77);
    // The pointer refers to a local variable and must not outlive this test.
    prop_tool_value = nullptr;
}

TEST_F(DrawingTest, ReplaceAndSpecificDeleteModes)
{
    for (int x = 100; x < 110; x++)
        ASSERT_GE(sim_create_particle(create_normal, x, 100, x % 2 ? EL_METL : EL_STNE), 0);
    // Replace with no target: every occupied pixel, never an empty one.
    brush_shape = 1;
    sim_draw_brush(104, 100, 10, 3, EL_GLAS, draw_flag_replace, 1);
    // The brush covers x from 94 to 114 and seven rows, so a replace that also filled empty pixels
    // would leave far more than ten.
    EXPECT_EQ(occupied(0, 0).size(), 10u);
    for (int x = 100; x < 110; x++)
        EXPECT_EQ(map_elem(particle_map[100][x]), EL_GLAS) << x;

    sim_reset();
    for (int x = 100; x < 110; x++)
        ASSERT_GE(sim_create_particle(create_normal, x, 100, x % 2 ? EL_METL : EL_STNE), 0);
    selected_alt = EL_METL;
    sim_draw_brush(104, 100, 10, 3, EL_GLAS, draw_flag_replace, 1);
    for (int x = 100; x < 110; x++)
        EXPECT_EQ(map_elem(particle_map[100][x]), x % 2 ? EL_GLAS : EL_STNE) << x;

    // Specific delete removes only the third tool's element.
    selected_alt = EL_STNE;
    // Continues from the row above, now GLAS on odd x and STNE on even x. DUST is the element
    // passed in, but none of it is placed.
    sim_draw_brush(104, 100, 10, 3, EL_DUST, draw_flag_specific_delete, 1);
    for (int x = 100; x < 110; x++)
        EXPECT_EQ(map_elem(particle_map[100][x]), x % 2 ? EL_GLAS : 0) << x;

    // Specific delete of walls clears only cells of the third tool's wall.
    wall_map[5][5] = WL_WALL;
    wall_map[5][6] = WL_EWALL;
    selected_alt = WL_WALL + 100;
    // The brush carries EWALL while the alternate selection is WALL, which shows that the
    // selection decides what is removed.
    sim_draw_brush(22, 20, 8, 8, WL_EWALL + 100, draw_flag_specific_delete, 1);
    EXPECT_EQ(wall_map[5][5], 0);
    EXPECT_EQ(wall_map[5][6], WL_EWALL);

    // Erase removes the energy particle first, one particle per pixel.
    sim_reset();
    ASSERT_GE(sim_create_particle(create_normal, 50, 50, EL_METL), 0);
    // Created unchecked because METL already holds the pixel. The photon goes into energy_map, so
    // both layers are occupied at once.
    ASSERT_GE(sim_create_particle(create_unchecked, 50, 50, EL_PHOT), 0);
    sim_draw_point(50, 50, 0, 0);
    EXPECT_EQ(energy_map[50][50], 0);
    EXPECT_EQ(map_elem(particle_map[50][50]), EL_METL);
    sim_draw_point(50, 50, 0, 0);
    EXPECT_EQ(particle_map[50][50], 0);
}

TEST_F(DrawingTest, EraseAllTakesWallsParticlesAndSignsHalfOpen)
{
    for (int y = 40; y < 44; y++)
        for (int x = 40; x < 44; x++)
            ASSERT_GE(sim_create_particle(create_normal, x, y, EL_METL), 0);
    wall_map[10][10] = WL_WALL;
    ASSERT_GE(sim_create_particle(create_normal, 44, 44, EL_METL), 0);
    // Cell 10 spans pixels 40 to 43 on both axes. Signs at (40, 40) and (43, 43) are inside; 44
    // and 39 are just outside.
    const int sign_at[][2] = {{40, 40}, {43, 43}, {44, 40}, {40, 44}, {39, 40}};
    for (int k = 0; k < 5; k++) {
        signs[k].x = sign_at[k][0];
        signs[k].y = sign_at[k][1];
        strcpy(signs[k].text, "s");
    }
    EXPECT_EQ(sim_draw_point(41, 42, TOOL_ERASEALL, 0), 1);
    EXPECT_EQ(wall_map[10][10], 0);
    EXPECT_EQ(occupied(0, 0).size(), 1u);
    EXPECT_EQ(map_elem(particle_map[44][44]), EL_METL);
    const int kept[] = {0, 0, 1, 1, 1};
    for (int k = 0; k < 5; k++)
        EXPECT_EQ(signs[k].text[0] != 0, kept[k] != 0) << k;
}

TEST_F(DrawingTest, LightningBoltsAndFigures)
{
    EXPECT_EQ(sim_draw_brush(300, 100, 3, 2, EL_LIGH, 0, 1), 1);
    int32_t w = particle_map[100][300];
    ASSERT_EQ(map_elem(w), EL_LIGH);
    // Life is the sum of the radii, 3 + 2 = 5, the temperature is 150 times that, and the cooldown
    // grows by half the life, rounded down, plus 1: 2 + 1 = 3.
    EXPECT_EQ(parts[map_index(w)].life, 5);
    EXPECT_EQ(parts[map_index(w)].temp, 750.0f);
    EXPECT_EQ(lightning_cooldown, 3);
    // Held back while the cooldown runs, unless the brush is a point.
    EXPECT_EQ(sim_draw_brush(320, 100, 3, 2, EL_LIGH, 0, 1), 0);
    EXPECT_EQ(particle_map[100][320], 0);

    sim_reset();
    lightning_cooldown = 0;
    EXPECT_EQ(sim_draw_brush(300, 100, 100, 100, EL_LIGH, 0, 1), 1);
    w = particle_map[100][300];
    // Radii of 100 sum to 200, but life stops at 55, so the temperature is 55 * 150 = 8250 and the
    // cooldown 27 + 1 = 28.
    EXPECT_EQ(parts[map_index(w)].life, 55);
    EXPECT_EQ(parts[map_index(w)].temp, 8250.0f);
    EXPECT_EQ(lightning_cooldown, 28);
    EXPECT_EQ(sim_draw_point(200, 100, EL_LIGH, 0), 1);
    EXPECT_EQ(parts[map_index(particle_map[100][200])].life, 0);
    // The point bolt has life 0 and adds 1 to the running cooldown instead of replacing it.
    EXPECT_EQ(lightning_cooldown, 29);

    // A figure is drawn as one particle whatever the brush.
    sim_reset();
    sim_draw_brush(300, 200, 10, 10, EL_STKM, 0, 1);
    int figures = 0;
    for (int k = 0; k < max_parts; k++)
        figures += parts[k].type == EL_STKM;
    EXPECT_EQ(figures, 1);
}

TEST_F(DrawingTest, BoxAndJaggedLine)
{
    sim_draw_box(20, 30, 16, 28, EL_DUST, 0);
    EXPECT_EQ(occupied(0, 0).size(), 15u);
    // Rows from the smaller y, each from the smaller x.
    EXPECT_EQ(map_index(particle_map[28][16]), 0);
    // Five pixels a row: row 28 takes slots 0 to 4, row 29 takes 5 to 9 and row 30 ends at 14.
    EXPECT_EQ(map_index(particle_map[28][20]), 4);
    EXPECT_EQ(map_index(particle_map[30][20]), 14);

    sim_reset();
    // A jitter of 0, or a negative number before it, draws nothing, not even the end points.
    sim_draw_jagged_line(10, 10, 200, 200, 5, 0, EL_DUST, 0);
    sim_draw_jagged_line(10, 10, 200, 200, -1, 4, EL_DUST, 0);
    EXPECT_TRUE(occupied(0, 0).empty());

    // Jitter 1 moves nothing: a straight 4-connected run between the ends.
    sim_draw_jagged_line(10, 10, 70, 40, 3, 1, EL_DUST, 0);
    EXPECT_NE(particle_map[10][10], 0);
    EXPECT_NE(particle_map[40][70], 0);
    EXPECT_EQ(occupied(0, 0).size(), 61u + 30u);

    srand(7);
    sim_reset();
    sim_draw_jagged_line(100, 100, 300, 100, 8, 20, EL_DUST, 0);
    // With real jitter the path between is random, so only the two ends are checked.
    EXPECT_NE(particle_map[100][100], 0);
    EXPECT_NE(particle_map[100][300], 0);
}

TEST_F(DrawingTest, DrawModeAndColourPacking)
{
    // Replace mode gives bit 1 and caps gives bit 2, so both give 3. Left alt or 0x40 alone has no
    // effect, but left alt together with 0x80 counts like caps.
    const struct {
        int replace, mods, mode;
    } modes[] = {
        {0, 0, 0}, {1, 0, 1}, {0, mod_caps, 2}, {0, mod_lalt, 0}, {0, 0x40, 0},
        {0, mod_lalt | 0x80, 2}, {1, mod_caps | mod_shift, 3},
    };
    for (const auto &m : modes) {
        replace_mode = m.replace;
        input_state.modifiers = m.mods;
        EXPECT_EQ(sim_get_draw_mode(), m.mode) << m.replace << " " << m.mods;
    }

    int a[4], b[4];
    sim_unpack_colours(0x11223344u, 0xFF00A0B0u, a, b);
    // The lowest byte comes first: 0x11223344 unpacks to 0x44, 0x33, 0x22, 0x11.
    const int ea[4] = {0x44, 0x33, 0x22, 0x11}, eb[4] = {0xB0, 0xA0, 0x00, 0xFF};
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(a[k], ea[k]);
        EXPECT_EQ(b[k], eb[k]);
    }
    uint32_t c1, c2;
    // Packing keeps the low 8 bits and does not clamp: 0x144 becomes 0x44 and -1 becomes 0xFF. The
    // 0x80 lands in the top bit of the word.
    const int in1[4] = {0x144, 0x33, -1, 0x11}, in2[4] = {0, 0, 0, 0x80};
    sim_pack_colours(&c1, &c2, in1, in2);
    EXPECT_EQ(c1, 0x11FF3344u);
    EXPECT_EQ(c2, 0x80000000u);
}

} // namespace
