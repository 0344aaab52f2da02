// Flood fills over connected regions, the property fill and clearing a rectangle.
//
// The flood fill works on spans: it pops a point, widens it into the run of
// matching pixels of its row, draws the run and pushes every matching pixel
// of the neighbouring rows. A pixel is spanned at most once per fill (the
// seen map), so a drawing that leaves its pixels matching (tools, decoration,
// energy elements that never enter particle_map, a full store) ends after one
// pass instead of filling the stack. The property fill visits every pixel of
// the body once through a queue that doubles as the list of marks to undo.
// Both keep their work arrays in static storage: they run from the particle
// pass (powered switching, TNT, PWHT) and must not allocate there.
#include "sim/flood_fill.h"

#include <string.h>

#include "sim/drawing.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/wall_table.h"
#include "ui/ui_state.h"

enum {
    flood_capacity = max_parts,
    gravwall_rebuild_frames = 60,
    // Spans may widen to these columns; rows are bounded per step size.
    span_min_x = 3,
    span_max_x = 608,
};

struct flood_point {
    uint16_t x, y;
};

static flood_point flood_stack[flood_capacity];
static uint8_t flood_seen[grid_height][grid_width];

static uint32_t prop_queue[max_parts]; // x | y << 16
static int prop_queue_len;
static uint8_t prop_done[grid_height][grid_width];

static int flood_matches(int x, int y, int fill_over, int wall_over)
{
    return map_elem(particle_map[y][x]) == fill_over && wall_map[y / cell_size][x / cell_size] == wall_over;
}

static int flood_open(int x, int y, int fill_over, int wall_over)
{
    return !flood_seen[y][x] && flood_matches(x, y, fill_over, wall_over);
}

// Draws one pixel; draws it again while that changed the pixel but left it
// matching (an erase that removed an energy particle above the element).
static int flood_draw_pixel(int x, int y, int code, int flags, int fill_over, int wall_over)
{
    int drawn = 0;
    for (int attempt = 0; attempt < 4; attempt++) {
        int32_t pw = particle_map[y][x], ew = energy_map[y][x];
        uint8_t wall = wall_map[y / cell_size][x / cell_size];
        drawn |= sim_draw_point(x, y, code, flags);
        if (!flood_matches(x, y, fill_over, wall_over))
            break;
        if (particle_map[y][x] == pw && energy_map[y][x] == ew && wall_map[y / cell_size][x / cell_size] == wall)
            break;
    }
    return drawn;
}

// Pushes every open pixel of row y between left and right; 0 on overflow.
static int flood_push_row(int *top, int left, int right, int y, int fill_over, int wall_over)
{
    for (int x = left; x <= right; x++) {
        if (!flood_open(x, y, fill_over, wall_over))
            continue;
        if (*top + 1 >= flood_capacity)
            return 0;
        flood_stack[*top].x = (uint16_t)x;
        flood_stack[*top].y = (uint16_t)y;
        (*top)++;
    }
    return 1;
}

int sim_flood_fill(int x, int y, int code, int fill_over, int wall_over, int flags)
{
    if (code == TOOL_PROP)
        return sim_flood_property(x, y, prop_tool_offset, prop_tool_value, prop_tool_format);
    if (!sim_in_grid(x, y))
        return 0;
    flags &= 0xFF;
    int step = (code & 0xFF) < element_count ? 1 : cell_size;

    if (fill_over == -1) {
        fill_over = 0;
        if ((code & 0xFF) == 0) {
            fill_over = map_elem(particle_map[y][x]);
            if (!fill_over) {
                code = TOOL_ERASE;
                step = cell_size;
            }
            if ((flags & draw_flag_replace) && fill_over != selected_alt)
                return 0;
        }
    }
    if (wall_over == -1) {
        wall_over = 0;
        if (code == TOOL_ERASE || code == TOOL_ERASEALL) {
            wall_over = wall_map[y / cell_size][x / cell_size];
            if (!wall_over)
                return 0;
        }
    }
    if (!flood_matches(x, y, fill_over, wall_over))
        return 1;
    if ((flags & draw_flag_specific_delete) && fill_over != selected_alt)
        return 1;

    int up_from = step == 1 ? 4 : 7;     // rows above this may go up
    int down_below = step == 1 ? 379 : 376; // rows below this may go down
    memset(flood_seen, 0, sizeof(flood_seen));
    int top = 0, drawn = 0;
    flood_stack[top].x = (uint16_t)x;
    flood_stack[top].y = (uint16_t)y;
    top++;
    while (top > 0) {
        top--;
        int px = flood_stack[top].x, py = flood_stack[top].y;
        if (!flood_open(px, py, fill_over, wall_over))
            continue;
        int left = px, right = px;
        while (left > span_min_x && flood_open(left - 1, py, fill_over, wall_over))
            left--;
        while (right < span_max_x && flood_open(right + 1, py, fill_over, wall_over))
            right++;
        for (int sx = left; sx <= right; sx++)
            flood_seen[py][sx] = 1;
        for (int sx = left; sx <= right; sx++)
            drawn |= flood_draw_pixel(sx, py, code, flags, fill_over, wall_over);
        if (py > up_from && !flood_push_row(&top, left, right, py - step, fill_over, wall_over))
            return -1;
        if (py < down_below && !flood_push_row(&top, left, right, py + step, fill_over, wall_over))
            return -1;
    }
    return drawn ? 1 : 0;
}

