// Element graphics functions: how a particle of each element looks.
//
// Field values reach the colour arithmetic from saves and scripts, so sums
// are taken in 64 bits and float results converted through gfx_int: far
// out values saturate instead of overflowing. Ordinary values are
// unaffected.
#include "elements/graphics.h"

#include <limits.h>
#include <math.h>
#include <stdlib.h>

#include "base/util.h"
#include "base/util_random.h"
#include "render/render_state.h"
#include "sim/element_table.h"
#include "sim/sim_state.h"
#include "sim/transition_table.h"

static const double gfx_pi = 3.14159265358979323846;

// Callers widen a field to int64_t before they multiply or add, since saturating here would come
// too late for a product that had already overflowed an int.
static int gfx_sat(int64_t v)
{
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return (int)v;
}

// Truncating float-to-int conversion, saturating; NaN gives 0.
static int gfx_int(double v)
{
    // Must come first: NaN fails both range tests below and would reach the cast, which is
    // undefined for it.
    if (v != v)
        return 0;
    // Both limits are exact in a double, so what passes these tests fits an int and is cut toward
    // zero: 1.9 gives 1 and -1.9 gives -1.
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483648.0)
        return INT_MIN;
    return (int)v;
}

// Holds the sum to int range, not to 0..255, so a channel may leave here negative or above 255. A
// look that needs tighter bounds sets them itself, as spng_graphics does.
static void gfx_add(int *c, int64_t d)
{
    *c = gfx_sat((int64_t)*c + d);
}

static void gfx_set_colour(int *colr, int *colg, int *colb, int r, int g, int b)
{
    *colr = r;
    *colg = g;
    *colb = b;
}

// The colour arrives by value. A caller that passes *colr, *colg and *colb must therefore finish
// tinting them first, or the flame keeps the untinted colour.
static void gfx_set_fire(int *firea, int *firer, int *fireg, int *fireb, int a, int r, int g, int b)
{
    *firea = a;
    *firer = r;
    *fireg = g;
    *fireb = b;
}

// min(life, 10): the powered devices' brightness step.
static int64_t gfx_power_level(const particle *p)
{
    // Bounded above only: a negative life passes through and darkens the channel. The 64-bit
    // result keeps the callers' products, such as 19 * level, from overflowing.
    return p->life < 10 ? p->life : 10;
}

// ---- Mode-only looks ----

int acel_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    // force_scale sets tmp in an update where it scaled a neighbour and clears it otherwise, so
    // the glow shows ACEL at work.
    if (p->tmp != 0)
        *pixel_mode |= PIX_GLOW;
    return 0;
}

int dcel_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    // force_scale keeps tmp in the same way for both elements, so one look serves both.
    return acel_graphics(p, nx, ny, pixel_mode, cola, colr, colg, colb, firea, firer, fireg, fireb);
}

int bomb_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    *pixel_mode |= PIX_FLARE;
    // 1 has the meaning given for elem_default_graphics: the look depends on the element alone. A
    // function that reads fields of p must return 0, so change this if the look ever comes to
    // depend on the particle.
    return 1;
}

int dmg_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                 int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    *pixel_mode |= PIX_FLARE;
    return 1;
}

int expl_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    *pixel_mode |= PIX_FLARE;
    return 0;
}

int dest_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    *pixel_mode |= p->life != 0 ? PIX_FLARE_LARGE : PIX_SPARK;
    return 0;
}

int dtec_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    if (p->life != 0)
        *pixel_mode |= PIX_GLOW;
    return 0;
}

int firw_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    if (p->tmp > 0)
        *pixel_mode |= PIX_GLOW;
    return 0;
}

// Zero and negative life both give the flare, and a positive life gives the spark. dest_graphics
// differs: there any nonzero life, even a negative one, picks the large flare.
int gbmb_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    *pixel_mode |= p->life > 0 ? PIX_SPARK : PIX_FLARE;
    return 0;
}

// ---- Glowing energy ----

int elec_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    gfx_set_fire(firea, firer, fireg, fireb, 70, *colr, *colg, *colb);
    *pixel_mode |= PIX_FIRE_ADD;
    return 0;
}

int neut_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    // The flame has its own fixed colour, separate from the particle's. PIX_FLAT is removed below
    // so that PIX_ADD takes its place instead of joining it.
    gfx_set_fire(firea, firer, fireg, fireb, 120, 10, 80, 120);
    *pixel_mode &= ~PIX_FLAT;
    *pixel_mode |= PIX_FIRE_ADD | PIX_ADD;
    return 1;
}

