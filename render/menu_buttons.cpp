// Menu buttons. Button pixels are named by column c = 1..26 and row
// r = 1..14 counted from (x + 1, y + 1); patterns leave the pixels they do
// not name as they were.
#include "render/menu_buttons.h"

#include <math.h>

#include "base/util.h"
#include "render/font.h"
#include "render/primitives.h"
#include "sim/element_table.h"
#include "sim/wall_table.h"
#include "ui/element_menu.h"
#include "ui/ui_state.h"

// Paints menu buttons into the caller's buffer. gfx_draw_tool_button picks the background: wall
// and tool codes go through draw_wall_button, which selects a painter and reports whether its
// picture stands alone, while other items get a plain fill. Unless the picture stands alone, a
// centred name follows, black or white as gfx_label_is_white decides. Later drawing covers
// earlier, so backgrounds come before frames, crosses and text. The section and icon buttons are
// separate entry points that share only the drawing primitives.
enum { button_w = 26, button_h = 14, label_threshold = 544 };

static int channel(uint32_t colour, int shift)
{
    return (int)((colour >> shift) & 0xFF);
}

// Shades made by adding or subtracting offsets can leave 0..255; put_rgb pins them here before
// drawing, so -40 becomes 0 and 300 becomes 255.
static int clamp_byte(int v)
{
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

static void put(uint32_t *buf, int x, int y, int c, int r, uint32_t colour)
{
    gfx_draw_pixel(buf, x + c, y + r, channel(colour, 16), channel(colour, 8), channel(colour, 0),
                   255);
}

static void put_rgb(uint32_t *buf, int x, int y, int c, int r, int red, int green, int blue)
{
    gfx_draw_pixel(buf, x + c, y + r, clamp_byte(red), clamp_byte(green), clamp_byte(blue), 255);
}

static void fill_button(uint32_t *buf, int x, int y, uint32_t colour)
{
    for (int r = 1; r <= button_h; r++)
        for (int c = 1; c <= button_w; c++)
            put(buf, x, y, c, r, colour);
}

static void frame_button(uint32_t *buf, int x, int y, uint32_t colour)
{
    for (int c = 1; c <= button_w; c++) {
        put(buf, x, y, c, 1, colour);
        put(buf, x, y, c, button_h, colour);
    }
    for (int r = 2; r < button_h; r++) {
        put(buf, x, y, 1, r, colour);
        put(buf, x, y, button_w, r, colour);
    }
}

static void draw_cross(uint32_t *buf, int x, int y, int r, int g, int b)
{
    gfx_draw_line(buf, x + 9, y + 2, x + 20, y + 13, r, g, b);
    gfx_draw_line(buf, x + 20, y + 2, x + 9, y + 13, r, g, b);
}

int gfx_label_is_white(uint32_t colour, int brush_tool)
{
    int r = channel(colour, 16), g = channel(colour, 8), b = channel(colour, 0);
    // Both weightings add up to 6, so grey 90 scores 540 and gets white while grey 91 scores 546
    // and gets black. They part on colours: 0xFF2000 scores 351 as a brush tool (white) but 606
    // otherwise (black).
    int brightness = brush_tool ? r + 3 * g + 2 * b : 2 * r + 3 * g + b;
    return brightness < label_threshold;
}

// Wall cell patterns by draw style (1 dots, 2 sparse dots, 4 stripes; the
// others are filled).
static void draw_wall_style(uint32_t *buf, int x, int y, int style, uint32_t colour, uint32_t glow)
{
    if (style == 1) {
        for (int r = 1; r <= 13; r += 2) {
            int first = (r == 3 || r == 7 || r == 11) ? 2 : 1;
            for (int c = first; c <= button_w; c += 2)
                put(buf, x, y, c, r, colour);
        }
    } else if (style == 2) {
        for (int r = 1; r <= button_h; r += 2)
            for (int c = 1; c <= button_w; c += 2)
                put(buf, x, y, c, r, colour);
    } else if (style == 4) {
        for (int r = 1; r <= button_h; r++) {
            for (int c = 1; c <= button_w; c++) {
                int rm = r % 4, cm = c % 4;
                uint32_t col = 0x202020;
                // Each row shifts the stripe one column right, with glow just after colour. Where
                // rm is 3 the glow column would be 4, which c % 4 never yields, so it wraps to 0.
                if (rm == 3)
                    col = cm == 3 ? colour : cm == 0 ? glow : col;
                else
                    col = cm == rm ? colour : cm == rm + 1 ? glow : col;
                put(buf, x, y, c, r, col);
            }
        }
    } else {
        fill_button(buf, x, y, colour);
    }
}

static void draw_elecwall(uint32_t *buf, int x, int y, uint32_t colour)
{
    // The colour lands only where row and column are both even; the grey grid covers the rest, so
    // no old pixel shows through.
    for (int r = 1; r <= button_h; r++)
        for (int c = 1; c <= button_w; c++)
            put(buf, x, y, c, r, (r % 2 == 1 || c % 2 == 1) ? 0x808080 : colour);
}

// Checkered dots below the diagonal, sparse dots above it.
static void draw_ewall(uint32_t *buf, int x, int y, uint32_t colour)
{
    for (int r = 1; r <= button_h; r++) {
        for (int c = 1; c <= button_w; c++) {
            // Compares c / 26 with r / 14 by cross-multiplying, which avoids integer division: in
            // row 7 columns 1 to 13 count as lower, in row 14 all 26 do.
            int lower = c * button_h <= r * button_w;
            if (lower ? (c + r) % 2 == 0 : (c % 2 == 1 && r % 2 == 1))
                put(buf, x, y, c, r, colour);
        }
    }
}

static void draw_stream(uint32_t *buf, int x, int y)
{
    frame_button(buf, x, y, 0xA0A0A0);
    gfx_draw_text(buf, x + 4, y + 3, "\x8D", 255, 255, 255, 255);
    // The offset truncates to -3..3, so the wave stays in rows 5 to 11, clear of the top and
    // bottom frame lines; at column 26 it overwrites one pixel of the right side.
    for (int i = 9; i <= button_w; i++)
        gfx_draw_pixel(buf, x + i, y + 8 + (int)(3.9 * cos(0.3 * i)), 255, 255, 255, 255);
}

static void draw_sign(uint32_t *buf, int x, int y)
{
    fill_button(buf, x, y, 0x000000);
    frame_button(buf, x, y, 0xA0A0A0);
    // Both glyphs share one position, so the white one must come second to lie on top of the blue.
    gfx_draw_text(buf, x + 9, y + 3, "\xA1", 32, 64, 128, 255);
    gfx_draw_text(buf, x + 9, y + 3, "\xA0", 255, 255, 255, 255);
}

static void draw_wall_erase(uint32_t *buf, int x, int y, uint32_t colour)
{
    for (int r = 1; r <= button_h; r++) {
        for (int c = 1; c <= button_w; c++) {
            if (c > button_w / 2 || (c + r) % 2 == 0)
                put(buf, x, y, c, r, colour);
        }
    }
    draw_cross(buf, x, y, 255, 0, 0);
}

static int triangle_wave(int k)
{
    // Rises from 0 to 6 and falls back over a period of 12: k = 9 gives 3, k = 12 gives 0. Times
    // 40 this peaks at 240, still inside a byte.
    int t = k % 12;
    return t < 6 ? t : 12 - t;
}

static void draw_erase_all(uint32_t *buf, int x, int y)
{
    // The channels run a third of a period apart, and using c + r makes the bands diagonal: the
    // top left pixel (c + r = 2) gets 80, 240, 80.
    for (int r = 1; r <= button_h; r++)
        for (int c = 1; c <= button_w; c++)
            put_rgb(buf, x, y, c, r, 40 * triangle_wave(c + r), 40 * triangle_wave(c + r + 4),
                    40 * triangle_wave(c + r + 8));
    draw_cross(buf, x, y, 255, 0, 0);
}

static void draw_deco_tool(uint32_t *buf, int x, int y, int code, uint32_t colour)
{
    int cr = channel(colour, 16), cg = channel(colour, 8), cb = channel(colour, 0);
    int dr = channel(deco_colour, 16), dg = channel(deco_colour, 8), db = channel(deco_colour, 0);
    for (int r = 1; r <= button_h; r++) {
        // n falls from -10 in the top row to -140 in the bottom one, so WL_DECO_LIGH darkens
        // downwards and WL_DECO_DARK, which subtracts it, brightens.
        int n = -10 * r;
        for (int c = 1; c <= button_w; c++) {
            int s = 5 * c;
            if (code == WL_DECO_LIGH)
                put_rgb(buf, x, y, c, r, cr + n, cg + n, cb + n);
            else if (code == WL_DECO_DARK)
                put_rgb(buf, x, y, c, r, cr - n, cg - n, cb - n);
            else if (code == WL_DECO_SMDG)
                put_rgb(buf, x, y, c, r, cr, cg - s, cb + s);
            else
                put_rgb(buf, x, y, c, r, dr, dg, db);
        }
    }
    if (code == WL_DECO_ERASE)
        draw_cross(buf, x, y, clamp_byte(dr + 127), clamp_byte(dg + 127), clamp_byte(db + 127));
}

// The background of a wall or tool code; 1 when it is a picture without label.
static int draw_wall_button(uint32_t *buf, int x, int y, int item, uint32_t colour)
{
    int code = item - tool_code_offset;
    // The table begins at code wall_first, hence the rebased index; only the default case reads
    // the entry.
    const wall_type *w = &wall_table[code - wall_first];
    switch (code) {
    case WL_ELECWALL:
        draw_elecwall(buf, x, y, colour);
        return 1;
    case WL_EWALL:
        draw_ewall(buf, x, y, colour);
        return 1;
    case WL_STREAM:
        draw_stream(buf, x, y);
        return 1;
    case WL_SIGN:
        draw_sign(buf, x, y);
        return 1;
    case WL_ERASE:
        draw_wall_erase(buf, x, y, colour);
        return 1;
    case WL_ERASEALL:
        draw_erase_all(buf, x, y);
        return 1;
    case WL_DECO_DRAW:
    case WL_DECO_ERASE:
    case WL_DECO_LIGH:
    case WL_DECO_DARK:
    case WL_DECO_SMDG:
        draw_deco_tool(buf, x, y, code, colour);
        return 1;
    default:
        draw_wall_style(buf, x, y, w->draw_style, colour, w->glow_colour);
        return 0;
    }
}

int gfx_draw_tool_button(uint32_t *buf, int x, int y, int item, uint32_t colour)
{
    // The advance is returned even when nothing is drawn, so a caller adding it up keeps the same
    // spacing past the edge.
    if (x > tool_button_last_x)
        return tool_button_advance;
    colour &= 0xFFFFFF;
    uint32_t label_colour = colour;
    if (menu_item_is_wall(item)) {
        if (draw_wall_button(buf, x, y, item, colour))
            return tool_button_advance;
    } else {
        fill_button(buf, x, y, colour);
        // The label shade follows the element's own colour, even when the button is filled with a
        // different one.
        if (menu_item_is_element(item))
            label_colour = element_table[item].colour;
        if (item == EL_NONE)
            draw_cross(buf, x, y, 255, 0, 0);
    }
    const char *name = menu_item_name(item);
    int w = gfx_measure_text(name);
    int white = gfx_label_is_white(label_colour, util_is_brush_tool(item));
    int v = white ? 255 : 0;
    // Centres the name on the button: one 20 pixels wide starts at x + 14 - 9 = x + 5.
    gfx_draw_text(buf, x + 14 - (w - 1) / 2, y + 4, name, v, v, v, 255);
    return tool_button_advance;
}

void gfx_draw_section_button(uint32_t *buf, int section, int active)
{
    if (!menu_section_valid(section))
        return;
    // The column is anchored at its bottom: the last visible section has its top at 23 * 16 + 24 =
    // 392 whatever visible_sections is, and with 12 sections the first sits at 216.
    int top = (section + 24 - visible_sections) * 16 + 24;
    int cyan = section == alt_section_shown && section != 0;
    int fr = cyan ? 0 : 255;
    for (int x = 613; x <= 627; x++) {
        gfx_draw_pixel(buf, x, top, fr, 255, 255, 255);
        gfx_draw_pixel(buf, x, top + 14, fr, 255, 255, 255);
    }
    for (int y = top + 1; y <= top + 13; y++) {
        gfx_draw_pixel(buf, 613, y, fr, 255, 255, 255);
        gfx_draw_pixel(buf, 627, y, fr, 255, 255, 255);
    }
    const char *icon = menu_sections[section].icon;
    // The favourites button also stands for the second favourites and HUD sections, so it lights
    // up for them.
    int lit = section == active ||
              (section == menu_section_favorite &&
               (active == menu_section_favorite2 || active == menu_section_hud));
    if (lit) {
        // Fills the inside only, so a cyan frame survives on a lit button.
        for (int y = top + 1; y <= top + 13; y++)
            for (int x = 614; x <= 626; x++)
                gfx_draw_pixel(buf, x, y, 255, 255, 255, 255);
        gfx_draw_text(buf, 616, top + 2, icon, 0, 0, 0, 255);
    } else {
        gfx_draw_text(buf, 616, top + 2, icon, 255, 255, 255, 255);
    }
}

void gfx_draw_icon_button(uint32_t *buf, int x, int y, int glyph, int inverted)
{
    char text[2] = {(char)glyph, 0};
    if (inverted) {
        for (int j = y; j <= y + 15; j++)
            for (int i = x; i <= x + 15; i++)
                gfx_draw_pixel(buf, i, j, 255, 255, 255, 255);
        gfx_draw_text(buf, x + 3, y + 2, text, 0, 0, 0, 255);
        return;
    }
    // Only the outline is drawn here; the inside keeps what the buffer held, and the glyph goes
    // over that.
    for (int i = x; i <= x + 15; i++) {
        gfx_draw_pixel(buf, i, y, 255, 255, 255, 255);
        gfx_draw_pixel(buf, i, y + 15, 255, 255, 255, 255);
    }
    for (int j = y + 1; j <= y + 14; j++) {
        gfx_draw_pixel(buf, x, j, 255, 255, 255, 255);
        gfx_draw_pixel(buf, x + 15, j, 255, 255, 255, 255);
    }
    gfx_draw_text(buf, x + 3, y + 2, text, 255, 255, 255, 255);
}
