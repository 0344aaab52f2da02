// Play statistics: times played and away, frame rates, number of starts.
#ifndef GROVIX_RENDER_HUD_PLAY_STATS_H
#define GROVIX_RENDER_HUD_PLAY_STATS_H

// Milliseconds as signed 32-bit counts.
extern int play_time_stored;  // time played in earlier sessions
extern int play_afk_session;  // finished idle stretches of this session
extern int play_afk_current;  // the idle stretch in progress
extern int play_afk_stored;   // idle time of earlier sessions
extern double play_fps_sum;   // sum of the shown rate over the counted frames
extern int play_frames;       // counted frames
extern double play_fps_max;
extern int times_played;      // program starts, this one included

// The statistics box.
void stats_draw(void);

#endif
