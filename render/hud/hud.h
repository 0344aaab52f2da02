// The HUD: the top line, the particle box and the coordinates box.
//
// Which items show is a layout of 50 slots: switches (0 off) and, for the
// slots whose item code ends in '#', numbers of decimal places. Four layouts
// are stored (standard and alternate, for normal and debug mode); one is
// copied into hud_layout, which the text builders read. The frame loop
// builds the texts and draws the boxes once per frame.
#ifndef GROVIX_RENDER_HUD_HUD_H
#define GROVIX_RENDER_HUD_HUD_H

#include <stdint.h>

enum {
    hud_slots = 50,
    hud_top_size = 512,
    hud_particle_size = 256,
    hud_coords_size = 128,
    hud_scratch_size = 256,
    hud_max_decimals = 20, // decimal slots are user numbers: clamped before formatting
};

// The current layout, read by the text builders, and the four stored ones.
extern int hud_layout[hud_slots];
extern int hud_normal[hud_slots], hud_debug[hud_slots];
extern int hud_modnormal[hud_slots], hud_moddebug[hud_slots];
extern int hud_style; // 1 selects the alternate layouts

// Texts kept between the builders and hud_draw.
extern char hud_top_text[hud_top_size];
extern char hud_particle_text[hud_particle_size];
extern char hud_coords_text[hud_coords_size];
extern int hud_wavelength; // PHOT wavelength bits under the box, 0 none

// The built-in layouts into the four stored ones (not the current one).
void hud_reset_layouts(void);
// Copies the layout of hud_style and debug_mode into the current one.
int *hud_select_layout(void);
void hud_build_top_line(float fps);
// (x, y): the mouse in simulation pixels.
void hud_build_cursor_info(int x, int y);
// intro_timer: the frame loop's intro countdown; the top line fades in over
// its last 50 frames.
void hud_draw(int intro_timer);
// A 30 x h bar of the wavelength bits of word, bit 0 at the right.
void gfx_draw_wavelength_bar(uint32_t *buf, int x, int y, int h, int word);

#endif