int thdr_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    gfx_set_fire(firea, firer, fireg, fireb, 160, 144, 192, 255);
    *pixel_mode |= PIX_FIRE_ADD;
    return 1;
}

int sprk_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    gfx_set_fire(firea, firer, fireg, fireb, 80, 170, 200, 220);
    *pixel_mode |= PIX_FIRE_ADD;
    return 1;
}

int smke_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    gfx_set_colour(colr, colg, colb, 55, 55, 55);
    // The mode is then assigned, not or-ed, so bits that were set on entry are dropped and
    // PIX_FIRE_BLEND is left alone.
    gfx_set_fire(firea, firer, fireg, fireb, 75, 55, 55, 55);
    *pixel_mode = PIX_FIRE_BLEND;
    return 1;
}

int phot_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    // The colour must be worked out from ctype before the next call, which copies it into the
    // flame.
    spectrum_colour(p->ctype, colr, colg, colb);
    gfx_set_fire(firea, firer, fireg, fireb, 100, *colr, *colg, *colb);
    *pixel_mode &= ~PIX_FLAT;
    *pixel_mode |= PIX_FIRE_ADD | PIX_ADD;
    return 0;
}

// ---- Powered devices and switches ----

int swch_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    // In powered elements 10 is on and higher values are running down to on, so both are drawn
    // lit. The turning-off steps 9 to 1 already look off.
    if (p->life > 9) {
        gfx_set_colour(colr, colg, colb, 17, 217, 24);
        *pixel_mode |= PIX_GLOW;
    }
    return 0;
}

int actv_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    if (p->life > 9) {
        gfx_set_colour(colr, colg, colb, 19, 229, 233);
        *pixel_mode |= PIX_GLOW;
    }
    return 0;
}

int stor_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    if (p->tmp != 0) {
        gfx_set_colour(colr, colg, colb, 80, 223, 223);
        *pixel_mode |= PIX_GLOW;
    } else {
        // Both branches replace the incoming colour, so the element's own colour does not show in
        // this look.
        gfx_set_colour(colr, colg, colb, 32, 175, 175);
    }
    return 0;
}

int pcln_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    // Fully on adds 10 x 10 = 100 to red and green. While life counts down from 9 to 1 the tint
    // fades by 10 a frame, so turning off is visible as a fade.
    int64_t m = gfx_power_level(p);
    gfx_add(colr, 10 * m);
    gfx_add(colg, 10 * m);
    return 0;
}

int pbcn_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    int64_t m = gfx_power_level(p);
    gfx_add(colr, 10 * m);
    // Green gets half of what red gets: 100 to red and 50 to green at level 10, which shifts the
    // lit colour toward orange.
    gfx_add(colg, (10 * m) >> 1);
    return 0;
}

int hswc_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    // At full power red rises by 19 x 10 = 190; a device turning off at life 4 still shows 19 x 4
    // = 76.
    gfx_add(colr, 19 * gfx_power_level(p));
    return 0;
}

int pvod_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    gfx_add(colr, 16 * gfx_power_level(p));
    return 0;
}

int pump_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    gfx_add(colb, 19 * gfx_power_level(p));
    return 0;
}

int pwht_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    return pump_graphics(p, nx, ny, pixel_mode, cola, colr, colg, colb, firea, firer, fireg, fireb);
}

int gpmp_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    int64_t m = gfx_power_level(p);
    gfx_add(colg, 19 * m);
    gfx_add(colb, 19 * m);
    return 0;
}

// The delay in degrees Celsius sets how fast the colour fades; at exactly
// 0 C (an instant delay) the colour stays as it is.
int dlay_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    float celsius = p->temp - 273.15f;
    // Keeps the division below from dividing by zero. Temperatures very near 0 C still give huge
    // quotients, which gfx_int saturates.
    if (celsius == 0)
        return 0;
    // The share of the delay still left, in percent: life 5 at 10 C gives about 5 / 10 x 100 = 50
    // on each channel. Below 0 C a positive life gives a negative share and darkens the colour.
    int d = gfx_int((float)p->life / celsius * 100.0f);
    gfx_add(colr, d);
    gfx_add(colg, d);
    gfx_add(colb, d);
    return 0;
}

