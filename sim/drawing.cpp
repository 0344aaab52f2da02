// Drawing tools: brush, line, point, box and jagged line.
//
// Walls go cell by cell into wall_map; every other code goes pixel by pixel
// through particle creation (which also applies the point tools: AIR, HEAT,
// PGRV, PROP, the decoration tools ...) and deletion. Radii are clamped to
// 0..brush_radius_max so the brush arithmetic stays far from overflow.
#include "sim/drawing.h"

#include <stdint.h>
#include <stdlib.h>

#include "base/util.h"
#include "base/util_random.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/tool_state.h"
#include "sim/wall_table.h"
#include "ui/ui_state.h"

enum {
    marker_wall = 255,
    gravwall_rebuild_frames = 60,
    shape_ellipse = 0,
    shape_rectangle = 1,
    shape_triangle = 2,
    bolt_life_max = 55,
};

int sim_get_draw_mode(void)
{
    int m = input_state.modifiers;
    int mode = replace_mode ? draw_flag_replace : 0;
    if ((m & mod_caps) || ((m & mod_lalt) && (m & mod_ctrl)))
        mode |= draw_flag_specific_delete;
    return mode;
}

int sim_is_in_brush(int dx, int dy, int rx, int ry)
{
    switch (brush_shape) {
    case shape_ellipse: {
        double a = (double)dx * ry, b = (double)dy * rx, c = (double)rx * ry;
        return a * a + b * b <= c * c;
    }
    case shape_rectangle:
        return abs(dx) <= rx && abs(dy) <= ry;
    case shape_triangle: {
        // 64-bit: the same result as 32-bit wherever that does not overflow.
        int64_t t1 = (int64_t)dy * rx + (int64_t)ry * (rx - 2 * (int64_t)dx);
        int64_t t2 = (int64_t)dy * rx + (int64_t)ry * (rx + 2 * (int64_t)dx);
        int64_t t3 = 2 * (int64_t)rx * (dy - (int64_t)ry);
        int64_t s = (t1 < 0 ? -t1 : t1) + (t2 < 0 ? -t2 : t2) + (t3 < 0 ? -t3 : t3);
        return s <= 4 * (int64_t)rx * ry;
    }
    default:
        return 0;
    }
}

static int draw_clamp_radius(int r)
{
    if (r < 0)
        return 0;
    return r > brush_radius_max ? brush_radius_max : r;
}

// 222..252 codes that stand for a wall (not a brush or decoration tool),
// and the marker. 253 and above have no wall record and are refused.
static int draw_is_wall_code(int code)
{
    if (code == marker_wall)
        return 1;
    return code >= wall_first + tool_code_offset && code <= wall_last + tool_code_offset &&
           !util_is_brush_tool(code) && !util_is_deco_tool(code);
}

// Codes that draw nothing: SIGN (served by the sign editor), WIND (applied
// by the shell while dragging), FIGH, and codes with neither an element nor
// a wall record behind them.
static int draw_is_refused(int code)
{
    if (code == EL_FIGH || code == TOOL_WIND || code == TOOL_SIGN)
        return 1;
    return code > wall_last + tool_code_offset && code != marker_wall && (code & 0xFF) == code;
}

int sim_get_apply_kind(int code, int flags)
{
    if (util_is_brush_tool(code) || util_is_deco_tool(code))
        return apply_create;
    if (flags & draw_flag_replace)
        return apply_replace;
    if (code && (flags & 3) == draw_flag_specific_delete)
        return apply_specific_delete;
    return code ? apply_create : apply_erase;
}

static int draw_wall_value(int code)
{
    if (code == TOOL_ERASE || code == TOOL_ERASEALL)
        return 0;
    if (code == marker_wall)
        return marker_wall;
    return code - tool_code_offset;
}

// Half-open, as clearing a rectangle: a sign on a cell's far edge belongs
// to the next cell.
static void draw_delete_signs_in_cell(int c, int r)
{
    for (int k = 0; k < max_signs; k++) {
        sign *s = &signs[k];
        if (s->text[0] && s->x >= cell_size * c && s->x < cell_size * (c + 1) &&
            s->y >= cell_size * r && s->y < cell_size * (r + 1))
            s->text[0] = 0;
    }
}