static void prop_enqueue(int x, int y, int element, uint8_t (*done)[grid_width])
{
    if (done[y][x] || map_elem(particle_map[y][x]) != element)
        return;
    done[y][x] = 1;
    prop_queue[prop_queue_len++] = (uint32_t)x | (uint32_t)y << 16;
}

// Every pixel enters the queue once, so the queue never holds more than the
// grid. Moves: left as far as column 3, right as far as column 608, up from
// y > 4 and down from y <= 378, so rows 4..379 are reached.
void sim_flood_property_rows(int x, int y, int offset, const void *value, int format, int element,
                             uint8_t (*done)[grid_width])
{
    prop_queue_len = 0;
    if (!sim_in_grid(x, y) || !value || !sim_property_field_ok(offset, format))
        return;
    prop_enqueue(x, y, element, done);
    for (int head = 0; head < prop_queue_len; head++) {
        int px = (int)(prop_queue[head] & 0xFFFF), py = (int)(prop_queue[head] >> 16);
        sim_set_property_at(px, py, offset, value, format);
        if (px > span_min_x)
            prop_enqueue(px - 1, py, element, done);
        if (px < span_max_x)
            prop_enqueue(px + 1, py, element, done);
        if (py > 4)
            prop_enqueue(px, py - 1, element, done);
        if (py <= 378)
            prop_enqueue(px, py + 1, element, done);
    }
}

int sim_flood_property(int x, int y, int offset, const void *value, int format)
{
    if (!sim_in_grid(x, y))
        return 0;
    int element = map_elem(particle_map[y][x]);
    if (!element)
        return 0;
    sim_flood_property_rows(x, y, offset, value, format, element, prop_done);
    for (int k = 0; k < prop_queue_len; k++)
        prop_done[prop_queue[k] >> 16][prop_queue[k] & 0xFFFF] = 0;
    return 0;
}

int sim_flood_visit(int x, int y, sim_flood_visitor visit, void *ctx)
{
    if (!sim_in_grid(x, y) || !visit)
        return 0;
    int element = map_elem(particle_map[y][x]);
    if (!element)
        return 0;
    prop_queue_len = 0;
    prop_enqueue(x, y, element, prop_done);
    // A pixel's neighbours are queued after its visit, while they still hold
    // the body's element: a retype never cuts the walk short.
    for (int head = 0; head < prop_queue_len; head++) {
        int px = (int)(prop_queue[head] & 0xFFFF), py = (int)(prop_queue[head] >> 16);
        visit(map_index(particle_map[py][px]), px, py, ctx);
        if (px > span_min_x)
            prop_enqueue(px - 1, py, element, prop_done);
        if (px < span_max_x)
            prop_enqueue(px + 1, py, element, prop_done);
        if (py > 4)
            prop_enqueue(px, py - 1, element, prop_done);
        if (py <= 378)
            prop_enqueue(px, py + 1, element, prop_done);
    }
    for (int k = 0; k < prop_queue_len; k++)
        prop_done[prop_queue[k] >> 16][prop_queue[k] & 0xFFFF] = 0;
    return prop_queue_len;
}

void sim_clear_area(int x, int y, int w, int h)
{
    long long x_end = (long long)x + w, y_end = (long long)y + h;
    int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    int x1 = x_end > grid_width ? grid_width : (int)x_end;
    int y1 = y_end > grid_height ? grid_height : (int)y_end;
    for (int py = y0; py < y1; py++)
        for (int px = x0; px < x1; px++) {
            uint8_t *cell = &wall_map[py / cell_size][px / cell_size];
            if (*cell == WL_GRAVWALL)
                gravwall_timer = gravwall_rebuild_frames;
            *cell = 0;
            sim_delete_at(px, py, 0);
        }
    for (int k = 0; k < max_signs; k++) {
        sign *s = &signs[k];
        if (s->text[0] && s->x >= x && s->x < x_end && s->y >= y && s->y < y_end)
            s->text[0] = 0;
    }
}
