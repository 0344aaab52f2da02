// Debug overlay: timing graphs, line measurements and the slot map.
#include "render/debug_overlay.h"

#include <stdio.h>
#include <stdlib.h>

#include "app/frame_loop.h"
#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/primitives.h"
#include "sim/sim_state.h"

// Draws diagnostics straight into the caller's frame, each chosen by bits of debug_flags, which
// starts at 0 so that nothing shows. render_debug_overlay tests the bits and runs graphs,
// measurements and slot map in that order, so the slot map also blends over the other two. The
// graphs read the ring of recorded times and the slot map reads the particle array; neither is
// changed here.
int debug_flags;

enum { graph_base = 384, graph_green = 0x00FF78, graph_orange = 0xFF7800 };

static void set_pixel(uint32_t *buf, int x, int y, uint32_t colour)
{
    if (x >= 0 && x < screen_width && y >= 0 && y < screen_height)
        buf[y * screen_width + x] = colour;
}

static void draw_timing_graphs(uint32_t *buf)
{
    int show_u = (debug_flags & 0x8) != 0, show_r = (debug_flags & 0x10) != 0;
    float sum_u = 0, sum_r = 0;
    int n = 0;
    // Walks the ring from time_slot_next up to, not including, time_slot, one column per entry.
    // Equal indices leave n at 0, and the return below then avoids dividing by it.
    for (int j = time_slot_next; j != time_slot; j = (j + 1) % time_slots, n++) {
        int u = abs(update_times[j] / 100000), r = abs(render_times[j] / 100000);
        // The sums take the uncut values, so a spike taller than the graph still counts in full in
        // the average.
        sum_u += (float)u;
        sum_r += (float)r;
        int h1 = show_u ? (u < graph_base ? u : graph_base) : 0;
        int h2 = show_r ? r : 0;
        if (h1 + h2 > graph_base)
            h2 = graph_base - h1;
        for (int k = 0; h1 > 0 && k <= h1; k++)
            set_pixel(buf, n, graph_base - k, graph_green);
        // Stacked on the green bar, sharing its top row: with h1 = 100 and h2 = 50, green fills
        // rows 284 to 384, then orange overwrites 284 and rises to 234.
        for (int k = 0; h2 > 0 && k <= h2; k++)
            set_pixel(buf, n, graph_base - h1 - k, graph_orange);
    }
    if (n == 0)
        return;
    int a1 = 0, a2 = 0;
    if (show_u) {
        a1 = abs((int)(sum_u / n));
        if (a1 > graph_base)
            a1 = graph_base;
    }
    if (show_r)
        a2 = abs((int)(sum_r / n));
    if (a1 + a2 > graph_base)
        a2 = graph_base - a1;
    for (int x = n + 1; x <= n + 4; x++) {
        for (int y = graph_base - a1; a1 > 0 && y <= graph_base; y++)
            gfx_draw_pixel(buf, x, y, 0, 255, 0, 255);
        for (int y = graph_base - a1 - a2; a2 > 0 && y <= graph_base - 1 - a1; y++)
            gfx_draw_pixel(buf, x, y, 255, 0, 0, 255);
    }
}

static int text_width(const char *text)
{
    // gfx_measure_text returns the summed glyph widths less 1; adding it back gives the full pen
    // advance.
    return gfx_measure_text(text) + 1;
}

static void label(uint32_t *buf, int x, int y, const char *text)
{
    gfx_draw_text_outlined(buf, x, y, text, 255, 255, 255, 200, 0, 0, 0, 120);
}

static void draw_measurements(uint32_t *buf, int x1, int y1, int x2, int y2)
{
    gfx_blend_line(buf, 0, y2, 612, y2, 255, 255, 255, 120);
    gfx_blend_line(buf, x2, 0, x2, 384, 255, 255, 255, 120);
    gfx_blend_line(buf, 0, y1, 612, y1, 255, 255, 255, 120);
    gfx_blend_line(buf, x1, 0, x1, 384, 255, 255, 255, 120);
    // The upper end's label goes above its line and the lower end's below: y1 = 50, y2 = 90 puts
    // them at 40 and 93. Equal rows put both below.
    int vy = y2 < y1 ? -10 : 3, vy1 = y1 < y2 ? -10 : 3;
    char text[64];
    snprintf(text, sizeof(text), "%d x %d", x1, y1);
    int w = text_width(text);
    label(buf, x1 > x2 ? x1 + 3 : x1 - 2 - w, y1 + vy1, text);
    snprintf(text, sizeof(text), "%d x %d", x2, y2);
    w = text_width(text);
    label(buf, x2 > x1 ? x2 + 3 : x2 - 1 - w, y2 + vy, text);
    snprintf(text, sizeof(text), "%d", abs(x2 - x1));
    w = text_width(text);
    label(buf, (x1 + x2) / 2 - (w - 1) / 2, y2 + vy, text);
    snprintf(text, sizeof(text), "%d", abs(y2 - y1));
    w = text_width(text);
    label(buf, x2 > x1 ? x2 + 3 : x2 - 1 - w, (y1 + y2) / 2 - 3, text);
}

static void blend_slot(uint32_t *buf, int i, int used)
{
    uint32_t *p = &buf[(i / grid_width) * screen_width + i % grid_width];
    uint32_t c = *p, out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t ch = (c >> shift) & 0xFF;
        // Alpha 180 towards white for a used slot (45900 = 255 * 180), towards black for a free
        // one: a channel of 100 becomes 208 or 29. The result never exceeds 254, so no channel
        // carries into the next.
        uint32_t v = used ? (ch * 75 + 45900) >> 8 : (ch * 75) >> 8;
        out |= v << shift;
    }
    *p = out;
}

static void draw_slot_map(uint32_t *buf)
{
    char text[64];
    // The factor is 100 / 235008, and 235008 is 612 * 384, one slot per pixel of the area.
    snprintf(text, sizeof(text), "%d/%d (%.2f%%)", last_index, max_parts,
             last_index * 0.0004255174);
    for (int i = 0; i < max_parts; i++)
        blend_slot(buf, i, parts[i].type != 0);
    // An index outside the array has no pixel to mark, so only the cross is skipped.
    if (last_index >= 0 && last_index < max_parts) {
        int row = last_index / grid_width, col = last_index % grid_width;
        gfx_draw_line(buf, 0, row, 612, row, 0, 255, 120);
        gfx_draw_line(buf, col, 0, col, 384, 0, 255, 120);
        gfx_blend_pixel(buf, col, row, 255, 50, 50, 220);
        gfx_blend_pixel(buf, col + 1, row, 255, 50, 50, 120);
        gfx_blend_pixel(buf, col - 1, row, 255, 50, 50, 120);
        gfx_blend_pixel(buf, col, row + 1, 255, 50, 50, 120);
        gfx_blend_pixel(buf, col, row - 1, 255, 50, 50, 120);
    }
    int w = text_width(text);
    for (int y = 359; y <= 371; y++)
        for (int x = 8; x <= w + 10; x++)
            gfx_draw_pixel(buf, x, y, 0, 0, 0, 180);
    gfx_draw_text(buf, 10, 362, text, 255, 255, 255, 255);
}

void render_debug_overlay(uint32_t *buf, int drag_mode, int x1, int y1, int x2, int y2)
{
    if (debug_flags & 0x18)
        draw_timing_graphs(buf);
    if ((debug_flags & 0x4) && drag_mode == 1)
        draw_measurements(buf, x1, y1, x2, y2);
    if (debug_flags & 0x1)
        draw_slot_map(buf);
}
