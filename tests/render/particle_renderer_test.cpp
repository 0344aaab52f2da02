// The particle loop: which particles are drawn, the PINV marks, the colour
// step (sources of the look and the graphics cache, render-mode fallbacks,
// colour modes, decorations, ANIM frames, find colours, heat gradient), and a
// screenshot of a small scene in several render modes under a private Xvfb.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>
#include <stdio.h>

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "../xvfb_display.h"
#include "app/app_state.h"
#include "render/fire_layer.h"
#include "render/frame_buffer.h"
#include "render/heat_gradient.h"
#include "render/particle_renderer.h"
#include "render/render_modes.h"
#include "render/render_state.h"
#include "render/window.h"
#include "render/window_x11.h"
#include "script/script_state.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/transition_table.h"
#include "ui/ui_state.h"

namespace {


int graphics_calls;
int graphics_result;
int look_pixel_mode_for_test;

int counting_graphics(particle *p, int, int, int *pixel_mode, int *cola, int *colr, int *colg,
                      int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    graphics_calls++;
    // Depends on the particle, so a cached look is visibly the first particle's.
    *colr = (int)p->temp / 10;
    *pixel_mode = PIX_FLAT | PIX_GLOW;
    *firea = 300; // unclamped on purpose: the cache keeps what it was given
    return graphics_result;
}

int look_only_graphics(particle *, int, int, int *pixel_mode, int *, int *colr, int *colg, int *colb,
                       int *, int *, int *, int *)
{
    graphics_calls++;
    *pixel_mode = look_pixel_mode_for_test;
    *colr = 255;
    *colg = 224;
    *colb = 160;
    return 1;
}

class ParticleColourTest : public testing::Test {
protected:
    void SetUp() override
    {
        sim_reset();
        memcpy(saved_table, element_table, sizeof(element_table));
        render_clear_graphics_cache();
        render_init_mode_lists();
        memset(video_buffer, 0, sizeof(video_buffer));
        color_mode = 0;
        decorations_shown = 1;
        find_mode = 0;
        heatmode = 0;
        graphics_calls = 0;
        graphics_result = 1;
        memset(script_graphics_refs, 0, sizeof(script_graphics_refs));
    }
    void TearDown() override { memcpy(element_table, saved_table, sizeof(element_table)); }

    // A particle of element t at pixel (x, y), written straight into the store.
    int place(int i, int t, int x, int y, float temp = 300.0f)
    {
        particle *p = &parts[i];
        memset(p, 0, sizeof(*p));
        p->type = t;
        p->x = (float)x;
        p->y = (float)y;
        p->temp = temp;
        particle_map[y][x] = map_word(i, t);
        if (i > last_index)
            last_index = i;
        return i;
    }
    particle_look look_of(int i)
    {
        particle_look l;
        render_particle_look(i, parts[i].type, (int)parts[i].x, (int)parts[i].y, &l);
        return l;
    }
    // A plain element: no graphics function, no property that changes the default look.
    void make_plain(int t, uint32_t colour)
    {
        element_table[t].graphics_func = nullptr;
        element_table[t].properties = prop_solid;
        element_table[t].colour = colour;
    }