int wire_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    switch (p->ctype) {
    case 0:
        gfx_set_colour(colr, colg, colb, 255, 204, 0);
        break;
    case 1:
        gfx_set_colour(colr, colg, colb, 50, 100, 255);
        break;
    case 2:
        gfx_set_colour(colr, colg, colb, 255, 100, 50);
        break;
    // A ctype other than 0, 1 or 2 keeps the element's colour.
    default:
        break;
    }
    return 0;
}

int wifi_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    // 0.0628 is about 2 pi / 100, so the hues repeat after roughly 100 steps of tmp. The channels
    // run 2 radians apart and stay within 1..255: tmp 0 gives (128, 243, 31).
    double a = p->tmp * 0.0628;
    gfx_set_colour(colr, colg, colb, gfx_int(127 * sin(a) + 128), gfx_int(127 * sin(a + 2) + 128),
                   gfx_int(127 * sin(a + 4) + 128));
    *pixel_mode |= PIX_DEBUG_LINKS;
    return 0;
}

int lcry_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    // The decoration colour is applied here so that it can dim with tmp2, and PIX_NO_DECO is set
    // below for that reason. A decoration with zero alpha counts as none.
    if (decorations_shown && (p->dcolour >> 24) != 0) {
        int r = (p->dcolour >> 16) & 0xFF, g = (p->dcolour >> 8) & 0xFF, b = p->dcolour & 0xFF;
        if (p->tmp2 <= 9) {
            // The test above keeps the divisor at 1 or more. A component of 200 is drawn as 200 /
            // 10 = 20 at tmp2 0, 200 / 5 = 40 at 5 and in full at 9 or higher.
            int64_t div = 10 - (int64_t)p->tmp2;
            r = (int)(r / div);
            g = (int)(g / div);
            b = (int)(b / div);
        }
        gfx_set_colour(colr, colg, colb, r, g, b);
    } else {
        // Undecorated, it is a grey that climbs from 80 at tmp2 0 to 180 at 10, and stays there
        // for larger values.
        int64_t level = p->tmp2 < 10 ? p->tmp2 : 10;
        int v = gfx_sat(10 * level + 80);
        gfx_set_colour(colr, colg, colb, v, v, v);
    }
    *pixel_mode |= PIX_NO_DECO;
    return 0;
}

// ---- Materials tinted by their fields ----

int brck_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    if (p->tmp == 1) {
        // Blue is raised before the flame is set, so the flame carries the bluer colour too.
        gfx_add(colb, 100);
        gfx_set_fire(firea, firer, fireg, fireb, 40, *colr, *colg, *colb);
        *pixel_mode |= PIX_FIRE_ADD;
    }
    return 0;
}

int clst_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    // tmp 5 is the neutral shade: 0 darkens each channel by 80 and 10 lightens each by 80.
    int64_t d = ((int64_t)p->tmp - 5) * 16;
    gfx_add(colr, d);
    gfx_add(colg, d);
    gfx_add(colb, d);
    return 0;
}

int bubw_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    // tmp2 20 is neutral, and blue reacts the most: 30 adds 10 to red, 20 to green and 80 to blue,
    // while lower values darken in the same ratio.
    int64_t d = (int64_t)p->tmp2 - 20;
    gfx_add(colr, d);
    gfx_add(colg, 2 * d);
    gfx_add(colb, 8 * d);
    return 0;
}

int spng_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    // Each unit of life, the water SPNG trades with GEL, takes 15 off every channel. The floors
    // below must follow the subtraction; they stop a soaked sponge from going black.
    int64_t d = -15 * (int64_t)p->life;
    gfx_add(colr, d);
    gfx_add(colg, d);
    gfx_add(colb, d);
    if (*colr < 50)
        *colr = 50;
    if (*colg < 50)
        *colg = 50;
    if (*colb < 20)
        *colb = 20;
    return 0;
}

int gel_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                 int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    // Fades from (255, 186, 0) when dry to (70, 71, 173) at tmp 100, the most gel_update leaves in
    // place. Multiplying before dividing keeps the steps fine in whole numbers.
    int64_t t = p->tmp;
    gfx_set_colour(colr, colg, colb, gfx_sat(t * -223 / 120 + 255), gfx_sat(t * -138 / 120 + 186),
                   gfx_sat(t * 208 / 120));
    return 0;
}

