// Glyph drawing, text measuring and word-wrapped layout.
//
// Word wrap: at each word (the bytes before the next blank . , ! ? or
// newline) the word moves to a new line only when it does not fit and less
// than a third of the line is left; otherwise glyphs break at the right edge
// and a blank that falls on a break is dropped. One walker makes these
// decisions for drawing, measuring, selection boxes, locating and hit tests.
#include "render/font.h"

#include <stddef.h>

#include "render/font_data.h"
#include "render/frame_buffer.h"
#include "render/primitives.h"

struct text_colour {
    int r, g, b;
};

int gfx_glyph_width(int code)
{
    return font_glyphs[font_offsets[code & 0xFF]];
}

// Colour of an escape letter; 0 when the letter names no colour.
static int escape_colour(unsigned char letter, text_colour *c)
{
    switch (letter) {
    case 'b': *c = {0, 0, 255}; return 1;
    case 'g': *c = {192, 192, 192}; return 1;
    case 'l': *c = {255, 75, 75}; return 1;
    case 'o': *c = {255, 216, 32}; return 1;
    case 'p': *c = {100, 10, 100}; return 1;
    case 'r': *c = {255, 0, 0}; return 1;
    case 't': *c = {32, 170, 255}; return 1;
    case 'w': *c = {255, 255, 255}; return 1;
    default: return 0;
    }
}

// One glyph at (x, y), each pixel at alpha a * level / 3 of its 2-bit
// level: drawn with gfx_draw_pixel where the level is not 0 or, with add,
// added with gfx_add_pixel at every level. Returns its width.
static int put_glyph(uint32_t *buf, int x, int y, unsigned char code, text_colour c, int a, int add)
{
    const uint8_t *glyph = &font_glyphs[font_offsets[code]];
    int w = glyph[0];
    const uint8_t *bits = glyph + 1;
    int k = 0;
    for (int row = 0; row < font_rows; row++) {
        for (int col = 0; col < w; col++, k++) {
            int level = (bits[k >> 2] >> ((k & 3) * 2)) & 3;
            if (add)
                gfx_add_pixel(buf, x + col, y + row, c.r, c.g, c.b, a * level / 3);
            else if (level)
                gfx_draw_pixel(buf, x + col, y + row, c.r, c.g, c.b, a * level / 3);
        }
    }
    return w;
}

static int draw_glyph(uint32_t *buf, int x, int y, unsigned char code, text_colour c, int a)
{
    return put_glyph(buf, x, y, code, c, a, 0);
}

static void highlight_pixel(uint32_t *buf, int x, int y)
{
    if (x < 0 || x >= screen_width || y < 0 || y >= screen_height)
        return;
    uint32_t *p = &buf[y * screen_width + x];
    uint32_t old = *p;
    *p = ((old >> 1) & 0x7F7F00u) | (((old & 0xFFu) * 128u + 32385u) >> 8);
}

// Rows y - 2 .. y + 9, columns x .. x + w - 1.
static void highlight_box(uint32_t *buf, int x, int y, int w)
{
    for (int row = y - 2; row <= y + 9; row++)
        for (int col = x; col < x + w; col++)
            highlight_pixel(buf, col, row);
}

// Lays text out from (x, y), a newline going back to x one line down:
// draws its glyphs in the colour the escapes choose, or with highlight
// draws each glyph's highlight box instead. Returns the pen x.
static int put_lines(uint32_t *buf, int x, int y, const char *text, text_colour c, int a, int highlight)
{
    const unsigned char *s = (const unsigned char *)text;
    int pen = x;
    for (; *s; s++) {
        if (*s == '\n') {
            pen = x;
            y += font_line_height;
        } else if (*s == colour_escape) {
            if (!s[1])
                break;
            s++;
            escape_colour(*s, &c);
        } else if (highlight) {
            int w = gfx_glyph_width(*s);
            highlight_box(buf, pen, y, w);
            pen += w;
        } else {
            pen += draw_glyph(buf, pen, y, *s, c, a);
        }
    }
    return pen;
}

int gfx_draw_text(uint32_t *buf, int x, int y, const char *text, int r, int g, int b, int a)
{
    text_colour c = {r, g, b};
    return put_lines(buf, x, y, text, c, a, 0);
}

int gfx_draw_text_outlined(uint32_t *buf, int x, int y, const char *text, int r, int g, int b,
                           int a, int halo_r, int halo_g, int halo_b, int halo_a)
{
    static const int halo[4][2] = {{-1, -1}, {1, 1}, {-1, 1}, {1, -1}};
    for (int k = 0; k < 4; k++)
        gfx_draw_text(buf, x + halo[k][0], y + halo[k][1], text, halo_r, halo_g, halo_b, halo_a);
    return gfx_draw_text(buf, x, y, text, r, g, b, a);
}

