// Frame passes. When the warp is on, the frame loop points target at the
// warp picture and source at the cleared frame buffer; the lensing then adds
// the scene onto the frame buffer. The persistent picture is always taken
// from source, so while warp and persistence are both on it stores the
// cleared frame buffer and no trails build up.
#include "render/frame_passes.h"

#include <string.h>

#include "elements/side_tables.h"
#include "render/air_display.h"
#include "render/find_overlay.h"
#include "render/fire_layer.h"
#include "render/frame_buffer.h"
#include "render/lensing.h"
#include "render/particle_renderer.h"
#include "render/primitives.h"
#include "render/render_modes.h"
#include "render/render_state.h"
#include "render/sign_overlay.h"
#include "render/walls.h"
#include "sim/gravity/gravity.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"
#include "ui/ui_state.h"

int drawgrav_enable;
int persistence_phase;

enum {
    background_words = persistence_width * persistence_height,
    gravwall_tool = WL_GRAVWALL + tool_code_offset,
};

static void frame_add_grey(uint32_t *target, int x, int y, int o)
{
    uint32_t *p = &target[y * screen_width + x];
    uint32_t c = *p, out = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        uint32_t v = ((uint32_t)o * 255u + ((c >> shift) & 0xFF) * 255u) >> 8;
        out |= (v > 255u ? 255u : v) << shift;
    }
    *p = out;
}

// Four dots per cell stepping against the field, brighter where it is
// stronger; the sum saturates per channel.
static void frame_draw_field_lines(uint32_t *target)
{
    if (!grav_x_map || !grav_y_map)
        return;
    for (int cy = 0; cy < cell_rows; cy++)
        for (int cx = 0; cx < cell_cols; cx++) {
            float gx = grav_x_map[cy * cell_cols + cx], gy = grav_y_map[cy * cell_cols + cx];
            float ax = gx < 0 ? -gx : gx, ay = gy < 0 ? -gy : gy;
            if (!(ax > 0.001f || ay > 0.001f))
                continue;
            // From 256 on every channel saturates, so larger values are cut
            // there before the conversion.
            float strength = (ax + ay) * 20;
            int o = strength < 256.0f ? (int)strength : 256;
            float sx = -0.5f * gx, sy = -0.5f * gy;
            float px = (float)(cx * cell_size), py = (float)(cy * cell_size);
            for (int k = 0; k < 4; k++) {
                px += sx;
                py += sy;
                float rx = px + 0.5f, ry = py + 0.5f;
                if (!(rx > -1.0f && rx < (float)screen_width && ry > -1.0f && ry < (float)screen_height))
                    continue;
                frame_add_grey(target, (int)rx, (int)ry, o);
            }
        }
}

void render_background(uint32_t *target)
{
    if (display_mode & DISP_AIR_ANY)
        render_air(target);
    else if (display_mode & DISP_PERSISTENT)
        memcpy(target, persistence_buffer, sizeof(uint32_t) * background_words);
    else
        memset(target, 0, sizeof(uint32_t) * background_words);
    if (gravityEnable && drawgrav_enable)
        frame_draw_field_lines(target);
    render_walls(target);
}

// The EMP flash fades only while the simulation runs.
static void frame_update_emp_flash(void)
{
    if (emp_flash > 0 && !paused)
        emp_flash -= emp_flash / 25 + 2;
    if (emp_flash < 0)
        emp_flash = 0;
    if (emp_flash > 40)
        emp_flash = 40;
}

static inline int frame_min255(int v)
{
    return v > 255 ? 255 : v;
}

static void frame_draw_emp_flash(uint32_t *target)
{
    int f = emp_flash;
    int r = frame_min255((int)(f * 2.5)), g = frame_min255((int)(f * 1.5 + 100));
    int a = frame_min255((int)(f * 2.318181818181818));
    for (int y = 0; y < grid_height; y++)
        for (int x = 0; x < grid_width; x++)
            gfx_draw_pixel(target, x, y, r, g, 255, a);
}

// Every third frame each non-zero channel of the kept picture loses one.
static void frame_keep_persistent(const uint32_t *source)
{
    if (persistence_phase == 0) {
        for (int i = 0; i < background_words; i++) {
            uint32_t c = source[i], out = 0;
            for (int shift = 16; shift >= 0; shift -= 8) {
                uint32_t v = (c >> shift) & 0xFF;
                out |= (v ? v - 1 : 0) << shift;
            }
            persistence_buffer[i] = out;
        }
    } else {
        memcpy(persistence_buffer, source, sizeof(uint32_t) * background_words);
    }
    persistence_phase = (persistence_phase + 1) % 3;
}

void render_scene(uint32_t *target, uint32_t *source)
{
    render_particles(target);
    frame_update_emp_flash();
    if ((render_mode & 0xFF000000) && emp_flash)
        frame_draw_emp_flash(target);
    if (last_selected_tool == gravwall_tool)
        render_gravity_zones(target);
    if (source && (display_mode & DISP_PERSISTENT))
        frame_keep_persistent(source);
    if (render_mode & 0x00FF0000)
        render_fire(target);
    render_signs(target);
    if (source && gravityEnable && (display_mode & DISP_WARP))
        render_warp_effect(target, source);
    if (find_mode & 0x8)
        render_find_overlay();
}
