// Debug overlay: diagnostics over the finished frame.
#ifndef GROVIX_RENDER_DEBUG_OVERLAY_H
#define GROVIX_RENDER_DEBUG_OVERLAY_H

#include <stdint.h>

// 0x1 slot map, 0x4 line measurements, 0x8 update-time graph, 0x10 render-time graph.
extern int debug_flags;

void render_debug_overlay(uint32_t *buf, int drag_mode, int x1, int y1, int x2, int y2);

#endif
