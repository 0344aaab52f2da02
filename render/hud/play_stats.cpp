// Play statistics. The counters exist; the box is not drawn yet.
#include "render/hud/play_stats.h"

int play_time_stored;
int play_afk_session;
int play_afk_current;
int play_afk_stored;
double play_fps_sum;
int play_frames;
double play_fps_max;
int times_played;

void stats_draw(void)
{
}
