// The zoom window: frames, magnified blocks with their grid, the source
// outline, and clipping of a window placed partly off the picture.
#include <gtest/gtest.h>

#include <vector>

#include "app/app_state.h"
#include "render/frame_buffer.h"
#include "render/zoom_window.h"

namespace {

// Draws the zoom window into a plain dark grey picture and checks single pixels of the blocks, the
// grid, the two frames and the outline around the source square. Everything render_zoom_window
// needs besides the picture comes from the zoom_ globals, which SetUp fills with a valid 16 x 16
// source at factor 16, giving a window 256 pixels wide. Tests change just the values they are
// about before rendering.
class ZoomWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        zoom_state = 2;
        zoom_size = 16;
        zoom_factor = 16;
        zoom_source_x = 298;
        zoom_source_y = 184;
        zoom_window_x = 0;
        zoom_window_y = 0;
        frame.assign(screen_words, 0x101010);
    }
    uint32_t at(int x, int y) const { return frame[y * screen_width + x]; }
    void set(int x, int y, uint32_t c) { frame[y * screen_width + x] = c; }
    std::vector<uint32_t> frame;
};

TEST_F(ZoomWindowTest, SixteenBySixteenMakesBlocksOfFifteen)
{
    zoom_window_x = 20;
    zoom_window_y = 10;
    set(298, 184, 0xFF0000);
    set(313, 199, 0x00FF00);
    render_zoom_window(frame.data());
    const int zx = 20, zy = 10, n = 256;
    // A source pixel takes 16 x 16 pixels, of which the last column and row are grid, leaving 15 x
    // 15 of colour. The second pixel set, (313, 199), is the last of the source square, 15 after
    // the first, so its block starts at 15 * 16 = 240.
    for (int j = 0; j < 15; j++)
        for (int i = 0; i < 15; i++) {
            ASSERT_EQ(at(zx + i, zy + j), 0xFF0000u) << i << "," << j;
            ASSERT_EQ(at(zx + 240 + i, zy + 240 + j), 0x00FF00u) << i << "," << j;
        }
    EXPECT_EQ(at(zx + 15, zy + 5), 0u);  // grid column
    EXPECT_EQ(at(zx + 5, zy + 15), 0u);  // grid row
    EXPECT_EQ(at(zx + 16, zy + 16), 0x101010u); // the source's second pixel
    // Frames: grey outside, black inside it.
    EXPECT_EQ(at(zx - 2, zy - 2), 0xC0C0C0u);
    EXPECT_EQ(at(zx + n, zy + n), 0xC0C0C0u);
    EXPECT_EQ(at(zx - 2, zy + 100), 0xC0C0C0u);
    EXPECT_EQ(at(zx + n, zy + 100), 0xC0C0C0u);
    EXPECT_EQ(at(zx - 1, zy - 1), 0u);
    // The black frame's right side falls on column 255, which is also the last grid column. The
    // grey frame lies just outside it, at 256.
    EXPECT_EQ(at(zx - 1 + n, zy + 100), 0u);
    EXPECT_EQ(at(zx - 3, zy + 100), 0x101010u);
    EXPECT_EQ(at(zx + n + 1, zy + n + 1), 0x101010u);
}

TEST_F(ZoomWindowTest, SourceSquareIsOutlinedOnlyWhileZoomIsOn)
{
    zoom_window_x = 0;
    render_zoom_window(frame.data());
    // 0x101010 is dark: its contrast pixel is light grey.
    EXPECT_EQ(at(297, 183), 0xC0C0C0u);
    EXPECT_EQ(at(314, 200), 0xC0C0C0u);
    EXPECT_EQ(at(297, 190), 0xC0C0C0u);
    EXPECT_EQ(at(298, 190), 0x101010u);
    // The window's own frame has the same grey, so the total is taken with zoom on and off, and
    // the difference is the outline alone. This works because the window, at the origin, ends well
    // left of the outline at x = 297.
    int outlined = 0;
    for (uint32_t p : frame)
        outlined += p == 0xC0C0C0u;

    frame.assign(screen_words, 0x101010);
    zoom_state = 0;
    render_zoom_window(frame.data());
    EXPECT_EQ(at(297, 183), 0x101010u);
    int without = 0;
    for (uint32_t p : frame)
        without += p == 0xC0C0C0u;
    // The outline lies one pixel outside the 16 pixel source, so its side is 18. Four sides count
    // each corner twice: 72 - 4 = 68.
    EXPECT_EQ(outlined - without, 18 * 4 - 4); // the square's border, each pixel once
}

TEST_F(ZoomWindowTest, WindowPartlyOffThePictureIsClipped)
{
    const int guard = 70000;
    // The picture sits between two guard zones of 70000 words, about 111 rows of 629, so a write
    // that misses it by that much is caught instead of damaging other memory.
    std::vector<uint32_t> big(screen_words + 2 * guard, 0xDEADBEEF);
    uint32_t *pic = big.data() + guard;
    // Windows over each edge, sources reaching past the picture, a negative factor and positions
    // near the limits of int. What gets drawn does not matter here, just that it stays inside the
    // picture.
    struct {
        int wx, wy, size, factor, sx, sy;
    } cases[] = {
        {500, 300, 16, 16, 298, 184}, {-100, -100, 16, 16, 0, 0},   {600, 400, 255, 255, 600, 380},
        {0, 0, 1, 1, 611, 383},       {0, 0, 300, -4, -50, -50},    {1 << 30, -(1 << 30), 8, 32, 1 << 30, 5},
    };
    for (auto &c : cases) {
        zoom_window_x = c.wx;
        zoom_window_y = c.wy;
        zoom_size = c.size;
        zoom_factor = c.factor;
        zoom_source_x = c.sx;
        zoom_source_y = c.sy;
        render_zoom_window(pic);
    }
    for (int k = 0; k < guard; k++) {
        ASSERT_EQ(big[k], 0xDEADBEEFu) << k;
        ASSERT_EQ(big[guard + screen_words + k], 0xDEADBEEFu) << k;
    }
}

} // namespace
