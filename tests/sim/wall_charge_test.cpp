// Wall charging and instant conduction: whole regions in one call, the
// crossing rule of both fills and the refusals of the INST fill.
#include <gtest/gtest.h>

#include <string.h>

#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/wall_charge.h"
#include "sim/wall_table.h"

// Lays out conductive walls or INST particles, makes a single call to charge or spark them, and
// counts what changed. Walls live in wall_map and their charge in elec_map, where a fresh charge
// reads 16; INST pixels are found through particle_map and turn into EL_SPRK. Both halves try the
// same shapes: connected regions, and a plus whose two wires must not feed each other. Each test
// starts from sim_reset, and those that repeat a layout clear the state between passes.
class WallChargeTest : public testing::Test {
protected:
    void SetUp() override { sim_reset(); }

    static void wall_row(int x1, int x2, int y, int code = WL_ELECWALL)
    {
        // Both ends are inclusive, and the maps are indexed row first, [y][x].
        for (int x = x1; x <= x2; x++) {
            wall_map[y][x] = (uint8_t)code;
        }
    }
    static void wall_column(int x, int y1, int y2)
    {
        for (int y = y1; y <= y2; y++) {
            wall_map[y][x] = WL_ELECWALL;
        }
    }
    static int charged_count()
    {
        int n = 0;
        for (int y = 0; y < cell_rows; y++) {
            for (int x = 0; x < cell_cols; x++) {
                // Counts just the cells at 16, the fresh value, so cells preset to 7, 8 or 12 do
                // not count as charged by the call.
                n += elec_map[y][x] == 16;
            }
        }
        return n;
    }
};

TEST_F(WallChargeTest, ConductiveAndChargeableCodes)
{
    const struct {
        int code;
        int conductive;
    } cases[] = {
        {WL_ELECWALL, 1}, {WL_EWALL, 1}, {WL_DETECTOR, 1}, {WL_LIQUIDWALL, 1},
        {WL_ELECWALL2, 1}, {WL_EHOLE, 1}, {WL_WALL, 0}, {WL_FAN, 0},
        {WL_GRAVWALL, 0}, {0, 0},
    };
    for (const auto &c : cases) {
        // One cell is reused for the whole list, which is why its charge is set back to 0 before
        // each code is tried.
        wall_map[10][10] = (uint8_t)c.code;
        elec_map[10][10] = 0;
        EXPECT_EQ(sim_is_conductive_wall(10, 10), c.conductive) << c.code;
        EXPECT_EQ(sim_is_chargeable_wall(10, 10), c.conductive) << c.code;
        // The limit lies between 7 and 8. A cell charged to 16 therefore has to count down nine
        // steps before it can be charged again.
        elec_map[10][10] = 7;
        EXPECT_EQ(sim_is_chargeable_wall(10, 10), c.conductive) << c.code;
        elec_map[10][10] = 8;
        EXPECT_EQ(sim_is_chargeable_wall(10, 10), 0) << c.code;
    }
    // Outside the grid nothing conducts.
    EXPECT_EQ(sim_is_conductive_wall(-1, 0), 0);
    // cell_cols and cell_rows are the first column and row past the end.
    EXPECT_EQ(sim_is_conductive_wall(cell_cols, 0), 0);
    EXPECT_EQ(sim_is_conductive_wall(0, cell_rows), 0);
}

TEST_F(WallChargeTest, LineChargedFromOneEndInOneCall)
{
    wall_row(20, 29, 40);
    sim_charge_walls(20, 40);
    for (int x = 20; x <= 29; x++) {
        EXPECT_EQ(elec_map[40][x], 16) << x;
    }
    // The total shows that no cell outside the line was charged.
    EXPECT_EQ(charged_count(), 10);
}

TEST_F(WallChargeTest, RegionSpreadsAcrossRowsAndToTheEdges)
{
    // A U shape touching the grid's left edge and bottom row.
    wall_row(0, 30, 95);
    wall_column(0, 60, 95);
    wall_column(30, 60, 95);
    // A plain wall in the same row does not conduct, so it must stay at 0.
    wall_row(50, 60, 95, WL_WALL);
    sim_charge_walls(0, 60);
    // The bottom row has 31 cells, and each column adds rows 60..94, which is 35; the corners are
    // already counted in the row. That makes 101.
    EXPECT_EQ(charged_count(), 31 + 35 + 35);
    EXPECT_EQ(elec_map[95][15], 16);
    EXPECT_EQ(elec_map[60][30], 16);
    EXPECT_EQ(elec_map[95][50], 0);
}

