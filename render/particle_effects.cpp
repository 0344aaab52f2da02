// Particle drawing effects.
//
// The glow, blur, spark and flare loops write the picture words directly
// with the blend and add combinations of the primitives; each write is
// clipped to the 629 x 424 frame. Only sparks and flares call util_rand(), once
// per particle and frame, so they flicker.
#include "render/particle_effects.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "app/app_state.h"
#include "base/util_random.h"
#include "elements/stickman.h"
#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/primitives.h"
#include "render/render_modes.h"
#include "render/render_state.h"
#include "sim/drawing.h"
#include "sim/element_table.h"

// Turns one particle's finished look into words of the frame buffer and values in the fire maps.
// render_draw_particle is the entry: it draws the SOAP bond, the stick figure and the flat pixel,
// hands the remaining pixel_mode bits to fx_draw_effects and feeds the fire maps last. The order
// shows in the picture, because blends and adds mix with whatever the earlier steps left in the
// buffer. The particle is only read, and a figure's colour changes in a local copy of the look.
// render_draw_grid stands apart and runs before the particles, so they lie on top of it.
static inline int fx_in_frame(int x, int y)
{
    // The cast turns a negative coordinate into a huge unsigned value, so one comparison per axis
    // rejects both sides.
    return (unsigned)x < (unsigned)screen_width && (unsigned)y < (unsigned)screen_height;
}

static inline uint32_t fx_pack(int r, int g, int b)
{
    return ((uint32_t)r << 16) | ((uint32_t)g << 8) | (uint32_t)b;
}

// Blend: alpha 255 writes, any other alpha mixes (alpha 0 darkens by one).
static inline void fx_blend(uint32_t *buf, int x, int y, int r, int g, int b, int a)
{
    if (!fx_in_frame(x, y))
        return;
    uint32_t *p = &buf[y * screen_width + x];
    if (a == 255) {
        *p = fx_pack(r, g, b);
        return;
    }
    // The weights add up to 255 only for alphas 0..255; a larger one would wrap ia, so callers
    // pass clamped values.
    uint32_t old = *p, ua = (uint32_t)a, ia = 255u - ua;
    uint32_t nr = ((uint32_t)r * ua + ((old >> 16) & 0xFF) * ia) >> 8;
    uint32_t ng = ((uint32_t)g * ua + ((old >> 8) & 0xFF) * ia) >> 8;
    uint32_t nb = ((uint32_t)b * ua + (old & 0xFF) * ia) >> 8;
    *p = (nr << 16) | (ng << 8) | nb;
}

// Beyond this alpha every lit channel saturates whatever it held, so larger
// alphas are cut here to keep the products inside 32 bits.
static const int fx_add_alpha_max = 255 * 256;

// Add: min(255, (old * 255 + c * a) >> 8); alphas above 255 saturate sooner.
static inline void fx_add(uint32_t *buf, int x, int y, int r, int g, int b, int a)
{
    if (!fx_in_frame(x, y))
        return;
    if (a > fx_add_alpha_max)
        a = fx_add_alpha_max;
    uint32_t *p = &buf[y * screen_width + x];
    uint32_t old = *p, ua = (uint32_t)a;
    // Example: old 100, colour 200, alpha 128 gives (25500 + 25600) >> 8 = 199. With alpha 0 a lit
    // channel still loses one, 100 becoming 99.
    uint32_t nr = (((old >> 16) & 0xFF) * 255u + (uint32_t)r * ua) >> 8;
    uint32_t ng = (((old >> 8) & 0xFF) * 255u + (uint32_t)g * ua) >> 8;
    uint32_t nb = ((old & 0xFF) * 255u + (uint32_t)b * ua) >> 8;
    *p = ((nr > 255 ? 255 : nr) << 16) | ((ng > 255 ? 255 : ng) << 8) | (nb > 255 ? 255 : nb);
}

// Pixel of a float position, kept within a span that bounds line lengths:
// NaN gives 0, values far outside the frame are pulled to its margin.
static inline int fx_round_position(float v)
{
    float w = v + 0.5f;
    // Only NaN differs from itself. It has to be caught here, since it would pass both range tests
    // and reach the int conversion.
    if (!(w == w))
        return 0;
    if (w < -1024.0f)
        return -1024;
    if (w > 2048.0f)
        return 2048;
    return (int)w;
}

