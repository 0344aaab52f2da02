// The ring of WALL cells round the wall grid.
#include "sim/border_walls.h"

#include "sim/sim_state.h"
#include "sim/wall_table.h"

// Both functions walk the same edge cells of wall_map, first the top and bottom rows, then the
// left and right columns.
void util_set_border_walls(void)
{
    for (int x = 0; x < cell_cols; x++) {
        wall_map[0][x] = WL_WALL;
        wall_map[cell_rows - 1][x] = WL_WALL;
    }
    // Corners are written a second time here, with the same value.
    for (int y = 0; y < cell_rows; y++) {
        wall_map[y][0] = WL_WALL;
        wall_map[y][cell_cols - 1] = WL_WALL;
    }
}

void util_clear_border_walls(void)
{
    // Zeroes whatever wall type an edge cell holds, not just WL_WALL.
    for (int x = 0; x < cell_cols; x++) {
        wall_map[0][x] = 0;
        wall_map[cell_rows - 1][x] = 0;
    }
    for (int y = 0; y < cell_rows; y++) {
        wall_map[y][0] = 0;
        wall_map[y][cell_cols - 1] = 0;
    }
}