int lava_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    int64_t life = p->life;
    // Life 0 gives (224, 80, 16). Red reaches its cap at life 16, green at 112 and blue at 224, so
    // the colour moves from red toward yellow and then paler as life grows. The caps work upward
    // only.
    int64_t r = 2 * life + 224, g = life + 80, b = life / 2 + 16;
    gfx_set_colour(colr, colg, colb, gfx_sat(r < 255 ? r : 255), gfx_sat(g < 192 ? g : 192),
                   gfx_sat(b < 128 ? b : 128));
    gfx_set_fire(firea, firer, fireg, fireb, 40, *colr, *colg, *colb);
    *pixel_mode |= PIX_FIRE_ADD | PIX_BLUR;
    return 0;
}

int emp_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                 int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    if (p->life != 0) {
        // Red and green reach 255 at life 170 while blue falls to 0 at life 200; life 100 gives
        // (150, 150, 100). Life 0 skips the block and leaves the element colour.
        int rg = gfx_int(1.5 * p->life);
        int64_t b = 200 - (int64_t)p->life;
        if (rg > 255)
            rg = 255;
        gfx_set_colour(colr, colg, colb, rg, rg, (int)(b < 0 ? 0 : b > 255 ? 255 : b));
    }
    return 0;
}

int acid_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    int64_t a = 78;
    // The two branches meet: life 75 gives 3 x 75 - 147 = 78, the fixed value used above it. Life
    // 60 gives 33, and from 49 down a is held at 1, so a trace of the tint remains.
    if (p->life <= 75) {
        a = 3 * (int64_t)p->life - 147;
        if (a < 1)
            a = 1;
    }
    gfx_add(colr, 4 * a);
    gfx_add(colg, a);
    gfx_add(colb, 2 * a);
    *pixel_mode |= PIX_BLUR;
    return 0;
}

int deut_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    int64_t life = p->life;
    gfx_add(colr, life);
    gfx_add(colg, 2 * life);
    gfx_add(colb, 3 * life);
    // The tint above comes first so that the flame copies the brightened colour. Below life 240
    // DEUT is drawn as a blurred liquid without a flame.
    if (p->life >= 240) {
        gfx_set_fire(firea, firer, fireg, fireb, 60, *colr, *colg, *colb);
        *pixel_mode |= PIX_FIRE_ADD | PIX_GLOW;
    } else {
        *pixel_mode |= PIX_BLUR;
    }
    return 0;
}

int invs_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    // nx and ny index the pressure map below, so a position outside the grid must leave first; it
    // keeps the look it came with.
    if (!sim_in_grid(nx, ny))
        return 0;
    float pressure = pressure_map[ny / cell_size][nx / cell_size];
    // Strict on both sides: exactly 4 or -4 still looks solid. Once past that, the assignment
    // below drops the incoming mode bits altogether.
    if (pressure > 4 || pressure < -4) {
        *cola = 100;
        gfx_set_colour(colr, colg, colb, 15, 0, 150);
        *pixel_mode = PIX_BLEND;
    }
    return 0;
}

int pinv_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    // A life above 10 is drawn as open too, although elem_is_open_pinv accepts 10 alone.
    if (p->life > 9) {
        *cola = 100;
        gfx_set_colour(colr, colg, colb, 15, 0, 150);
        *pixel_mode &= PIX_PARTICLE_BITS;
        *pixel_mode |= PIX_BLEND;
    }
    return 0;
}

// Invisible unless the find display highlights a tool's element.
int warp_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    *cola = 0;
    gfx_set_colour(colr, colg, colb, 0, 0, 0);
    // Bit 0x8 is masked out first, so with that bit alone the particle stays hidden. Any other bit
    // of find_mode keeps its drawing bits.
    if (!(find_mode & ~0x8))
        *pixel_mode &= ~PIX_PARTICLE_BITS;
    return 0;
}

// ---- Flames ----

// The ramp entry of a flame life: min(max(L, 0), 199), through the same
// clamps the byte offset takes.
static int gfx_ramp_entry(int life)
{
    // Life -5 gives entry 0, 50 gives 150 / 3 = 50, and 250 is held to 200, then 597, and gives
    // 199. A ramp passed to gfx_flame therefore needs at least 200 entries.
    float e = util_clamp_float(util_clamp_float((float)life, 0.0f, 200.0f) * 3.0f, 0.0f, 597.0f);
    return (int)e / 3;
}

static void gfx_flame(const uint8_t (*ramp)[3], int life, int *colr, int *colg, int *colb, int *firea,
                      int *firer, int *fireg, int *fireb)
{
    // Particle and flame share one ramp entry, so they change colour together as life runs down;
    // the flame's alpha stays at 255 throughout.
    const uint8_t *c = ramp[gfx_ramp_entry(life)];
    gfx_set_colour(colr, colg, colb, c[0], c[1], c[2]);
    gfx_set_fire(firea, firer, fireg, fireb, 255, c[0], c[1], c[2]);
}

