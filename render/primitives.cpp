// Pixels, lines, rectangles, brush-shaped figures and image blits.
//
// Pictures have a row pitch of 629 words. Blending divides by 256, not 255:
// white over black at alpha 254 gives 253, and alpha 0 still darkens by one.
#include "render/primitives.h"

#include <stdlib.h>

#include "render/frame_buffer.h"
#include "sim/drawing.h"

// Writes single pixels by overwriting, blending, adding or contrasting, and builds lines,
// rectangles, figures and images from such writes. Lines come in two forms: an integer stepper
// that stores words directly, and a floating-point walker that hands each point to a callback.
// Figures ask the simulation's brush test where each column of the left half begins, then mirror
// it to the right and downwards. Nothing is remembered between calls except the pixels, so later
// drawing lands on top of earlier drawing.
static inline int in_frame(int x, int y)
{
    return x >= 0 && x < screen_width && y >= 0 && y < screen_height;
}

// Channels are not masked: a value above 255 would spill into the channel to its left.
static inline uint32_t pack_rgb(int r, int g, int b)
{
    return ((uint32_t)r << 16) | ((uint32_t)g << 8) | (uint32_t)b;
}

// The weights a and 255 - a add up to 255, so a channel cannot exceed 254 or carry into its
// neighbour. For example, 200 over 100 at alpha 128 gives (25600 + 12700) >> 8 = 149.
static inline uint32_t blend_word(uint32_t old, int r, int g, int b, int a)
{
    unsigned ua = (unsigned)a, ia = 255u - ua;
    unsigned nr = ((unsigned)r * ua + ((old >> 16) & 0xFF) * ia) >> 8;
    unsigned ng = ((unsigned)g * ua + ((old >> 8) & 0xFF) * ia) >> 8;
    unsigned nb = ((unsigned)b * ua + (old & 0xFF) * ia) >> 8;
    return (nr << 16) | (ng << 8) | nb;
}

// The old value is scaled by 255/256 first, so adding nothing still turns 100 into 99. Adding 255
// at alpha 128 to 200 gives 326, which is capped at 255.
static inline unsigned add_channel(unsigned old, int c, int a)
{
    unsigned v = (old * 255u + (unsigned)c * (unsigned)a) >> 8;
    return v > 255u ? 255u : v;
}

void gfx_draw_pixel(uint32_t *buf, int x, int y, int r, int g, int b, int a)
{
    if (a == 0 || !in_frame(x, y))
        return;
    uint32_t *p = &buf[y * screen_width + x];
    *p = a == 255 ? pack_rgb(r, g, b) : blend_word(*p, r, g, b, a);
}

void gfx_blend_pixel(uint32_t *buf, int x, int y, int r, int g, int b, int a)
{
    if (!in_frame(x, y))
        return;
    uint32_t *p = &buf[y * screen_width + x];
    *p = a == 255 ? pack_rgb(r, g, b) : blend_word(*p, r, g, b, a);
}

void gfx_add_pixel(uint32_t *buf, int x, int y, int r, int g, int b, int a)
{
    if (!in_frame(x, y))
        return;
    uint32_t *p = &buf[y * screen_width + x];
    uint32_t old = *p;
    *p = (add_channel((old >> 16) & 0xFF, r, a) << 16) | (add_channel((old >> 8) & 0xFF, g, a) << 8) |
         add_channel(old & 0xFF, b, a);
}

void gfx_xor_pixel(int x, int y, uint32_t *buf)
{
    if (x < 0 || x >= 612 || y < 0 || y >= 384)
        return;
    uint32_t *p = &buf[y * screen_width + x];
    uint32_t old = *p;
    // Green weighs most: pure red scores 510 and turns light, pure green scores 765 and turns
    // dark. Despite the name this is no XOR, so drawing twice does not bring the old pixel back.
    int brightness = 2 * (int)((old >> 16) & 0xFF) + 3 * (int)((old >> 8) & 0xFF) + (int)(old & 0xFF);
    *p = brightness <= 511 ? 0xC0C0C0u : 0x404040u;
}

static inline int sign_of(int v)
{
    return (v > 0) - (v < 0);
}

// The integer line with its quarter-pixel error start, on a picture of the
// given geometry (pitch = width).
static void integer_line(uint32_t *buf, int x1, int y1, int x2, int y2, uint32_t colour, int width,
                         int height)
{
    int dx = abs(x2 - x1), dy = abs(y2 - y1);
    int sx = sign_of(x2 - x1), sy = sign_of(y2 - y1);
    int x_major = dx >= dy;
    int dmajor = x_major ? dx : dy, dminor = x_major ? dy : dx;
    // The error is kept in quarter units, and the minor axis steps once it reaches 0. From (0,0)
    // to (4,1) it starts at 4 - 4 = 0, so y steps right after the first pixel: (0,0), (1,1),
    // (2,1), (3,1), (4,1).
    int error = 4 * dminor - dmajor;
    int x = x1, y = y1;
    for (int i = 0; i <= dmajor; i++) {
        // Clipping is done per point while the walk goes on, so a line that leaves the picture and
        // returns keeps its exact course.
        if (x >= 0 && x < width && y >= 0 && y < height)
            buf[y * width + x] = colour;
        if (error >= 0) {
            if (x_major)
                y += sy;
            else
                x += sx;
            error -= 4 * dmajor;
        }
        if (x_major)
            x += sx;
        else
            y += sy;
        error += 4 * dminor;
    }
}

