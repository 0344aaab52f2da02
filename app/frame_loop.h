// The frame loop: one pass per frame advances the simulation, draws the
// whole window, runs input and scripts, and shows the frame.
#ifndef GROVIX_APP_FRAME_LOOP_H
#define GROVIX_APP_FRAME_LOOP_H

#include <stdint.h>

enum { info_message_size = 160, time_slots = 256 };

extern int intro_timer;                          // frames of intro text left
extern char info_message[info_message_size];     // the centred notice
extern int info_timer;                           // frames of the notice left
extern int sand_tint_angle;                      // degrees, one step per frame
extern int show_stats;                           // draw the play-statistics box
extern int autosave;                             // seconds between autosaves, 0 off
extern int console_open;                         // the console window is shown
extern int update_times[time_slots], render_times[time_slots]; // nanoseconds
extern int time_slot, time_slot_next;

// The intro text, ending with this build's flag line.
extern const char intro_text[];

// Runs frames until the player quits.
void app_run_frame_loop(void);
// One frame; 1 when the loop must end.
int app_run_frame(void);

// Counts a notice timer down; the alpha to draw it with, or -1 when it is
// not drawn this frame.
int app_fade_alpha(int *timer);
// The play statistics of one finished frame (not fed while a dialog ran).
void app_count_frame_rate(float fps);
// Idle tracking from the mouse position and the frame tick.
void app_track_idle(int x, int y, uint32_t tick);
// 1 when an autosave is due at tick (and restarts the interval).
int app_autosave_due(uint32_t tick);
// Gives a player figure that is not present the right tool's element.
void app_update_player_elements(void);

#endif