int fire_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    gfx_flame(flame_gradient, p->life, colr, colg, colb, firea, firer, fireg, fireb);
    *pixel_mode = PIX_FIRE_ADD;
    return 0;
}

int plsm_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    // Unlike fire_graphics, this also sets PIX_ADD and PIX_GLOW, so the particle's own colour is
    // asked for along with its flame.
    gfx_flame(plasma_gradient, p->life, colr, colg, colb, firea, firer, fireg, fireb);
    *pixel_mode = PIX_FIRE_ADD | PIX_ADD | PIX_GLOW;
    return 0;
}

int cflm_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    // Halving life stretches the ramp over twice the time: the last entry is reached at life 398
    // instead of 199.
    gfx_flame(cflm_gradient, p->life / 2, colr, colg, colb, firea, firer, fireg, fireb);
    *pixel_mode = PIX_FIRE_ADD;
    return 0;
}

int glow_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    // ctype and tmp are what glow_update recorded: pressure x 16 and the motion of air and
    // particle. The clamp to 128 and the factor 0.02 leave flame components of 0 to 2, a faint
    // tint on each draw.
    float t = p->temp;
    *firer = (int)(util_clamp_float(t - 307.13f, 0, 128) * 0.02f);
    *fireg = (int)(util_clamp_float((float)p->ctype, 0, 128) * 0.02f);
    *fireb = (int)(util_clamp_float((float)p->tmp, 0, 128) * 0.02f);
    // Temperature drives red, pressure green and motion blue. At pressure 4, ctype is 64 and green
    // is 64 + 64 = 128. The 64 is added in float, so an extreme field cannot overflow before the
    // clamp.
    gfx_set_colour(colr, colg, colb, (int)util_clamp_float(t - 243.13f, 0, 255),
                   (int)util_clamp_float((float)p->ctype + 64, 0, 255),
                   (int)util_clamp_float((float)p->tmp + 64, 0, 255));
    *pixel_mode |= PIX_FIRE_ADD;
    return 0;
}

// The ember's own colour: a colour in ctype (dim ones brightened so the
// brightest component is 60), white for a firework spark, else the element's.
static void embr_base_colour(const particle *p, int *colr, int *colg, int *colb)
{
    // The low 24 bits alone count as colour. If they are all 0, tmp decides between white and the
    // element's colour.
    uint32_t c = (uint32_t)p->ctype & 0xFFFFFF;
    if (c) {
        int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        int m = r > g ? r : g;
        if (b > m)
            m = b;
        // m cannot be 0 here because c is not 0, so the division holds. One factor for all three
        // channels keeps the hue: (30, 15, 0) is doubled to (60, 30, 0).
        if (m <= 59) {
            float k = 60.0f / (float)m;
            r = (int)(r * k);
            g = (int)(g * k);
            b = (int)(b * k);
        }
        gfx_set_colour(colr, colg, colb, r, g, b);
    } else if (p->tmp != 0) {
        gfx_set_colour(colr, colg, colb, 255, 255, 255);
    }
}

static int embr_blend(int c, uint32_t d, uint32_t a)
{
    // The shift divides by 256, not 255, so results land slightly low: a decoration component of
    // 200 at full alpha gives 51000 >> 8 = 199.
    return (int)(((uint32_t)c * (255 - a) + d * a) >> 8);
}

int embr_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    // The order matters: the base colour first, then the decoration mixed into it, then the copy
    // to the flame, so that the flame shows the decorated colour.
    embr_base_colour(p, colr, colg, colb);
    if (decorations_shown && p->dcolour) {
        uint32_t a = p->dcolour >> 24;
        *colr = embr_blend(*colr, (p->dcolour >> 16) & 0xFF, a);
        *colg = embr_blend(*colg, (p->dcolour >> 8) & 0xFF, a);
        *colb = embr_blend(*colb, p->dcolour & 0xFF, a);
    }
    *firer = *colr;
    *fireg = *colg;
    *fireb = *colb;
    int64_t life = p->life;
    // The flame goes before the body: at life 15 firea is 4 x 15 - 60 = 0 while cola is still 120.
    // tmp 2 does not fade with life at all.
    if (p->tmp == 1) {
        *pixel_mode = PIX_FIRE_ADD | PIX_BLEND | PIX_GLOW;
        *firea = gfx_sat(4 * life - 60);
        *cola = gfx_sat(4 * life + 60);
    } else if (p->tmp == 2) {
        *pixel_mode = PIX_FIRE_ADD | PIX_FLAT;
        *firea = 255;
    } else {
        *pixel_mode = PIX_ADD | PIX_SPARK;
        // 4 x 63 = 252, so the fade begins close to full opacity without a visible jump. A longer
        // life leaves cola as it came in.
        if (p->life <= 63)
            *cola = gfx_sat(4 * life);
    }
    return 0;
}