static int draw_stream_near(int c, int r)
{
    for (int dc = -1; dc <= 1; dc++)
        for (int dr = -1; dr <= 1; dr++) {
            int cc = c + dc, rr = r + dr;
            if (cc >= 0 && cc < cell_cols && rr >= 0 && rr < cell_rows && wall_map[rr][cc] == WL_STREAM)
                return 1;
        }
    return 0;
}

// One cell (c, r) of the wall path; (sc, sr) is the cell of the drawing
// position. 1 when the whole block is done (STREAM placed or present).
static int draw_wall_cell(int c, int r, int sc, int sr, int code, int wall, int flags)
{
    uint8_t *cell = &wall_map[r][c];
    if ((flags & draw_flag_specific_delete) && code != marker_wall) {
        if (*cell + tool_code_offset == selected_alt) {
            if (*cell == WL_GRAVWALL)
                gravwall_timer = gravwall_rebuild_frames;
            *cell = 0;
        }
        return 0;
    }
    if (wall == WL_FAN) {
        fan_vx_map[r][c] = 0;
        fan_vy_map[r][c] = 0;
        *cell = WL_FAN;
    } else if (wall == WL_STREAM) {
        if (sc >= 0 && sc < cell_cols && sr >= 0 && sr < cell_rows && !draw_stream_near(sc, sr))
            wall_map[sr][sc] = WL_STREAM;
        return 1;
    } else if (wall) {
        *cell = (uint8_t)wall;
    } else {
        if (*cell == WL_GRAVWALL)
            gravwall_timer = gravwall_rebuild_frames;
        *cell = 0;
    }
    if (code == TOOL_ERASEALL) {
        for (int py = cell_size * r; py < cell_size * (r + 1); py++)
            for (int px = cell_size * c; px < cell_size * (c + 1); px++)
                sim_delete_at(px, py, 0);
        draw_delete_signs_in_cell(c, r);
    }
    return 0;
}

// The block of cells around pixel (x, y): rx/4 + 1 columns and ry/4 + 1
// rows, starting half a block up and left of the pixel's cell.
static void draw_wall_block(int x, int y, int rx, int ry, int code, int flags)
{
    int wall = draw_wall_value(code);
    if (wall == WL_GRAVWALL)
        gravwall_timer = gravwall_rebuild_frames;
    int sc = x / cell_size, sr = y / cell_size;
    int c0 = sc - (rx / cell_size) / 2, r0 = sr - (ry / cell_size) / 2;
    for (int c = c0; c <= c0 + rx / cell_size; c++) {
        for (int r = r0; r <= r0 + ry / cell_size; r++) {
            if (c < 0 || c >= cell_cols || r < 0 || r >= cell_rows)
                continue;
            if (draw_wall_cell(c, r, sc, sr, code, wall, flags))
                return;
        }
    }
}

int sim_apply_at_pixel(int kind, int x, int y, int code, int rx, int ry, int flags)
{
    switch (kind) {
    case apply_create:
        return sim_create_particle_sized(create_brush, x, y, code, rx, ry) == -1;
    case apply_specific_delete:
        sim_delete_at(x, y, flags);
        return 0;
    case apply_replace: {
        if (!sim_in_grid(x, y))
            return 0;
        int32_t w = particle_map[y][x];
        if (!w || (selected_alt && map_elem(w) != selected_alt))
            return 0;
        sim_delete_at(x, y, 0);
        if (code)
            return sim_create_particle_sized(create_brush, x, y, code, rx, ry) == -1;
        return 0;
    }
    default:
        if (sim_in_grid(x, y))
            sim_delete_at(x, y, 0);
        return 0;
    }
}

// A lightning bolt from the brush: its size sets life and temperature, and
// each bolt holds the brush back for a while.
static int draw_bolt(int x, int y, int rx, int ry)
{
    if (lightning_cooldown >= 1 && rx + ry >= 1)
        return 0;
    int i = sim_create_particle(create_brush, x, y, EL_LIGH);
    if (i < 0)
        return 0;
    int life = rx + ry;
    if (life < bolt_life_max + 1) {
        parts[i].life = life;
        sim_set_temp(i, life * 150.0f);
    } else {
        life = bolt_life_max;
        parts[i].life = life;
        sim_set_temp(i, 8250.0f);
    }
    lightning_cooldown += 1 + life / 2;
    return 1;
}