TEST_F(WallChargeTest, CrossingPassesWiresThroughEachOther)
{
    // Plus: vertical x = 50, rows 30..50; horizontal row 40, columns 40..60.
    for (int from_vertical = 0; from_vertical < 2; from_vertical++) {
        // Charge from the first pass would make the cells unchargeable in the second, so both maps
        // are cleared.
        memset(elec_map, 0, sizeof elec_map);
        memset(wall_map, 0, sizeof wall_map);
        wall_column(50, 30, 50);
        wall_row(40, 60, 40);
        if (from_vertical) {
            sim_charge_walls(50, 30);
            for (int y = 30; y <= 50; y++) {
                // Coming down the column, the fill skips the shared cell at row 40 and goes on
                // below it. The crossing stays at 0, so the horizontal wire is not reached.
                EXPECT_EQ(elec_map[y][50], y == 40 ? 0 : 16) << y;
            }
            for (int x = 40; x <= 60; x++) {
                if (x != 50) {
                    EXPECT_EQ(elec_map[40][x], 0) << x;
                }
            }
            // The column has 21 cells, less the crossing.
            EXPECT_EQ(charged_count(), 20);
        } else {
            sim_charge_walls(40, 40);
            for (int x = 40; x <= 60; x++) {
                EXPECT_EQ(elec_map[40][x], 16) << x;
            }
            // Along the row the crossing is charged like its neighbours, so here the full 21
            // count, and neither arm of the column is entered.
            EXPECT_EQ(charged_count(), 21);
        }
    }
}

TEST_F(WallChargeTest, RecentlyChargedCellsBlockTheFill)
{
    wall_row(20, 29, 40);
    sim_charge_walls(20, 40);
    // The region counts down as the frame update would.
    for (int x = 20; x <= 29; x++) {
        // 8 is the lowest charge that still refuses, so the second call must leave the line as it
        // is, its start cell included.
        elec_map[40][x] = 8;
    }
    sim_charge_walls(20, 40);
    EXPECT_EQ(elec_map[40][25], 8);
    // A charged cell in the middle splits the line.
    for (int x = 20; x <= 29; x++) {
        elec_map[40][x] = 7;
    }
    // With the rest at 7, ready to charge again, the cell at 12 acts as a gap: 20..23 go to 16,
    // while 25 and beyond keep their 7.
    elec_map[40][24] = 12;
    sim_charge_walls(20, 40);
    EXPECT_EQ(elec_map[40][23], 16);
    EXPECT_EQ(elec_map[40][24], 12);
    EXPECT_EQ(elec_map[40][25], 7);
}

TEST_F(WallChargeTest, WholeGridChargesWithoutOverflow)
{
    // A serpentine of one-cell rows joined at alternate ends: deepest chain.
    memset(wall_map, WL_ELECWALL, sizeof wall_map);
    // Starts inside the filled grid, so the charge has to spread in all directions.
    sim_charge_walls(76, 48);
    EXPECT_EQ(charged_count(), cell_rows * cell_cols);
    memset(elec_map, 0, sizeof elec_map);
    memset(wall_map, 0, sizeof wall_map);
    int cells = 0;
    for (int y = 0; y < cell_rows; y += 2) {
        wall_row(0, cell_cols - 1, y);
        cells += cell_cols;
        if (y + 1 < cell_rows) {
            // Joins the rows at alternating ends: y = 0 gives (0 / 2) % 2 = 0 and uses the last
            // column, y = 2 gives 1 and uses column 0. The charge must run the full length of a
            // row to get to the next.
            wall_map[y + 1][(y / 2) % 2 ? 0 : cell_cols - 1] = WL_ELECWALL;
            cells++;
        }
    }
    sim_charge_walls(0, 0);
    EXPECT_EQ(charged_count(), cells);
}

// Fixture for the INST half. A sparked pixel changes its element, so the helpers look at the
// particle behind the pixel instead of a charge map.
class SparkInstTest : public testing::Test {
protected:
    void SetUp() override { sim_reset(); }

    static void inst_at(int x, int y)
    {
        // An ASSERT in a helper leaves the helper alone; the test goes on, with the failure
        // recorded and the coordinates printed.
        ASSERT_GE(sim_create_particle(create_normal, x, y, EL_INST), 0) << x << "," << y;
    }
    static int sparked(int x, int y)
    {
        // One map word carries both the element and the particle index, which map_elem and
        // map_index take apart.
        int32_t w = particle_map[y][x];
        // The element turns to EL_SPRK and ctype keeps what it was, so checking both tells sparked
        // INST from a spark on another conductor.
        return map_elem(w) == EL_SPRK && parts[map_index(w)].ctype == EL_INST;
    }
    static int is_inst(int x, int y) { return map_elem(particle_map[y][x]) == EL_INST; }
    static int spark_count()
    {
        int n = 0;
        for (int y = 0; y < grid_height; y++) {
            for (int x = 0; x < grid_width; x++) {
                n += sparked(x, y);
            }
        }
        return n;
    }
};

