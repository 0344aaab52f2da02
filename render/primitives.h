// Drawing primitives on 629-word-pitch pictures of 0x00RRGGBB pixels.
//
// Every primitive tests each pixel against its clip region and skips the ones
// outside: the colour primitives clip to the whole 629 x 424 frame, the
// contrast (xor) primitives to the 612 x 384 simulation area. Colour and
// alpha arguments are 0..255 and are used as given.
#ifndef GROVIX_RENDER_PRIMITIVES_H
#define GROVIX_RENDER_PRIMITIVES_H

#include <stdint.h>

// Alpha 0 draws nothing, 255 writes, anything else blends.
void gfx_draw_pixel(uint32_t *buf, int x, int y, int r, int g, int b, int a);
// Alpha 255 writes; every other alpha blends (alpha 0 darkens by one step).
void gfx_blend_pixel(uint32_t *buf, int x, int y, int r, int g, int b, int a);
// Adds the colour at alpha a, saturating at 255.
void gfx_add_pixel(uint32_t *buf, int x, int y, int r, int g, int b, int a);
// Light or dark grey, whichever contrasts with the pixel; simulation area only.
void gfx_xor_pixel(int x, int y, uint32_t *buf);

// Opaque integer line from (x1, y1) to (x2, y2), both ends included.
void gfx_draw_line(uint32_t *buf, int x1, int y1, int x2, int y2, int r, int g, int b);
// The same line on a picture `width` words wide and `height` rows high.
void gfx_draw_line_stride(uint32_t *buf, int x1, int y1, int x2, int y2, int r, int g, int b,
                          int width, int height);
// Floating-point lines: blended (alpha 255 writes) and contrast.
void gfx_blend_line(uint32_t *buf, int x1, int y1, int x2, int y2, int r, int g, int b, int a);
void gfx_xor_line(int x1, int y1, int x2, int y2, uint32_t *buf);

// Rectangles: (x, y) is the top-left corner, w and h the distances between
// opposite edges. draw_rect is the outline, fill_rect and clear_rect the
// interior (columns x + 1 .. x + w - 1, rows y + 1 .. y + h - 1).
void gfx_draw_rect(uint32_t *buf, int x, int y, int w, int h, int r, int g, int b, int a);
void gfx_fill_rect(uint32_t *buf, int x, int y, int w, int h, int r, int g, int b, int a);
void gfx_clear_rect(uint32_t *buf, int x, int y, int w, int h);
// (x, y), (x, y + 2), ... up to y + h.
void gfx_draw_dotted_vline(uint32_t *buf, int x, int y, int h, int r, int g, int b, int a);
// Dotted contrast outline of w x h pixels: the outline pixels with an even
// offset from the corner, each written once.
void gfx_xor_rect(uint32_t *buf, int x, int y, int w, int h);

// Filled and outlined figure of the current brush shape, radii rx, ry.
void gfx_fill_ellipse(uint32_t *buf, int x, int y, int rx, int ry, int r, int g, int b, int a);
void gfx_draw_ellipse(uint32_t *buf, int x, int y, int rx, int ry, int r, int g, int b, int a);

// Byte image: width, height, then RGBA bytes row by row; each pixel's alpha
// is scaled by factor. NULL draws nothing.
void gfx_draw_rgba_image(uint32_t *buf, const uint8_t *data, int x, int y, float factor);
// w x h words of 0x00RRGGBB at alpha a. NULL draws nothing.
void gfx_draw_image(uint32_t *buf, const uint32_t *image, int x, int y, int w, int h, int a);

#endif
