// Decoration tools on decorated and undecorated particles, their rounding,
// the smudge's 5 x 5 area and alpha fade, and the ANIM frame they paint.
#include <gtest/gtest.h>

#include <stdint.h>

#include "render/render_state.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"

namespace {

struct DecoTools : testing::Test {
    void SetUp() override
    {
        sim_reset();
        deco_anim_frame = 0;
    }
    void TearDown() override
    {
        sim_reset();
        deco_anim_frame = 0;
    }
    int put(int x, int y, uint32_t dcolour, int type = EL_DUST)
    {
        int i = sim_create_particle(create_unchecked, x, y, type);
        EXPECT_GE(i, 0);
        parts[i].dcolour = dcolour;
        return i;
    }
    void apply(int x, int y, int tool, uint32_t colour = 0x80102030)
    {
        render_apply_deco_tool(x, y, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF,
                               colour >> 24, 1, tool);
    }
};

TEST_F(DecoTools, LightenAndDarkenRoundEachChannelAndKeepAlpha)
{
    struct {
        int tool;
        uint32_t before, after;
    } cases[] = {
        {TOOL_DECO_LIGH, 0x40000000, 0x40060606},
        {TOOL_DECO_LIGH, 0xFFC86432, 0xFFCA6837}, // (200, 100, 50) -> (202, 104, 55)
        {TOOL_DECO_LIGH, 0x01FFFFFF, 0x01FFFFFF},
        {TOOL_DECO_LIGH, 0x00FE0000, 0x00FF0606}, // alpha 0 still counts as decorated
        {TOOL_DECO_DARK, 0x80640164, 0x80620062}, // 100 -> 98, 1 -> 0
        {TOOL_DECO_DARK, 0xFFFFFFFF, 0xFFF9F9F9},
        {TOOL_DECO_LIGH, 0, 0}, // undecorated particles stay undecorated
        {TOOL_DECO_DARK, 0, 0},
    };
    for (const auto &c : cases) {
        sim_reset();
        int i = put(100, 100, c.before);
        apply(100, 100, c.tool);
        EXPECT_EQ(parts[i].dcolour, c.after) << c.tool << " " << std::hex << c.before;
    }
}

TEST_F(DecoTools, DrawAndEraseSetTheWholeWord)
{
    int i = put(100, 100, 0);
    apply(100, 100, TOOL_DECO_DRAW, 0x80102030);
    EXPECT_EQ(parts[i].dcolour, 0x80102030u);
    apply(100, 100, TOOL_DECO_ERASE);
    EXPECT_EQ(parts[i].dcolour, 0u);
}

TEST_F(DecoTools, SmudgeAveragesTheDecoratedParticlesOfThe5x5Square)
{
    // The centre and two decorated particles two pixels away; one three
    // pixels away lies outside and must not count.
    int c = put(100, 100, 0xFF000000);
    put(102, 102, 0xFF0A0000);
    put(98, 100, 0xFE0B0001);
    put(103, 100, 0xFFFFFFFF);
    put(100, 101, 0); // undecorated neighbours do not count
    apply(100, 100, TOOL_DECO_SMDG);
    // alpha (255 + 255 + 254) / 3 = 254.67 -> 255; red 21 / 3 = 7;
    // blue 1 / 3 = 0.33 -> 0.
    EXPECT_EQ(parts[c].dcolour, 0xFF070000u);

    // 1.5 rounds up: red (1 + 2) / 2.
    sim_reset();
    c = put(200, 200, 0x10010000);
    put(201, 200, 0x10020000);
    apply(200, 200, TOOL_DECO_SMDG);
    EXPECT_EQ(parts[c].dcolour, 0x10020000u);
}

TEST_F(DecoTools, SmudgeOfALoneOrBareParticle)
{
    int lone = put(100, 100, 0x7F123456);
    apply(100, 100, TOOL_DECO_SMDG);
    EXPECT_EQ(parts[lone].dcolour, 0x7F123456u) << "its own colour is the only contribution";

    // A bare particle beside one decorated particle takes its colour, 3 more transparent.
    struct {
        uint32_t neighbour, after;
    } cases[] = {
        {0xC8FF8040, 0xC5FF8040},
        {0x02FF8040, 0x00FF8040}, // the alpha stops at 0
    };
    for (const auto &k : cases) {
        sim_reset();
        int bare = put(50, 50, 0);
        put(51, 49, k.neighbour);
        apply(50, 50, TOOL_DECO_SMDG);
        EXPECT_EQ(parts[bare].dcolour, k.after) << std::hex << k.neighbour;
    }

    sim_reset();
    int alone = put(50, 50, 0);
    apply(50, 50, TOOL_DECO_SMDG);
    EXPECT_EQ(parts[alone].dcolour, 0u) << "nothing decorated nearby";
}

TEST_F(DecoTools, SmudgeAtTheGridCornerStaysOnTheGrid)
{
    int c = put(0, 0, 0xFF101010);
    put(1, 1, 0xFF303030);
    apply(0, 0, TOOL_DECO_SMDG);
    EXPECT_EQ(parts[c].dcolour, 0xFF202020u);
}

TEST_F(DecoTools, EmptyPixelChangesNothing)
{
    int i = put(100, 100, 0xFF00FF00);
    for (int tool = TOOL_DECO_DRAW; tool <= TOOL_DECO_SMDG; tool++)
        apply(101, 100, tool);
    apply(-1, 5, TOOL_DECO_DRAW);
    apply(grid_width, 5, TOOL_DECO_DRAW);
    EXPECT_EQ(parts[i].dcolour, 0xFF00FF00u);
}

TEST_F(DecoTools, AnimFrameTakesTheNewColourForEveryTool)
{
    int a = put(100, 100, 0, EL_ANIM);
    ASSERT_NE(parts[a].frames, nullptr);
    deco_anim_frame = 3;
    apply(100, 100, TOOL_DECO_DRAW, 0xFF112233);
    EXPECT_EQ((uint32_t)parts[a].frames[3], 0xFF112233u);
    EXPECT_EQ(parts[a].frames[0], 0) << "other frames keep theirs";

    // A code that is no decoration tool still copies the colour.
    parts[a].dcolour = 0x01020304;
    apply(100, 100, 0);
    EXPECT_EQ((uint32_t)parts[a].frames[3], 0x01020304u);

    // Other elements have no frames to write.
    int d = put(110, 100, 0);
    apply(110, 100, TOOL_DECO_DRAW);
    EXPECT_EQ(parts[d].frames, nullptr);
}

TEST_F(DecoTools, AnimFrameBeyondTheParticlesOwnBufferIsNotWritten)
{
    int a = put(100, 100, 0, EL_ANIM);
    // A save may carry a buffer shorter than max_frames; the sanitizer build
    // catches a write past its end.
    int32_t *shorter = sim_alloc_frames(4);
    ASSERT_NE(shorter, nullptr);
    sim_free_frames(parts[a].frames);
    parts[a].frames = shorter;
    for (int frame : {4, max_frames - 1, -1}) {
        deco_anim_frame = frame;
        apply(100, 100, TOOL_DECO_DRAW, 0xFFABCDEF);
        for (int k = 0; k < 4; k++)
            EXPECT_EQ(shorter[k], 0) << frame;
    }
    deco_anim_frame = 3;
    apply(100, 100, TOOL_DECO_DRAW, 0xFFABCDEF);
    EXPECT_EQ((uint32_t)shorter[3], 0xFFABCDEFu);
}

} // namespace