    element_props saved_table[element_count];
};

TEST_F(ParticleColourTest, CacheableGraphicsRunOncePerElement)
{
    element_table[EL_DUST].graphics_func = counting_graphics;
    element_table[EL_DUST].properties = prop_powder;
    decorations_shown = 0;
    place(0, EL_DUST, 10, 10, 1000.0f);
    place(1, EL_DUST, 11, 10, 2000.0f);
    place(2, EL_DUST, 12, 10, 3000.0f);
    render_particles(video_buffer);
    EXPECT_EQ(graphics_calls, 1);
    EXPECT_EQ(graphics_cache[EL_DUST].ready, 1);
    EXPECT_EQ(graphics_cache[EL_DUST].firea, 300);
    // Every particle shows the first one's look, whatever its own temperature.
    EXPECT_EQ(look_of(2).colr, 100);
    EXPECT_EQ(graphics_calls, 1);
    render_clear_graphics_cache();
    EXPECT_EQ(look_of(2).colr, 255); // 300 clamped
    EXPECT_EQ(graphics_calls, 2);
}

TEST_F(ParticleColourTest, LookThatDependsOnTheParticleIsAskedForEachTime)
{
    element_table[EL_DUST].graphics_func = counting_graphics;
    graphics_result = 0;
    place(0, EL_DUST, 10, 10, 1000.0f);
    place(1, EL_DUST, 11, 10, 2000.0f);
    render_particles(video_buffer);
    render_particles(video_buffer);
    EXPECT_EQ(graphics_calls, 4);
    EXPECT_EQ(graphics_cache[EL_DUST].ready, 0);
}

TEST_F(ParticleColourTest, BasicColourModeCallsNothingAndDrawsFlatElementColours)
{
    element_table[EL_DUST].graphics_func = counting_graphics;
    element_table[EL_DUST].colour = 0x123456;
    element_table[EL_WATR].properties |= prop_liquid; // default look would blur
    color_mode = colour_mode_basic;
    place(0, EL_DUST, 10, 10);
    place(1, EL_WATR, 20, 10);
    render_particles(video_buffer);
    EXPECT_EQ(graphics_calls, 0);
    EXPECT_EQ(graphics_cache[EL_DUST].ready, 0);
    EXPECT_EQ(graphics_cache[EL_WATR].ready, 0);
    particle_look l = look_of(0);
    EXPECT_EQ(l.pixel_mode, PIX_FLAT);
    EXPECT_EQ(video_buffer[10 * screen_width + 10], 0x123456u);
    EXPECT_EQ(look_of(1).pixel_mode, PIX_FLAT);
    EXPECT_EQ(video_buffer[10 * screen_width + 21], 0u); // no blur around the water
}

TEST_F(ParticleColourTest, CachedLookStillGivesItsModeInBasicColourMode)
{
    element_table[EL_DUST].graphics_func = counting_graphics;
    place(0, EL_DUST, 10, 10, 1000.0f);
    look_of(0);
    color_mode = colour_mode_basic;
    particle_look l = look_of(0);
    EXPECT_EQ(l.pixel_mode, PIX_FLAT);
    EXPECT_EQ(graphics_calls, 1);
}

TEST_F(ParticleColourTest, RenderModeFallbacks)
{
    struct {
        int asked;
        uint32_t render;
        int shown;
    } cases[] = {
        {PIX_FIRE_ADD, 0xF381, PIX_BLEND},            // "Basic": fire becomes a blend
        {PIX_BLUR, 0xF381, PIX_FLAT},                 // blur becomes a flat pixel
        {PIX_FIRE_BLEND, 0xF381, PIX_FLAT},           // via blur
        {PIX_GLOW, 0xF201, PIX_BLEND & 0xF201},       // "None" has no blend either
        {PIX_FIRE_ADD | PIX_FLAT, 0xFFF381, PIX_FIRE_ADD | PIX_FLAT},
        {PIX_GLOW | PIX_FIRE_BLEND, 0xF389, PIX_GLOW | PIX_FLAT},
    };
    for (const auto &c : cases) {
        look_pixel_mode_for_test = c.asked;
        make_plain(EL_DUST, 0);
        element_table[EL_DUST].graphics_func = look_only_graphics;
        render_clear_graphics_cache();
        render_mode = (int)c.render;
        place(0, EL_DUST, 10, 10);
        EXPECT_EQ(look_of(0).pixel_mode, c.shown) << std::hex << c.asked << " in " << c.render;
    }
}

TEST_F(ParticleColourTest, HeatColourMode)
{
    make_plain(EL_DMND, 0xCCCCCC);
    color_mode = colour_mode_heat;
    struct {
        int mode, min, max;
        float temp;
        int entry;
    } cases[] = {
        {0, 0, 9999, 9999.0f, 1023},  // last entry, bytes 3069..3071
        {0, 0, 9999, 15000.0f, 1023}, // fusion heat above the usual ceiling
        {1, 273, 15000, 15000.0f, 1023},
        {2, 273, 373, 15000.0f, 1023},
        {0, 0, 9999, 0.0f, 0},
        {0, 0, 9999, -50.0f, 0},
        {1, 300, 300, 300.0f, 0},     // empty automatic range: first colour, no division by zero
        {1, 9999, 0, 500.0f, 0},      // no particles seen: reversed range
        {1, 273, 373, 373.0f, 1023},
        {1, 273, 373, 323.0f, 512},
        {2, 273, 373, 273.0f, 0},     // manual scale uses the same bounds
    };
    for (const auto &c : cases) {
        heatmode = c.mode;
        heat_scale_min = c.min;
        heat_scale_max = c.max;
        place(0, EL_DMND, 10, 10, c.temp);
        particle_look l = look_of(0);
        int k = c.entry * 3;
        EXPECT_EQ(l.colr, heat_gradient[k]) << c.temp;
        EXPECT_EQ(l.colg, heat_gradient[k + 1]) << c.temp;
        EXPECT_EQ(l.colb, heat_gradient[k + 2]) << c.temp;
        EXPECT_EQ(l.firer, l.colr);
        EXPECT_EQ(l.cola, 255);
        EXPECT_EQ(l.firea, 255);
    }
    heatmode = 1;
    heat_scale_min = heat_scale_max = 300;
    place(0, EL_DMND, 10, 10, 300.0f);
    particle_look l = look_of(0);
    EXPECT_EQ(l.colr, 43);
    EXPECT_EQ(l.colg, 0);
    EXPECT_EQ(l.colb, 255);
    heatmode = 0;
    place(0, EL_DMND, 10, 10, 9999.0f);
    l = look_of(0);
    EXPECT_EQ(l.colr, 255);
    EXPECT_EQ(l.colg, 0);
    EXPECT_EQ(l.colb, 212);
}

TEST_F(ParticleColourTest, HeatAndLifeModesTurnFireAndGlowIntoBlur)
{
    look_pixel_mode_for_test = PIX_GLOW | PIX_FIRE_ADD | PIX_FLAT;
    make_plain(EL_DUST, 0);
    element_table[EL_DUST].graphics_func = look_only_graphics;
    place(0, EL_DUST, 10, 10);
    // "Fire" has no glow bit: the glow fell back to a blend first.
    color_mode = colour_mode_heat;
    EXPECT_EQ(look_of(0).pixel_mode, PIX_FLAT | PIX_BLEND | PIX_BLUR);
    color_mode = colour_mode_life;
    parts[0].life = 16; // sqrt: 4
    particle_look l = look_of(0);
    EXPECT_EQ(l.pixel_mode, PIX_FLAT | PIX_BLEND | PIX_BLUR);
    EXPECT_EQ(l.colr, (int)(sin(4 * 0.4) * 100 + 128));
    EXPECT_EQ(l.colg, l.colr);
}

TEST_F(ParticleColourTest, DecorationBlendsEvenAnUndecoratedParticle)
{
    make_plain(EL_DMND, 0xFF8000);
    place(0, EL_DMND, 10, 10);
    particle_look l = look_of(0);
    EXPECT_EQ(l.colr, 254);
    EXPECT_EQ(l.colg, (128 * 255) >> 8);
    parts[0].dcolour = 0xFF0000FF;
    l = look_of(0);
    EXPECT_EQ(l.colr, 0);
    EXPECT_EQ(l.colb, 254);
    decorations_shown = 0;
    EXPECT_EQ(look_of(0).colr, 255);
    decorations_shown = 1;
    color_mode = colour_mode_heat_gradient; // decorations are kept in the heat-gradient mode
    parts[0].temp = 40.0f;                   // sin(0): no shading
    EXPECT_EQ(look_of(0).colb, 254);
}

TEST_F(ParticleColourTest, AnimShowsItsFrameOnlyWithinItsOwnBuffer)
{
    make_plain(EL_ANIM, 0x000000);
    place(0, EL_ANIM, 10, 10);
    parts[0].life = 10;
    parts[0].dcolour = 0xFF00FF00;
    parts[0].frames = sim_alloc_frames(2);
    ASSERT_NE(parts[0].frames, nullptr);
    parts[0].frames[1] = (int32_t)0xFFFF0000;
    parts[0].tmp2 = 1;
    particle_look l = look_of(0);
    EXPECT_EQ(l.colr, 254);
    EXPECT_EQ(l.colg, 0);
    // A larger frame count set later does not make the old buffer longer.
    max_frames = 50;
    for (int frame : {2, 25, 49, -1}) {
        parts[0].tmp2 = frame;
        l = look_of(0);
        EXPECT_EQ(l.colr, 0) << frame;
        EXPECT_EQ(l.colg, 254) << frame; // the dcolour
    }
    sim_free_frames(parts[0].frames);
    parts[0].frames = nullptr;
}

TEST_F(ParticleColourTest, AnimDimsAsItsLifeRunsOut)
{
    make_plain(EL_ANIM, 0xFFFFFF);
    place(0, EL_ANIM, 10, 10);
    decorations_shown = 0;
    struct {
        int life, channel;
    } cases[] = {{0, 50}, {9, 255}, {5, 102}, {10, 255}, {-2147483647 - 1, 0}};
    for (const auto &c : cases) {
        parts[0].life = c.life;
        EXPECT_EQ(look_of(0).colr, c.channel) << c.life;
    }
    decorations_shown = 1;
    parts[0].life = 0;
    EXPECT_EQ(look_of(0).colr, (254 / 10) * 2); // after the decoration blend
}

TEST_F(ParticleColourTest, FindColours)
{
    make_plain(EL_WATR, 0xFFE0A0);
    make_plain(EL_LIFE, 0x00FF00);
    place(0, EL_WATR, 10, 10);
    place(1, EL_LIFE, 12, 10);
    parts[1].ctype = 3;
    decorations_shown = 0;
    selected_left = EL_WATR;
    selected_right = 0;
    selected_alt = 3 * 256 + EL_LIFE;

    find_mode = 1;
    particle_look l = look_of(0);
    EXPECT_EQ(l.colr, 255);
    EXPECT_EQ(l.colg, 0);
    EXPECT_EQ(l.colb, 0);
    EXPECT_EQ(l.firer, 255);
    EXPECT_EQ(l.cola, 255);

    selected_left = EL_DUST; // no match: dimmed
    l = look_of(0);
    EXPECT_EQ(l.colr, 25);
    EXPECT_EQ(l.colg, 22);
    EXPECT_EQ(l.colb, 16);
    EXPECT_EQ(l.firer, 65); // fire colour too dark: grey

    find_mode = 4; // the third tool matches the Life rule
    l = look_of(1);
    EXPECT_EQ(l.colr, 0);
    EXPECT_EQ(l.colg, 255);
    EXPECT_EQ(l.colb, 0);

    parts[1].ctype = 0x7FFFFFFF; // the rule number times 256 overflows no int
    l = look_of(1);
    EXPECT_EQ(l.colg, 25); // no match: dimmed

    find_mode = 8 | 1; // the alternate look turns the find colours off
    selected_left = EL_WATR;
    EXPECT_EQ(look_of(0).colr, 255);
    EXPECT_EQ(look_of(0).colg, 224);
}

TEST_F(ParticleColourTest, HeatGradientShading)
{
    make_plain(EL_DMND, 0x808080);
    decorations_shown = 0;
    color_mode = colour_mode_heat_gradient;
    struct {
        float temp;
        int delta;
    } cases[] = {{40.0f, 0}, {71.4159f, 16}, {102.8f, 0}, {134.2f, -16}};
    for (const auto &c : cases) {
        place(0, EL_DMND, 10, 10, c.temp);
        int s = (int)(128 + sin(((int)c.temp - 40) * 0.05) * 16);
        particle_look l = look_of(0);
        EXPECT_EQ(l.colr, s) << c.temp;
        EXPECT_NEAR(l.colr, 128 + c.delta, 1) << c.temp;
    }
}

TEST_F(ParticleColourTest, HotGlowReddensNearTheMeltingPoint)
{
    make_plain(EL_METL, 0x404060);
    element_table[EL_METL].properties |= prop_hot_glow;
    decorations_shown = 0;
    float high = transition_table[EL_METL].tempHighValue;
    place(0, EL_METL, 10, 10, high - 900.0f);
    EXPECT_EQ(look_of(0).colr, 0x40);
    parts[0].temp = high + 50.0f; // v = 800
    double a = 800 * 3.141592653589793 / (high + 800.0);
    particle_look l = look_of(0);
    EXPECT_EQ(l.colr, 0x40 + (int)(sin(a) * 226) > 255 ? 255 : 0x40 + (int)(sin(a) * 226));
    EXPECT_EQ(l.colg, 0x40 + (int)(sin(4.55 * a + 3.14) * 34));
}



uint32_t rgb(int r, int g, int b)
{
    return ((uint32_t)r << 16) | ((uint32_t)g << 8) | (uint32_t)b;
}

class ParticleRendererTest : public testing::Test {
protected:
    void SetUp() override
    {
        sim_reset();
        memset(fire_maps, 0, sizeof(fire_maps));
        memcpy(saved_table, element_table, sizeof(element_table));
        render_clear_graphics_cache();
        render_init_mode_lists();
        render_init_fire_alpha(1.0f);
        color_mode = 0;
        decorations_shown = 1;
        find_mode = 0;
        grid_size = 0;
        display_mode = 0;
        memset(video_buffer, 0, sizeof(video_buffer));
    }
    void TearDown() override { memcpy(element_table, saved_table, sizeof(element_table)); }

