// Play statistics and their box on the left of the simulation area.
#include "render/hud/play_stats.h"

#include <inttypes.h>
#include <stdio.h>

#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/primitives.h"
#include "sim/element_table.h"
#include "sim/sim_state.h"
#include "ui/frame_limiter.h"
#include "ui/ui_state.h"

// Holds the play counters and draws them, along with averages over the live particles and the
// pressure map, as a column of text lines. The time getters work out their results from the frame
// limiter's last tick and the idle counters on each call, so nothing is cached. stats_draw has
// each duration formatted into the shared stats_duration_text buffer, copied into a separate line
// and drawn on a dark strip.
int64_t play_time_stored;
int64_t play_afk_session;
int64_t play_afk_current;
int64_t play_afk_stored;
double play_fps_sum;
int play_frames;
double play_fps_max;
int times_played;
char stats_duration_text[stats_text_size];

enum {
    ms_per_second = 1000,
    ms_per_minute = 60000,
    ms_per_hour = 3600000,
    ms_per_day = 86400000,
};
// Stands apart from the enum as a 64-bit constant because the value does not fit in 32 bits.
const int64_t ms_per_year = 31557600000LL; // 365.25 days

int64_t stats_session_time(void)
{
    return (int64_t)frame_limiter.last_tick - play_afk_session - play_afk_current;
}

int64_t stats_total_time(void)
{
    // Only this session's idle time is taken off; play_afk_stored plays no part in this sum.
    return (int64_t)frame_limiter.last_tick + play_time_stored - play_afk_current - play_afk_session;
}

int64_t stats_total_afk_time(void)
{
    return play_afk_current + play_afk_session + play_afk_stored;
}

static const char *plural(int64_t n)
{
    return n == 1 ? "" : "s";
}

void stats_format_duration_static(int64_t ms, int style)
{
    char *t = stats_duration_text;
    // Seconds and minutes are what is left over from the next larger unit: 3725000 ms gives 5 and
    // 2, which style 1 prints as 1 hour, 2 minutes, 5 seconds.
    int64_t s = ms % ms_per_minute / ms_per_second;
    int64_t m = ms % ms_per_hour / ms_per_minute;
    t[0] = 0;
    if (style == 0) {
        int64_t y = ms / ms_per_year, d = ms / ms_per_day, h = ms % ms_per_day / ms_per_hour;
        int64_t rest = ms % ms_per_second;
        snprintf(t, stats_text_size,
                 "%" PRId64 " year%s, %" PRId64 " day%s, %" PRId64 " hour%s, %" PRId64
                 " minute%s, %" PRId64 " second%s, %" PRId64 " millisecond%s",
                 y, plural(y), d, plural(d), h, plural(h), m, plural(m), s, plural(s), rest,
                 plural(rest));
    } else if (style == 1) {
        int64_t h = ms / ms_per_hour;
        snprintf(t, stats_text_size, "%" PRId64 " hour%s, %" PRId64 " minute%s, %" PRId64 " second%s",
                 h, plural(h), m, plural(m), s, plural(s));
    } else if (style == 2) {
        // Minutes are the largest unit here, so they run past 59: 3725000 ms gives 62 minutes, 5
        // seconds.
        int64_t mm = ms / ms_per_minute;
        snprintf(t, stats_text_size, "%" PRId64 " minute%s, %" PRId64 " second%s", mm, plural(mm), s,
                 plural(s));
    }
}

static void draw_line(int y, const char *text)
{
    gfx_fill_rect(video_buffer, 12, y, gfx_measure_text(text) + 8, 15, 0, 0, 0, 140);
    gfx_draw_text(video_buffer, 16, y + 4, text, 255, 255, 255, 200);
}

static void draw_duration_line(int y, const char *format, int64_t ms)
{
    // The 32 spare bytes hold the label next to a full duration text; format must contain exactly
    // one %s.
    char line[stats_text_size + 32];
    stats_format_duration_static(ms, 0);
    snprintf(line, sizeof(line), format, stats_duration_text);
    draw_line(y, line);
}

void stats_draw(void)
{
    int n = 0, k = 0;
    float temp_sum = 0.0f;
    for (int i = 0; i < max_parts; i++) {
        if (parts[i].type) {
            n++;
            temp_sum += parts[i].temp;
        }
        // Runs for free slots too, so with selected_left 0 k counts the slots whose type is 0.
        k += parts[i].type == selected_left;
    }
    float pressure_sum = 0.0f;
    for (int y = 0; y < cell_rows; y++)
        for (int x = 0; x < cell_cols; x++)
            pressure_sum += pressure_map[y][x];

    char line[stats_text_size + 32];
    draw_duration_line(226, "Time Played: %s", stats_session_time());
    draw_duration_line(240, "Total Time Played: %s", stats_total_time());
    draw_duration_line(254, "Total AFK Time: %s", stats_total_afk_time());
    // The lines have fixed heights, so one left out because its divisor is zero leaves a gap
    // instead of moving the others up.
    if (play_frames) {
        snprintf(line, sizeof(line), "Average FPS: %f", play_fps_sum / play_frames);
        draw_line(268, line);
    }
    snprintf(line, sizeof(line), "Max FPS: %f", play_fps_max);
    draw_line(282, line);
    snprintf(line, sizeof(line), "Number of Times Played: %i", times_played);
    draw_line(296, line);
    if (times_played)
        draw_duration_line(310, "Average Time Played: %s", stats_total_time() / times_played);
    if (n) {
        snprintf(line, sizeof(line), "Average Temp: %f C", temp_sum / n - 273.15);
        draw_line(324, line);
    }
    snprintf(line, sizeof(line), "Average Pressure: %f", pressure_sum * 6.808279e-05f);
    draw_line(338, line);
    // n divides the element share below and selected_left indexes element_table, so both are
    // checked first.
    if (n == 0 || !elem_valid(selected_left))
        return;
    if (selected_left == 0)
        snprintf(line, sizeof(line), "%%Empty: %f", k * 0.00042551747f);
    else
        snprintf(line, sizeof(line), "%%%s: %f", element_table[selected_left].name,
                 (float)k / n * 100.0f);
    draw_line(352, line);
}