void render_draw_grid(uint32_t *buf, int n)
{
    // A step of zero would make the remainders below divide by zero.
    if (n <= 0)
        return;
    int step = 4 * n;
    for (int y = 0; y < grid_height; y++) {
        int row_line = y % step == 0;
        for (int x = 0; x < grid_width; x++) {
            if (row_line)
                fx_blend(buf, x, y, 100, 100, 100, 80);
            // Not an else: a crossing takes both blends. Over black the first gives 31 and the
            // second 52.
            if (x % step == 0)
                fx_blend(buf, x, y, 100, 100, 100, 80);
        }
    }
}

static void fx_soap_bond(uint32_t *buf, const particle *p, int nx, int ny, const particle_look *l)
{
    // tmp is used as the index of the bonded particle, so it is checked before parts is read.
    if (p->tmp < 0 || p->tmp >= max_parts)
        return;
    const particle *q = &parts[p->tmp];
    gfx_draw_line(buf, nx, ny, fx_round_position(q->x), fx_round_position(q->y), l->colr, l->colg,
                  l->colb);
}

static stickman_record *fx_figure_record(int t, const particle *p)
{
    if (t == EL_STKM)
        return &stkm_figure;
    if (t == EL_STK2)
        return &stk2_figure;
    // Fighters share an array and keep their slot in the low byte of tmp. A slot past max_fighters
    // gives NULL, and the caller then draws nothing for that particle.
    if (t == EL_FIGH) {
        int k = p->tmp & 0xFF;
        return k < max_fighters ? &figh_figures[k] : NULL;
    }
    return NULL;
}

static void fx_figure_life_label(uint32_t *buf, const particle *p, int nx, int ny)
{
    // The label appears only while the cursor is within two pixels of the head centre on both
    // axes.
    if (mouse_sim_x < nx - 2 || mouse_sim_x > nx + 2 || mouse_sim_y < ny - 2 || mouse_sim_y > ny + 2)
        return;
    char text[16];
    snprintf(text, sizeof(text), "%3d", p->life);
    // "%3d" pads short numbers with blanks on the left, so these start further left: 12 pixels for
    // one digit, 10 for two, 8 from 100 up.
    int x = mouse_sim_x - (p->life >= 100 ? 8 : (p->life >= 10 ? 10 : 12));
    gfx_draw_text(buf, x, mouse_sim_y - 12, text, 255, 255, 255, 255);
}

// Truncated toward zero, within the span fx_round_position allows.
static inline int fx_leg_coord(float v)
{
    if (!(v == v))
        return 0;
    if (v < -1024.0f)
        return -1024;
    if (v > 2048.0f)
        return 2048;
    return (int)v;
}

// Head and legs; the head colour becomes the particle's colour for the rest
// of its drawing unless the heat or find colours are shown.
static void fx_figure(uint32_t *buf, int t, const stickman_record *fig, int nx, int ny, particle_look *l)
{
    // The legs start with the look's own colour and keep it in heat or find mode, so the whole
    // figure then has one colour.
    int lr = l->colr, lg = l->colg, lb = l->colb;
    if (color_mode != colour_mode_heat && !(find_mode & ~0x8)) {
        // The head takes the colour of the element the figure holds; an invalid element falls back
        // to light blue.
        if (elem_valid(fig->elem)) {
            uint32_t c = element_table[fig->elem].colour;
            l->colr = (int)((c >> 16) & 0xFF);
            l->colg = (int)((c >> 8) & 0xFF);
            l->colb = (int)(c & 0xFF);
        } else {
            l->colr = 128;
            l->colg = 128;
            l->colb = 255;
        }
        if (t == EL_STK2) {
            lr = 100;
            lg = 100;
            lb = 255;
        } else {
            lr = lg = lb = 255;
        }
    }
    int r = l->colr, g = l->colg, b = l->colb;
    // A fighter's head is a diamond, the other figures have a square outline; both reach two
    // pixels from the centre.
    if (t == EL_FIGH) {
        gfx_draw_line(buf, nx, ny + 2, nx + 2, ny, r, g, b);
        gfx_draw_line(buf, nx + 2, ny, nx, ny - 2, r, g, b);
        gfx_draw_line(buf, nx, ny - 2, nx - 2, ny, r, g, b);
        gfx_draw_line(buf, nx - 2, ny, nx, ny + 2, r, g, b);
    } else {
        gfx_draw_line(buf, nx - 2, ny + 2, nx + 2, ny + 2, r, g, b);
        gfx_draw_line(buf, nx - 2, ny - 2, nx + 2, ny - 2, r, g, b);
        gfx_draw_line(buf, nx - 2, ny - 2, nx - 2, ny + 2, r, g, b);
        gfx_draw_line(buf, nx + 2, ny - 2, nx + 2, ny + 2, r, g, b);
    }
    // Each leg uses two points of the array, four floats apart: the joint at 0 and 8, the foot at
    // 4 and 12. Both legs hang from the row just below the head.
    const float *legs = fig->legs;
    int k1x = fx_leg_coord(legs[0]), k1y = fx_leg_coord(legs[1]);
    int f1x = fx_leg_coord(legs[4]), f1y = fx_leg_coord(legs[5]);
    int k2x = fx_leg_coord(legs[8]), k2y = fx_leg_coord(legs[9]);
    int f2x = fx_leg_coord(legs[12]), f2y = fx_leg_coord(legs[13]);
    gfx_draw_line(buf, nx, ny + 3, k1x, k1y, lr, lg, lb);
    gfx_draw_line(buf, k1x, k1y, f1x, f1y, lr, lg, lb);
    gfx_draw_line(buf, nx, ny + 3, k2x, k2y, lr, lg, lb);
    gfx_draw_line(buf, k2x, k2y, f2x, f2y, lr, lg, lb);
}

