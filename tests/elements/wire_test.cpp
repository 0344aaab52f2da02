// WIRE: heads and tails moving through wires, stepped through the pass.
#include "tests/elements/electricity_fixture.h"

#include <set>
#include <utility>
#include <vector>

namespace {

// Checks the WIRE automaton, where 0 is idle wire, 1 a head and 2 a tail. An update reads the
// current state from tmp and leaves the next one in ctype, and the simulation pass latches it, so
// tests calling wire_update directly look at one transition and tests calling step follow a signal
// over many frames.
typedef ElectricityTest WireTest;

// Sets both fields so that the state is the same whether it is read before or after the latch.
static void set_state(int i, int state)
{
    parts[i].tmp = state;
    parts[i].ctype = state;
}

TEST_F(WireTest, HeadNeighboursDecideTheNextState)
{
    // Idle wire becomes a head beside exactly one or two heads; a head turns into a tail and a
    // tail into idle wire, whatever surrounds them.
    const struct {
        int state, heads, next;
    } cases[] = {
        {0, 0, 0}, {0, 1, 1}, {0, 2, 1}, {0, 3, 0}, {0, 4, 0}, {1, 1, 2}, {2, 2, 0}, {1, 0, 2},
    };
    const int around[4][2] = {{-1, -1}, {1, 0}, {0, 1}, {-1, 1}};
    for (const auto &c : cases) {
        sim_reset();
        int w = place(100, 100, EL_WIRE);
        set_state(w, c.state);
        for (int k = 0; k < c.heads; k++)
            set_state(place(100 + around[k][0], 100 + around[k][1], EL_WIRE), 1);
        EXPECT_EQ(run(wire_update, w), 0);
        EXPECT_EQ(parts[w].ctype, c.next) << c.state << " with " << c.heads << " heads";
        EXPECT_EQ(parts[w].tmp, c.state); // the pass latches it, not the update
    }
}

TEST_F(WireTest, SiliconSparksDriveAndAreDriven)
{
    // A PSCN spark of life 3 makes any wire a head.
    const int states[] = {0, 1, 2};
    for (int state : states) {
        sim_reset();
        int w = place(100, 100, EL_WIRE);
        set_state(w, state);
        spark(101, 101, EL_PSCN, 3);
        run(wire_update, w);
        EXPECT_EQ(parts[w].ctype, 1) << state;
    }
    // At life 2 the same spark leaves idle wire alone.
    sim_reset();
    int w = place(100, 100, EL_WIRE);
    spark(101, 101, EL_PSCN, 2);
    run(wire_update, w);
    EXPECT_EQ(parts[w].ctype, 0);

    // A head sparks the NSCN beside it; a conductor does not.
    const struct {
        int state, sparked;
    } heads[] = {{1, 1}, {0, 0}, {2, 0}};
    for (const auto &h : heads) {
        sim_reset();
        w = place(100, 100, EL_WIRE);
        set_state(w, h.state);
        int n = place(99, 100, EL_NSCN);
        run(wire_update, w);
        EXPECT_EQ(parts[n].type == EL_SPRK, h.sparked) << h.state;
    }
}

TEST_F(WireTest, HeadRunsAlongALineFollowedByItsTail)
{
    std::vector<int> line;
    for (int x = 100; x < 120; x++)
        line.push_back(place(x, 100, EL_WIRE));
    set_state(line[0], 2);
    set_state(line[1], 1);
    for (int f = 1; f <= 15; f++) {
        step();
        for (int k = 0; k < (int)line.size(); k++) {
            // Pixels 0 and 1 start as tail and head, so after frame 1 the head is at 2 and the
            // tail at 1. Frame 15 puts the head at 16, still short of the line's end at 19.
            int want = k == f + 1 ? 1 : k == f ? 2 : 0;
            EXPECT_EQ(parts[line[k]].ctype, want) << "frame " << f << " pixel " << k;
        }
    }
}

TEST_F(WireTest, LoopKeepsItsSignalCirculating)
{
    // The ring round a 10 x 6 rectangle.
    std::vector<std::pair<int, int>> ring;
    for (int x = 100; x < 110; x++)
        ring.push_back({x, 100});
    for (int y = 101; y < 105; y++)
        ring.push_back({109, y});
    for (int x = 109; x >= 100; x--)
        ring.push_back({x, 105});
    for (int y = 104; y > 100; y--)
        ring.push_back({100, y});
    for (const auto &p : ring)
        place(p.first, p.second, EL_WIRE);
    // The map is indexed row first: these are (101, 100) and (102, 100). The tail behind the head
    // makes the signal run one way only.
    set_state(map_index(particle_map[100][101]), 2);
    set_state(map_index(particle_map[100][102]), 1);
    std::set<std::pair<int, int>> visited;
    for (int f = 1; f <= 100; f++) {
        step();
        int heads = 0;
        for (const auto &p : ring)
            if (at(p.first, p.second).ctype == 1) {
                heads++;
                visited.insert(p);
            }
        EXPECT_GE(heads, 1) << "frame " << f;
        // Diagonals count as neighbours, so a head at (108, 100) lights both (109, 100) and (109,
        // 101): two heads at each corner. Each corner also saves a frame, so the 28 cells take 24
        // frames a lap and 100 frames cover four laps.
        EXPECT_LE(heads, 2) << "frame " << f;
    }
    EXPECT_EQ(visited.size(), ring.size());
}

} // namespace