    void make_plain(int t, uint32_t colour, uint32_t props = prop_solid)
    {
        element_table[t].graphics_func = nullptr;
        element_table[t].properties = props;
        element_table[t].colour = colour;
    }
    int place(int i, int t, float x, float y)
    {
        particle *p = &parts[i];
        memset(p, 0, sizeof(*p));
        p->type = t;
        p->x = x;
        p->y = y;
        if (x + 0.5f > -1.0f && x + 0.5f < 612.0f && y + 0.5f > -1.0f && y + 0.5f < 384.0f)
            particle_map[(int)(y + 0.5f)][(int)(x + 0.5f)] = map_word(i, t);
        if (i > last_index)
            last_index = i;
        return i;
    }
    uint32_t at(int x, int y) const { return video_buffer[y * screen_width + x]; }
    element_props saved_table[element_count];
};

TEST_F(ParticleRendererTest, SharedLooksGiveTheFullColourStepsResult)
{
    // Cached elements drawn by the loop take the per-element road; each pixel
    // must be what the whole colour step gives for that particle.
    make_plain(EL_DMND, 0xFFE0A0);
    make_plain(EL_METL, 0x404060, prop_solid | prop_hot_glow);
    make_plain(EL_STNE, 0x808080, prop_solid);
    element_table[EL_STNE].graphics_func = [](particle *, int, int, int *pm, int *, int *r, int *g,
                                              int *b, int *, int *, int *, int *) {
        *pm = PIX_FLAT;
        *r = 300; // out of range: clamped after the decoration, as the full step does
        *g = -20;
        *b = 128;
        return 1;
    };
    srand(7);
    const int kinds[3] = {EL_DMND, EL_METL, EL_STNE};
    float high = transition_table[EL_METL].tempHighValue;
    int n = 0;
    for (int y = 10; y < 30; y++) {
        for (int x = 10; x < 40; x++, n++) {
            int t = kinds[n % 3];
            place(n, t, (float)x, (float)y);
            parts[n].temp = high - 900.0f + (float)(rand() % 1000);
            parts[n].dcolour = rand() % 3 ? ((uint32_t)rand() << 8) ^ (uint32_t)rand() : 0;
        }
    }
    for (int shown = 0; shown <= 1; shown++) {
        decorations_shown = shown;
        render_clear_graphics_cache();
        render_particles(video_buffer);
        for (int i = 0; i < n; i++) {
            particle_look l;
            int x = (int)parts[i].x, y = (int)parts[i].y;
            render_particle_look(i, parts[i].type, x, y, &l);
            ASSERT_EQ(l.pixel_mode, PIX_FLAT);
            EXPECT_EQ(at(x, y), rgb(l.colr, l.colg, l.colb)) << "particle " << i << " decorations " << shown;
        }
    }
}

// Looks that depend on the particle, as a graphics function gives them:
// within range, out of range both ways, fire that feeds the maps, effects.
int per_particle_graphics(particle *p, int, int, int *pm, int *cola, int *r, int *g, int *b, int *fa,
                          int *fr, int *fg, int *fb)
{
    switch (p->tmp % 5) {
    case 0: // colour from the particle, in range
        *r = p->life & 0xFF;
        break;
    case 1: // beyond 0..255: bounded, then clamped at the end
        *r = 300 + p->life;
        *g = -40;
        *cola = 2000000;
        break;
    case 2: // fire, blended into the maps
        *pm = PIX_FLAT | PIX_FIRE_BLEND;
        *fa = 120;
        *fr = p->life & 0xFF;
        *fg = 90;
        *fb = 20;
        break;
    case 3: // an effect drawn over the pixel
        *pm = PIX_BLEND | PIX_GLOW;
        *cola = 180;
        break;
    default: // out-of-range fire
        *pm = PIX_FIRE_ADD;
        *fa = 400;
        *fr = -3;
        break;
    }
    return 0;
}

// A kept look with effects and fire that the decoration also colours.
int kept_effect_graphics(particle *, int, int, int *pm, int *, int *r, int *, int *, int *fa, int *fr,
                         int *fg, int *fb)
{
    *pm = PIX_FLAT | PIX_BLUR | PIX_FIRE_ADD | PIX_DECO_FIRE;
    *r = 250;
    *fa = 200;
    *fr = 240;
    *fg = 60;
    *fb = 10;
    return 1;
}

TEST_F(ParticleRendererTest, PerParticleAndEffectLooksGiveTheFullColourStepsResult)
{
    // Elements whose graphics function is asked for every particle, and
    // kept looks with effects, take roads of their own in the plain colour
    // mode; the picture and the fire maps must be those of the whole colour
    // step and the drawing, particle by particle in index order.
    const int kinds[3] = {EL_METL, EL_STNE, EL_DMND};
    make_plain(EL_METL, 0x404060, prop_solid | prop_hot_glow);
    make_plain(EL_STNE, 0x808080, prop_solid);
    make_plain(EL_DMND, 0x2060A0, prop_solid);
    element_table[EL_METL].graphics_func = per_particle_graphics;
    element_table[EL_STNE].graphics_func = per_particle_graphics;
    element_table[EL_DMND].graphics_func = kept_effect_graphics;
    float high = transition_table[EL_METL].tempHighValue;
    srand(11);
    int n = 0;
    for (int y = 20; y < 50; y += 2) {
        for (int x = 20; x < 80; x += 2, n++) {
            place(n, kinds[n % 3], (float)x, (float)y);
            parts[n].tmp = rand();
            parts[n].life = rand() % 600;
            parts[n].temp = high - 900.0f + (float)(rand() % 1000);
            parts[n].dcolour = rand() % 3 ? ((uint32_t)rand() << 8) ^ (uint32_t)rand() : 0;
        }
    }
    static uint32_t want[sizeof(video_buffer) / sizeof(video_buffer[0])];
    static uint8_t want_fire[sizeof(fire_maps)];
    const int modes[2] = {render_mode, PIX_FLAT | PIX_BLEND | PIX_FIRE_ADD};
    for (int mode : modes) {
        for (int shown = 0; shown <= 1; shown++) {
            render_mode = mode;
            decorations_shown = shown;
            render_clear_graphics_cache();
            memset(video_buffer, 0, sizeof(video_buffer));
            memset(fire_maps, 0, sizeof(fire_maps));
            for (int i = 0; i < n; i++) {
                particle_look l;
                int x = (int)parts[i].x, y = (int)parts[i].y;
                render_particle_look(i, parts[i].type, x, y, &l);
                if (l.pixel_mode == PIX_FLAT && !l.firea)
                    video_buffer[y * screen_width + x] = rgb(l.colr, l.colg, l.colb);
                else
                    render_draw_particle(video_buffer, i, parts[i].type, x, y, &l);
            }
            memcpy(want, video_buffer, sizeof(want));
            memcpy(want_fire, fire_maps, sizeof(want_fire));
            memset(video_buffer, 0, sizeof(video_buffer));
            memset(fire_maps, 0, sizeof(fire_maps));
            render_clear_graphics_cache();
            render_particles(video_buffer);
            EXPECT_EQ(memcmp(want, video_buffer, sizeof(want)), 0) << "mode " << mode << " decorations " << shown;
            EXPECT_EQ(memcmp(want_fire, fire_maps, sizeof(want_fire)), 0) << "mode " << mode << " decorations " << shown;
        }
    }
    render_init_mode_lists();
}

TEST_F(ParticleRendererTest, DrawsOnlyLiveParticlesInsideTheArea)
{
    make_plain(EL_DMND, 0xFFFFFF);
    decorations_shown = 0;
    place(0, EL_DMND, 10.0f, 10.0f);
    place(1, EL_DMND, -0.7f, 20.0f);   // rounds toward zero onto column 0
    place(2, EL_DMND, -1.6f, 30.0f);   // (int)(-1.1) is -1: outside
    place(3, EL_DMND, 611.4f, 383.4f);
    place(4, EL_DMND, 611.6f, 40.0f);  // outside
    place(5, EL_DMND, 1e30f, 50.0f);   // far outside: no conversion overflow
    place(6, EL_DMND, 0.0f / 0.0f, 60.0f);
    place(8, EL_DMND, 70.0f, 70.0f);
    parts[7].type = 0;                  // free slot between
    parts[8].type = 200;                // corrupt id: skipped
    render_particles(video_buffer);
    EXPECT_EQ(at(10, 10), 0xFFFFFFu);
    EXPECT_EQ(at(0, 20), 0xFFFFFFu);
    EXPECT_EQ(at(0, 30), 0u);
    EXPECT_EQ(at(611, 383), 0xFFFFFFu);
    EXPECT_EQ(at(612, 40), 0u);
    EXPECT_EQ(at(70, 70), 0u);

    memset(video_buffer, 0, sizeof(video_buffer));
    last_index = -1;
    render_particles(video_buffer);
    EXPECT_EQ(at(10, 10), 0u);
}

TEST_F(ParticleRendererTest, EnergyParticlesHideWhatLiesUnderThem)
{
    make_plain(EL_DMND, 0x0000FF);
    make_plain(EL_STKM, 0x00FF00);
    decorations_shown = 0;
    place(0, EL_DMND, 10.0f, 10.0f);
    place(1, EL_STKM, 20.0f, 10.0f);
    sim_put_energy(10, 10, map_word(5, EL_PHOT));
    sim_put_energy(20, 10, map_word(5, EL_PHOT));
    render_particles(video_buffer);
    EXPECT_EQ(at(10, 10), 0u);
    EXPECT_EQ(at(20, 10), 0x00FF00u);
}

TEST_F(ParticleRendererTest, PinvIsHiddenByTheParticleDrawnOverIt)
{
    make_plain(EL_PINV, 0xFF0000);
    make_plain(EL_DMND, 0x00FF00);
    decorations_shown = 0;
    place(3, EL_PINV, 10.0f, 10.0f);
    place(5, EL_DMND, 10.0f, 10.0f); // drawn over it, with a higher index
    particle_map[10][10] = map_word(3, EL_PINV);
    render_particles(video_buffer);
    EXPECT_EQ(parts[3].tmp2, (5 << 8) | EL_DMND);
    EXPECT_EQ(at(10, 10), 0x00FF00u);
    // Next frame the PINV sees a mark from a higher index and is drawn.
    parts[3].tmp2 = (5 << 8) | EL_DMND;
    place(1, EL_DMND, 10.0f, 10.0f);
    particle_map[10][10] = map_word(3, EL_PINV);
    memset(video_buffer, 0, sizeof(video_buffer));
    parts[3].tmp2 = (1 << 8) | EL_DMND; // marked by a lower index: skipped
    render_particles(video_buffer);
    EXPECT_EQ(at(10, 10), 0x00FF00u);
}

// A small scene of plain elements whose looks come from the default graphics:
// a solid, a liquid, a gas and a radioactive solid, drawn on black.
struct scene_check {
    int x, y;
    uint32_t colour;
};

int blend(int c, int old, int a)
{
    return a == 255 ? c : (c * a + old * (255 - a)) >> 8;
}

int add(int c, int old, int a)
{
    int v = (old * 255 + c * a) >> 8;
    return v > 255 ? 255 : v;
}

uint32_t grey(int v)
{
    return rgb(v, v, v);
}

class RendererScreenshotTest : public ParticleRendererTest {
protected:
    void SetUp() override
    {
        ParticleRendererTest::SetUp();
        if (!xvfb.start())
            GTEST_SKIP() << "no Xvfb";
        window_scale = 1;
        ASSERT_EQ(gfx_open_window(), 1);
        ASSERT_TRUE(clipboard_selection.ready);
        display = XOpenDisplay(xvfb.name().c_str());
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
        SDL_Quit();
        xvfb.stop();
        ParticleRendererTest::TearDown();
    }
    void build_scene()
    {
        make_plain(EL_DMND, 0xFFE0A0);
        make_plain(EL_WATR, 0x2030F0, prop_liquid);
        make_plain(EL_GAS, 0xC0C0C0, prop_gas);
        make_plain(EL_URAN, 0x40FF40, prop_solid | prop_radioactive);
        place(0, EL_DMND, 100, 100);
        place(1, EL_WATR, 200, 100);
        place(2, EL_GAS, 300, 100);
        place(3, EL_URAN, 400, 100);
    }
    // Draws the scene as the frame passes do and shows it in the window.
    void show(uint32_t mode)
    {
        const int32_t list[1] = {(int32_t)mode};
        render_set_mode_list(&render_mode_list, list, 1);
        render_update_modes();
        render_clear_graphics_cache();
        memset(fire_maps, 0, sizeof(fire_maps));
        memset(video_buffer, 0, sizeof(video_buffer));
        render_particles(video_buffer);
        if (render_mode & 0xFF0000)
            render_fire(video_buffer);
        gfx_blit_screen(0, 0, screen_width, screen_height, video_buffer, screen_width);
    }
    // Reads the window back from the X server and keeps a picture of it.
    void grab(const char *name)
    {
        Window w = clipboard_selection.info.info.x11.window;
        XSync(display, False);
        XImage *img = XGetImage(display, w, 0, 0, screen_width, screen_height, AllPlanes, ZPixmap);
        ASSERT_NE(img, nullptr);
        shot.assign(screen_words, 0);
        for (int y = 0; y < screen_height; y++)
            for (int x = 0; x < screen_width; x++)
                shot[y * screen_width + x] = (uint32_t)XGetPixel(img, x, y) & 0xFFFFFF;
        XDestroyImage(img);
        std::string path = std::string(GROVIX_BINARY_DIR) + "/screenshot_" + name + ".ppm";
        if (FILE *f = fopen(path.c_str(), "wb")) {
            fprintf(f, "P6\n%d %d\n255\n", screen_width, screen_height);
            for (uint32_t p : shot) {
                unsigned char px[3] = {(unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p};
                fwrite(px, 1, 3, f);
            }
            fclose(f);
        }
    }
    void expect_pixels(const char *mode, const std::vector<scene_check> &checks)
    {
        for (const auto &c : checks)
            EXPECT_EQ(shot[c.y * screen_width + c.x], c.colour)
                << mode << " at (" << c.x << ", " << c.y << ")";
    }
    xvfb_display xvfb;
    Display *display = nullptr;
    std::vector<uint32_t> shot;
};

TEST_F(RendererScreenshotTest, SceneInFireBasicBlurAndGlowModes)
{
    build_scene();
    // Undecorated colours pass the decoration blend: c becomes (c * 255) >> 8.
    const int dr = 254, dg = 223, db = 159;             // 0xFFE0A0
    const int wr = 31, wg = 47, wb = 239;               // 0x2030F0
    const int gas = 191;                                // 0xC0C0C0
    const int ur = 63, ug = 254;                        // 0x40FF40

    // "Fire", the start-up list: the liquid is flat, the gas only lights the
    // fire layer (fire colour 96 decorated to 95, blended at 125 / 2 into an
    // empty cell: 23, stamped at weight 193: 17), the glow falls back to a blend.
    show(0xFFF381);
    grab("fire");
    int cell = (95 * 62) >> 8;
    expect_pixels("Fire", {
        {100, 100, rgb(dr, dg, db)},
        {101, 100, 0},
        {200, 100, rgb(wr, wg, wb)},
        {201, 100, 0},
        {300, 100, grey(add(cell, 0, fire_alpha[4][4]))},
        {301, 101, grey((cell * 193) >> 8)},
        {400, 100, rgb(ur, ug, ur)},
        {401, 100, 0},
    });

    // "Basic": no fire layer; fire and blur fall back to flat pixels.
    show(0xF381);
    grab("basic");
    expect_pixels("Basic", {
        {100, 100, rgb(dr, dg, db)},
        {200, 100, rgb(wr, wg, wb)},
        {201, 100, 0},
        {300, 100, grey(gas)},
        {301, 101, 0},
        {400, 100, rgb(ur, ug, ur)},
    });

    // "Blur": the liquid is flat with a soft disc, the gas a disc alone.
    show(0xF385);
    grab("blur");
    auto disc_centre = [](int c) { return blend(c, c, 30); };
    auto disc_near = [](int c) { return blend(c, blend(c, 0, 30), 20); };
    expect_pixels("Blur", {
        {200, 100, rgb(disc_centre(wr), disc_centre(wg), disc_centre(wb))},
        {201, 100, rgb(disc_near(wr), disc_near(wg), disc_near(wb))},
        {200, 103, rgb(blend(wr, 0, 20), blend(wg, 0, 20), blend(wb, 0, 20))},
        {300, 100, grey(blend(gas, 0, 30))},
        {301, 101, grey(blend(gas, blend(gas, 0, 20), 10))},
        {400, 100, rgb(ur, ug, ur)},
    });

    // "Glow": the radioactive solid glows; its neighbours get 96 then the halo's 5.
    show(0xF389);
    grab("glow");
    expect_pixels("Glow", {
        {100, 100, rgb(dr, dg, db)},
        {400, 100, rgb(add(ur, ur, 192), add(ug, ug, 192), add(ur, ur, 192))},
        {401, 100, rgb(add(ur, add(ur, 0, 96), 5), add(ug, add(ug, 0, 96), 5), add(ur, add(ur, 0, 96), 5))},
        {404, 103, rgb(add(ur, 0, 5), add(ug, 0, 5), add(ur, 0, 5))},
        {406, 100, 0},
    });
}

} // namespace
