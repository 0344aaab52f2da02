// Brush outlines. Contrast pixels do not cancel when written twice, so
// every outline below visits each of its pixels exactly once.
#include "render/brush_outline.h"

#include "app/app_state.h"
#include "base/util.h"
#include "render/primitives.h"
#include "sim/drawing.h"
#include "sim/element_table.h"
#include "sim/wall_table.h"
#include "ui/ui_state.h"

// Ctrl and Shift held: the next click flood-fills, shown as a cross.
static void outline_cross(uint32_t *buf, int x, int y)
{
    for (int d = -5; d <= 5; d++) {
        if (d == 0)
            continue;
        gfx_xor_pixel(x + d, y, buf);
        gfx_xor_pixel(x, y + d, buf);
    }
}

// The wall cells a wall brush of radius rx covers round (x, y).
static void outline_wall_square(uint32_t *buf, int x, int y, int rx)
{
    int s = (rx / 4) * 4;
    int o = (s / 4) % 2 ? 2 : 0;
    int x0 = (x / 4) * 4 - s / 2 + o, y0 = (y / 4) * 4 - s / 2 + o;
    for (int i = x0; i <= x0 + s + 3; i++) {
        gfx_xor_pixel(i, y0, buf);
        gfx_xor_pixel(i, y0 + s + 3, buf);
    }
    for (int j = y0 + 1; j <= y0 + s + 2; j++) {
        gfx_xor_pixel(x0, j, buf);
        gfx_xor_pixel(x0 + s + 3, j, buf);
    }
}

// Top row of column dx: up from `start` while inside the brush, never above
// y - ry; a start row outside the brush gives start + 1.
static int outline_column_top(int dx, int start, int y, int rx, int ry)
{
    int row = start;
    while (row >= y - ry && sim_is_in_brush(dx, row - y, rx, ry))
        row--;
    return row + 1;
}

// Row r and its mirror row m (once when they coincide), in column x + dx
// and its mirror x - dx (once when dx is 0).
static void outline_row_pair(uint32_t *buf, int x, int dx, int r, int m)
{
    int rows[2] = {r, m};
    int count = m == r ? 1 : 2;
    for (int k = 0; k < count; k++) {
        gfx_xor_pixel(x + dx, rows[k], buf);
        if (dx != 0)
            gfx_xor_pixel(x - dx, rows[k], buf);
    }
}

static void outline_brush(uint32_t *buf, int x, int y, int rx, int ry)
{
    if (rx < 1) {
        for (int j = y - ry; j <= y + ry; j++)
            gfx_xor_pixel(x, j, buf);
        return;
    }
    int shape = brush_shape;
    int base = y + ry;
    int e = shape == 2 ? base : y;
    for (int dx = -rx; dx <= 0; dx++) {
        int t = outline_column_top(dx, e, y, rx, ry);
        if (shape == 2) {
            outline_row_pair(buf, x, dx, t, base);
        } else if (shape == 1) {
            for (int r = t; r <= e; r++)
                outline_row_pair(buf, x, dx, r, 2 * y - r);
        } else if (t == e) {
            outline_row_pair(buf, x, dx, t, 2 * y - t);
        } else {
            for (int r = t; r < e; r++)
                outline_row_pair(buf, x, dx, r, 2 * y - r);
        }
        e = t;
    }
}

void render_brush_outline(uint32_t *buf, int x, int y, int tool, int rx, int ry)
{
    int mods = input_state.modifiers;
    int brush_tool = util_is_brush_tool(tool);
    if ((mods & mod_ctrl) && (mods & mod_shift) && tool != TOOL_SIGN &&
        !(brush_tool && tool != TOOL_PROP)) {
        outline_cross(buf, x, y);
        return;
    }
    int life_rule = (tool & 0xFF) == EL_LIFE;
    if (tool >= 181 && !life_rule && !brush_tool && tool != TOOL_SIGN && !util_is_deco_tool(tool)) {
        outline_wall_square(buf, x, y, rx);
        return;
    }
    outline_brush(buf, x, y, rx, ry);
}