struct brush_pass {
    int kind, code, rx, ry, flags;
    int failed;
};

static void brush_apply(brush_pass *b, int x, int y)
{
    b->failed |= sim_apply_at_pixel(b->kind, x, y, b->code, b->rx, b->ry, b->flags);
}

// Top row of column offset dx, searching up from `from`; never above the
// brush's radius, so a zero radius still ends.
static int brush_column_top(int x, int y, int u, int from, int rx, int ry)
{
    int row = from;
    while (row >= y - ry && sim_is_in_brush(u - x, row - y, rx, ry))
        row--;
    return row + 1;
}

static void brush_shape_pixels(brush_pass *b, int x, int y, int fill)
{
    int rx = b->rx, ry = b->ry;
    int triangle = brush_shape == shape_triangle;
    int prev_top = triangle ? y + ry : y;
    for (int u = x - rx; u <= x; u++) {
        int m = 2 * x - u;
        int top = brush_column_top(x, y, u, prev_top, rx, ry);
        if (fill) {
            int bottom = triangle ? y + ry : 2 * y - top;
            for (int r = top; r <= bottom; r++) {
                brush_apply(b, u, r);
                if (u != x)
                    brush_apply(b, m, r);
            }
        } else {
            if ((top != prev_top && brush_shape != shape_rectangle) || u == x - rx)
                prev_top--;
            for (int r = top; r <= prev_top + 1; r++) {
                int mirror = triangle ? y + ry : 2 * y - r;
                brush_apply(b, u, r);
                if (u != m)
                    brush_apply(b, m, r);
                if (mirror != r) {
                    brush_apply(b, u, mirror);
                    if (u != m)
                        brush_apply(b, m, mirror);
                }
            }
        }
        prev_top = top;
    }
}

int sim_draw_brush(int x, int y, int rx, int ry, int code, int flags, int fill)
{
    flags &= 0xFF;
    rx = draw_clamp_radius(rx);
    ry = draw_clamp_radius(ry);
    if (draw_is_refused(code))
        return 0;
    if ((code >= TOOL_AIR && code <= TOOL_VAC) || (code >= TOOL_DECO_LIGH && code <= TOOL_DECO_SMDG))
        fill = 1;
    if (draw_is_wall_code(code)) {
        draw_wall_block(x, y, rx, ry, code, flags);
        return 1;
    }
    if (code == EL_LIGH)
        return draw_bolt(x, y, rx, ry);
    if (code == EL_STKM || code == EL_STK2)
        rx = ry = 0;

    brush_pass b = {sim_get_apply_kind(code, flags), code, rx, ry, flags, 0};
    if (rx < 1) {
        for (int r = y - ry; r <= y + ry; r++)
            brush_apply(&b, x, r);
    } else {
        brush_shape_pixels(&b, x, y, fill);
    }
    return !b.failed;
}

int sim_draw_point(int x, int y, int code, int flags)
{
    flags &= 0xFF;
    if (draw_is_refused(code))
        return 0;
    if (draw_is_wall_code(code)) {
        draw_wall_block(x, y, 0, 0, code, flags);
        return 1;
    }
    if (code == EL_LIGH) {
        int i = sim_create_particle(create_brush, x, y, EL_LIGH);
        if (i < 0)
            return 0;
        parts[i].life = 0;
        sim_set_temp(i, 0);
        lightning_cooldown += 1;
        return 1;
    }
    return !sim_apply_at_pixel(sim_get_apply_kind(code, flags), x, y, code, 0, 0, flags);
}

// Walls drawn along a line get an extra brush at every step of the short
// axis so that the wire stays 4-connected (and so conducts).
static int draw_line_joins(int code)
{
    switch (code - tool_code_offset) {
    case WL_ELECWALL: case WL_EWALL: case WL_DETECTOR: case WL_STREAM:
    case WL_FAN: case WL_LIQUIDWALL: case WL_ABSORBWALL: case WL_WALL:
    case WL_AIRWALL: case WL_POWDERWALL: case WL_ELECWALL2: case WL_EHOLE:
    case WL_GASWALL: case WL_ENERGYWALL:
        return 1;
    default:
        return 0;
    }
}

