// Text drawing and layout with the built-in 10-row bitmap font.
//
// Byte 8 followed by a letter (b g l o p r t w) changes the drawing colour of
// the rest of a text and draws nothing; an escape as the last byte ends the
// text. Every drawer, measure and locator walks text the same way, so what
// is measured is what is drawn. Widths are a glyph's advance; a measured
// width is the sum less 1 for the empty column after the last glyph.
#ifndef GROVIX_RENDER_FONT_H
#define GROVIX_RENDER_FONT_H

#include <stdint.h>

enum { colour_escape = 8 };

// Advance of one code (0..255).
int gfx_glyph_width(int code);

// Returns the pen x after the last glyph of the last line; newlines return
// to x twelve rows lower.
int gfx_draw_text(uint32_t *buf, int x, int y, const char *text, int r, int g, int b, int a);
// Word-wrapped into `width` pixels; returns the height (12 per line).
int gfx_draw_wrapped_text(uint32_t *buf, int x, int y, int width, const char *text, int r, int g,
                          int b, int a);
// One line cut with "..." to stay within x .. x + width; returns the pen x.
int gfx_draw_text_clipped(uint32_t *buf, int x, int y, int width, const char *text, int r, int g,
                          int b, int a);
// The text over a one-pixel halo; returns the pen x of the text pass.
int gfx_draw_text_outlined(uint32_t *buf, int x, int y, const char *text, int r, int g, int b,
                           int a, int halo_r, int halo_g, int halo_b, int halo_a);
// Adds (saturating) one glyph's w x 10 box; returns x + its width.
int gfx_add_glyph(uint32_t *buf, int x, int y, int code, int r, int g, int b, int a);
// Highlight boxes behind a text laid out as gfx_draw_text; returns the pen x.
int gfx_highlight_text(uint32_t *buf, int x, int y, const char *text);
// Highlight boxes behind bytes start .. start + count - 1 of wrapped text;
// returns the height as gfx_draw_wrapped_text.
int gfx_draw_wrapped_text_selection(uint32_t *buf, int x, int y, int width, const char *text,
                                    int start, int count);

// Width of the whole text as one line; -1 for an empty text.
int gfx_measure_text(const char *text);
// Width of the first n bytes (an escape is two); -1 when empty or n = 0.
int gfx_measure_text_prefix(const char *text, int n);
// Bytes of text whose glyphs fit into width (a glyph fits while the running
// width plus half of it stays below width).
int gfx_count_fitting_chars(const char *text, int width);
// Cuts text in place where it gets wider than width pixels, then turns every
// byte outside 32..126 into a blank.
void util_fit_text_to_width(char *text, int width);
// Height gfx_draw_wrapped_text gives for this text and width.
int gfx_measure_wrapped_text(const char *text, int width);
// Pen position before byte n of wrapped text: x less 1 and the line's top.
void gfx_locate_wrapped_char(const char *text, int n, int width, int *out_x, int *out_y);
// Byte index of wrapped text under (px, py), relative to the text's corner;
// the text's length when the point lies after it.
int gfx_find_wrapped_char(const char *text, int width, int px, int py);

#endif
