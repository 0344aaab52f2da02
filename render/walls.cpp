// The wall renderer: one 4 x 4 pattern per wall cell, then streamlines.
//
// Cells lie wholly inside the simulation area, so patterns are written as
// words without clipping; halos and streamlines go through the clipped
// primitives. Cells are drawn in row order, so a halo that spills onto a
// later cell is covered by that cell's own pattern.
#include "render/walls.h"

#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/primitives.h"
#include "render/render_modes.h"
#include "render/render_state.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"
#include "ui/ui_state.h"

enum : uint32_t {
    wall_dark_grey = 0x202020,
    wall_mid_grey = 0x808080,
    ehole_grey = 0x242424,
    find_left_colour = 0xFF0000,
    find_right_colour = 0x0000FF,
    find_alt_colour = 0x00FF00,
};

// Pixels of the draw styles 1..4, [style - 1][dy][dx]: 0 untouched, 1 wall
// colour, 2 glow colour, 3 dark grey.
static const uint8_t style_patterns[4][4][4] = {
    {{1, 0, 1, 0}, {0, 0, 0, 0}, {0, 1, 0, 1}, {0, 0, 0, 0}},
    {{1, 0, 1, 0}, {0, 0, 0, 0}, {1, 0, 1, 0}, {0, 0, 0, 0}},
    {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}},
    {{1, 2, 3, 3}, {3, 1, 2, 3}, {3, 3, 1, 2}, {2, 3, 3, 1}},
};

// EWALL looks as bit masks, bit dy * 4 + dx.
static const uint16_t ewall_closed_mask = 0x0F0F | 0x0050 | 0x5000; // rows 0, 2; (0,1) (2,1) (0,3) (2,3)
static const uint16_t ewall_open_mask = 0x00A0 | 0xA000;            // (1,1) (3,1) (1,3) (3,3)
static const uint16_t even_even_mask = 0x0005 | 0x0500;             // (0,0) (2,0) (0,2) (2,2)

static inline uint32_t dim_by_ten(uint32_t c)
{
    return (((c >> 16) & 0xFF) / 10) << 16 | (((c >> 8) & 0xFF) / 10) << 8 | (c & 0xFF) / 10;
}