int exot_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    int t = gfx_int(p->temp);
    // Above life 1000 the colour is a grey that swings with temperature and brightens with tmp;
    // tmp 100 adds about 34.
    if (p->life > 1000) {
        int v = gfx_int(127 * sin(0.013 * t + 6) + p->tmp * 0.3448275862068966 + 80);
        gfx_set_colour(colr, colg, colb, v, v, v);
    } else {
        int r = util_rand();
        // A chance that grows with tmp2: 101 gives 100 in 1000 draws, 1 or less gives none, and
        // 1001 or more hits on every draw. The particle therefore flickers between the two looks.
        if ((int64_t)(r % 1000) < (int64_t)p->tmp2 - 1) {
            double a = p->tmp2 * 0.04045;
            gfx_set_colour(colr, colg, colb, gfx_int(127 * sin(a + 4) + 150), gfx_int(127 * sin(a + 6) + 150),
                           gfx_int(127 * sin(a + 8) + 150));
            gfx_set_fire(firea, firer, fireg, fireb, 100, 0, 0, 0);
            *pixel_mode |= PIX_FLARE | PIX_FLAT;
            // Leaving here skips the shared tail, so the black flame set above is kept and cola is
            // not touched.
            return 0;
        }
        // Temperature turns the hue slowly, one full cycle in about 14000 K, while tmp sets
        // brightness and opacity: tmp 250 adds about 147 to each channel and gives an alpha of 250
        // / 6 = 41.
        double a = t * 0.00045, e = p->tmp * 0.5882352941176471;
        gfx_set_colour(colr, colg, colb, gfx_int(127 * sin(a + 4) + e), gfx_int(127 * sin(a + 6) + e),
                       gfx_int(127 * sin(a + 8) + e));
    }
    *cola = p->tmp / 6;
    *firea = p->tmp / 6;
    *firer = *colr;
    *fireg = *colg;
    *fireb = *colb;
    *pixel_mode |= PIX_FIRE_ADD | PIX_BLUR;
    return 0;
}

// Rules 19..23 have several states, each with its own shade.
int life_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    int s = p->tmp;
    // ctype is the rule number and tmp the cell's state. Rules 0 to 18 have one colour from
    // life_rule_list; the rest are coloured here.
    switch (p->ctype) {
    case 19:
        // State 1 is yellow, state 2 orange, and any other state red.
        gfx_set_colour(colr, colg, colb, 255, s == 2 ? 128 : s == 1 ? 255 : 0, 0);
        break;
    case 20:
        if (s == 2)
            gfx_set_colour(colr, colg, colb, 0, 100, 50);
        else
            gfx_set_colour(colr, colg, colb, 0, 255, 90);
        break;
    case 21: {
        static const int blues[5] = {70, 230, 190, 150, 128};
        // A state outside 1..4 falls back to entry 0, so a stray tmp cannot index past the table.
        gfx_set_colour(colr, colg, colb, 0, 0, blues[s >= 1 && s <= 4 ? s : 0]);
        break;
    }
    case 22:
        gfx_set_colour(colr, colg, colb, 0, s == 2 ? 100 : 255, 0);
        break;
    case 23:
        if (s == 1)
            gfx_set_colour(colr, colg, colb, 150, 150, 0);
        else
            gfx_set_colour(colr, colg, colb, 255, 255, 0);
        break;
    default:
        // A rule number no rule has keeps the element colour.
        if (p->ctype >= 0 && p->ctype <= 18) {
            // The range test above guards this index; ctype can hold any int.
            uint32_t c = life_rule_list[p->ctype].colour;
            gfx_set_colour(colr, colg, colb, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
        }
        break;
    }
    return 0;
}

