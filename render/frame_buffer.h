// The full-window pictures: the frame buffer shown every frame and the
// gravity-lensing target. Both are 629 x 424 words of 0x00RRGGBB, row-major.
#ifndef GROVIX_RENDER_FRAME_BUFFER_H
#define GROVIX_RENDER_FRAME_BUFFER_H

#include <stdint.h>

enum {
    screen_width = 629,
    screen_height = 424,
    screen_words = screen_width * screen_height,
};

extern uint32_t video_buffer[screen_words];
extern uint32_t warp_buffer[screen_words];

// Blanks the frame buffer, the warp target and the persistence picture.
void gfx_clear_frame_buffers(void);

#endif
