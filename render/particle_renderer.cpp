// Particle loop and colour step.
//
// Order matters: the cache is read before the "Basic" colour mode test, so a
// cached look still gives its pixel_mode (then reduced to a flat pixel), and
// every later step sees the result of the one before. Values are clamped
// only at the end; the cache keeps what the graphics function returned.
//
// The loop runs for every particle of a full grid each frame, so the common
// case (a cached look in the plain colour mode) takes a shorter road that
// gives the same result: the steps that are the same for all particles of
// an element are done once per element and pass.
#include "render/particle_renderer.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include "app/app_state.h"
#include "base/util.h"
#include "elements/framework.h"
#include "render/frame_buffer.h"
#include "render/heat_gradient.h"
#include "render/particle_effects.h"
#include "render/render_modes.h"
#include "render/render_state.h"
#include "script/script_state.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/transition_table.h"
#include "ui/ui_state.h"

static const int fire_or_glow_bits = 0xFF0008;

static inline uint32_t render_pack(int r, int g, int b)
{
    return ((uint32_t)r << 16) | ((uint32_t)g << 8) | (uint32_t)b;
}

static inline void render_fire_glow_to_blur(particle_look *l)
{
    if (l->pixel_mode & fire_or_glow_bits)
        l->pixel_mode = (int)(((uint32_t)l->pixel_mode & 0xFF00FFF3u) | PIX_BLUR);
}

static inline void render_split_colour(uint32_t c, int *a, int *r, int *g, int *b)
{
    *a = (int)(c >> 24);
    *r = (int)((c >> 16) & 0xFF);
    *g = (int)((c >> 8) & 0xFF);
    *b = (int)(c & 0xFF);
}