int grav_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    gfx_set_colour(colr, colg, colb, 20, 20, 20);
    // Speed is cut to whole numbers, so a component below 1 in size adds nothing. Held in 64 bits,
    // a saturated INT_MIN can also be negated below without overflow.
    int64_t vxi = gfx_int(p->vx), vyi = gfx_int(p->vy);
    const int32_t *c1 = grav_cycle_colour_1, *c2 = grav_cycle_colour_2;
    // The three positive and leftward cases use the same cycle colour with its components rotated,
    // and negative vy uses the second one, so each direction gets its own hue. Motion on both axes
    // adds both tints.
    if (p->vx > 0) {
        gfx_add(colr, vxi * c1[0]);
        gfx_add(colg, vxi * c1[1]);
        gfx_add(colb, vxi * c1[2]);
    }
    if (p->vy > 0) {
        gfx_add(colr, vyi * c1[1]);
        gfx_add(colg, vyi * c1[2]);
        gfx_add(colb, vyi * c1[0]);
    }
    if (p->vx < 0) {
        gfx_add(colr, -vxi * c1[2]);
        gfx_add(colg, -vxi * c1[0]);
        gfx_add(colb, -vxi * c1[1]);
    }
    if (p->vy < 0) {
        gfx_add(colr, -vyi * c2[0]);
        gfx_add(colg, -vyi * c2[1]);
        gfx_add(colb, -vyi * c2[2]);
    }
    return 0;
}

int bizr_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    spectrum_colour(p->ctype, colr, colg, colb);
    // Horizontal speed scales the particle's own colour and vertical speed adds equally to all
    // channels. With red 200, vx 2 and vy 1 the flame's red is 1 + 2 x (200 / 5) = 81. At rest
    // there is no flame.
    double ax = fabs((double)p->vx), ay = fabs((double)p->vy);
    if (ax + ay > 0) {
        *firea = 255;
        *firer = gfx_int(ay + ax * (*colr / 5));
        *fireg = gfx_int(ay + ax * (*colg / 5));
        *fireb = gfx_int(ay + ax * (*colb / 5));
        *pixel_mode |= PIX_FIRE_ADD;
    }
    return 0;
}

// Each 40 K above 273 K moves the passed band of wavelengths up one bit.
int filt_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    // The clamp to 25 keeps the five-bit band within bits 0..29, so the shift stays inside a
    // positive int. At 363 K, 90 x 0.025 = 2.25 gives n = 2 and the band 0x7C.
    int n = (int)util_clamp_float((p->temp - 273.0f) * 0.025f, 0.0f, 25.0f);
    // Drawing writes to the particle: ctype follows the temperature as of the last time this ran,
    // and whatever was stored there before is lost.
    p->ctype = 0x1F << n;
    spectrum_colour(p->ctype, colr, colg, colb);
    *cola = 127;
    *pixel_mode &= ~PIX_PARTICLE_BITS;
    *pixel_mode |= PIX_BLEND;
    return 0;
}

int bray_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    int64_t life = p->life, a;
    // tmp picks how the beam fades. Opacity reaches its cap at life 37 for tmp 0, at 1020 for tmp
    // 1 and at 3 for tmp 2; any other tmp is opaque whatever its life.
    switch (p->tmp) {
    case 0:
    case 1:
        a = p->tmp == 0 ? 7 * life : life / 4;
        if (p->ctype != 0)
            spectrum_colour(p->ctype, colr, colg, colb);
        break;
    case 2:
        a = 100 * life;
        gfx_set_colour(colr, colg, colb, 255, 150, 50);
        break;
    default:
        a = 255;
        break;
    }
    *cola = gfx_sat(a < 255 ? a : 255);
    *pixel_mode &= ~PIX_PARTICLE_BITS;
    *pixel_mode |= PIX_BLEND | PIX_GLOW;
    return 0;
}

// Plants scorch above 300 K (and remember it once past 400 K) and pale
// when frozen.
int plnt_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    // The hotter of the remembered peak and the present temperature. At 400 K this gives +20 red,
    // -50 green and +20 blue.
    float m = (float)p->tmp2 > p->temp ? (float)p->tmp2 : p->temp;
    if (m > 300) {
        float d = m - 300;
        gfx_add(colr, (int)util_clamp_float(0.2f * d, 0, 58));
        gfx_add(colg, -(int)util_clamp_float(0.5f * d, 0, 102));
        gfx_add(colb, (int)util_clamp_float(0.2f * d, 0, 70));
        // Stored from the drawing code: once set, tmp2 stays above the temperature of a cooled
        // plant and keeps it scorched.
        if (m > 400)
            p->tmp2 = gfx_int(m);
    }
    // m includes the remembered peak, so a plant scorched past 400 K does not pale when it later
    // freezes.
    if (m < 273) {
        float d = 273 - m;
        gfx_add(colg, (int)util_clamp_float(0.25f * d, 0, 255));
        gfx_add(colb, (int)util_clamp_float(d * 2 / 3, 0, 255));
    }
    return 0;
}

