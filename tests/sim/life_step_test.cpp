// Life automaton steps and the LOVE and LOLZ stamps.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <set>
#include <utility>

#include "../engine_settings.h"
#include "elements/side_tables.h"
#include "sim/element_table.h"
#include "sim/frame_update.h"
#include "sim/life.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "tests/sim/installed_functions.h"

namespace {

typedef std::set<std::pair<int, int>> cell_set;

class LifeStepTest : public testing::Test {
protected:
    void SetUp() override
    {
        test_default_engine_settings();
        functions.install();
        srand(1);
        sim_reset();
        paused = 0;
        step_once = 0;
        life_present = 0;
        love_present = lolz_present = grav_present = 0;
    }
    void TearDown() override
    {
        functions.restore();
        life_step_interval = 1;
    }
    installed_functions functions;

    static int cell(int x, int y, int rule = 0)
    {
        int i = sim_create_particle(create_unchecked, x, y, (rule << 8) | EL_LIFE);
        EXPECT_GE(i, 0);
        return i;
    }
    static void cells(const cell_set &s, int rule = 0)
    {
        for (const auto &c : s)
            cell(c.first, c.second, rule);
    }
    // Pixels holding a live particle of element t.
    static cell_set alive(int t = EL_LIFE)
    {
        cell_set s;
        for (int y = 0; y < grid_height; y++)
            for (int x = 0; x < grid_width; x++) {
                int32_t w = particle_map[y][x];
                if (map_elem(w) == t && parts[map_index(w)].type == t)
                    s.insert({x, y});
            }
        return s;
    }
    static particle &at(int x, int y) { return parts[map_index(particle_map[y][x])]; }
    static int wrap(int v, int lo, int hi) { return lo + ((v - lo) % (hi - lo + 1) + (hi - lo + 1)) % (hi - lo + 1); }
    static cell_set moved(const cell_set &s, int dx, int dy)
    {
        cell_set out;
        for (const auto &c : s)
            out.insert({wrap(c.first + dx, 4, 607), wrap(c.second + dy, 4, 379)});
        return out;
    }
};

TEST_F(LifeStepTest, BlinkerHasPeriodTwo)
{
    const cell_set row = {{99, 100}, {100, 100}, {101, 100}};
    const cell_set column = {{100, 99}, {100, 100}, {100, 101}};
    cells(row);
    sim_step_life();
    EXPECT_EQ(alive(), column);
    sim_step_life();
    EXPECT_EQ(alive(), row);
    EXPECT_EQ(life_generation, 2);
    for (int y = 0; y < grid_height; y++)
        for (int x = 0; x < grid_width; x++)
            for (int k = 0; k < life_counts_per_pixel; k++)
                ASSERT_EQ(life_counts[y][x][k], 0) << x << "," << y;
}

TEST_F(LifeStepTest, GliderMovesDiagonallyAndWrapsAtTheLiveArea)
{
    // Heading right and down, it crosses column 607 and row 379.
    const cell_set glider = {{601, 372}, {602, 373}, {600, 374}, {601, 374}, {602, 374}};
    cells(glider);
    for (int k = 1; k <= 12; k++) {
        for (int s = 0; s < 4; s++)
            sim_step_life();
        ASSERT_EQ(alive(), moved(glider, k, k)) << "after " << 4 * k << " steps";
    }
    // Now in the top left corner of the live area.
    for (const auto &c : alive())
        EXPECT_TRUE(c.first < 12 && c.second < 12) << c.first << "," << c.second;
}

TEST_F(LifeStepTest, GliderStepsThroughTheFrameUpdate)
{
    const cell_set glider = {{101, 100}, {102, 101}, {100, 102}, {101, 102}, {102, 102}};
    cells(glider);
    // The first frame's pass reports the cells; each later frame steps once.
    for (int f = 0; f < 9; f++)
        sim_update_frame();
    EXPECT_EQ(alive(), moved(glider, 2, 2));
    life_step_interval = 2;
    for (int f = 0; f < 8; f++)
        sim_update_frame();
    life_step_interval = 1;
    EXPECT_EQ(alive(), moved(glider, 3, 3));
}

TEST_F(LifeStepTest, BirthNeedsHalfTheNeighboursOfOneRule)
{
    const struct {
        int rules[3];
        int born_rule; // -1: nothing is born at the centre
    } cases[] = {
        {{0, 0, 1}, 0},
        {{1, 0, 0}, 0},
        {{0, 1, 2}, -1},
        {{13, 13, 0}, 13}, // GOL allows the birth too, but has too few of the three
    };
    for (const auto &c : cases) {
        sim_reset();
        // Three cells in a corner of the centre's block, far from each other's birth counts.
        cell(99, 99, c.rules[0]);
        cell(101, 99, c.rules[1]);
        cell(99, 101, c.rules[2]);
        sim_step_life();
        int32_t w = particle_map[100][100];
        if (c.born_rule < 0) {
            EXPECT_EQ(map_elem(w), 0) << c.rules[0] << c.rules[1] << c.rules[2];
        } else {
            ASSERT_EQ(map_elem(w), EL_LIFE) << c.rules[0] << c.rules[1] << c.rules[2];
            EXPECT_EQ(parts[map_index(w)].ctype, c.born_rule);
        }
    }
}

TEST_F(LifeStepTest, LoneCellDiesAndBadRulesAreRemoved)
{
    int lone = cell(100, 100);
    int bad = cell(200, 200);
    parts[bad].ctype = 24;
    int negative = cell(300, 200);
    parts[negative].ctype = -1;
    sim_step_life();
    EXPECT_EQ(parts[lone].type, 0);
    EXPECT_EQ(parts[bad].type, 0);
    EXPECT_EQ(parts[negative].type, 0);
    EXPECT_EQ(particle_map[100][100], 0);
    EXPECT_EQ(particle_map[200][200], 0);
    EXPECT_TRUE(alive().empty());
}

TEST_F(LifeStepTest, MultiStateCellDecaysAndIsNotCounted)
{
    // STAR (rule 21, six states) alone: no survival, then decay 4, 3, 2, 1, gone.
    int star = cell(100, 100, 21);
    EXPECT_EQ(parts[star].tmp, 5);
    const int want[] = {4, 3, 2, 1};
    for (int s : want) {
        sim_step_life();
        ASSERT_EQ(parts[star].type, EL_LIFE);
        EXPECT_EQ(parts[star].tmp, s);
    }
    sim_step_life();
    EXPECT_EQ(parts[star].type, 0);

    // FROG (three states) births on 3: with two of the three cells decaying
    // only one counts, and nothing is born between them.
    for (int decaying : {0, 2}) {
        sim_reset();
        int a = cell(100, 100, 22), b = cell(102, 100, 22);
        cell(101, 102, 22);
        if (decaying)
            parts[a].tmp = parts[b].tmp = 1;
        sim_step_life();
        EXPECT_EQ(map_elem(particle_map[101][101]), decaying ? 0 : EL_LIFE) << decaying;
    }
}

TEST_F(LifeStepTest, StateAboveTheLastIsClamped)
{
    // A GOL block is a still life; a cell with a state past GOL's last lives on as alive.
    const cell_set block = {{100, 100}, {101, 100}, {100, 101}, {101, 101}};
    cells(block);
    at(100, 100).tmp = 200;
    at(101, 101).tmp = 0x7FFFFFFF;
    sim_step_life();
    EXPECT_EQ(alive(), block);
    EXPECT_EQ(at(100, 100).tmp, 1);
    EXPECT_EQ(at(101, 101).tmp, 1);
}

TEST_F(LifeStepTest, LoveGrowsIntoAHeart)
{
    static const char *const heart[9] = {
        "..##.##..", ".#..#..#.", "#.......#", "#.......#", ".#.....#.",
        ".#.....#.", "..#...#..", "...#.#...", "....#....",
    };
    int i = sim_create_particle(create_unchecked, 100, 100, EL_LOVE);
    // A stray LOVE inside the block that the heart has no place for goes.
    sim_create_particle(create_unchecked, 103, 103, EL_LOVE);
    sim_create_particle(create_unchecked, 5, 100, EL_LOVE);
    sim_step_patterns();
    EXPECT_EQ(particle_map[100][100], map_word(i, EL_LOVE));
    EXPECT_EQ(particle_map[103][103], 0);
    EXPECT_EQ(particle_map[100][5], 0);
    cell_set want;
    for (int r = 0; r < 9; r++)
        for (int c = 0; c < 9; c++)
            if (heart[r][c] == '#')
                want.insert({99 + c, 99 + r});
    EXPECT_EQ(want.size(), 20u);
    EXPECT_EQ(alive(EL_LOVE), want);
    EXPECT_EQ(love_present, 0);
}

TEST_F(LifeStepTest, LolzKeepsOtherElementsInItsWay)
{
    // (100, 100) is row 1, column 1 of the block at (99, 99): not in the
    // figure, so the LOLZ itself goes; (99, 100), beside it, is.
    sim_create_particle(create_unchecked, 100, 100, EL_LOLZ);
    int stone = sim_create_particle(create_unchecked, 99, 100, EL_STNE);
    sim_step_patterns();
    EXPECT_EQ(particle_map[100][100], 0);
    EXPECT_EQ(parts[stone].type, EL_STNE);
    EXPECT_EQ(map_elem(particle_map[100][99]), EL_STNE);
    EXPECT_EQ(alive(EL_LOLZ).size(), 23u);
}

TEST_F(LifeStepTest, PresentFlagsComeFromTheUpdate)
{
    // Through the frame update: the pass notes the particles, the next frame stamps.
    sim_create_particle(create_unchecked, 100, 100, EL_LOVE);
    sim_create_particle(create_unchecked, 200, 200, EL_GRAV);
    sim_update_frame();
    EXPECT_EQ(love_present, 1);
    EXPECT_EQ(grav_present, 1);
    EXPECT_EQ(lolz_present, 0);
    sim_update_frame();
    EXPECT_EQ(alive(EL_LOVE).size(), 20u);
}

} // namespace