static inline int render_clamp_channel(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

static void render_clamp_look(particle_look *l)
{
    l->colr = render_clamp_channel(l->colr);
    l->colg = render_clamp_channel(l->colg);
    l->colb = render_clamp_channel(l->colb);
    l->cola = render_clamp_channel(l->cola);
    l->firer = render_clamp_channel(l->firer);
    l->fireg = render_clamp_channel(l->fireg);
    l->fireb = render_clamp_channel(l->fireb);
    l->firea = render_clamp_channel(l->firea);
}

// Float to int without undefined conversions: NaN gives 0, the rest saturates.
static inline int render_float_to_int(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return (-2147483647 - 1);
    return (int)v;
}

static void render_set_element_colour(particle_look *l, int t)
{
    uint32_t c = element_table[t].colour;
    l->colr = (int)((c >> 16) & 0xFF);
    l->colg = (int)((c >> 8) & 0xFF);
    l->colb = (int)(c & 0xFF);
}

// Keeps scripted or corrupt values far from int overflow in the steps
// below; every value a graphics function sensibly gives passes unchanged.
static inline int render_bound(int v)
{
    const int limit = 1 << 20;
    return v < -limit ? -limit : (v > limit ? limit : v);
}

static void render_bound_look(particle_look *l)
{
    l->cola = render_bound(l->cola);
    l->colr = render_bound(l->colr);
    l->colg = render_bound(l->colg);
    l->colb = render_bound(l->colb);
    l->firea = render_bound(l->firea);
    l->firer = render_bound(l->firer);
    l->fireg = render_bound(l->fireg);
    l->fireb = render_bound(l->fireb);
}

// Copies the element's cached look into l; 0 when there is none.
static inline int render_look_from_cache(int t, particle_look *l)
{
    const graphics_cache_entry *e = &graphics_cache[t];
    if (!e->ready)
        return 0;
    l->pixel_mode = e->pixel_mode;
    l->cola = e->cola;
    l->colr = e->colr;
    l->colg = e->colg;
    l->colb = e->colb;
    l->firea = e->firea;
    l->firer = e->firer;
    l->fireg = e->fireg;
    l->fireb = e->fireb;
    return 1;
}

static inline void render_keep_look(int t, const particle_look *l)
{
    graphics_cache_entry *e = &graphics_cache[t];
    e->pixel_mode = l->pixel_mode;
    e->cola = l->cola;
    e->colr = l->colr;
    e->colg = l->colg;
    e->colb = l->colb;
    e->firea = l->firea;
    e->firer = l->firer;
    e->fireg = l->fireg;
    e->fireb = l->fireb;
    e->ready = 1;
}

// The element's C graphics function (or the default) on particle i; keeps
// the look when the function says it depends on the element alone.
static inline void render_call_graphics(int i, int t, int nx, int ny, particle_look *l)
{
    graphics_func_t f = element_table[t].graphics_func;
    if (!f)
        f = elem_default_graphics;
    if (f(&parts[i], nx, ny, &l->pixel_mode, &l->cola, &l->colr, &l->colg, &l->colb, &l->firea,
          &l->firer, &l->fireg, &l->fireb))
        render_keep_look(t, l);
}

static void render_look_from_source(int i, int t, int nx, int ny, particle_look *l)
{
    if (render_look_from_cache(t, l))
        return;
    if (color_mode & colour_mode_basic)
        return;
    if (!script_graphics_refs[t]) {
        render_call_graphics(i, t, nx, ny, l);
        return;
    }
    if (script_call_element_graphics(t, i, &l->pixel_mode, &l->cola, &l->colr, &l->colg, &l->colb,
                                     &l->firea, &l->firer, &l->fireg, &l->fireb))
        render_keep_look(t, l);
}

// Glow that grows as the temperature nears the element's melting point;
// 1 when it changed the colour.
static int render_hot_glow(int t, float temp, particle_look *l)
{
    double high = transition_table[t].tempHighValue;
    double T = temp;
    if (!(T > high - 800.0))
        return 0;
    int v = T > high ? 800 : (int)(T + 800.0 - high);
    double a = v * 3.141592653589793 / (high + 800.0);
    l->colr += render_float_to_int(sin(a) * 226);
    l->colg += render_float_to_int(sin(4.55 * a + 3.14) * 34);
    l->colb += render_float_to_int(sin(2.22 * a + 3.14) * 64);
    return 1;
}

// Offset of the heat_gradient triple for a temperature. A scale whose range
// is empty or reversed puts every particle at the first colour.
static int render_heat_offset(float temp)
{
    float v;
    if (heatmode == 0) {
        v = util_clamp_float(temp, 0.0f, 9999.0f) * 0.11111111f;
    } else {
        int range = heat_scale_max - heat_scale_min;
        if (range <= 0)
            v = 0.0f;
        else
            v = util_clamp_float(temp - (float)heat_scale_min, 0.0f, (float)range) /
                ((float)range * 0.0009765625f);
    }
    return (int)util_clamp_float((float)(int)v * 3.0f, 0.0f, 3069.0f);
}

static void render_colour_mode(int i, int t, particle_look *l)
{
    const particle *p = &parts[i];
    if (color_mode & colour_mode_heat) {
        int k = render_heat_offset(p->temp);
        l->colr = l->firer = heat_gradient[k];
        l->colg = l->fireg = heat_gradient[k + 1];
        l->colb = l->fireb = heat_gradient[k + 2];
        l->cola = l->firea = 255;
        render_fire_glow_to_blur(l);
    } else if (color_mode & colour_mode_life) {
        int life = p->life;
        if (life > 4)
            life = (int)sqrt((double)life);
        int g = (int)(sin(life * 0.4) * 100 + 128);
        l->colr = l->colg = l->colb = g;
        l->cola = 255;
        render_fire_glow_to_blur(l);
    } else if (color_mode & colour_mode_basic) {
        l->pixel_mode = PIX_FLAT;
        render_set_element_colour(l, t);
    }
}

// The decoration colour of this frame: an ANIM shows the frame tmp2 of its
// own buffer, read only within the length the buffer was made with.
static uint32_t render_deco_colour(int t, const particle *p)
{
    if (t == EL_ANIM && p->frames) {
        int n = sim_frames_length(p->frames);
        if (p->tmp2 >= 0 && p->tmp2 < n)
            return (uint32_t)p->frames[p->tmp2];
    }
    return p->dcolour;
}

static void render_decorate(int t, const particle *p, particle_look *l)
{
    int da, dr, dg, db;
    render_split_colour(render_deco_colour(t, p), &da, &dr, &dg, &db);
    if (!(l->pixel_mode & PIX_NO_DECO)) {
        l->colr = (dr * da + l->colr * (255 - da)) >> 8;
        l->colg = (dg * da + l->colg * (255 - da)) >> 8;
        l->colb = (db * da + l->colb * (255 - da)) >> 8;
    }
    if (l->pixel_mode & PIX_DECO_FIRE) {
        l->firer = (l->firer * (255 - da) + dr * da) >> 8;
        l->fireg = (l->fireg * (255 - da) + dg * da) >> 8;
        l->fireb = (l->fireb * (255 - da) + db * da) >> 8;
    }
}

static int render_matches_tool(int t, const particle *p, int tool)
{
    if (t == tool)
        return 1;
    return t == EL_LIFE && (int64_t)tool == (int64_t)p->ctype * 256 + EL_LIFE;
}

static void render_set_both(particle_look *l, int r, int g, int b)
{
    l->colr = l->firer = r;
    l->colg = l->fireg = g;
    l->colb = l->fireb = b;
    l->cola = l->firea = 255;
}

static void render_find_colours(int t, const particle *p, particle_look *l)
{
    if ((find_mode & 0x1) && render_matches_tool(t, p, selected_left)) {
        render_set_both(l, 255, 0, 0);
    } else if ((find_mode & 0x2) && render_matches_tool(t, p, selected_right)) {
        render_set_both(l, 0, 0, 255);
    } else if ((find_mode & 0x4) && render_matches_tool(t, p, selected_alt)) {
        render_set_both(l, 0, 255, 0);
    } else {
        l->colr /= 10;
        l->colg /= 10;
        l->colb /= 10;
        l->firer /= 5;
        l->fireg /= 5;
        l->fireb /= 5;
        if (l->colr + 2 * l->colg < 10)
            l->colr = l->colg = l->colb = 20;
        if (l->firer + 2 * l->fireg < 35)
            l->firer = l->fireg = l->fireb = 65;
    }
}

static void render_adapt_to_render_mode(particle_look *l)
{
    uint32_t rm = (uint32_t)render_mode;
    uint32_t pm = (uint32_t)l->pixel_mode;
    if ((pm & PIX_FIRE_ADD) && !(rm & PIX_FIRE_ADD))
        pm |= PIX_GLOW;
    if ((pm & PIX_FIRE_BLEND) && !(rm & PIX_FIRE_BLEND))
        pm |= PIX_BLUR;
    if ((pm & PIX_BLUR) && !(rm & PIX_BLUR))
        pm |= PIX_FLAT;
    if ((pm & PIX_GLOW) && !(rm & PIX_GLOW))
        pm |= PIX_BLEND;
    l->pixel_mode = (int)(pm & rm);
}

void render_particle_look(int i, int t, int nx, int ny, particle_look *l)
{
    const particle *p = &parts[i];
    l->pixel_mode = PIX_FLAT;
    l->cola = 255;
    render_set_element_colour(l, t);
    l->firea = l->firer = l->fireg = l->fireb = 0;

    render_look_from_source(i, t, nx, ny, l);
    render_bound_look(l);
    if (element_table[t].properties & prop_hot_glow)
        render_hot_glow(t, p->temp, l);
    render_adapt_to_render_mode(l);
    render_colour_mode(i, t, l);
    if ((color_mode & ~colour_mode_heat_gradient) == 0 && decorations_shown)
        render_decorate(t, p, l);
    if (t == EL_ANIM && p->life < 10) {
        int64_t div = 10 - (int64_t)p->life;
        l->colr = (int)(l->colr / div * 2);
        l->colg = (int)(l->colg / div * 2);
        l->colb = (int)(l->colb / div * 2);
    }
    if (find_mode && !(find_mode & 0x8))
        render_find_colours(t, p, l);
    if (color_mode & colour_mode_heat_gradient) {
        double s = sin((render_float_to_int(p->temp) - 40.0) * 0.05) * 16;
        l->colr = render_float_to_int(l->colr + s);
        l->colg = render_float_to_int(l->colg + s);
        l->colb = render_float_to_int(l->colb + s);
        render_fire_glow_to_blur(l);
    }
    render_clamp_look(l);
}

// Cached looks after the render-mode step, for the particles whose look then
// only depends on their decoration: worked out once per element and pass of
// render_particles. Only looks whose values all lie in 0..255 are kept, so
// the decoration blend needs no clamp.
static particle_look adapted_looks[element_count];
static uint8_t adapted_state[element_count]; // 0 not yet, 1 kept, 2 full step
static int adapted_render_mode;
// Kept looks that are one opaque pixel and nothing else (no fire, no hot
// glow), with that pixel for an undecorated particle: [0] decorations
// hidden, [1] shown (c becomes (c * 255) >> 8).
static uint8_t adapted_plain[element_count];
static uint32_t adapted_plain_pixel[element_count][2];
// Kept looks with the blend of an undecorated particle (decoration 0)
// already done, for the elements without hot glow.
static particle_look adapted_bare[element_count];

static int render_look_in_range(const particle_look *a)
{
    const int v[8] = {a->cola, a->colr, a->colg, a->colb, a->firea, a->firer, a->fireg, a->fireb};
    for (int k = 0; k < 8; k++)
        if (v[k] < 0 || v[k] > 255)
            return 0;
    return 1;
}

// render_decorate for a decoration colour already looked up.
static inline void render_blend_deco(uint32_t d, particle_look *l)
{
    int da = (int)(d >> 24), ia = 255 - da;
    if (!(l->pixel_mode & PIX_NO_DECO)) {
        l->colr = ((int)((d >> 16) & 0xFF) * da + l->colr * ia) >> 8;
        l->colg = ((int)((d >> 8) & 0xFF) * da + l->colg * ia) >> 8;
        l->colb = ((int)(d & 0xFF) * da + l->colb * ia) >> 8;
    }
    if (l->pixel_mode & PIX_DECO_FIRE) {
        l->firer = (l->firer * ia + (int)((d >> 16) & 0xFF) * da) >> 8;
        l->fireg = (l->fireg * ia + (int)((d >> 8) & 0xFF) * da) >> 8;
        l->fireb = (l->fireb * ia + (int)(d & 0xFF) * da) >> 8;
    }
}

// The colour step of a cached element in the plain colour mode without find
// colours or ANIM frames: every step but the hot glow and the decoration is
// the same for all its particles. The hot glow only adds to the colour and
// the render-mode step only changes pixel_mode, so their order is free.
static inline int render_adapted_look(int t, const particle *p, particle_look *l)
{
    if (adapted_state[t] != 1) {
        if (adapted_state[t] == 2 || render_mode != adapted_render_mode)
            return 0;
        particle_look *a = &adapted_looks[t];
        render_look_from_source(0, t, 0, 0, a);
        render_adapt_to_render_mode(a);
        adapted_state[t] = render_look_in_range(a) ? 1 : 2;
        if (adapted_state[t] != 1)
            return 0;
        adapted_plain[t] = a->pixel_mode == PIX_FLAT && !a->firea && t != EL_SOAP &&
                           !(element_table[t].properties & prop_hot_glow);
        adapted_plain_pixel[t][0] = render_pack(a->colr, a->colg, a->colb);
        adapted_plain_pixel[t][1] =
            render_pack((a->colr * 255) >> 8, (a->colg * 255) >> 8, (a->colb * 255) >> 8);
        adapted_bare[t] = *a;
        render_blend_deco(0, &adapted_bare[t]);
    }
    int hot = element_table[t].properties & prop_hot_glow;
    if (decorations_shown && !p->dcolour && !hot) {
        *l = adapted_bare[t];
        return 1;
    }
    *l = adapted_looks[t];
    int glowing = hot && render_hot_glow(t, p->temp, l);
    if (!decorations_shown) {
        if (glowing)
            render_clamp_look(l);
        return 1;
    }
    render_blend_deco(render_deco_colour(t, p), l);
    if (glowing)
        render_clamp_look(l);
    return 1;
}

// The colour step of an element without a kept look other than ANIM (whose
// decoration is a frame of its own), in the plain colour mode without find
// colours, for a C graphics function (a script may change
// the modes mid-call, so scripted looks take the full step): the same result
// as render_particle_look. Values the graphics function leaves within
// 0..255 need neither the bound nor, unless the hot glow adds to them, the
// final clamp: the decoration blend keeps them within 0..255.
static inline void render_plain_look(int i, int t, int nx, int ny, particle_look *l)
{
    const particle *p = &parts[i];
    l->pixel_mode = PIX_FLAT;
    l->cola = 255;
    render_set_element_colour(l, t);
    l->firea = l->firer = l->fireg = l->fireb = 0;
    if (!render_look_from_cache(t, l))
        render_call_graphics(i, t, nx, ny, l);
    int wide = (uint32_t)(l->cola | l->colr | l->colg | l->colb | l->firea | l->firer | l->fireg |
                          l->fireb) > 255u;
    if (wide)
        render_bound_look(l);
    int glowing = (element_table[t].properties & prop_hot_glow) && render_hot_glow(t, p->temp, l);
    render_adapt_to_render_mode(l);
    if (decorations_shown)
        render_blend_deco(p->dcolour, l);
    if (wide || glowing)
        render_clamp_look(l);
}

// Rounded pixel of a coordinate, or -1 outside 0..limit - 1. Tested in float
// first so that no conversion overflows; (int) truncates toward zero, so
// -1 < v + 0.5 < 0 still gives pixel 0.
static inline int render_pixel_of(float v, int limit)
{
    float w = v + 0.5f;
    if (!(w > -1.0f && w < (float)limit))
        return -1;
    return (int)w;
}

// Whether the energy particle at the pixel hides this one.
static inline int render_hidden_by_energy(int t, int nx, int ny)
{
    if (!energy_map[ny][nx])
        return 0;
    if (element_table[t].properties & prop_energy)
        return 0;
    return t != EL_STKM && t != EL_FIGH && t != EL_STK2;
}

// The modes the loop reads for every particle, copied into locals; they
// are read again after each call that may run a script.
struct render_pass_modes {
    int shared; // plain colour mode and no find colours: kept looks apply
    int blob, deco;
    int energy; // the energy map may hold an entry
};

static inline void render_read_pass_modes(render_pass_modes *m)
{
    m->shared = color_mode == 0 && (!find_mode || (find_mode & 0x8));
    m->blob = (display_mode & DISP_BLOB) != 0;
    m->deco = decorations_shown != 0;
    m->energy = energy_map_used != 0;
}

void render_particles(uint32_t *buf)
{
    if (grid_size)
        render_draw_grid(buf, grid_size);
    memset(adapted_state, 0, sizeof(adapted_state));
    adapted_render_mode = render_mode;
    render_pass_modes modes;
    render_read_pass_modes(&modes);
    int last = last_index < max_parts ? last_index : max_parts - 1;
    for (int i = 0; i <= last; i++) {
        particle *p = &parts[i];
        int t = p->type;
        if (t <= 0 || t >= element_count)
            continue;
        if (t == EL_PINV && p->tmp2 && (p->tmp2 >> 8) < i)
            continue;
        int nx = render_pixel_of(p->x, grid_width), ny = render_pixel_of(p->y, grid_height);
        if (nx < 0 || ny < 0)
            continue;
        int32_t under = particle_map[ny][nx];
        if (map_elem(under) == EL_PINV && map_index(under) < max_parts)
            parts[map_index(under)].tmp2 = (int32_t)(((uint32_t)i << 8) | (uint32_t)t);
        if (modes.energy && render_hidden_by_energy(t, nx, ny))
            continue;
        int kept = modes.shared && adapted_state[t] == 1 && graphics_cache[t].ready;
        // Most particles: an undecorated opaque pixel of a kept look.
        if (kept && adapted_plain[t] && !p->dcolour && !modes.blob) {
            buf[ny * screen_width + nx] = adapted_plain_pixel[t][modes.deco];
            continue;
        }
        particle_look look;
        int shared = modes.shared && t != EL_ANIM && graphics_cache[t].ready &&
                     render_adapted_look(t, p, &look);
        if (!shared) {
            if (modes.shared && t != EL_ANIM && !script_graphics_refs[t]) {
                render_plain_look(i, t, nx, ny, &look);
            } else {
                render_particle_look(i, t, nx, ny, &look);
                render_read_pass_modes(&modes);
            }
        }
        if (look.pixel_mode == PIX_FLAT && !look.firea && t != EL_SOAP && !modes.blob) {
            buf[ny * screen_width + nx] = render_pack(look.colr, look.colg, look.colb);
            continue;
        }
        render_draw_particle(buf, i, t, nx, ny, &look);
    }
}
