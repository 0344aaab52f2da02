// The program's one window: opening and mode changes, icon and caption, and
// the copy of the frame buffer to the screen at scale 1 or 2.
#ifndef GROVIX_RENDER_WINDOW_H
#define GROVIX_RENDER_WINDOW_H

#include <stdint.h>

struct SDL_Surface;

extern int window_scale; // 1 or 2; mouse positions are divided by it
extern int kiosk_enable; // non-zero opens the window full screen

// Opens (or reopens) the window at window_scale and kiosk_enable; 1 on
// success, 0 with the reason on standard error.
int gfx_open_window(void);
// Reopens in the new mode; asks before keeping a window larger than the
// desktop. 1 when the new mode stays, 0 when the old one was restored.
int gfx_set_window_mode(int scale, int kiosk);
void gfx_set_window_icon(void);
// Set by an opening whose window is larger than the desktop size read at
// the first opening.
int gfx_window_too_large(void);

// Copies a region of a picture (rows src_pitch words apart) to the window at
// the current scale and shows it.
void gfx_blit_screen(int x, int y, int w, int h, const uint32_t *src, int src_pitch);
void gfx_blit_1x(int x, int y, int w, int h, const uint32_t *src, int src_pitch);
void gfx_blit_2x(int x, int y, int w, int h, const uint32_t *src, int src_pitch);
// The copy itself, into any 32-bit surface whatever its channel order,
// clipped to the surface; the surface is locked by the caller.
void gfx_copy_to_surface(SDL_Surface *surface, int x, int y, int w, int h, const uint32_t *src,
                         int src_pitch, int scale);

#endif
