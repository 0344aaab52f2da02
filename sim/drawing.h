// Drawing tools: the brush, lines, points, boxes and jagged lines of any
// element, wall or tool code, and the colour packing the renderer and
// portals share.
//
// Codes: 0 erases, low byte 1..180 an element (upper bits pass through to
// creation), 222..252 wall and tool codes (wall code + 100), 255 the
// fan-direction fill's marker wall. Walls are drawn by cell, everything
// else by pixel through particle creation and deletion.
#ifndef GROVIX_SIM_DRAWING_H
#define GROVIX_SIM_DRAWING_H

#include <stdint.h>

// Draw flags (low byte of the flags argument).
enum {
    draw_flag_replace = 0x1,
    draw_flag_specific_delete = 0x2,
};

// How one pixel of an element code is drawn.
enum {
    apply_erase = 0,
    apply_specific_delete = 1,
    apply_replace = 2,
    apply_create = 3,
};

// Radii beyond this are clamped: the shell's brush limit.
enum { brush_radius_max = 1180 };

// Replace and specific-delete bits from replace_mode and the modifier keys.
int sim_get_draw_mode(void);
// 1 when offset (dx, dy) lies in the brush of radii rx, ry of brush_shape.
int sim_is_in_brush(int dx, int dy, int rx, int ry);
// The apply kind of `code` under the draw flags.
int sim_get_apply_kind(int code, int flags);
// Applies one pixel of `code` by apply kind; 1 when a creation failed, else 0.
int sim_apply_at_pixel(int kind, int x, int y, int code, int rx, int ry, int flags);
// One brush; fill 0 draws only the outline. 1 on success, 0 when a pixel
// failed, for SIGN, WIND, FIGH and refused codes, and for a refused bolt.
int sim_draw_brush(int x, int y, int rx, int ry, int code, int flags, int fill);
void sim_draw_line(int x1, int y1, int x2, int y2, int rx, int ry, int code, int flags);
// Draws one pixel of an element or tool code, or one cell of a wall code.
// 1 on success, 0 otherwise.
int sim_draw_point(int x, int y, int code, int flags);
// sim_draw_point over the rectangle spanned by the corners, rows outer.
void sim_draw_box(int x1, int y1, int x2, int y2, int code, int flags);
// A random zig-zag of points; nothing for jitter < 1 or segments < 0.
void sim_draw_jagged_line(int x1, int y1, int x2, int y2, int segments, int jitter, int code, int flags);

// Four bytes of each colour, component 0 the lowest byte.
void sim_unpack_colours(uint32_t c1, uint32_t c2, int out1[4], int out2[4]);
// Joins the low bytes of four components each back into a colour.
void sim_pack_colours(uint32_t *out1, uint32_t *out2, const int in1[4], const int in2[4]);

#endif
