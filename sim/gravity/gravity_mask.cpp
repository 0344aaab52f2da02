// Newtonian gravity mask: the field acts only in regions of the cell grid
// that connect to the grid border without crossing GRAVWALL.
//
// A region can hold the whole grid (14688 cells), so the fill keeps its own
// work list instead of recursing; the list doubles as the region's cell list,
// and each region is written into the mask as soon as it is filled, so no
// per-region map is ever kept.
#include "sim/gravity/gravity.h"

#include <string.h>

#include "sim/sim_state.h"
#include "sim/wall_table.h"

enum { mask_cells = cell_rows * cell_cols };

static int grav_is_open(const uint8_t *visited, int k)
{
    return !visited[k] && wall_map[k / cell_cols][k % cell_cols] != WL_GRAVWALL;
}

// Marks in visited the 4-connected set of open cells containing (x, y), which
// must itself be open, and lists its cells in region; returns their count
// and sets *reaches_border when any of them lies on the grid's edge.
static int grav_fill_region(int x, int y, uint8_t *visited, uint16_t *region, int *reaches_border)
{
    int count = 0;
    int start = y * cell_cols + x;
    visited[start] = 1;
    region[count++] = (uint16_t)start;
    for (int next = 0; next < count; next++) {
        int k = region[next];
        int cx = k % cell_cols, cy = k / cell_cols;
        if (cx == 0 || cx == cell_cols - 1 || cy == 0 || cy == cell_rows - 1)
            *reaches_border = 1;
        int neighbours[4];
        int n = 0;
        if (cx > 0)
            neighbours[n++] = k - 1;
        if (cy > 0)
            neighbours[n++] = k - cell_cols;
        if (cx < cell_cols - 1)
            neighbours[n++] = k + 1;
        if (cy < cell_rows - 1)
            neighbours[n++] = k + cell_cols;
        for (int i = 0; i < n; i++) {
            if (grav_is_open(visited, neighbours[i])) {
                // Each cell is listed once, so count never passes mask_cells.
                visited[neighbours[i]] = 1;
                region[count++] = (uint16_t)neighbours[i];
            }
        }
    }
    return count;
}

void grav_build_mask(void)
{
    if (!grav_mask)
        return;
    uint8_t visited[mask_cells];
    uint16_t region[mask_cells];
    memset(visited, 0, sizeof(visited));
    memset(grav_mask, 0, sizeof(uint32_t) * mask_cells);
    for (int x = 0; x < cell_cols; x++) {
        for (int y = 0; y < cell_rows; y++) {
            if (!grav_is_open(visited, y * cell_cols + x))
                continue;
            int reaches_border = 0;
            int count = grav_fill_region(x, y, visited, region, &reaches_border);
            if (!reaches_border)
                continue;
            for (int i = 0; i < count; i++)
                grav_mask[region[i]] = 0xFFFFFFFFu;
        }
    }
}
