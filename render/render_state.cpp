// Renderer state shared with the simulation.
#include "render/render_state.h"

#include <string.h>

#include "base/util.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/wall_table.h"

// Defines the state that drawing and simulation share, and applies the decoration tools to single
// particles. A tool call finds the particle through particle_map, works out a new dcolour from its
// four 8-bit channels and stores it, then copies it into the edited frame if the particle is an
// ANIM. A dcolour of 0 means undecorated throughout.
int color_mode;
// The same mask that render_init_mode_lists produces.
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

int deco_anim_frame;

// Moves 2% of the way to white plus one step: 100 becomes 104. The added 1 keeps bright values
// moving, since 250 would otherwise truncate back to 250; 255 is held by the clamp.
static int render_deco_channel_lighten(int c)
{
    float v = c + 1 + 0.02f * (255 - c);
    return (int)util_clamp_float(v, 0, 255);
}

// Takes off 2% and truncates, so any value above 0 drops by at least one: 100 becomes 98, and 1
// becomes 0.
static int render_deco_channel_darken(int c)
{
    return (int)util_clamp_float(c * 0.98f, 0, 255);
}

// Order is alpha, red, green, blue from the top byte down. Each channel must already be 0..255, as
// nothing is masked here.
static uint32_t render_pack_deco(const int ch[4])
{
    return ((uint32_t)ch[0] << 24) | ((uint32_t)ch[1] << 16) | ((uint32_t)ch[2] << 8) |
           (uint32_t)ch[3];
}

// The mean decoration of the decorated particles in the 5 x 5 square around
// (x, y), rounded; an undecorated particle takes it 3 steps more transparent,
// so a smudge dragged out over bare particles fades away.
static uint32_t render_deco_smudge(int x, int y, uint32_t own)
{
    int sum[4] = {0, 0, 0, 0};
    int n = 0;
    for (int dy = -2; dy <= 2; dy++) {
        for (int dx = -2; dx <= 2; dx++) {
            int nx = x + dx, ny = y + dy;
            if (!sim_in_grid(nx, ny))
                continue;
            int w = particle_map[ny][nx];
            // Skips empty cells and any map word whose index would reach past the particle array.
            if (!map_elem(w) || map_index(w) >= max_parts)
                continue;
            uint32_t d = parts[map_index(w)].dcolour;
            if (!d)
                continue;
            sum[0] += (int)(d >> 24);
            sum[1] += (int)((d >> 16) & 0xFF);
            sum[2] += (int)((d >> 8) & 0xFF);
            sum[3] += (int)(d & 0xFF);
            n++;
        }
    }
    // The square includes the particle itself, so finding no decoration means that own is 0 as
    // well.
    if (!n)
        return own;
    float inv = 1.0f / n;
    int ch[4];
    for (int k = 0; k < 4; k++) {
        // Adding 0.5 before truncation rounds to nearest: a sum of 301 over 2 particles gives 151.
        int v = (int)(sum[k] * inv + 0.5f);
        ch[k] = v > 255 ? 255 : v;
    }
    if (!own)
        ch[0] = ch[0] > 3 ? ch[0] - 3 : 0;
    return render_pack_deco(ch);
}

// The frame being edited takes the particle's new colour. The index is the
// editor's, the buffer the particle's own, which a save may have made
// shorter than max_frames.
static void render_store_anim_frame(particle *p)
{
    if (p->type != EL_ANIM || !p->frames)
        return;
    if (deco_anim_frame >= 0 && deco_anim_frame < sim_frames_length(p->frames))
        p->frames[deco_anim_frame] = (int32_t)p->dcolour;
}

void render_apply_deco_tool(int x, int y, int r, int g, int b, int a, int unused, int tool)
{
    if (!sim_in_grid(x, y))
        return;
    int w = particle_map[y][x];
    if (!map_elem(w) || map_index(w) >= max_parts)
        return;
    particle *p = &parts[map_index(w)];
    uint32_t d = p->dcolour;
    int ch[4] = {(int)(d >> 24), (int)((d >> 16) & 0xFF), (int)((d >> 8) & 0xFF), (int)(d & 0xFF)};
    switch (tool) {
    case TOOL_DECO_DRAW:
        p->dcolour = ((uint32_t)(a & 0xFF) << 24) | ((uint32_t)(r & 0xFF) << 16) |
                     ((uint32_t)(g & 0xFF) << 8) | (uint32_t)(b & 0xFF);
        break;
    case TOOL_DECO_ERASE:
        p->dcolour = 0;
        break;
    case TOOL_DECO_LIGH:
    case TOOL_DECO_DARK:
        // Undecorated particles are left alone; lightening would turn their zero channels into 6
        // and make them count as decorated.
        if (!d)
            break;
        // Starts at 1 so that alpha, in ch[0], keeps its value.
        for (int k = 1; k < 4; k++)
            ch[k] = tool == TOOL_DECO_LIGH ? render_deco_channel_lighten(ch[k])
                                           : render_deco_channel_darken(ch[k]);
        p->dcolour = render_pack_deco(ch);
        break;
    case TOOL_DECO_SMDG:
        // Stored at once, so the next smudge nearby already averages in this result.
        p->dcolour = render_deco_smudge(x, y, d);
        break;
    default:
        break;
    }
    render_store_anim_frame(p);
}
