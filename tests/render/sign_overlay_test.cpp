// Signs: boxes, live values, link labels, pointers, moving, hostile records.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/primitives.h"
#include "render/sign_overlay.h"
#include "sim/element_table.h"
#include "sim/sim_state.h"
#include "ui/event_pump.h"
#include "ui/sign_geometry.h"
#include "ui/ui_state.h"

namespace {

class SignOverlayTest : public testing::Test {
protected:
    void SetUp() override
    {
        sim_reset();
        frame.assign(screen_words, 0);
    }
    // Writes the slot directly, without any checks on position or justification, so tests can
    // place signs anywhere. Text longer than the slot is cut and still terminated.
    void place(int i, int x, int y, int justification, const char *text)
    {
        signs[i].x = x;
        signs[i].y = y;
        signs[i].justification = justification;
        snprintf(signs[i].text, sizeof(signs[i].text), "%s", text);
    }
    // What sign i should look like on black: its box outline, the shown
    // text in the given colour and the four pointer pixels.
    std::vector<uint32_t> expected(int i, const char *shown, int r, int g, int b)
    {
        // Reads the sign's current position, so it must be called before render_signs when the
        // sign is being moved.
        std::vector<uint32_t> ref(screen_words, 0);
        int bx, by, w, h;
        ui_get_sign_box(i, &bx, &by, &w, &h);
        gfx_draw_rect(ref.data(), bx, by, w, h, 192, 192, 192, 255);
        gfx_draw_text(ref.data(), bx + 3, by + 3, shown, r, g, b, 255);
        // Justification 0, 1 and 2 turn into a step of 1, 0 and -1. Signs above row 19 have their
        // box below them, so the pointer runs down instead of up.
        int step_x = 1 - signs[i].justification, step_y = signs[i].y < 19 ? 1 : -1;
        // There is no clipping here: use it only for signs whose four pointer pixels lie on the
        // frame.
        for (int k = 0; k < 4; k++)
            ref[(signs[i].y + k * step_y) * screen_width + signs[i].x + k * step_x] = 0xC0C0C0;
        return ref;
    }
    uint32_t at(int x, int y) const { return frame[y * screen_width + x]; }
    std::vector<uint32_t> frame;
};

TEST_F(SignOverlayTest, TextsAndLiveValues)
{
    struct {
        int x, y, justification;
        const char *text, *shown;
        int r, g, b;
    } cases[] = {
        {100, 100, 0, "{t}", "Temp: 0.00", 255, 255, 255},    // empty space
        {300, 200, 1, "{t}", "Temp: 100.00", 255, 255, 255},  // over a particle
        {320, 200, 0, "{t}", "Temp: 0.00", 255, 255, 255},
        {700, 100, 0, "{t}", "Temp: 0.00", 255, 255, 255},    // outside the area
        {101, 201, 2, "{p}", "Pressure: 1.50", 255, 255, 255},
        {-1, 100, 0, "{p}", "Pressure: 0.00", 255, 255, 255},
        {200, 100, 0, "{c:123|Hi}", "Hi", 0, 191, 255},
        {200, 100, 1, "{s:water|Find water}", "Find water", 0, 191, 255},
        {200, 100, 0, "{c:12x|Hi}", "{c:12x|Hi}", 255, 255, 255},
        {200, 100, 0, "Two\nlines", "Two\nlines", 255, 255, 255},
    };
    for (auto &c : cases) {
        sim_reset();
        parts[5].type = EL_DUST;
        // 373.15 K is shown as 100.00 after taking off 273.15.
        parts[5].temp = 373.15f;
        particle_map[200][300] = map_word(5, EL_DUST);
        // Its particle index is past the end of parts, so it must be treated as empty space and
        // not looked up; the sign there shows 0.00.
        particle_map[200][320] = map_word(max_parts + 7, EL_DUST); // stale word
        // One pressure cell covers 4 x 4 pixels: the sign at (101, 201) reads row 201 / 4 = 50,
        // column 101 / 4 = 25.
        pressure_map[50][25] = 1.5f;
        frame.assign(screen_words, 0);
        place(4, c.x, c.y, c.justification, c.text);
        render_signs(frame.data());
        std::vector<uint32_t> ref(screen_words, 0);
        int bx, by, w, h;
        ui_get_sign_box(4, &bx, &by, &w, &h);
        gfx_draw_rect(ref.data(), bx, by, w, h, 192, 192, 192, 255);
        gfx_draw_text(ref.data(), bx + 3, by + 3, c.shown, c.r, c.g, c.b, 255);
        int step_x = 1 - c.justification, step_y = c.y < 19 ? 1 : -1;
        for (int k = 0; k < 4; k++) {
            int px = c.x + k * step_x, py = c.y + k * step_y;
            // The reason expected() is not used here: for the sign at x = -1 the first pointer
            // pixel is off the frame and the other three are on it.
            if (px >= 0 && px < screen_width && py >= 0 && py < screen_height)
                ref[py * screen_width + px] = 0xC0C0C0;
        }
        EXPECT_TRUE(frame == ref) << c.text << " at " << c.x << "," << c.y;
    }
}

TEST_F(SignOverlayTest, LinkLabelIsLightBlue)
{
    place(0, 100, 100, 0, "{c:123|Hi}");
    render_signs(frame.data());
    // Counts only pixels at full text colour. The grey box and pointer, 0xC0C0C0, match neither,
    // so a single white pixel would mean that part of the label lost its link colour.
    int blue = 0, white = 0;
    for (uint32_t p : frame) {
        blue += p == 0x00BFFFu;
        white += p == 0xFFFFFFu;
    }
    EXPECT_GT(blue, 0);
    EXPECT_EQ(white, 0);
}

TEST_F(SignOverlayTest, BoxClearsItsInterior)
{
    // A grey background, because on black a box that failed to clear its inside would look the
    // same.
    frame.assign(screen_words, 0x303030);
    place(0, 100, 100, 0, "A");
    render_signs(frame.data());
    int bx, by, w, h;
    ui_get_sign_box(0, &bx, &by, &w, &h);
    EXPECT_EQ(at(bx + 1, by + 1), 0u);
    // The outline runs from bx to bx + w inclusive, so bx + w - 1 is the last inner column and bx
    // + w + 1 the first one outside.
    EXPECT_EQ(at(bx + w - 1, by + h - 1), 0u);
    EXPECT_EQ(at(bx, by), 0xC0C0C0u);
    EXPECT_EQ(at(bx + w, by + h), 0xC0C0C0u);
    EXPECT_EQ(at(bx + w + 1, by + 1), 0x303030u);
    EXPECT_EQ(at(bx + 1, by - 1), 0x303030u);
}

TEST_F(SignOverlayTest, PointerFollowsJustificationAndTheTopEdge)
{
    struct {
        int x, y, justification;
        // Row 18 is the last one from which the pointer goes down, which is why the last case has
        // dy = 1 while the same sign on row 100 has -1.
        int dx, dy;
    } cases[] = {{50, 10, 0, 1, 1}, {300, 100, 2, -1, -1}, {300, 100, 1, 0, -1}, {300, 18, 2, -1, 1}};
    for (auto &c : cases) {
        sim_reset();
        frame.assign(screen_words, 0);
        place(0, c.x, c.y, c.justification, "sign");
        render_signs(frame.data());
        for (int k = 0; k < 4; k++)
            EXPECT_EQ(at(c.x + k * c.dx, c.y + k * c.dy), 0xC0C0C0u) << c.justification << " " << k;
    }
}

TEST_F(SignOverlayTest, SignsAreDrawnInSlotOrderAndEmptySlotsSkipped)
{
    // Both signs share a position, so the one in slot 9 must cover the one in slot 3. Only its own
    // box is compared, since the other box may reach further.
    place(3, 100, 100, 0, "first");
    place(9, 100, 100, 0, "{c:1|second}");
    render_signs(frame.data());
    std::vector<uint32_t> ref = expected(9, "second", 0, 191, 255);
    int bx, by, w, h;
    ui_get_sign_box(9, &bx, &by, &w, &h);
    // Inside the later sign's box only the later sign shows.
    for (int y = by; y <= by + h; y++)
        for (int x = bx; x <= bx + w; x++)
            ASSERT_EQ(at(x, y), ref[y * screen_width + x]) << x << "," << y;
}

TEST_F(SignOverlayTest, MovingSignTakesTheMousePositionAfterDrawing)
{
    place(2, 200, 150, 0, "moving");
    sign_moving = 2;
    // Has to be built before drawing, because render_signs overwrites the sign's position with the
    // mouse position.
    std::vector<uint32_t> ref = expected(2, "moving", 255, 255, 255);
    render_signs(frame.data());
    EXPECT_TRUE(frame == ref); // drawn where it was
    int mx, my;
    ui_get_mouse(&mx, &my);
    EXPECT_EQ(signs[2].x, mx);
    EXPECT_EQ(signs[2].y, my);
}

TEST_F(SignOverlayTest, HostileSignsStayInsideThePicture)
{
    // Over six rows of 629 words on each side, so writes a few rows outside the picture are
    // noticed too.
    const int guard = 4096;
    std::vector<uint32_t> big(screen_words + 2 * guard, 0xDEADBEEF);
    uint32_t *pic = big.data() + guard;
    memset(pic, 0, sizeof(uint32_t) * screen_words);

    char newlines[256], escapes[256];
    memset(newlines, '\n', 255);
    newlines[255] = 0;
    // Escapes and letters alternate, and the last character is an escape with nothing but the
    // terminator after it, so reading its colour must not run past the end.
    for (int k = 0; k < 255; k++)
        escapes[k] = k % 2 ? 'w' : (char)colour_escape;
    escapes[254] = colour_escape;
    escapes[255] = 0;
    // Extreme positions and justifications test the arithmetic for box and pointer, the 255
    // newlines a box taller than the frame, and the long number and empty label the link parser.
    struct {
        int x, y, justification;
        const char *text;
    } cases[] = {
        {INT_MAX, INT_MAX, 0, "max"},  {INT_MIN, INT_MIN, 2, "min"},   {-5, -5, 1, "{t}"},
        {628, 423, INT_MIN, "{p}"},    {620, 420, INT_MAX, "corner"}, {0, 0, 0, newlines},
        {300, 380, 1, escapes},        {611, 383, 2, "{c:99999999999999999999|x}"},
        {-100000, 50, 1, "{s:|}"},     {300, 10000000, 0, "far below"},
    };
    for (int pass = 0; pass < 2; pass++) {
        sim_reset();
        int i = 0;
        for (auto &c : cases) {
            place(i, c.x, c.y, c.justification, c.text);
            i++;
        }
        // The last slots hold 256 bytes and no terminator.
        memset(signs[14].text, 'M', sizeof(signs[14].text));
        // The table fills slots 0 to 9, so slots 14 and 15 are free for the unterminated texts.
        signs[14].x = 500;
        signs[14].y = 200;
        memset(signs[15].text, '\n', sizeof(signs[15].text));
        signs[15].x = 610;
        signs[15].y = 5;
        render_signs(pic);
    }
    for (int k = 0; k < guard; k++) {
        ASSERT_EQ(big[k], 0xDEADBEEFu) << k;
        ASSERT_EQ(big[guard + screen_words + k], 0xDEADBEEFu) << k;
    }
    // Among them an ordinary sign still shows.
    EXPECT_EQ(pic[383 * screen_width + 611], 0xC0C0C0u);
}

} // namespace