int gfx_add_glyph(uint32_t *buf, int x, int y, int code, int r, int g, int b, int a)
{
    text_colour c = {r, g, b};
    return x + put_glyph(buf, x, y, (unsigned char)(code & 0xFF), c, a, 1);
}

int gfx_highlight_text(uint32_t *buf, int x, int y, const char *text)
{
    text_colour none = {0, 0, 0};
    return put_lines(buf, x, y, text, none, 0, 1);
}

// Sum of the glyph widths from s on; escapes and newlines add nothing.
static int sum_widths(const unsigned char *s)
{
    int sum = 0;
    for (; *s; s++) {
        if (*s == colour_escape) {
            if (!s[1])
                break;
            s++;
        } else if (*s != '\n') {
            sum += gfx_glyph_width(*s);
        }
    }
    return sum;
}

int gfx_measure_text(const char *text)
{
    return sum_widths((const unsigned char *)text) - 1;
}

int gfx_measure_text_prefix(const char *text, int n)
{
    const unsigned char *s = (const unsigned char *)text;
    int sum = 0;
    for (int i = 0; i < n && s[i];) {
        if (s[i] == colour_escape) {
            if (!s[i + 1])
                break;
            i += 2;
            continue;
        }
        sum += gfx_glyph_width(s[i]);
        i++;
    }
    return sum - 1;
}

int gfx_count_fitting_chars(const char *text, int width)
{
    const unsigned char *s = (const unsigned char *)text;
    int n = 0, run = 0;
    while (s[n]) {
        if (s[n] == colour_escape) {
            if (!s[n + 1])
                break;
            n += 2;
            continue;
        }
        int w = gfx_glyph_width(s[n]);
        if (run + w / 2 >= width)
            break;
        run += w;
        n++;
    }
    return n;
}

int gfx_draw_text_clipped(uint32_t *buf, int x, int y, int width, const char *text, int r, int g,
                          int b, int a)
{
    const unsigned char *s = (const unsigned char *)text;
    text_colour c = {r, g, b};
    int limit = x + width - 5;
    int pen = x;
    // Escape and newline bytes are drawn as their own (blank) glyphs here.
    for (; *s; s++) {
        int w = gfx_glyph_width(*s);
        if (pen + w >= limit && x + width - 1 < pen + sum_widths(s) - 1) {
            for (int k = 0; k < 3; k++)
                pen += draw_glyph(buf, pen, y, '.', c, a);
            break;
        }
        pen += draw_glyph(buf, pen, y, *s, c, a);
    }
    return pen;
}

// --- Word-wrapped layout -------------------------------------------------

enum wrap_kind { wrap_glyph, wrap_dropped_blank, wrap_newline, wrap_escape };

// One byte (or escape pair) as the layout places it; pen and top are
// relative to the text's top-left corner.
struct wrap_step {
    int index, kind, code, pen, top, width;
};

struct wrap_result {
    int height;
    int end_pen, end_top; // where the next glyph would go
};

typedef void (*wrap_visit)(void *ctx, const wrap_step *step);

static int is_break_char(unsigned char c)
{
    return c == ' ' || c == '.' || c == ',' || c == '!' || c == '?' || c == '\n';
}

static wrap_result wrap_walk(const unsigned char *s, int width, wrap_visit visit, void *ctx)
{
    wrap_result res = {font_line_height, 0, 0};
    int pen = 0, top = 0;
    int i = 0;
    while (s[i]) {
        int word = 0;
        while (s[i + word] && !is_break_char(s[i + word]))
            word++;
        int rest = width - pen;
        if (word != 0 && rest < width / 3 &&
            gfx_count_fitting_chars((const char *)s + i, rest) < word) {
            pen = 0;
            top += font_line_height;
            res.height += font_line_height;
        }
        // The word and the break after it; an escape is one step of the count.
        for (int k = 0; k <= word && s[i]; k++) {
            unsigned char c = s[i];
            wrap_step step = {i, wrap_glyph, c, pen, top, 0};
            if (c == '\n') {
                step.kind = wrap_newline;
                visit(ctx, &step);
                pen = 0;
                top += font_line_height;
                res.height += font_line_height;
                i++;
            } else if (c == colour_escape) {
                if (!s[i + 1]) {
                    res.end_pen = pen;
                    res.end_top = top;
                    return res;
                }
                step.kind = wrap_escape;
                step.code = s[i + 1];
                visit(ctx, &step);
                i += 2;
            } else {
                if (pen >= width) {
                    pen = 0;
                    top += font_line_height;
                    res.height += font_line_height;
                    step.pen = pen;
                    step.top = top;
                    if (c == ' ') {
                        step.kind = wrap_dropped_blank;
                        visit(ctx, &step);
                        i++;
                        continue;
                    }
                }
                step.width = gfx_glyph_width(c);
                visit(ctx, &step);
                pen += step.width;
                i++;
            }
        }
    }
    res.end_pen = pen;
    res.end_top = top;
    return res;
}

