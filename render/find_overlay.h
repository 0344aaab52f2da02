// The alternate find look: the simulation area darkened, the particles and
// walls of the searched-for tools lit in their button's colour.
#ifndef GROVIX_RENDER_FIND_OVERLAY_H
#define GROVIX_RENDER_FIND_OVERLAY_H

// Draws into video_buffer; nothing when find_mode is exactly 0x8.
void render_find_overlay(void);

#endif
