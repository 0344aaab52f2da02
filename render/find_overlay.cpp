// The alternate find look. Left, right and third tool in that order of
// precedence: red, blue and green.
#include "render/find_overlay.h"

#include <stdint.h>

#include "render/frame_buffer.h"
#include "render/render_state.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"
#include "ui/ui_state.h"

enum : uint32_t { find_red = 0xFF0000, find_blue = 0x0000FF, find_green = 0x00FF00 };

// Colour of the searched tool matching `tool`, 0 when none does.
static uint32_t find_colour(int tool)
{
    if ((find_mode & 0x1) && tool == selected_left)
        return find_red;
    if ((find_mode & 0x2) && tool == selected_right)
        return find_blue;
    if ((find_mode & 0x4) && tool == selected_alt)
        return find_green;
    return 0;
}

// Blending with black at alpha 230 keeps (old * 25) >> 8 of each channel.
static void find_darken(void)
{
    for (int y = 0; y < grid_height; y++) {
        uint32_t *p = &video_buffer[y * screen_width];
        for (int x = 0; x < grid_width; x++) {
            uint32_t c = p[x];
            p[x] = (((c >> 16 & 0xFF) * 25) >> 8) << 16 | (((c >> 8 & 0xFF) * 25) >> 8) << 8 |
                   (((c & 0xFF) * 25) >> 8);
        }
    }
}

static void find_mark_particles(void)
{
    int last = last_index < max_parts ? last_index : max_parts - 1;
    for (int i = 0; i <= last; i++) {
        if (!parts[i].type)
            continue;
        uint32_t c = find_colour(parts[i].type);
        if (!c)
            continue;
        // Tested as floats: a stray position is skipped, never converted.
        float fx = parts[i].x + 0.5f, fy = parts[i].y + 0.5f;
        if (!(fx > -1.0f && fx < (float)screen_width && fy > -1.0f && fy < (float)screen_height))
            continue;
        video_buffer[(int)fy * screen_width + (int)fx] = c;
    }
}

static void find_mark_walls(void)
{
    for (int cy = 0; cy < cell_rows; cy++)
        for (int cx = 0; cx < cell_cols; cx++) {
            if (!wall_map[cy][cx])
                continue;
            uint32_t c = find_colour(wall_map[cy][cx] + tool_code_offset);
            if (!c)
                continue;
            uint32_t *p = &video_buffer[cy * cell_size * screen_width + cx * cell_size];
            for (int dy = 0; dy < cell_size; dy++, p += screen_width)
                p[0] = p[1] = p[2] = p[3] = c;
        }
}

void render_find_overlay(void)
{
    if (find_mode == 0x8)
        return;
    find_darken();
    find_mark_particles();
    find_mark_walls();
}
