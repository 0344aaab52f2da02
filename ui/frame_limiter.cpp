// Frame limiter.
//
// The sleep follows the quick average of the unslept frame time; the shown
// rate follows the slow average of whole frames and freezes while fps_hold
// is positive, which it stays throughout a dialog (it only counts down while
// dialog_marker is non-zero, i.e. on the main screen).
#include "ui/frame_limiter.h"

#include <SDL.h>

frame_limiter_t frame_limiter = {60, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0, 0};

void ui_limit_frame_rate(void)
{
    frame_limiter_t *f = &frame_limiter;
    float t = (float)(uint32_t)(SDL_GetTicks() - f->last_tick);
    f->frame_time = t;
    f->fast_avg = 0.2f * t + 0.8f * f->fast_avg;
    if (f->fps_cap > 2) {
        float d = 1000.0f / (float)f->fps_cap - f->fast_avg;
        if (d > 0.0f) {
            SDL_Delay((Uint32)(d + 0.5f));
            t = (float)(uint32_t)(SDL_GetTicks() - f->last_tick);
            f->frame_time = t;
        }
    }
    f->slow_avg = 0.05f * t + 0.95f * f->slow_avg;
    f->since_fps_update = (int)(f->last_tick - f->last_fps_update);
    if (f->since_fps_update > 499) {
        // A run of frames of 0 ms would make the rate infinite; keep the old one.
        if (f->fps_hold == 0 && f->slow_avg > 0.0f)
            f->fps = 1000.0f / f->slow_avg;
        if (f->dialog_marker != 0 && f->fps_hold > 0)
            f->fps_hold--;
        f->last_fps_update = f->last_tick;
    }
    f->last_tick = SDL_GetTicks();
}
