// Gravity mask: GRAVWALL shields the regions it closes off from the border.
#include <gtest/gtest.h>

#include <pthread.h>
#include <string.h>

#include "sim/gravity/gravity.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"

namespace {

// Draws walls into wall_map, runs grav_build_mask and checks grav_mask, where 0 marks a shielded
// cell and all ones an open one. GRAVWALL cells are shielded themselves, along with any region
// they cut off from the grid border. Most checks compare the number of shielded cells with the
// number of wall cells, so a wrong cell anywhere shows up. The mask follows wall_map only when it
// is rebuilt.
class GravityMask : public testing::Test {
protected:
    void SetUp() override
    {
        // The maps must exist before sim_reset, which fills the mask with ones.
        grav_alloc_maps();
        ASSERT_NE(grav_mask, nullptr);
        sim_reset();
    }

    static uint32_t mask_at(int x, int y) { return grav_mask[y * cell_cols + x]; }

    // Walls the outline of the box x0..x1, y0..y1, leaving out one cell of
    // its top edge when gap_x >= 0.
    static void wall_box(int x0, int y0, int x1, int y1, int gap_x)
    {
        // A gap of -1 matches no column and gives a closed ring. The gap must not be a corner
        // column, because the loop over the sides below would fill it again.
        for (int x = x0; x <= x1; x++) {
            if (x != gap_x)
                wall_map[y0][x] = WL_GRAVWALL;
            wall_map[y1][x] = WL_GRAVWALL;
        }
        for (int y = y0; y <= y1; y++) {
            wall_map[y][x0] = WL_GRAVWALL;
            wall_map[y][x1] = WL_GRAVWALL;
        }
    }

    static int count_shielded(void)
    {
        int n = 0;
        for (int k = 0; k < cell_rows * cell_cols; k++)
            n += grav_mask[k] == 0;
        return n;
    }

