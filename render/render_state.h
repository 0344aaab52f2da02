// Renderer state that the simulation reads or clears.
#ifndef GROVIX_RENDER_RENDER_STATE_H
#define GROVIX_RENDER_RENDER_STATE_H

#include <stdint.h>

#include "sim/sim_state.h"

// pixel_mode bits returned by element graphics functions.
enum {
    PIX_FLAT = 0x1,
    PIX_BLUR = 0x4,
    PIX_GLOW = 0x8,
    PIX_SPARK = 0x10,
    PIX_FLARE = 0x20,
    PIX_FLARE_LARGE = 0x40,
    PIX_ADD = 0x80,
    PIX_BLEND = 0x100,
    PIX_FIGURE = 0x200,
    PIX_NO_DECO = 0x1000,
    PIX_DECO_FIRE = 0x2000,
    PIX_FIRE_ADD = 0x10000,
    PIX_FIRE_BLEND = 0x20000,
    PIX_PORTAL_IN = 0x1000000,
    PIX_PORTAL_OUT = 0x2000000,
    PIX_DEBUG_LINKS = 0x4000000,
    PIX_PARTICLE_BITS = 0xFFF,
};

enum { persistence_width = 629, persistence_height = 384, gradient_size = 200 };

struct graphics_cache_entry {
    int ready, pixel_mode, cola, colr, colg, colb, firea, firer, fireg, fireb;
};

extern int color_mode;
extern int render_mode;   // mask of the particle drawing effects in use
extern int display_mode;  // whole-picture options
extern int decorations_shown;
extern int find_mode;
extern uint8_t fire_maps[3][cell_rows][cell_cols]; // red, green, blue
extern uint8_t flame_gradient[gradient_size][3];
extern uint8_t plasma_gradient[gradient_size][3];
extern graphics_cache_entry graphics_cache[181];
extern uint32_t persistence_buffer[persistence_width * persistence_height];

// Marks every graphics cache entry not ready.
void render_clear_graphics_cache(void);
// The ANIM frame the decoration editor shows and the decoration tools paint.
extern int deco_anim_frame;

// Applies decoration tool `tool` (248..252) to the particle at (x, y); an
// ANIM particle's frame deco_anim_frame then takes its colour, for any tool.
void render_apply_deco_tool(int x, int y, int r, int g, int b, int a, int unused, int tool);

#endif