static void fx_blob(uint32_t *buf, int nx, int ny, int r, int g, int b)
{
    // Written without a clip test, so the centre must lie inside the frame; the neighbours may
    // fall outside and go through fx_blend.
    buf[ny * screen_width + nx] = fx_pack(r, g, b);
    fx_blend(buf, nx + 1, ny, r, g, b, 223);
    fx_blend(buf, nx - 1, ny, r, g, b, 223);
    fx_blend(buf, nx, ny + 1, r, g, b, 223);
    fx_blend(buf, nx, ny - 1, r, g, b, 223);
    fx_blend(buf, nx + 1, ny - 1, r, g, b, 112);
    fx_blend(buf, nx - 1, ny - 1, r, g, b, 112);
    fx_blend(buf, nx + 1, ny + 1, r, g, b, 112);
    fx_blend(buf, nx - 1, ny + 1, r, g, b, 112);
}

static void fx_glow(uint32_t *buf, int nx, int ny, int r, int g, int b, int a)
{
    // Alpha 255 gives 192 for the centre, 96 for the four neighbours and 5 for the halo. Below 51
    // the halo alpha is 0, and its adds then take one from lit channels.
    int centre = a * 192 / 255, near = a * 96 / 255, halo = a / 51;
    fx_add(buf, nx, ny, r, g, b, centre);
    fx_add(buf, nx + 1, ny, r, g, b, near);
    fx_add(buf, nx - 1, ny, r, g, b, near);
    fx_add(buf, nx, ny + 1, r, g, b, near);
    fx_add(buf, nx, ny - 1, r, g, b, near);
    for (int dx = -5; dx <= 5; dx++) {
        for (int dy = -5; dy <= 5; dy++) {
            // Cuts the corners off the 11 x 11 square. The four direct neighbours are inside, so
            // they get the halo on top of their own add.
            if ((dx || dy) && abs(dx) + abs(dy) <= 7)
                fx_add(buf, nx + dx, ny + dy, r, g, b, halo);
        }
    }
}

static void fx_blur(uint32_t *buf, int nx, int ny, int r, int g, int b)
{
    for (int dx = -3; dx <= 3; dx++) {
        for (int dy = -3; dy <= 3; dy++) {
            // The tests overlap on purpose of the sum: distance 0 blends with 30, distance 1 with
            // 30 then 20, distance 2 with 20 then 10, distance 3 with 20, and further pixels stay
            // untouched.
            int s = abs(dx) + abs(dy);
            if (s < 2)
                fx_blend(buf, nx + dx, ny + dy, r, g, b, 30);
            if (s >= 1 && s <= 3)
                fx_blend(buf, nx + dx, ny + dy, r, g, b, 20);
            if (s == 2)
                fx_blend(buf, nx + dx, ny + dy, r, g, b, 10);
        }
    }
}

// The four points at distance k along the axes (k = 0 adds four times).
static inline void fx_add_cross(uint32_t *buf, int nx, int ny, int k, int r, int g, int b, int a)
{
    fx_add(buf, nx + k, ny, r, g, b, a);
    fx_add(buf, nx - k, ny, r, g, b, a);
    fx_add(buf, nx, ny + k, r, g, b, a);
    fx_add(buf, nx, ny - k, r, g, b, a);
}

// Alpha of a decaying float; within fx_add's cut, so no conversion overflows.
static inline int fx_alpha_of(float f)
{
    return f >= (float)fx_add_alpha_max ? fx_add_alpha_max : (int)f;
}

