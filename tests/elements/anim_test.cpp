// ANIM: frame stepping, neighbours kept in step, and frame indexes that
// point past the particle's own buffer.
#include "tests/elements/electricity_fixture.h"

#include <vector>

namespace {

typedef ElectricityTest AnimTest;

static int anim(int x, int y, float temp, int last_frame)
{
    int i = sim_create_particle(create_unchecked, x, y, EL_ANIM);
    EXPECT_GE(i, 0);
    parts[i].temp = temp;
    parts[i].ctype = last_frame;
    int n = sim_frames_length(parts[i].frames);
    for (int k = 0; k < n; k++)
        parts[i].frames[k] = (int32_t)(0xFF000000u | (uint32_t)k);
    return i;
}

static std::vector<int> play(int i, int updates)
{
    std::vector<int> shown;
    for (int k = 0; k < updates; k++) {
        EXPECT_EQ(anim_update(i, sim_round(parts[i].x), sim_round(parts[i].y), 0, 0), 0);
        shown.push_back((int)(parts[i].dcolour & 0xFFFF));
    }
    return shown;
}

TEST_F(AnimTest, PlaysItsFramesAtItsDelay)
{
    const struct {
        float temp;
        std::vector<int> shown;
    } cases[] = {
        {276.0f, {1, 1, 2, 2, 0, 0, 1, 1}},   // delay 2
        {275.15f, {1, 2, 0, 1, 2, 0, 1, 2}},  // just below 275.15: delay 1
        {274.15f, {1, 1, 1, 1, 1, 1, 1, 1}},  // delay 0: stops on its frame
        {200.0f, {1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const auto &c : cases) {
        sim_reset();
        int i = anim(100, 100, c.temp, 2);
        EXPECT_EQ(play(i, 8), c.shown) << c.temp;
    }

    // Not playing with tmp 0: one step on, then it waits.
    sim_reset();
    int i = anim(100, 100, 276.0f, 2);
    parts[i].life = 0;
    parts[i].tmp = 0;
    EXPECT_EQ(play(i, 4), (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(AnimTest, FrameIndexesNeverLeaveTheBuffer)
{
    const struct {
        int ctype, tmp2, buffer;
        std::vector<int> shown;
    } cases[] = {
        {1000000, 5000, 0, {0, 1, 2, 3, 4}},          // past the buffer: back to its start
        {2000000000, 2147483647, 0, {0, 1, 2, 3, 4}}, // the next frame would overflow
        {10, 0, 3, {0, 1, 2, 0, 1}},                  // a buffer smaller than ctype wraps at its end
        {2, -7, 0, {0, 1, 2, 0, 1}},
        {-3, 1, 0, {0, 0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        sim_reset();
        int i = anim(100, 100, 274.5f, c.ctype); // delay 1
        if (c.buffer) {
            sim_free_frames(parts[i].frames);
            parts[i].frames = sim_alloc_frames(c.buffer);
            for (int k = 0; k < c.buffer; k++)
                parts[i].frames[k] = (int32_t)(0xFF000000u | (uint32_t)k);
        }
        parts[i].tmp2 = c.tmp2;
        parts[i].tmp = c.tmp2 == 2147483647 ? 1 : 2;
        EXPECT_EQ(play(i, 5), c.shown) << c.ctype << " " << c.tmp2;
        EXPECT_EQ(parts[i].ctype, c.ctype); // wrapped, not clamped
    }

    // A neighbour copies the state of one with a larger buffer; it reads its own.
    sim_reset();
    int small = anim(100, 100, 274.5f, 0);
    sim_free_frames(parts[small].frames);
    parts[small].frames = sim_alloc_frames(2);
    parts[small].life = 0;
    int big = anim(101, 100, 274.5f, 24);
    parts[big].tmp2 = 20;
    parts[big].tmp = 5;
    run(anim_update, big);
    EXPECT_EQ(parts[small].life, 10);
    EXPECT_EQ(parts[small].tmp2, 20);
    run(anim_update, small);
    EXPECT_EQ(parts[small].tmp2, 0);
}

TEST_F(AnimTest, WithoutFramesItRemovesItself)
{
    int i = anim(100, 100, 276.0f, 2);
    sim_free_frames(parts[i].frames);
    parts[i].frames = NULL;
    EXPECT_EQ(run(anim_update, i), 1);
    EXPECT_EQ(parts[i].type, 0);
    EXPECT_EQ(elem_at(100, 100), 0);
}

TEST_F(AnimTest, PlayingNeighboursKeepInStep)
{
    // An idle neighbour later in the pass starts from the state this one entered with.
    int a = anim(100, 100, 276.0f, 2);
    parts[a].tmp = 2;
    parts[a].tmp2 = 1;
    int later = anim(101, 100, 276.0f, 2);
    parts[later].life = 0;
    run(anim_update, a);
    EXPECT_EQ(parts[later].life, 10);
    EXPECT_EQ(parts[later].tmp, 2);
    EXPECT_EQ(parts[later].tmp2, 1);

    // One turning off switches a playing neighbour off too, taking its frame.
    parts[later].life = 5;
    parts[later].tmp = 7;
    parts[later].tmp2 = 2;
    run(anim_update, a);
    EXPECT_EQ(parts[a].life, 9);
    EXPECT_EQ(parts[a].tmp, 7);
    EXPECT_EQ(parts[a].tmp2, 2);
}

} // namespace
