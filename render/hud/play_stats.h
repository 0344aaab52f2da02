// Play statistics: times played and away, frame rates, number of starts.
//
// Times are milliseconds in 64 bits: a 32-bit count wraps after 24.8 days.
// The session's elapsed time is the frame limiter's last_tick. Kept by the
// frame loop, restored and saved by the preferences.
#ifndef GROVIX_RENDER_HUD_PLAY_STATS_H
#define GROVIX_RENDER_HUD_PLAY_STATS_H

#include <stdint.h>

enum { stats_text_size = 512 };

// Bound of every stored time: about 317 years, exact as a double.
const int64_t stats_max_ms = 10000000000000LL;

extern int64_t play_time_stored;  // time played in earlier sessions
extern int64_t play_afk_session;  // finished idle stretches of this session
extern int64_t play_afk_current;  // the idle stretch in progress
extern int64_t play_afk_stored;   // idle time of earlier sessions
extern double play_fps_sum;       // sum of the shown rate over the counted frames
extern int play_frames;           // counted frames
extern double play_fps_max;
extern int times_played;          // program starts, this one included

// Written by stats_format_duration_static; read it before the next call.
extern char stats_duration_text[stats_text_size];

int64_t stats_session_time(void);  // this session, idle stretches left out
int64_t stats_total_time(void);    // earlier sessions and this one
int64_t stats_total_afk_time(void);

// Style 0 years to milliseconds, 1 hours to seconds, 2 minutes and
// seconds; any other style writes "".
void stats_format_duration_static(int64_t ms, int style);
// The statistics box.
void stats_draw(void);

#endif