static void fx_spark(uint32_t *buf, const particle *p, int nx, int ny, int r, int g, int b)
{
    // In float from the start: life * 4 would overflow int for a huge life.
    float f = (float)p->life * 4.0f + (float)(util_rand() % 20);
    // Each step outward keeps two thirds of the strength. Life 10 with a random part of 0 starts
    // at 40 and ends after k = 10; a strongly negative life draws nothing.
    for (int k = 0; f > 0.5f; k++) {
        fx_add_cross(buf, nx, ny, k, r, g, b, fx_alpha_of(f));
        f *= 0.6666667f;
    }
}

static inline int fx_flare_alpha(float f)
{
    // The cap comes before the conversion, so a huge or infinite strength never reaches the int
    // cast.
    return f > 255.0f ? 255 : (int)f;
}

static void fx_flare(uint32_t *buf, const particle *p, int nx, int ny, int r, int g, int b, float decay)
{
    // Strength grows with speed. With vx 3, vy 0 and a random part of 5, f is 56, giving alphas
    // 224 at the centre, 112 at the sides and 56 at the corners.
    float f = (float)(util_rand() % 20) + fabsf(p->vx) * 17.0f + fabsf(p->vy) * 17.0f;
    if (!(f >= 0.0f))
        f = 0.0f; // NaN velocity: nothing to show
    fx_blend(buf, nx, ny, r, g, b, fx_flare_alpha(4.0f * f));
    int side = fx_flare_alpha(2.0f * f), corner = fx_flare_alpha(f);
    fx_blend(buf, nx + 1, ny, r, g, b, side);
    fx_blend(buf, nx - 1, ny, r, g, b, side);
    fx_blend(buf, nx, ny + 1, r, g, b, side);
    fx_blend(buf, nx, ny - 1, r, g, b, side);
    fx_blend(buf, nx + 1, ny - 1, r, g, b, corner);
    fx_blend(buf, nx - 1, ny - 1, r, g, b, corner);
    fx_blend(buf, nx + 1, ny + 1, r, g, b, corner);
    fx_blend(buf, nx - 1, ny + 1, r, g, b, corner);
    // The cap also ends the loop: an infinite f would never decay. From 255 the arms run 35 pixels
    // at decay 0.8333333 and roughly 627 at 0.990099.
    float gv = f > 255.0f ? 255.0f : f;
    for (int k = 1; gv > 0.5f; k++) {
        fx_add_cross(buf, nx, ny, k, r, g, b, (int)gv);
        gv *= decay;
    }
}

static void fx_portal(uint32_t *buf, const particle *p, int nx, int ny, int r, int g, int b, int skip1,
                      int skip2)
{
    int radius[4], angle[4];
    // life and ctype hold the packed state of four orbiting points, unpacked here into a radius
    // and an angle for each.
    sim_unpack_colours((uint32_t)p->life, (uint32_t)p->ctype, radius, angle);
    for (int j = 0; j < 4; j++) {
        // Radii are in sixteenths of a pixel: radius 160 at angle 0 lands 10 pixels to the right
        // with alpha 95, so points brighten as they near the centre.
        double d = radius[j] * 0.0625;
        double w = angle[j] * 0.024609141870553557;
        int px = nx + (int)(cos(w) * d);
        int py = ny + (int)(sin(w) * d);
        // Keeps the particle_map lookup below inside the simulation area.
        if (px < 1 || px > grid_width - 1 || py < 1 || py > grid_height - 1)
            continue;
        int e = map_elem(particle_map[py][px]);
        if (e == skip1 || e == skip2)
            continue;
        fx_add(buf, px, py, r, g, b, 255 - radius[j]);
    }
}

static void fx_debug_links(uint32_t *buf, const particle *p, int t, int nx, int ny)
{
    // The scan over all particles runs only for the one exactly under the cursor.
    if (!debug_mode || mouse_sim_x != nx || mouse_sim_y != ny)
        return;
    // A portal links to the opposite kinds with the same tmp; any other element links to its own
    // type.
    int a = t, b = t;
    if (t == EL_PRTI || t == EL_PPTI) {
        a = EL_PRTO;
        b = EL_PPTO;
    } else if (t == EL_PRTO || t == EL_PPTO) {
        a = EL_PRTI;
        b = EL_PPTI;
    }
    for (int k = 0; k < max_parts; k++) {
        const particle *q = &parts[k];
        if ((q->type == a || q->type == b) && q->tmp == p->tmp)
            gfx_xor_line(mouse_sim_x, mouse_sim_y, fx_round_position(q->x), fx_round_position(q->y), buf);
    }
}

