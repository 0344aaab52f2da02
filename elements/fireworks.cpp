// Fireworks: FIRW shoots up against gravity when a flame touches it and
// bursts into forty embers of one colour from its ramp; FWRK launches when
// hot (or when told to through ctype) and bursts into a random colour.
#include "elements/explosives.h"

#include <math.h>

#include "base/util_random.h"
#include "elements/burning.h"
#include "sim/element_table.h"
#include "sim/gravity_field.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

// Runs both fireworks as small state machines, one step per update call. FIRW keeps its stage in
// tmp (0 or less waits, 1 rises, anything higher bursts), while FWRK reads its stage from life
// alone. Both take their direction from firework_gravity, whose result is never a zero vector, so
// the launches can divide by its length. Both end in firework_burst, which kills particle i, so a
// return of 1 means i must not be used again. Nothing here lowers life: the fuses depend on it
// being counted down between updates.
enum {
    firw_waiting = 0,
    firw_rising = 1,
    firework_embers = 40,
    fwrk_launch_now = 1,
    fwrk_grounded_above = 44,
};

static const float firework_still = 0.001f; // squared gravity below which it picks a direction
static const float firework_burst_pressure = 8.0f;

// Magenta, blue, cyan, green, yellow, red: each section of 40 eases one
// channel between 0 and 255.
const uint8_t firework_colours[firework_colour_count][3] = {
    {255, 0, 255}, {255, 0, 255}, {253, 0, 255}, {251, 0, 255}, {248, 0, 255},
    {245, 0, 255}, {240, 0, 255}, {236, 0, 255}, {230, 0, 255}, {224, 0, 255},
    {218, 0, 255}, {211, 0, 255}, {203, 0, 255}, {195, 0, 255}, {187, 0, 255},
    {179, 0, 255}, {171, 0, 255}, {162, 0, 255}, {153, 0, 255}, {144, 0, 255},
    {135, 0, 255}, {125, 0, 255}, {115, 0, 255}, {105, 0, 255}, {95, 0, 255},
    {86, 0, 255}, {77, 0, 255}, {68, 0, 255}, {59, 0, 255}, {51, 0, 255},
    {43, 0, 255}, {36, 0, 255}, {29, 0, 255}, {23, 0, 255}, {17, 0, 255},
    {13, 0, 255}, {9, 0, 255}, {5, 0, 255}, {3, 0, 255}, {1, 0, 255},
    {1, 0, 255}, {0, 0, 255}, {0, 2, 255}, {0, 4, 255}, {0, 7, 255},
    {0, 11, 255}, {0, 15, 255}, {0, 20, 255}, {0, 26, 255}, {0, 32, 255},
    {0, 39, 255}, {0, 46, 255}, {0, 54, 255}, {0, 62, 255}, {0, 70, 255},
    {0, 78, 255}, {0, 87, 255}, {0, 96, 255}, {0, 105, 255}, {0, 115, 255},
    {0, 124, 255}, {0, 134, 255}, {0, 143, 255}, {0, 153, 255}, {0, 162, 255},
    {0, 172, 255}, {0, 181, 255}, {0, 189, 255}, {0, 198, 255}, {0, 206, 255},
    {0, 213, 255}, {0, 220, 255}, {0, 227, 255}, {0, 233, 255}, {0, 238, 255},
    {0, 243, 255}, {0, 247, 255}, {0, 250, 255}, {0, 252, 255}, {0, 254, 255},
    {0, 254, 255}, {0, 255, 255}, {0, 255, 253}, {0, 255, 251}, {0, 255, 248},
    {0, 255, 244}, {0, 255, 240}, {0, 255, 234}, {0, 255, 229}, {0, 255, 222},
    {0, 255, 215}, {0, 255, 208}, {0, 255, 200}, {0, 255, 192}, {0, 255, 183},
    {0, 255, 175}, {0, 255, 166}, {0, 255, 156}, {0, 255, 147}, {0, 255, 138},
    {0, 255, 128}, {0, 255, 118}, {0, 255, 109}, {0, 255, 99}, {0, 255, 90},
    {0, 255, 81}, {0, 255, 72}, {0, 255, 64}, {0, 255, 55}, {0, 255, 47},
    {0, 255, 40}, {0, 255, 33}, {0, 255, 27}, {0, 255, 21}, {0, 255, 16},
    {0, 255, 11}, {0, 255, 7}, {0, 255, 4}, {0, 255, 2}, {0, 255, 0},
    {0, 255, 0}, {0, 255, 0}, {2, 255, 0}, {4, 255, 0}, {7, 255, 0},
    {11, 255, 0}, {16, 255, 0}, {21, 255, 0}, {27, 255, 0}, {34, 255, 0},
    {41, 255, 0}, {48, 255, 0}, {56, 255, 0}, {65, 255, 0}, {73, 255, 0},
    {82, 255, 0}, {92, 255, 0}, {101, 255, 0}, {111, 255, 0}, {120, 255, 0},
    {130, 255, 0}, {139, 255, 0}, {149, 255, 0}, {158, 255, 0}, {167, 255, 0},
    {176, 255, 0}, {185, 255, 0}, {193, 255, 0}, {201, 255, 0}, {209, 255, 0},
    {216, 255, 0}, {223, 255, 0}, {229, 255, 0}, {235, 255, 0}, {240, 255, 0},
    {244, 255, 0}, {248, 255, 0}, {251, 255, 0}, {253, 255, 0}, {255, 255, 0},
    {255, 253, 0}, {255, 253, 0}, {255, 251, 0}, {255, 249, 0}, {255, 246, 0},
    {255, 242, 0}, {255, 237, 0}, {255, 232, 0}, {255, 226, 0}, {255, 219, 0},
    {255, 212, 0}, {255, 204, 0}, {255, 196, 0}, {255, 187, 0}, {255, 179, 0},
    {255, 169, 0}, {255, 160, 0}, {255, 150, 0}, {255, 141, 0}, {255, 131, 0},
    {255, 121, 0}, {255, 111, 0}, {255, 102, 0}, {255, 93, 0}, {255, 83, 0},
    {255, 74, 0}, {255, 66, 0}, {255, 57, 0}, {255, 49, 0}, {255, 41, 0},
    {255, 34, 0}, {255, 28, 0}, {255, 22, 0}, {255, 16, 0}, {255, 11, 0},
    {255, 7, 0}, {255, 4, 0}, {255, 2, 0}, {255, 0, 0}, {255, 0, 0},
};