    // Counting from the map instead of adding up lengths means that cells drawn twice, such as
    // corners, count once.
    static int count_gravwall(void)
    {
        int n = 0;
        for (int y = 0; y < cell_rows; y++)
            for (int x = 0; x < cell_cols; x++)
                n += wall_map[y][x] == WL_GRAVWALL;
        return n;
    }
};

TEST_F(GravityMask, ClosedRingShieldsItselfAndItsInside)
{
    wall_box(40, 20, 60, 40, -1);
    grav_build_mask();
    EXPECT_EQ(mask_at(40, 30), 0u) << "ring";
    EXPECT_EQ(mask_at(50, 20), 0u) << "ring";
    EXPECT_EQ(mask_at(50, 30), 0u) << "inside";
    EXPECT_EQ(mask_at(41, 21), 0u) << "inside";
    EXPECT_EQ(mask_at(39, 30), 0xFFFFFFFFu) << "outside";
    EXPECT_EQ(mask_at(0, 0), 0xFFFFFFFFu) << "outside";
    // Columns 40..60 and rows 20..40 are 21 each with the ring included, so 441 cells.
    EXPECT_EQ(count_shielded(), 21 * 21);
}

TEST_F(GravityMask, OnlyWallCellsAreShieldedWhenNothingIsClosedOff)
{
    struct {
        const char *what;
        void (*draw)(void);
    } cases[] = {
        {"ring with a gap", [] { wall_box(40, 20, 60, 40, 50); }},
        {"L-shape closing the top-left corner against the border",
         [] {
             for (int i = 0; i <= 10; i++) {
                 wall_map[10][i] = WL_GRAVWALL;
                 wall_map[i][10] = WL_GRAVWALL;
             }
         }},
        {"L-shape closing the bottom-right corner against the border",
         [] {
             for (int i = 0; i <= 10; i++) {
                 // Row cell_rows - 11 and column cell_cols - 11 mirror the top-left case. The
                 // enclosed corner still touches the border, so it stays open.
                 wall_map[cell_rows - 11][cell_cols - 1 - i] = WL_GRAVWALL;
                 wall_map[cell_rows - 1 - i][cell_cols - 11] = WL_GRAVWALL;
             }
         }},
        {"other walls shield nothing", [] { wall_map[30][30] = WL_WALL; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        memset(wall_map, 0, sizeof(wall_map));
        c.draw();
        grav_build_mask();
        // Equal counts mean that no cell beyond the walls is shielded. For WL_WALL both are 0.
        EXPECT_EQ(count_shielded(), count_gravwall());
    }
}

TEST_F(GravityMask, NestedRingsAndRebuildsFollowTheWalls)
{
    // A ring inside a ring: the gap between them is closed off too.
    wall_box(20, 10, 80, 70, -1);
    wall_box(40, 30, 60, 50, -1);
    grav_build_mask();
    EXPECT_EQ(mask_at(30, 20), 0u);
    EXPECT_EQ(mask_at(50, 40), 0u);
    // The outer ring spans 61 columns and 61 rows, and everything within it counts, the inner ring
    // included.
    EXPECT_EQ(count_shielded(), 61 * 61);

    // Opening the outer ring frees the gap but not the inner ring.
    wall_map[10][50] = 0;
    grav_build_mask();
    EXPECT_EQ(mask_at(30, 20), 0xFFFFFFFFu);
    EXPECT_EQ(mask_at(50, 40), 0u);
    // The inner ring encloses columns 41..59 and rows 31..49, 19 each. Beyond those cells only the
    // walls of both rings remain shielded.
    EXPECT_EQ(count_shielded(), count_gravwall() + 19 * 19);
}

TEST_F(GravityMask, ResetMakesTheMaskAllOnes)
{
    wall_box(40, 20, 60, 40, -1);
    grav_build_mask();
    // Without shielded cells beforehand, the check after the reset would pass even if the reset
    // did nothing.
    ASSERT_GT(count_shielded(), 0);
    sim_reset();
    EXPECT_EQ(count_shielded(), 0);
    for (int k = 0; k < cell_rows * cell_cols; k++)
        ASSERT_EQ(grav_mask[k], 0xFFFFFFFFu) << k;
}

// Thread entry that lets the test choose the stack size the mask is built on. The result comes
// back through the global grav_mask.
void *build_mask_thread(void *arg)
{
    grav_build_mask();
    return NULL;
}

TEST_F(GravityMask, GridSizedRegionsFitInASmallStack)
{
    // A ring one cell in from the edge closes off nearly the whole grid; a
    // serpentine of walls makes one long winding region. A recursive fill
    // would go thousands of calls deep in both.
    struct {
        const char *what;
        int serpentine;
    } cases[] = {{"big closed box", 0}, {"serpentine", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        memset(wall_map, 0, sizeof(wall_map));
        wall_box(1, 1, cell_cols - 2, cell_rows - 2, -1);
        if (c.serpentine) {
            // Each odd row is walled except for one cell, at alternate ends: y = 3 opens at x = 2,
            // y = 5 at cell_cols - 3. The even rows between them thus join into a single corridor.
            for (int y = 3; y < cell_rows - 3; y += 2)
                for (int x = 2; x < cell_cols - 2; x++)
                    if (x != ((y / 2) % 2 ? 2 : cell_cols - 3))
                        wall_map[y][x] = WL_GRAVWALL;
        }
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setstacksize(&attr, 256 * 1024);
        pthread_t t;
        ASSERT_EQ(pthread_create(&t, &attr, build_mask_thread, NULL), 0);
        // The join must come before the mask is read, as the other thread writes it.
        pthread_join(t, NULL);
        pthread_attr_destroy(&attr);
        EXPECT_EQ(mask_at(0, 0), 0xFFFFFFFFu);
        EXPECT_EQ(mask_at(cell_cols - 1, cell_rows - 1), 0xFFFFFFFFu);
        EXPECT_EQ(mask_at(2, 2), 0u);
        EXPECT_EQ(mask_at(cell_cols / 2, cell_rows / 2), 0u);
        // The box leaves a border one cell wide open on each side. The count is the same for both
        // cases, since serpentine walls and corridor are shielded alike.
        EXPECT_EQ(count_shielded(), (cell_cols - 2) * (cell_rows - 2));
    }
}

} // namespace
