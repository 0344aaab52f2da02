// The ring of WALL cells round the wall grid.
#include <gtest/gtest.h>

#include "sim/border_walls.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"

namespace {

// Draws the border walls on a reset grid and checks that they fill the outermost cells, then
// clears them and checks that those cells are empty while an inner FAN cell survives both calls.
TEST(BorderWalls, SetAndClearTouchOnlyTheRing)
{
    sim_reset();
    wall_map[10][10] = WL_FAN;
    util_set_border_walls();
    int ring = 0;
    for (int y = 0; y < cell_rows; y++)
        for (int x = 0; x < cell_cols; x++) {
            int edge = x == 0 || y == 0 || x == cell_cols - 1 || y == cell_rows - 1;
            if (edge) {
                EXPECT_EQ(wall_map[y][x], WL_WALL);
                ring++;
            }
        }
    // Each of the four corners lies in both a row and a column, hence the minus 4.
    EXPECT_EQ(ring, 2 * cell_cols + 2 * cell_rows - 4);
    util_clear_border_walls();
    for (int y = 0; y < cell_rows; y++) {
        for (int x = 0; x < cell_cols; x++) {
            if (x == 0 || y == 0 || x == cell_cols - 1 || y == cell_rows - 1) {
                EXPECT_EQ(wall_map[y][x], 0);
            }
        }
    }
    EXPECT_EQ(wall_map[10][10], WL_FAN) << "only the ring is touched";
}

} // namespace
