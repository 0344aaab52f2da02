// The zoom window. Sizes are bytes in the shell's state and are bounded to
// 0..255 here, so the window's side stays within 65025 pixels; the outline
// loops visit at most the source square's border.
#include "render/zoom_window.h"

#include "app/app_state.h"
#include "render/frame_buffer.h"
#include "render/primitives.h"

enum : uint32_t { zoom_frame_grey = 0xC0C0C0 };

static inline int zoom_byte(int v)
{
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

// Positions are bounded so that no sum below overflows.
static inline int zoom_position(int v)
{
    return v < -(1 << 24) ? -(1 << 24) : v > (1 << 24) ? (1 << 24) : v;
}

static inline int zoom_clip(int v, int limit)
{
    return v < 0 ? 0 : v > limit ? limit : v;
}

// Fills columns x0 .. x1 - 1 of rows y0 .. y1 - 1, clipped to the frame.
static void zoom_fill(uint32_t *buf, int x0, int y0, int x1, int y1, uint32_t c)
{
    x0 = zoom_clip(x0, screen_width);
    x1 = zoom_clip(x1, screen_width);
    y0 = zoom_clip(y0, screen_height);
    y1 = zoom_clip(y1, screen_height);
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            buf[y * screen_width + x] = c;
}

static void zoom_row(uint32_t *buf, int y, int x0, int x1, uint32_t c)
{
    zoom_fill(buf, x0, y, x1 + 1, y + 1, c);
}

static void zoom_column(uint32_t *buf, int x, int y0, int y1, uint32_t c)
{
    zoom_fill(buf, x, y0, x + 1, y1 + 1, c);
}

static uint32_t zoom_read(const uint32_t *buf, int x, int y)
{
    if (x < 0 || x >= screen_width || y < 0 || y >= screen_height)
        return 0;
    return buf[y * screen_width + x];
}

void render_zoom_window(uint32_t *buf)
{
    int size = zoom_byte(zoom_size), f = zoom_byte(zoom_factor);
    int n = size * f;
    int zx = zoom_position(zoom_window_x), zy = zoom_position(zoom_window_y);
    int sx = zoom_position(zoom_source_x), sy = zoom_position(zoom_source_y);

    zoom_row(buf, zy - 2, zx - 2, zx + n, zoom_frame_grey);
    zoom_row(buf, zy + n, zx - 2, zx + n, zoom_frame_grey);
    zoom_column(buf, zx - 2, zy - 1, zy + n - 1, zoom_frame_grey);
    zoom_column(buf, zx + n, zy - 1, zy + n - 1, zoom_frame_grey);

    zoom_row(buf, zy - 1, zx - 1, zx - 1 + n, 0);
    zoom_row(buf, zy - 1 + n, zx - 1, zx - 1 + n, 0);
    if (n > 1) {
        zoom_column(buf, zx - 1, zy, zy + n - 2, 0);
        zoom_column(buf, zx - 1 + n, zy, zy + n - 2, 0);
        zoom_fill(buf, zx + 1, zy + 1, zx + n, zy + n, 0);
    }

    // The last row and column of each magnified pixel stay dark: the grid.
    for (int j = 0; j < size; j++)
        for (int i = 0; i < size; i++) {
            uint32_t c = zoom_read(buf, sx + i, sy + j);
            int bx = zx + i * f, by = zy + j * f;
            zoom_fill(buf, bx, by, bx + f - 1, by + f - 1, c);
        }

    if (zoom_state == 0)
        return;
    for (int x = sx - 1; x <= sx + size; x++) {
        gfx_xor_pixel(x, sy - 1, buf);
        gfx_xor_pixel(x, sy + size, buf);
    }
    for (int y = sy; y < sy + size; y++) {
        gfx_xor_pixel(sx - 1, y, buf);
        gfx_xor_pixel(sx + size, y, buf);
    }
}