// Wood chars above 400 K (for good once past 550 K) and turns bluish frozen.
int wood_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    // The same scheme as plnt_graphics, but the peak is kept in tmp and all channels darken: 500 K
    // takes 33 off red, 25 off green and 5 off blue.
    float m = (float)p->tmp > p->temp ? (float)p->tmp : p->temp;
    if (m > 400) {
        float d = m - 400;
        gfx_add(colr, -(int)util_clamp_float(0.33333334f * d, 0, 172));
        gfx_add(colg, -(int)util_clamp_float(0.25f * d, 0, 140));
        gfx_add(colb, -(int)util_clamp_float(0.05f * d, 0, 44));
        if (m > 550)
            p->tmp = gfx_int(m);
    }
    // Reached only when the remembered peak is below 273 K too, so charred wood does not turn
    // bluish.
    if (m < 273) {
        float d = 273 - m;
        gfx_add(colr, -(int)util_clamp_float(0.2f * d, 0, 40));
        gfx_add(colg, (int)util_clamp_float(0.25f * d, 0, 40));
        gfx_add(colb, (int)util_clamp_float(d * 2 / 3, 0, 150));
    }
    return 0;
}

// Grey lightened by the hottest temperature seen, glowing red while hot.
int coal_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    int q = gfx_int(((float)p->tmp2 - 295.15f) * 0.33333334f);
    // The grey gains one step for every 3 K of tmp2 above 295.15 K. It is capped at 170 first and
    // then raised to the element's green, so the lower bound wins if the two conflict.
    int64_t v = (int64_t)*colr + q;
    if (v > 170)
        v = 170;
    if (v < *colg)
        v = *colg;
    gfx_set_colour(colr, colg, colb, (int)v, (int)v, (int)v);
    float t = p->temp;
    // These constants are the wave below taken at 200 K past 395.15 K, where it gives 214, 18 and
    // -22, so the glow runs into its final colour without a step.
    if (t > 595.15f) {
        gfx_add(colr, 214);
        gfx_add(colg, 18);
        gfx_add(colb, -22);
    } else if (t > 395.15f) {
        // 0.0062831854 is 2 pi / 1000, so the 200 K of this range cover a fifth of a cycle and red
        // climbs nearly to its peak.
        float a = (float)(int)(t - 395.15f) * 0.0062831854f;
        gfx_add(colr, gfx_int(226 * sin(a)));
        gfx_add(colg, gfx_int(34 * sin(4.55 * a + 3.14)));
        gfx_add(colb, gfx_int(64 * sin(2.22 * a + 3.14)));
    }
    return 0;
}

// Quartz glows through a colour cycle over the 800 K below its melting
// point. A melting point of -800 (only by scripting) leaves no range: it is
// drawn at the end of the cycle.
int qrtz_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    int64_t e = ((int64_t)p->tmp - 5) * 16;
    // type indexes transition_table next, so an invalid one must leave here with its colour
    // unchanged.
    if (!elem_valid(p->type))
        return 0;
    double h = transition_table[p->type].tempHighValue;
    double t = p->temp;
    // More than 800 K below the melting point only the grain shade from tmp shows; tmp 5 is
    // neutral, as in clst_graphics.
    if (t <= h - 800) {
        gfx_add(colr, e);
        gfx_add(colg, e);
        gfx_add(colb, e);
        return 0;
    }
    // k counts the kelvins into the glow range, from 0 up to 800, and stays at 800 above the
    // melting point.
    int k = t > h ? 800 : gfx_int(t + 800 - h);
    // The phase reached depends on the melting point: with 2400 K it would end at pi / 3200 x 800
    // = pi / 4.
    double g = h + 800 == 0 ? gfx_pi : gfx_pi / (h + 800) * k;
    double de = (double)e;
    // At k = 0 the sines are 0 or nearly so, which leaves just the shade e, and the glow starts
    // without a jump from the colder look.
    gfx_add(colr, gfx_int(de + 226 * sin(g)));
    gfx_add(colg, gfx_int(de + 34 * sin(4.55 * g + 3.14)));
    gfx_add(colb, gfx_int(de + 64 * sin(2.22 * g + 3.14)));
    return 0;
}
