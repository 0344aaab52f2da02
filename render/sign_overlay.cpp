// Sign drawing. Sign records come from saves and scripts: the text is read
// only through a terminated copy, the coordinates are bounded before any
// arithmetic, and every pixel goes through a clipped write.
#include "render/sign_overlay.h"

#include <stdio.h>

#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/primitives.h"
#include "sim/sim_state.h"
#include "ui/event_pump.h"
#include "ui/sign_geometry.h"
#include "ui/ui_state.h"

// Draws every sign that has text as a blacked-out box with a grey border, its text and a short
// diagonal pointer starting at the sign's position. Special texts are replaced on the way by a
// live pressure or temperature reading, or by a link's label. Clearing comes first so that the
// border and text land on black. A sign being moved is drawn at its old place, then given its new
// one.
enum : uint32_t { sign_pointer_colour = 0xC0C0C0 };

// Bounds are clipped before the loops because the words are stored directly: bx = 600 with w = 40
// clears columns 601 to 628. The border's own rows and columns are left out.
static void sign_clear_interior(uint32_t *buf, int bx, int by, int w, int h)
{
    int x0 = bx + 1 < 0 ? 0 : bx + 1, x1 = bx + w > screen_width ? screen_width : bx + w;
    int y0 = by + 1 < 0 ? 0 : by + 1, y1 = by + h > screen_height ? screen_height : by + h;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            buf[y * screen_width + x] = 0;
}

static void sign_value_text(int kind, int x, int y, char *out, int size)
{
    // A position off the grid reads as zero instead of indexing outside the maps.
    int inside = sim_in_grid(x, y);
    if (kind == sign_kind_pressure) {
        // Pressure is held per cell, hence the division of pixel coordinates by cell_size.
        snprintf(out, size, "Pressure: %3.2f", inside ? pressure_map[y / cell_size][x / cell_size] : 0.0f);
        return;
    }
    int word = inside ? particle_map[y][x] : 0;
    int i = map_index(word);
    // Temperatures are stored in kelvin and shown in Celsius: 295.15 prints as 22.00. With no
    // particle there, the text is a plain 0.00.
    if (map_elem(word) && i < max_parts)
        snprintf(out, size, "Temp: %4.2f", parts[i].temp - 273.15f);
    else
        snprintf(out, size, "Temp: 0.00");
}

static void sign_draw_text(uint32_t *buf, int x, int y, const char *text, int sx, int sy)
{
    char shown[sign_text_size];
    int kind = ui_get_sign_kind(text);
    switch (kind) {
    case sign_kind_pressure:
    case sign_kind_temperature:
        // The reading is taken at the sign's own position (sx, sy); x and y only place the text.
        sign_value_text(kind, sx, sy, shown, sizeof(shown));
        gfx_draw_text(buf, x, y, shown, 255, 255, 255, 255);
        break;
    case sign_kind_link:
        ui_get_sign_label(text, shown, sizeof(shown));
        gfx_draw_text(buf, x, y, shown, 0, 191, 255, 255);
        break;
    default:
        gfx_draw_text(buf, x, y, text, 255, 255, 255, 255);
        break;
    }
}

static void sign_draw_pointer(uint32_t *buf, int sx, int sy, int justification)
{
    // An unknown justification is drawn as left, as the box is placed.
    int step_x = justification >= 0 && justification <= 2 ? 1 - justification : 1;
    // The pointer runs down for signs in rows 0 to 18 and up for the rest. With justification 2 at
    // (100, 50) it covers (100, 50), (99, 49), (98, 48) and (97, 47).
    int step_y = sy < 19 ? 1 : -1;
    for (int k = 0; k < 4; k++) {
        int x = sx + k * step_x, y = sy + k * step_y;
        if (x >= 0 && x < screen_width && y >= 0 && y < screen_height)
            buf[y * screen_width + x] = sign_pointer_colour;
    }
}

void render_signs(uint32_t *buf)
{
    char text[sign_text_size];
    for (int i = 0; i < max_signs; i++) {
        ui_copy_sign_text(i, text);
        // An empty text skips the whole sign, including the move step below.
        if (!text[0])
            continue;
        int bx, by, w, h;
        ui_get_sign_box(i, &bx, &by, &w, &h);
        if (h > 1)
            sign_clear_interior(buf, bx, by, w, h);
        gfx_draw_rect(buf, bx, by, w, h, 192, 192, 192, 255);
        int sx = ui_clamp_sign_coordinate(signs[i].x), sy = ui_clamp_sign_coordinate(signs[i].y);
        sign_draw_text(buf, bx + 3, by + 3, text, sx, sy);
        sign_draw_pointer(buf, sx, sy, signs[i].justification);
        // The mouse position goes into the record after drawing, so the sign appears there on the
        // next call.
        if (i == sign_moving) {
            int mx, my;
            ui_get_mouse(&mx, &my);
            ui_map_zoom_point(&signs[i].x, &signs[i].y, mx, my);
        }
    }
}