// The gravity at (x, y) for element t, the direction a firework flies
// against. Where gravity is (nearly) nil it gets a random push; where even
// that leaves no direction (the element's gravity set to 0) the push's
// direction itself is used, so the launch never divides by zero.
static void firework_gravity(int x, int y, int t, float *gx, float *gy)
{
    float g = element_table[t].gravity;
    sim_get_gravity(x, y, g, 1.0f, gx, gy);
    float field_sq = *gx * *gx + *gy * *gy;
    // An infinite field would pass the comparison alone, hence the second test. It also rejects
    // finite components whose squares overflow.
    if (field_sq >= firework_still && isfinite(field_sq))
        return;
    if (!isfinite(field_sq))
        *gx = *gy = 0;
    // 0 to 6.283 in steps of 0.001, just under a full turn.
    float a = (float)(util_rand() % 6284) * 0.001f;
    *gx += sinf(a) * 0.5f * g;
    *gy += cosf(a) * 0.5f * g;
    float length_sq = *gx * *gx + *gy * *gy;
    // Written as a negated comparison so that a NaN length also lands here and is replaced by the
    // unit vector.
    if (!(length_sq > 1e-12f) || !isfinite(length_sq)) {
        *gx = sinf(a);
        *gy = cosf(a);
    }
}

// Forty embers of one colour from the firework's pixel, flying apart at
// speeds of 2 to 5 and carrying half the firework's own velocity.
static void firework_burst(int i, int x, int y, int colour)
{
    // Stays readable through the loop because the firework is killed only after the last ember;
    // killing it earlier would free the slot the embers copy from.
    const particle *f = &parts[i];
    for (int k = 0; k < firework_embers; k++) {
        int e = sim_create_particle(create_unchecked, x, y, EL_EMBR);
        // A failed creation costs one ember and the rest are still tried, so a burst can yield
        // fewer than forty.
        if (e < 0)
            continue;
        float s = (float)(util_rand() % 60 + 40) * 0.05f;
        float a = (float)(util_rand() % 6284) * 0.001f;
        particle *m = &parts[e];
        m->ctype = colour;
        m->tmp = 1;
        m->vx = f->vx * 0.5f + cosf(a) * s;
        m->vy = f->vy * 0.5f + sinf(a) * s;
        m->life = util_rand() % 40 + 70;
        sim_put_temp(m, (float)(util_rand() % 500 + 5750));
        m->dcolour = f->dcolour;
    }
    *burn_cell_pressure(x, y) += firework_burst_pressure;
    sim_kill_particle(i);
}