TEST_F(SparkInstTest, ConnectedBodySparksAtOnceAndLiveInstIsABarrier)
{
    // An L of INST and a block beside it joined through one pixel.
    for (int x = 100; x <= 120; x++) {
        inst_at(x, 100);
    }
    for (int y = 80; y < 100; y++) {
        inst_at(120, y);
    }
    for (int y = 90; y < 95; y++) {
        for (int x = 122; x < 128; x++) {
            inst_at(x, y);
        }
    }
    inst_at(121, 92);
    // A recently sparked INST cuts off the tail at the far end.
    for (int x = 130; x < 135; x++) {
        inst_at(x, 92);
    }
    inst_at(129, 92);
    parts[map_index(particle_map[92][129])].life = 5;

    EXPECT_EQ(sim_spark_inst(100, 100, EL_SPRK, EL_INST), 1);
    // The row gives 21 pixels, the column above it 20, the block 6 * 5 = 30 and the joining pixel
    // at (121, 92) one more: 72.
    EXPECT_EQ(spark_count(), 21 + 20 + 30 + 1);
    EXPECT_EQ(parts[map_index(particle_map[100][110])].life, 4);
    EXPECT_TRUE(is_inst(129, 92));
    for (int x = 130; x < 135; x++) {
        EXPECT_TRUE(is_inst(x, 92)) << x;
    }
}

TEST_F(SparkInstTest, CrossingPassesWiresThroughEachOther)
{
    // Plus: vertical x = 200, rows 150..170; horizontal row 160, 190..210.
    for (int from_vertical = 0; from_vertical < 2; from_vertical++) {
        sim_reset();
        for (int y = 150; y <= 170; y++) {
            inst_at(200, y);
        }
        for (int x = 190; x <= 210; x++) {
            // The column has already put INST on the crossing pixel.
            if (x != 200) {
                inst_at(x, 160);
            }
        }
        if (from_vertical) {
            EXPECT_EQ(sim_spark_inst(200, 150, EL_SPRK, EL_INST), 1);
            for (int y = 150; y <= 170; y++) {
                EXPECT_EQ(sparked(200, y), y != 160) << y;
            }
            // The crossing is passed over but not sparked, leaving 20 of the 21 pixels.
            EXPECT_EQ(spark_count(), 20);
        } else {
            EXPECT_EQ(sim_spark_inst(190, 160, EL_SPRK, EL_INST), 1);
            for (int x = 190; x <= 210; x++) {
                EXPECT_TRUE(sparked(x, 160)) << x;
            }
            EXPECT_EQ(spark_count(), 21);
        }
    }
}

TEST_F(SparkInstTest, RefusalsChangeNothing)
{
    inst_at(50, 50);
    ASSERT_GE(sim_create_particle(create_normal, 60, 50, EL_METL), 0);
    // A result of 1 does not mean that something was sparked: a pixel without the wanted element
    // also gives 1. The 0 cases are a code outside the element range, and a fill of -1, which
    // takes the element from the pixel, when the pixel is empty.
    const struct {
        int x, y, code, fill, result;
    } cases[] = {
        {60, 50, EL_SPRK, EL_INST, 1},  // not INST
        {70, 50, EL_SPRK, EL_INST, 1},  // empty
        {50, 50, 181, EL_INST, 0},      // code out of range
        {50, 50, 255, EL_INST, 0},
        {70, 50, 0, -1, 0},             // nothing to take the element from
        {-5, 50, EL_SPRK, EL_INST, 1},  // outside the grid
    };
    for (const auto &c : cases) {
        EXPECT_EQ(sim_spark_inst(c.x, c.y, c.code, c.fill), c.result) << c.x << " " << c.code;
        // Checked after each case, as (50, 50) is itself the target of the two calls with a bad
        // code.
        EXPECT_TRUE(is_inst(50, 50));
        EXPECT_EQ(map_elem(particle_map[50][60]), EL_METL);
        EXPECT_EQ(spark_count(), 0);
    }
    // Sparked already: nothing more to do.
    EXPECT_EQ(sim_spark_inst(50, 50, EL_SPRK, EL_INST), 1);
    EXPECT_EQ(spark_count(), 1);
    // The pixel now holds EL_SPRK and no longer matches EL_INST, so the call returns 1 and adds
    // nothing.
    EXPECT_EQ(sim_spark_inst(50, 50, EL_SPRK, EL_INST), 1);
    EXPECT_EQ(spark_count(), 1);
}

TEST_F(SparkInstTest, SpanStopsAtTheBorderColumns)
{
    // A full-width row: the span reaches column 3 and column 608, no further.
    for (int x = 0; x < grid_width; x++) {
        sim_create_particle(create_unchecked, x, 200, EL_INST);
    }
    EXPECT_EQ(sim_spark_inst(300, 200, EL_SPRK, EL_INST), 1);
    for (int x = 0; x < grid_width; x++) {
        // Checks both directions at once: columns 3..608, 606 pixels, must spark, and the INST
        // outside them must not.
        EXPECT_EQ(sparked(x, 200), x >= 3 && x <= 608) << x;
    }
}
