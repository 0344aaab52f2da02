// Renderer state shared with the simulation.
#include "render/render_state.h"

#include <string.h>

#include "app/util.h"
#include "sim/element_table.h"
#include "sim/wall_table.h"

int color_mode;
int render_mode = 0xFFF381;
int display_mode;
int decorations_shown = 1;
int find_mode;
uint8_t fire_maps[3][cell_rows][cell_cols];
uint8_t flame_gradient[gradient_size][3];
uint8_t plasma_gradient[gradient_size][3];
graphics_cache_entry graphics_cache[181];
uint32_t persistence_buffer[persistence_width * persistence_height];

void render_clear_graphics_cache(void)
{
    memset(graphics_cache, 0, sizeof(graphics_cache));
}

static int render_deco_channel_lighten(int c)
{
    float v = c + 1 + 0.02f * (255 - c);
    return (int)util_clamp_float(v, 0, 255);
}

static int render_deco_channel_darken(int c)
{
    return (int)util_clamp_float(c * 0.98f, 0, 255);
}

// Averages the decoration of the particle with its decorated neighbours.
static uint32_t render_deco_smudge(int x, int y, uint32_t own)
{
    int sum[4] = {0, 0, 0, 0};
    int n = 0;
    for (int dx = -1; dx <= 1; dx++) {
        for (int dy = -1; dy <= 1; dy++) {
            int nx = x + dx, ny = y + dy;
            if (!sim_in_grid(nx, ny))
                continue;
            int w = particle_map[ny][nx];
            if (!map_elem(w))
                continue;
            uint32_t d = parts[map_index(w)].dcolour;
            if (!d)
                continue;
            for (int k = 0; k < 4; k++)
                sum[k] += (d >> (k * 8)) & 0xFF;
            n++;
        }
    }
    if (!n)
        return own;
    uint32_t out = 0;
    for (int k = 0; k < 4; k++)
        out |= (uint32_t)(sum[k] / n) << (k * 8);
    return out;
}

void render_apply_deco_tool(int x, int y, int r, int g, int b, int a, int unused, int tool)
{
    if (!sim_in_grid(x, y))
        return;
    int w = particle_map[y][x];
    if (!map_elem(w))
        return;
    particle *p = &parts[map_index(w)];
    uint32_t d = p->dcolour;
    int ch[4] = {(int)(d >> 24), (int)((d >> 16) & 0xFF), (int)((d >> 8) & 0xFF), (int)(d & 0xFF)};
    switch (tool) {
    case TOOL_DECO_DRAW:
        p->dcolour = ((uint32_t)(a & 0xFF) << 24) | ((uint32_t)(r & 0xFF) << 16) |
                     ((uint32_t)(g & 0xFF) << 8) | (uint32_t)(b & 0xFF);
        return;
    case TOOL_DECO_ERASE:
        p->dcolour = 0;
        return;
    case TOOL_DECO_LIGH:
    case TOOL_DECO_DARK:
        if (!d)
            return;
        for (int k = 1; k < 4; k++)
            ch[k] = tool == TOOL_DECO_LIGH ? render_deco_channel_lighten(ch[k])
                                           : render_deco_channel_darken(ch[k]);
        p->dcolour = ((uint32_t)ch[0] << 24) | ((uint32_t)ch[1] << 16) | ((uint32_t)ch[2] << 8) |
                     (uint32_t)ch[3];
        return;
    case TOOL_DECO_SMDG:
        p->dcolour = render_deco_smudge(x, y, d);
        return;
    default:
        return;
    }
}
