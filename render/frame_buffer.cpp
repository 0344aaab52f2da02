// The frame buffer and the warp target.
#include "render/frame_buffer.h"

#include <string.h>

#include "render/render_state.h"

// Holds the two full-window pictures and blanks them together with the persistence picture, so no
// kept frame survives a clear.
uint32_t video_buffer[screen_words];
uint32_t warp_buffer[screen_words];

void gfx_clear_frame_buffers(void)
{
    memset(video_buffer, 0, sizeof(video_buffer));
    memset(warp_buffer, 0, sizeof(warp_buffer));
    memset(persistence_buffer, 0, sizeof(persistence_buffer));
}