static void fx_feed_fire(int pixel_mode, int nx, int ny, const particle_look *l)
{
    int fa = l->firea;
    if (!fa)
        return;
    // One fire map cell covers 4 x 4 pixels.
    int cy = ny >> 2, cx = nx >> 2;
    const int fire[3] = {l->firer, l->fireg, l->fireb};
    if (pixel_mode & PIX_FIRE_BLEND) {
        // This halving carries over into the add step. With both bits, fire 200, alpha 255 and a
        // cell at 40, the blend uses 127 and gives 119, then the add uses 15 and gives 130.
        fa /= 2;
        for (int ch = 0; ch < 3; ch++) {
            uint8_t *m = &fire_maps[ch][cy][cx];
            *m = (uint8_t)((fire[ch] * fa + *m * (255 - fa)) >> 8);
        }
        // An alpha of 1 halves to 0: the blend has still faded the cell slightly, but nothing is
        // left to add.
        if (!fa)
            return;
    }
    if (pixel_mode & PIX_FIRE_ADD) {
        fa /= 8;
        for (int ch = 0; ch < 3; ch++) {
            uint8_t *m = &fire_maps[ch][cy][cx];
            int v = *m + ((fire[ch] * fa) >> 8);
            *m = (uint8_t)(v > 255 ? 255 : v);
        }
    }
}

// The effects after the flat pixel, in their fixed order.
static void fx_draw_effects(uint32_t *buf, const particle *p, int t, int nx, int ny, int pm,
                            const particle_look *l)
{
    int r = l->colr, g = l->colg, b = l->colb, a = l->cola;
    if (pm & PIX_BLEND)
        fx_blend(buf, nx, ny, r, g, b, a);
    if (pm & PIX_ADD)
        fx_add(buf, nx, ny, r, g, b, a);
    // Blobs depend on the display mode, not on the particle's own bits, so they apply to every
    // particle that gets here.
    if (display_mode & DISP_BLOB)
        fx_blob(buf, nx, ny, r, g, b);
    if (pm & PIX_GLOW)
        fx_glow(buf, nx, ny, r, g, b, a);
    if (pm & PIX_BLUR)
        fx_blur(buf, nx, ny, r, g, b);
    if (pm & PIX_SPARK)
        fx_spark(buf, p, nx, ny, r, g, b);
    if (pm & PIX_FLARE)
        fx_flare(buf, p, nx, ny, r, g, b, 0.8333333f);
    if (pm & PIX_FLARE_LARGE)
        fx_flare(buf, p, nx, ny, r, g, b, 0.990099f);
    // The skipped types are the portal's own kinds, so its points do not paint over neighbouring
    // portals of the same direction.
    if (pm & PIX_PORTAL_IN)
        fx_portal(buf, p, nx, ny, r, g, b, EL_PRTI, EL_PPTI);
    if (pm & PIX_PORTAL_OUT)
        fx_portal(buf, p, nx, ny, r, g, b, EL_PRTO, EL_PPTO);
    if (pm & PIX_DEBUG_LINKS)
        fx_debug_links(buf, p, t, nx, ny);
}

// Must list each pixel_mode bit that fx_draw_effects tests; one left out would have no effect when
// set alone.
static const int fx_effect_bits = PIX_BLEND | PIX_ADD | PIX_GLOW | PIX_BLUR | PIX_SPARK | PIX_FLARE |
                                  PIX_FLARE_LARGE | PIX_PORTAL_IN | PIX_PORTAL_OUT | PIX_DEBUG_LINKS;

// The caller must pass a position inside the simulation area, because the flat pixel and the fire
// cell are written without a test. render_particles writes lone flat pixels itself, except for
// SOAP, whose bonds are drawn here.
void render_draw_particle(uint32_t *buf, int i, int t, int nx, int ny, const particle_look *look)
{
    const particle *p = &parts[i];
    int pm = look->pixel_mode;
    if (t == EL_SOAP && (p->ctype & 7) == 7)
        fx_soap_bond(buf, p, nx, ny, look);
    // Declared outside the block because look points to it until the end of the function; the
    // caller's look stays unchanged.
    particle_look figure_look;
    if (pm & PIX_FIGURE) {
        const stickman_record *fig = fx_figure_record(t, p);
        if (!fig)
            return;
        figure_look = *look;
        fx_figure_life_label(buf, p, nx, ny);
        fx_figure(buf, t, fig, nx, ny, &figure_look);
        look = &figure_look;
    }
    if (pm & PIX_FLAT)
        buf[ny * screen_width + nx] = fx_pack(look->colr, look->colg, look->colb);
    if ((pm & fx_effect_bits) || (display_mode & DISP_BLOB))
        fx_draw_effects(buf, p, t, nx, ny, pm, look);
    if (look->firea)
        fx_feed_fire(pm, nx, ny, look);
}
