// Debug overlay: the timing graphs and their averages, the slot map with its
// marker and text, and the line measurements' labels.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "app/frame_loop.h"
#include "render/debug_overlay.h"
#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/primitives.h"
#include "sim/sim_state.h"

namespace {

uint32_t px(const std::vector<uint32_t> &f, int x, int y)
{
    return f[y * screen_width + x];
}

struct DebugOverlay : testing::Test {
    std::vector<uint32_t> frame;
    void SetUp() override
    {
        frame.assign(screen_words, 0);
        time_slot = 0;
        time_slot_next = 1;
        for (int k = 0; k < time_slots; k++)
            update_times[k] = render_times[k] = 0;
    }
    void TearDown() override { debug_flags = 0; }
    // The height of the column's run of colour c ending at row 384 - skip.
    int run(int x, uint32_t c, int from)
    {
        int n = 0;
        for (int y = from; y >= 0 && px(frame, x, y) == c; y--)
            n++;
        return n;
    }
};

TEST_F(DebugOverlay, TimingGraphsAndTheirAverages)
{
    // Each bar's orange part starts on the green part's top pixel; the
    // average bars sit side by side in columns 256..259.
    struct {
        int flags, update_ns, render_ns;
        int green, orange, avg_green, avg_red;
    } cases[] = {
        {0x8, 2500000, 0, 26, 0, 26, 0},
        {0x8, -2500000, 0, 26, 0, 26, 0}, // a negative entry counts by its size
        {0x18, 2500000, 1000000, 25, 11, 26, 10},
        {0x10, 2500000, 1000000, 0, 11, 0, 10},
        {0x18, 50000000, 50000000, 385, 0, 385, 0}, // capped at the simulation area
    };
    for (const auto &c : cases) {
        SetUp();
        for (int k = 0; k < time_slots; k++) {
            update_times[k] = c.update_ns;
            render_times[k] = c.render_ns;
        }
        debug_flags = c.flags;
        render_debug_overlay(frame.data(), 0, 0, 0, 0, 0);
        for (int x : {0, 100, 254}) {
            EXPECT_EQ(run(x, 0x00FF78, 384), c.green) << c.flags << " column " << x;
            EXPECT_EQ(run(x, 0xFF7800, 384 - c.green), c.orange) << c.flags << " column " << x;
        }
        EXPECT_EQ(px(frame, 255, 384), 0u); // 255 columns drawn
        for (int x = 256; x <= 259; x++) {
            EXPECT_EQ(run(x, 0x00FF00, 384), c.avg_green) << c.flags;
            // Without a green average the red one ends on row 383.
            EXPECT_EQ(run(x, 0xFF0000, c.avg_green ? 384 - c.avg_green : 383), c.avg_red) << c.flags;
        }
        EXPECT_EQ(px(frame, 260, 384), 0u);
    }
}

TEST_F(DebugOverlay, SlotMapMarksTheLastIndex)
{
    debug_flags = 0x1;
    int saved_last = last_index;
    std::vector<particle> saved(parts, parts + 16);
    for (int i = 0; i < 16; i++)
        parts[i].type = 0;
    parts[3].type = 1;
    last_index = 612; // row 1, column 0
    for (int i = 0; i < screen_words; i++)
        frame[i] = 0x808080;
    render_debug_overlay(frame.data(), 0, 0, 0, 0, 0);
    EXPECT_EQ(px(frame, 3, 0), 0xD8D8D8u); // used: (128 * 75 + 45900) >> 8 = 216
    EXPECT_EQ(px(frame, 5, 0), 0x252525u); // free: (128 * 75) >> 8 = 37
    EXPECT_EQ(px(frame, 0, 3), 0x00FF78u); // the column line through the marked slot
    EXPECT_EQ(px(frame, 0, 300), 0x00FF78u);
    EXPECT_EQ(px(frame, 300, 1), 0x00FF78u); // the row line
    uint32_t mark = px(frame, 0, 1);
    EXPECT_GT((mark >> 16) & 0xFF, 200u);
    EXPECT_LT((mark >> 8) & 0xFF, 100u);
    EXPECT_EQ(px(frame, 100, 390), 0x808080u); // the bar is not a slot
    // The text's box spans columns 8 .. w + 10 of rows 359..371.
    int w = gfx_measure_text("612/235008 (0.26%)") + 1;
    EXPECT_NE(px(frame, w + 10, 371), px(frame, w + 11, 371));
    EXPECT_NE(px(frame, 8, 359), px(frame, 8, 358));
    std::copy(saved.begin(), saved.end(), parts);
    last_index = saved_last;
}

TEST_F(DebugOverlay, LineMeasurementLabels)
{
    debug_flags = 0x4;
    render_debug_overlay(frame.data(), 0, 10, 20, 100, 20); // no line dragged
    EXPECT_EQ(std::count(frame.begin(), frame.end(), 0u), (long)screen_words);
    render_debug_overlay(frame.data(), 1, 10, 20, 100, 20);
    std::vector<uint32_t> ref(screen_words, 0);
    gfx_blend_line(ref.data(), 0, 20, 612, 20, 255, 255, 255, 120);
    gfx_blend_line(ref.data(), 100, 0, 100, 384, 255, 255, 255, 120);
    gfx_blend_line(ref.data(), 0, 20, 612, 20, 255, 255, 255, 120);
    gfx_blend_line(ref.data(), 10, 0, 10, 384, 255, 255, 255, 120);
    auto label = [&](int x, int y, const char *t) {
        gfx_draw_text_outlined(ref.data(), x, y, t, 255, 255, 255, 200, 0, 0, 0, 120);
    };
    auto w = [](const char *t) { return gfx_measure_text(t) + 1; };
    label(10 - 2 - w("10 x 20"), 23, "10 x 20"); // left of the start
    label(103, 23, "100 x 20");                  // right of the end, below the line
    label(55 - (w("90") - 1) / 2, 23, "90");
    label(103, 17, "0");
    EXPECT_TRUE(frame == ref);
}

} // namespace