struct line_pen {
    int rx, ry, code, flags;
    int points; // 1: one pixel per step through sim_draw_point
};

static void line_dab(const line_pen *pen, int x, int y, int fill)
{
    if (pen->points)
        sim_draw_point(x, y, pen->code, pen->flags);
    else
        sim_draw_brush(x, y, pen->rx, pen->ry, pen->code, pen->flags, fill);
}

static void line_walk(const line_pen *pen, int x1, int y1, int x2, int y2)
{
    int along_x = abs(x2 - x1) >= abs(y2 - y1);
    // (l, a): long and short coordinate, from the smaller long end.
    int l1 = along_x ? x1 : y1, a1 = along_x ? y1 : x1;
    int l2 = along_x ? x2 : y2, a2 = along_x ? y2 : x2;
    if (l1 > l2) {
        int t = l1; l1 = l2; l2 = t;
        t = a1; a1 = a2; a2 = t;
    }
    int step = a2 >= a1 ? 1 : -1;
    float slope = l2 == l1 ? 0.0f : (float)abs(a2 - a1) / (float)(l2 - l1);
    int joins = pen->points || draw_line_joins(pen->code) || pen->rx + pen->ry == 0;
    int fill = 1;
    float e = 0;
    int a = a1;
    for (int l = l1; l <= l2; l++) {
        line_dab(pen, along_x ? l : a, along_x ? a : l, fill);
        if (pen->code != TOOL_PROP)
            fill = 0;
        e += slope;
        if (e >= 0.5f) {
            a += step;
            int inside = step > 0 ? a <= a2 : a >= a2;
            if (joins && inside)
                line_dab(pen, along_x ? l : a, along_x ? a : l, fill);
            e -= 1.0f;
        }
    }
}

void sim_draw_line(int x1, int y1, int x2, int y2, int rx, int ry, int code, int flags)
{
    line_pen pen = {draw_clamp_radius(rx), draw_clamp_radius(ry), code, flags, 0};
    line_walk(&pen, x1, y1, x2, y2);
}

void sim_draw_box(int x1, int y1, int x2, int y2, int code, int flags)
{
    int xa = x1 < x2 ? x1 : x2, xb = x1 < x2 ? x2 : x1;
    int ya = y1 < y2 ? y1 : y2, yb = y1 < y2 ? y2 : y1;
    for (int y = ya; y <= yb; y++)
        for (int x = xa; x <= xb; x++)
            sim_draw_point(x, y, code, flags);
}

void sim_draw_jagged_line(int x1, int y1, int x2, int y2, int segments, int jitter, int code, int flags)
{
    if (jitter < 1 || segments < 0)
        return;
    line_pen pen = {0, 0, code, flags, 1};
    int dx = (x2 - x1) / (segments + 1), dy = (y2 - y1) / (segments + 1);
    int px = x1, py = y1;
    int bx = x1, by = y1; // evenly spaced base of the next point
    for (int i = 0; i <= segments; i++) {
        int nx, ny;
        if (i + 1 == segments + 1) {
            nx = x2;
            ny = y2;
        } else {
            bx += dx;
            by += dy;
            nx = bx + util_rand() % jitter - jitter / 2;
            ny = by + util_rand() % jitter - jitter / 2;
        }
        line_walk(&pen, px, py, nx, ny);
        px = nx;
        py = ny;
    }
}

void sim_unpack_colours(uint32_t c1, uint32_t c2, int out1[4], int out2[4])
{
    for (int k = 0; k < 4; k++) {
        out1[k] = (int)((c1 >> (8 * k)) & 0xFF);
        out2[k] = (int)((c2 >> (8 * k)) & 0xFF);
    }
}

void sim_pack_colours(uint32_t *out1, uint32_t *out2, const int in1[4], const int in2[4])
{
    uint32_t a = 0, b = 0;
    for (int k = 0; k < 4; k++) {
        a |= ((uint32_t)in1[k] & 0xFF) << (8 * k);
        b |= ((uint32_t)in2[k] & 0xFF) << (8 * k);
    }
    *out1 = a;
    *out2 = b;
}