void gfx_draw_line(uint32_t *buf, int x1, int y1, int x2, int y2, int r, int g, int b)
{
    integer_line(buf, x1, y1, x2, y2, pack_rgb(r, g, b), screen_width, screen_height);
}

void gfx_draw_line_stride(uint32_t *buf, int x1, int y1, int x2, int y2, int r, int g, int b,
                          int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    integer_line(buf, x1, y1, x2, y2, pack_rgb(r, g, b), width, height);
}

// Walks the floating-point line; plot(x, y) for every point, once each.
template <typename Plot>
static void float_line(int x1, int y1, int x2, int y2, Plot plot)
{
    // Only a strictly steeper line runs along y; an exact diagonal runs along x.
    int y_major = abs(y2 - y1) > abs(x2 - x1);
    int a1 = y_major ? y1 : x1, b1 = y_major ? x1 : y1; // major, minor of point 1
    int a2 = y_major ? y2 : x2, b2 = y_major ? x2 : y2;
    // Walking always goes up the major axis, so swapping the end points yields the same pixels.
    if (a1 > a2) {
        int t = a1; a1 = a2; a2 = t;
        t = b1; b1 = b2; b2 = t;
    }
    int dmajor = a2 - a1;
    double slope = dmajor == 0 ? 0.0 : (double)abs(b2 - b1) / (double)dmajor;
    // The error starts at zero and the minor axis steps at one half. From (0,0) to (4,1) the slope
    // is 0.25 and the points are (0,0), (1,0), (2,1), (3,1), (4,1), which differs from the integer
    // line.
    double error = 0.0;
    int step = b2 > b1 ? 1 : -1;
    int minor = b1;
    for (int major = a1; major <= a2; major++) {
        if (y_major)
            plot(minor, major);
        else
            plot(major, minor);
        error += slope;
        if (error >= 0.5) {
            minor += step;
            error -= 1.0;
        }
    }
}

void gfx_blend_line(uint32_t *buf, int x1, int y1, int x2, int y2, int r, int g, int b, int a)
{
    float_line(x1, y1, x2, y2, [&](int x, int y) { gfx_blend_pixel(buf, x, y, r, g, b, a); });
}

void gfx_xor_line(int x1, int y1, int x2, int y2, uint32_t *buf)
{
    float_line(x1, y1, x2, y2, [&](int x, int y) { gfx_xor_pixel(x, y, buf); });
}

void gfx_draw_rect(uint32_t *buf, int x, int y, int w, int h, int r, int g, int b, int a)
{
    if (a == 0)
        return;
    for (int i = x; i <= x + w; i++) {
        gfx_blend_pixel(buf, i, y, r, g, b, a);
        gfx_blend_pixel(buf, i, y + h, r, g, b, a);
    }
    if (h <= 1)
        return;
    // The sides start below the top row and stop above the bottom one, because the corners are
    // already painted and a second blend would change their colour.
    for (int j = y + 1; j < y + h; j++) {
        gfx_blend_pixel(buf, x, j, r, g, b, a);
        gfx_blend_pixel(buf, x + w, j, r, g, b, a);
    }
}

void gfx_fill_rect(uint32_t *buf, int x, int y, int w, int h, int r, int g, int b, int a)
{
    if (a == 0)
        return;
    // Both bounds are strict, so the outline stays untouched: x = 10 with w = 5 fills columns 11
    // to 14.
    for (int j = y + 1; j < y + h; j++)
        for (int i = x + 1; i < x + w; i++)
            gfx_draw_pixel(buf, i, j, r, g, b, a);
}

// Clipped to the frame, so that no argument can reach outside the picture.
void gfx_clear_rect(uint32_t *buf, int x, int y, int w, int h)
{
    // Example: x = -5 and w = 10 clear columns 0 to 4. A rectangle wholly outside the frame leaves
    // an empty range, and the loops do not run.
    int x0 = x + 1 < 0 ? 0 : x + 1;
    int x1 = x + w > screen_width ? screen_width : x + w; // exclusive
    int y0 = y + 1 < 0 ? 0 : y + 1;
    int y1 = y + h > screen_height ? screen_height : y + h;
    for (int j = y0; j < y1; j++)
        for (int i = x0; i < x1; i++)
            buf[j * screen_width + i] = 0;
}

void gfx_draw_dotted_vline(uint32_t *buf, int x, int y, int h, int r, int g, int b, int a)
{
    if (h < 0 || a == 0)
        return;
    for (int j = 0; j <= h; j += 2)
        gfx_blend_pixel(buf, x, y + j, r, g, b, a);
}