static inline void glow_word(uint32_t *target, int x, int y, uint32_t c)
{
    render_glow_point(target, x, y, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

void render_glow_point(uint32_t *target, int x, int y, int r, int g, int b)
{
    gfx_draw_pixel(target, x + 1, y, r, g, b, 112);
    gfx_draw_pixel(target, x - 1, y, r, g, b, 112);
    gfx_draw_pixel(target, x, y + 1, r, g, b, 112);
    gfx_draw_pixel(target, x, y - 1, r, g, b, 112);
    gfx_draw_pixel(target, x + 1, y - 1, r, g, b, 64);
    gfx_draw_pixel(target, x - 1, y - 1, r, g, b, 64);
    gfx_draw_pixel(target, x + 1, y + 1, r, g, b, 64);
    gfx_draw_pixel(target, x - 1, y + 1, r, g, b, 64);
}

// While finding, a wall the searched tool would draw is marked in that
// tool's colour and every other wall fades, unless the alternate look is on.
static void wall_find_colours(int code, uint32_t *w, uint32_t *g)
{
    int tool = code + tool_code_offset;
    if ((find_mode & 0x1) && selected_left == tool) {
        *w = *g = find_left_colour;
    } else if ((find_mode & 0x2) && selected_right == tool) {
        *w = *g = find_right_colour;
    } else if ((find_mode & 0x4) && selected_alt == tool) {
        *w = *g = find_alt_colour;
    } else if (!(find_mode & 0x8)) {
        *w = dim_by_ten(*w);
        *g = dim_by_ten(*g);
    }
}

// Writes colour c at the masked pixels of the cell and, in blob mode, halos
// them in halo_colour, both in row order.
static void wall_draw_mask(uint32_t *target, int x0, int y0, uint16_t mask, uint32_t c,
                           int blob, uint32_t halo_colour)
{
    for (int k = 0; k < 16; k++)
        if (mask & (1u << k))
            target[(y0 + (k >> 2)) * screen_width + x0 + (k & 3)] = c;
    if (!blob)
        return;
    for (int k = 0; k < 16; k++)
        if (mask & (1u << k))
            glow_word(target, x0 + (k & 3), y0 + (k >> 2), halo_colour);
}

static void wall_draw_style(uint32_t *target, int x0, int y0, int style, uint32_t w, uint32_t g,
                            int blob)
{
    const uint32_t colours[4] = {0, w, g, wall_dark_grey};
    const uint8_t(*pattern)[4] = style_patterns[style - 1];
    for (int dy = 0; dy < 4; dy++)
        for (int dx = 0; dx < 4; dx++)
            if (pattern[dy][dx])
                target[(y0 + dy) * screen_width + x0 + dx] = colours[pattern[dy][dx]];
    if (!blob)
        return;
    for (int dy = 0; dy < 4; dy++)
        for (int dx = 0; dx < 4; dx++)
            if (pattern[dy][dx])
                glow_word(target, x0 + dx, y0 + dy, colours[pattern[dy][dx]]);
}

static void wall_draw_elecwall(uint32_t *target, int x0, int y0, uint32_t w, int blob)
{
    for (int k = 0; k < 16; k++)
        target[(y0 + (k >> 2)) * screen_width + x0 + (k & 3)] =
            (even_even_mask & (1u << k)) ? w : wall_mid_grey;
    if (!blob)
        return;
    for (int k = 0; k < 16; k++)
        glow_word(target, x0 + (k & 3), y0 + (k >> 2),
                  (even_even_mask & (1u << k)) ? w : wall_mid_grey);
}

static void wall_draw_ehole(uint32_t *target, int x0, int y0, int charged, int blob)
{
    if (!charged) {
        wall_draw_mask(target, x0, y0, even_even_mask, ehole_grey, blob, ehole_grey);
        return;
    }
    wall_draw_mask(target, x0, y0, 0xFFFF, ehole_grey, blob, ehole_grey);
    wall_draw_mask(target, x0, y0, even_even_mask, 0, 0, 0);
}

static void wall_add_glow(int cx, int cy, uint32_t glow)
{
    const int channel[3] = {(int)((glow >> 16) & 0xFF), (int)((glow >> 8) & 0xFF), (int)(glow & 0xFF)};
    for (int c = 0; c < 3; c++) {
        int v = fire_maps[c][cy][cx] + channel[c];
        fire_maps[c][cy][cx] = (uint8_t)(v > 255 ? 255 : v);
    }
}

static void wall_draw_cell(uint32_t *target, int cx, int cy, int code, int blob)
{
    const wall_type *row = &wall_table[code - wall_first];
    uint32_t w = row->colour, g = row->glow_colour;
    if (find_mode)
        wall_find_colours(code, &w, &g);
    int x0 = cx * cell_size, y0 = cy * cell_size;
    int charged = elec_map[cy][cx] != 0;

    if (row->draw_style >= 1 && row->draw_style <= 4)
        wall_draw_style(target, x0, y0, row->draw_style, w, g, blob);
    else if (row->draw_style == -1 && show_hidden)
        wall_draw_mask(target, x0, y0, 0xFFFF, w, 0, 0);

    switch (code) {
    case WL_ELECWALL:
        wall_draw_elecwall(target, x0, y0, w, blob);
        break;
    case WL_EWALL:
        wall_draw_mask(target, x0, y0, charged ? ewall_open_mask : ewall_closed_mask, w, blob,
                       wall_mid_grey);
        break;
    case WL_EHOLE:
        wall_draw_ehole(target, x0, y0, charged, blob);
        break;
    default:
        break;
    }

    if (row->glow_colour && charged)
        wall_add_glow(cx, cy, row->glow_colour);
}

// Follows the air velocity from the cell's centre, brightening each pixel
// passed; stops at the area's edge, at a STREAM cell off the start cell's
// row and column, or after 1024 steps.
static void wall_draw_streamline(uint32_t *target, int cx, int cy)
{
    float fx = cx * cell_size + 2.0f, fy = cy * cell_size + 2.0f;
    for (int steps = 0;;) {
        float rx = fx + 0.5f, ry = fy + 0.5f;
        // Tested as floats so a runaway (or not-a-number) position stops the
        // line instead of being converted.
        if (!(rx > -1.0f && rx < (float)grid_width) || !(ry > -1.0f && ry < (float)grid_height))
            break;
        int px = (int)rx, py = (int)ry;
        gfx_add_pixel(target, px, py, 64, 64, 64, 255);
        int ncx = px >> 2, ncy = py >> 2;
        if (wall_map[ncy][ncx] == WL_STREAM && ncx != cx && ncy != cy)
            break;
        if (++steps >= 1024)
            break;
        fx += velocity_x_map[ncy][ncx] * 0.125f;
        fy += velocity_y_map[ncy][ncx] * 0.125f;
    }
    static const char streamline_mark[] = "\x8D";
    gfx_draw_text(target, cx * cell_size, cy * cell_size - 2, streamline_mark, 255, 255, 255, 128);
}

void render_walls(uint32_t *target)
{
    int blob = (display_mode & DISP_BLOB) != 0;
    for (int cy = 0; cy < cell_rows; cy++)
        for (int cx = 0; cx < cell_cols; cx++)
            if (wall_valid(wall_map[cy][cx]))
                wall_draw_cell(target, cx, cy, wall_map[cy][cx], blob);
    for (int cy = 0; cy < cell_rows; cy++)
        for (int cx = 0; cx < cell_cols; cx++)
            if (wall_map[cy][cx] == WL_STREAM)
                wall_draw_streamline(target, cx, cy);
}