// Looks at the eight surrounding pixels. Needs no bounds checks, since expl_scan_word gives 0 off
// the grid and 0 matches none of the elements tested.
static int firw_flame_beside(int x, int y)
{
    for (int nx = x - 1; nx <= x + 1; nx++)
        for (int ny = y - 1; ny <= y + 1; ny++) {
            int e = map_elem(expl_scan_word(nx, ny));
            if ((nx != x || ny != y) && (e == EL_FIRE || e == EL_PLSM || e == EL_THDR))
                return 1;
        }
    return 0;
}

int firw_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    if (p->tmp <= firw_waiting) {
        if (!firw_flame_beside(x, y))
            return 0;
        float gx, gy;
        firework_gravity(x, y, EL_FIRW, &gx, &gy);
        p->tmp = firw_rising;
        // The fuse is drawn before the speed because the speed depends on it: life 20 gives 40 *
        // 0.2 = 8 and life 29 gives 9.8, so a longer fuse also flies faster. Dividing by the
        // gravity's length keeps its strength out of the result.
        p->life = util_rand() % 10 + 20;
        float f = (float)(p->life + 20) * 0.2f / sqrtf(gx * gx + gy * gy);
        p->vx -= gx * f;
        p->vy -= gy * f;
        return 0;
    }
    if (p->tmp == firw_rising) {
        // Running out only advances the stage; the burst follows on the next update.
        if (p->life < 1)
            p->tmp = firw_rising + 1;
        else
            p->flags &= ~(uint32_t)pflag_stuck;
        return 0;
    }
    const uint8_t *c = firework_colours[util_rand() % firework_colour_count];
    firework_burst(i, x, y, (c[0] << 16) | (c[1] << 8) | c[2]);
    return 1;
}

static int fwrk_wants_launch(const particle *p, int empty_neighbours)
{
    // The chance grows with heat: at 1000 the limit is 25 + 9 = 34, so about 34 updates in 100000
    // launch. The ctype request below skips both the heat and the empty-neighbour test.
    if (p->temp > 400.0f) {
        int r = util_rand() % 100000;
        if ((float)r < p->temp * 0.025f + 9.0f && empty_neighbours > 0)
            return 1;
    }
    return p->ctype == fwrk_launch_now;
}

// Launches against gravity with a little spread when the pixel one step
// that way can be entered; 1 when it did.
static int fwrk_launch(int i, int x, int y)
{
    particle *p = &parts[i];
    float gx, gy;
    firework_gravity(x, y, EL_FWRK, &gx, &gy);
    // Dividing by the larger component makes the step one full pixel along the main axis. With
    // gravity (0, 0.1) at y = 10 the target row is (int)(10.5 - 1) = 9, directly above.
    float m = fabsf(gx) > fabsf(gy) ? fabsf(gx) : fabsf(gy);
    // A refusal leaves life and ctype untouched, so a launch asked for through ctype is tried
    // again on the next update.
    if (!sim_eval_move(EL_FWRK, (int)((float)x + 0.5f - gx / m), (int)((float)y + 0.5f - gy / m),
                       NULL))
        return 0;
    // Taken before the spread, so the changes to gx and gy below also alter the speed: r1 alone
    // scales the base 15 to between 12 and about 18.
    float f = 15.0f / sqrtf(gx * gx + gy * gy);
    int r1 = util_rand() % 200 - 100;
    gx += gx * 0.002f * (float)r1;
    gy += gy * 0.002f * (float)r1;
    int r2 = util_rand() % 200 - 100;
    // Tilts the direction by up to half its length. The second line reads the gx just changed, so
    // the order matters: (0, 1) with r2 = 100 would become (-0.5, 0.75).
    gx = gx - gy * 0.005f * (float)r2;
    gy = gy + gx * (float)r2 * 0.005f;
    // 18 to 27, which stays below fwrk_grounded_above, so the reset in fwrk_update does not cancel
    // a flight.
    p->life = util_rand() % 10 + 18;
    p->ctype = 0;
    p->vx -= gx * f;
    p->vy -= gy * f;
    return 1;
}

int fwrk_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    // The order of the tests matters: fwrk_launch draws random numbers and changes the particle,
    // so it runs only for a grounded firework that wants to go.
    if (p->life == 0 && fwrk_wants_launch(p, empty_neighbours) && fwrk_launch(i, x, y))
        return 0;
    if (p->life > fwrk_grounded_above) {
        p->life = 0;
        return 0;
    }
    // Life 0 is a firework at rest and higher values are still in flight; only the last two counts
    // burst.
    if (p->life != 1 && p->life != 2)
        return 0;
    // Each channel falls in 11 to 255, so the colour is never pure black.
    int r = util_rand() % 245 + 11;
    int g = util_rand() % 245 + 11;
    int b = util_rand() % 245 + 11;
    firework_burst(i, x, y, (r << 16) | (g << 8) | b);
    return 1;
}