void gfx_xor_rect(uint32_t *buf, int x, int y, int w, int h)
{
    for (int dx = 0; dx < w; dx += 2)
        gfx_xor_pixel(x + dx, y, buf);
    // On an odd height the left column owns the bottom-left corner, so this row starts at 2; on an
    // even height the dots fall on odd columns. For w = 5, h = 4 the top row has 0, 2, 4 and the
    // bottom row 1, 3.
    if (h != 1)
        for (int dx = (h & 1) ? 2 : 1; dx < w; dx += 2)
            gfx_xor_pixel(x + dx, y + h - 1, buf);
    if (h > 2)
        for (int dy = 2; dy < h; dy += 2)
            gfx_xor_pixel(x, y + dy, buf);
    // The same parity rule for the right column. It stops before h - 1 because the bottom row has
    // already handled that corner.
    if (w != 1)
        for (int dy = (w & 1) ? 2 : 1; dy < h - 1; dy += 2)
            gfx_xor_pixel(x + w - 1, y + dy, buf);
}

// Top row of column dx of the brush figure, searching upwards from `start`
// but never above y - ry (the limit keeps a radius of 0 finite).
static int column_top(int dx, int start, int y, int rx, int ry)
{
    int row = start;
    // If the start row itself lies outside the figure, the result is start + 1, one row lower;
    // when start is y, the fill then finds an empty range for that column.
    while (row >= y - ry && sim_is_in_brush(dx, row - y, rx, ry))
        row--;
    return row + 1;
}

void gfx_fill_ellipse(uint32_t *buf, int x, int y, int rx, int ry, int r, int g, int b, int a)
{
    int top = y;
    // Columns run from the left edge to the centre, and each search starts at the top found for
    // the column before. This relies on the figure not getting shorter towards the middle.
    for (int dx = -rx; dx <= 0; dx++) {
        top = column_top(dx, top, y, rx, ry);
        // 2 * y - top is the mirrored bottom row: y = 50 with top 47 ends at 53.
        for (int row = top; row <= 2 * y - top; row++) {
            gfx_draw_pixel(buf, x + dx, row, r, g, b, a);
            // The centre column is its own mirror image; drawing it twice would blend it twice.
            if (dx != 0)
                gfx_draw_pixel(buf, x - dx, row, r, g, b, a);
        }
    }
}

// Draws one outline point with its reflections: four pixels in general, fewer on the centre row or
// centre column, where reflections coincide and must not be blended again.
static void ellipse_row_pair(uint32_t *buf, int x, int dx, int y, int row, int r, int g, int b, int a)
{
    int rows[2] = {row, 2 * y - row};
    int n = rows[1] == row ? 1 : 2;
    for (int k = 0; k < n; k++) {
        gfx_draw_pixel(buf, x + dx, rows[k], r, g, b, a);
        if (dx != 0)
            gfx_draw_pixel(buf, x - dx, rows[k], r, g, b, a);
    }
}

void gfx_draw_ellipse(uint32_t *buf, int x, int y, int rx, int ry, int r, int g, int b, int a)
{
    int previous = y;
    for (int dx = -rx; dx <= 0; dx++) {
        int top = column_top(dx, previous, y, rx, ry);
        // A column no taller than the last adds just its top point. A taller one adds the rows it
        // gained: going from 50 to 47 draws rows 47, 48 and 49 with their mirrors.
        if (top == previous)
            ellipse_row_pair(buf, x, dx, y, top, r, g, b, a);
        for (int row = top; row < previous; row++)
            ellipse_row_pair(buf, x, dx, y, row, r, g, b, a);
        previous = top;
    }
}

void gfx_draw_rgba_image(uint32_t *buf, const uint8_t *data, int x, int y, float factor)
{
    if (!data)
        return;
    int w = data[0], h = data[1];
    const uint8_t *p = data + 2;
    for (int j = 0; j < h; j++) {
        // The data pointer advances in the loop header, so that a skipped transparent pixel still
        // consumes its four bytes.
        for (int i = 0; i < w; i++, p += 4) {
            int a = (int)(p[3] * factor);
            if (a > 255)
                a = 255;
            // This also stops a negative factor, whose alpha would wrap to a huge unsigned weight
            // in the blend.
            if (a <= 0)
                continue;
            gfx_draw_pixel(buf, x + i, y + j, p[0], p[1], p[2], a);
        }
    }
}

void gfx_draw_image(uint32_t *buf, const uint32_t *image, int x, int y, int w, int h, int a)
{
    if (!image || a == 0)
        return;
    for (int j = 0; j < h; j++) {
        for (int i = 0; i < w; i++) {
            // Rows are packed w words apart, unlike the target's 629; the top byte of each word is
            // ignored.
            uint32_t c = image[j * w + i];
            gfx_draw_pixel(buf, x + i, y + j, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, a);
        }
    }
}
