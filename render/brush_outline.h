// The outline of the tool under the mouse: a cross for flood fills, a
// square over the wall cells a wall brush covers, else the brush shape.
#ifndef GROVIX_RENDER_BRUSH_OUTLINE_H
#define GROVIX_RENDER_BRUSH_OUTLINE_H

#include <stdint.h>

// Contrast pixels into buf (629-word rows) inside the simulation area, each
// written once, at simulation pixel (x, y) for tool code `tool` and brush
// radii rx, ry.
void render_brush_outline(uint32_t *buf, int x, int y, int tool, int rx, int ry);

#endif
