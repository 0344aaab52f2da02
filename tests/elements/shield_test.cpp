// The shield levels: growing around sparks, raising levels by sparks and
// by neighbours, and regrowing into gaps.
#include "tests/elements/element_grid_fixture.h"

#include "elements/crystals.h"

namespace {

const update_func_t shield_updates[5] = {NULL, shld_update, shd2_update, shd3_update, shd4_update};
const int shield_levels[5] = {0, EL_SHLD, EL_SHD2, EL_SHD3, EL_SHD4};

class ShieldTest : public ElementGridTest {
protected:
    // A fresh spark in a METL pixel, made as the spark tool makes it.
    static int spark(int x, int y)
    {
        place(x, y, EL_METL);
        int s = sim_create_particle(create_normal, x, y, EL_SPRK);
        EXPECT_EQ(elem_at(x, y), EL_SPRK);
        return s;
    }
    // Removes every particle in columns x0..x1, rows y0..y1.
    static void clear(int x0, int y0, int x1, int y1)
    {
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++)
                if (particle_map[y][x])
                    sim_kill_particle(map_index(particle_map[y][x]));
    }
};

TEST_F(ShieldTest, SparkBesideARestingShieldGrowsShieldAroundIt)
{
    const struct {
        int level, life;
        int grows;
        int new_life; // of the grown SHLD
    } cases[] = {{1, 0, 1, 0}, {1, 3, 0, 0}, {2, 0, 1, 7}, {3, 0, 1, 7}, {4, 0, 1, 7}, {4, 1, 0, 0}};
    for (const auto &c : cases) {
        sim_reset();
        int s = place(100, 100, shield_levels[c.level]);
        parts[s].life = c.life;
        spark(101, 100);
        place(102, 101, EL_STNE);
        run(shield_updates[c.level], s);
        // The 3 x 3 around the spark: the shield, the spark, the stone and
        // six free pixels.
        int grown = 0;
        for (int x = 100; x <= 102; x++)
            for (int y = 99; y <= 101; y++) {
                if (elem_at(x, y) == EL_SHLD && !(x == 100 && y == 100)) {
                    grown++;
                    EXPECT_EQ(at(x, y).life, c.new_life) << c.level;
                }
            }
        EXPECT_EQ(grown, c.grows ? 6 : 0) << "level " << c.level << " life " << c.life;
        EXPECT_EQ(elem_at(102, 101), EL_STNE);
    }
}

TEST_F(ShieldTest, SparksRaiseTheLevelAtTheStatedOdds)
{
    // Per spark: SHLD 55 in 200, SHD2 25 in 200, SHD3 18 in 3000, SHD4 never.
    const struct {
        int level;
        int trials, low, high;
    } cases[] = {{1, 1000, 220, 330}, {2, 1000, 85, 165}, {3, 6000, 16, 58}, {4, 2000, 0, 0}};
    for (const auto &c : cases) {
        int raised = 0;
        for (int k = 0; k < c.trials; k++) {
            clear(98, 98, 103, 103);
            int s = place(100, 100, shield_levels[c.level]);
            spark(101, 100);
            // No gaps of its own, so SHD3 cannot regrow and drop a level.
            fill(99, 99, 99, 101, EL_DMND);
            fill(100, 99, 101, 99, EL_DMND);
            fill(100, 101, 101, 101, EL_DMND);
            run(shield_updates[c.level], s);
            if (parts[s].type != shield_levels[c.level]) {
                raised++;
                EXPECT_EQ(parts[s].type, shield_levels[c.level + 1]);
                EXPECT_EQ(parts[s].life, 7);
            }
        }
        EXPECT_GE(raised, c.low) << c.level;
        EXPECT_LE(raised, c.high) << c.level;
    }
}

TEST_F(ShieldTest, NeighboursRaiseAndHigherLevelsRegrowGaps)
{
    const struct {
        int level, life;
        int neighbour;
        int own_after, neighbour_after; // neighbour_after 0: still free
    } cases[] = {
        {1, 0, EL_SHD3, EL_SHD2, EL_SHD3}, // SHLD beside SHD3 rises
        {2, 0, EL_SHD4, EL_SHD3, EL_SHD4}, // SHD2 beside SHD4 rises
        {3, 4, EL_SHLD, EL_SHD3, EL_SHD2}, // a freshly changed SHD3 raises SHLD
        {3, 3, EL_SHLD, EL_SHD3, EL_SHLD},
        {4, 4, EL_SHD2, EL_SHD4, EL_SHD3},
        {4, 3, EL_SHD2, EL_SHD4, EL_SHD2},
        {2, 1, 0, EL_SHD2, EL_SHLD},       // SHD2 still resting fills a gap
        {2, 0, 0, EL_SHD2, 0},
        {3, 0, 0, EL_SHD2, EL_SHLD},       // regrowing drops to SHD2
        {4, 0, 0, EL_SHD2, EL_SHLD},
        {1, 0, 0, EL_SHLD, 0},
    };
    for (const auto &c : cases) {
        sim_reset();
        int s = place(100, 100, shield_levels[c.level]);
        // Boxed in by diamond but for the pixel at (101, 100).
        for (int x = 99; x <= 101; x++)
            for (int y = 99; y <= 101; y++)
                if (!particle_map[y][x] && !(x == 101 && y == 100))
                    place(x, y, EL_DMND);
        if (c.neighbour)
            place(101, 100, c.neighbour);
        for (int k = 0; k < 100000 && parts[s].type == shield_levels[c.level] &&
                        elem_at(101, 100) == c.neighbour;
             k++) {
            parts[s].life = c.life;
            run(shield_updates[c.level], s);
        }
        EXPECT_EQ(parts[s].type, c.own_after) << c.level << " " << c.neighbour;
        EXPECT_EQ(elem_at(101, 100), c.neighbour_after) << c.level << " " << c.neighbour;
    }
}

TEST_F(ShieldTest, ShieldGrowsAroundASparkInTheFrame)
{
    int s = place(100, 100, EL_SHLD);
    spark(101, 100);
    frames(1);
    EXPECT_GT(count(EL_SHLD) + count(EL_SHD2), 1);
    EXPECT_EQ(parts[s].type == EL_SHLD || parts[s].type == EL_SHD2, 1);
}

} // namespace