struct wrap_draw_ctx {
    uint32_t *buf;
    int x, y, a;
    text_colour colour;
};

static void wrap_draw_visit(void *p, const wrap_step *step)
{
    wrap_draw_ctx *ctx = (wrap_draw_ctx *)p;
    if (step->kind == wrap_escape) {
        if (step->code != 'p')
            escape_colour((unsigned char)step->code, &ctx->colour);
    } else if (step->kind == wrap_glyph) {
        draw_glyph(ctx->buf, ctx->x + step->pen, ctx->y + step->top, (unsigned char)step->code,
                   ctx->colour, ctx->a);
    }
}

static void wrap_ignore_visit(void *, const wrap_step *)
{
}

int gfx_draw_wrapped_text(uint32_t *buf, int x, int y, int width, const char *text, int r, int g,
                          int b, int a)
{
    wrap_draw_ctx ctx = {buf, x, y, a, {r, g, b}};
    return wrap_walk((const unsigned char *)text, width, wrap_draw_visit, &ctx).height;
}

int gfx_measure_wrapped_text(const char *text, int width)
{
    return wrap_walk((const unsigned char *)text, width, wrap_ignore_visit, NULL).height;
}

struct wrap_select_ctx {
    uint32_t *buf;
    int x, y, start, end;
};

static void wrap_select_visit(void *p, const wrap_step *step)
{
    wrap_select_ctx *ctx = (wrap_select_ctx *)p;
    if (step->kind == wrap_glyph && step->index >= ctx->start && step->index < ctx->end)
        highlight_box(ctx->buf, ctx->x + step->pen, ctx->y + step->top, step->width);
}

int gfx_draw_wrapped_text_selection(uint32_t *buf, int x, int y, int width, const char *text,
                                    int start, int count)
{
    wrap_select_ctx ctx = {buf, x, y, start, start + count};
    return wrap_walk((const unsigned char *)text, width, wrap_select_visit, &ctx).height;
}

struct wrap_locate_ctx {
    int n, found, pen, top;
};

static void wrap_locate_visit(void *p, const wrap_step *step)
{
    wrap_locate_ctx *ctx = (wrap_locate_ctx *)p;
    int last = step->index + (step->kind == wrap_escape ? 1 : 0);
    if (!ctx->found && last >= ctx->n) {
        ctx->found = 1;
        ctx->pen = step->pen;
        ctx->top = step->top;
    }
}

void gfx_locate_wrapped_char(const char *text, int n, int width, int *out_x, int *out_y)
{
    wrap_locate_ctx ctx = {n, 0, 0, 0};
    wrap_result res = wrap_walk((const unsigned char *)text, width, wrap_locate_visit, &ctx);
    if (!ctx.found) {
        // After the last byte; a full last line puts the cursor on the next one.
        ctx.pen = res.end_pen;
        ctx.top = res.end_top;
        if (ctx.pen >= width && ctx.pen > 0) {
            ctx.pen = 0;
            ctx.top += font_line_height;
        }
    }
    *out_x = ctx.pen - 1;
    *out_y = ctx.top;
}

struct wrap_find_ctx {
    int px, py, found, index;
};

static void wrap_find_visit(void *p, const wrap_step *step)
{
    wrap_find_ctx *ctx = (wrap_find_ctx *)p;
    if (ctx->found)
        return;
    // A newline stands for the rest of its line.
    int reaches = step->kind == wrap_newline || step->pen + step->width / 2 >= ctx->px;
    if ((reaches && step->top + 6 >= ctx->py) || step->top > ctx->py + 5) {
        ctx->found = 1;
        ctx->index = step->index;
    }
}

int gfx_find_wrapped_char(const char *text, int width, int px, int py)
{
    wrap_find_ctx ctx = {px, py, 0, 0};
    wrap_walk((const unsigned char *)text, width, wrap_find_visit, &ctx);
    if (ctx.found)
        return ctx.index;
    int len = 0;
    while (text[len])
        len++;
    return len;
}

void util_fit_text_to_width(char *text, int width)
{
    if (width < gfx_measure_text(text))
        text[gfx_count_fitting_chars(text, width)] = 0;
    for (unsigned char *s = (unsigned char *)text; *s; s++)
        if (*s < 32 || *s > 126)
            *s = ' ';
}
