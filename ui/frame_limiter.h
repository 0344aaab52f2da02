// Holding the frame rate and measuring the shown rate.
#ifndef GROVIX_UI_FRAME_LIMITER_H
#define GROVIX_UI_FRAME_LIMITER_H

#include <stdint.h>

struct frame_limiter_t {
    int fps_cap;              // frames per second to hold; 2 or less: no cap
    uint32_t last_tick;       // SDL_GetTicks at the end of the last run
    float frame_time;         // last measured frame time, ms
    float fast_avg;           // weights 0.2 new / 0.8 old: sizes the sleep
    float slow_avg;           // weights 0.05 / 0.95: gives the shown rate
    float fps;                // the rate the HUD shows
    uint32_t last_fps_update; // tick of the last change of fps
    int since_fps_update;     // ms from last_fps_update to last_tick
    int fps_hold;             // rate updates still to skip; 2 when a dialog starts
    int dialog_marker;        // 2 after each main-loop poll; 0 only inside a dialog
};

extern frame_limiter_t frame_limiter;

// Sleeps away the rest of the frame at fps_cap and updates the averages;
// run at the end of every poll that returns 0.
void ui_limit_frame_rate(void);

#endif
