// Flood fills, the property fill and clearing a rectangle.
#ifndef GROVIX_SIM_FLOOD_FILL_H
#define GROVIX_SIM_FLOOD_FILL_H

#include <stdint.h>

#include "sim/sim_state.h"

// Draws `code` over the region connected to (x, y) whose pixels hold element
// fill_over over cells with wall wall_over (-1: what the start point holds).
// 1 something was drawn, or the start point did not match; 0 nothing could
// be drawn or the fill was refused; -1 the fill stack overflowed.
int sim_flood_fill(int x, int y, int code, int fill_over, int wall_over, int flags);

// Writes one particle field (byte offset, value, format 0 int32, 1 byte,
// 2 float) into every particle of the start pixel's element connected to it.
// Only whole known fields are written. Returns 0.
int sim_flood_property(int x, int y, int offset, const void *value, int format);

// Worker of the property fill: fills from (x, y) over pixels of `element`
// that are not yet marked in `done`, marking them. Writes nothing for a null
// value or a field the format does not cover whole.
void sim_flood_property_rows(int x, int y, int offset, const void *value, int format, int element,
                             uint8_t (*done)[grid_width]);

// Calls visit(i, x, y, ctx) once for every particle of the start pixel's
// element connected to it: the body the property fill would write. The
// visitor may retype or remove the particle it is given (the body is the one
// the start pixel's element formed when the walk reached each pixel) but
// must not start another property fill. Returns how many it visited.
typedef void (*sim_flood_visitor)(int i, int x, int y, void *ctx);
int sim_flood_visit(int x, int y, sim_flood_visitor visit, void *ctx);

// Removes the walls, particles (energy first, one per pixel) and signs inside
// the rectangle; the part outside the grid is ignored.
void sim_clear_area(int x, int y, int w, int h);

#endif
