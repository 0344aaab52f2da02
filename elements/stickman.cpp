// Stick figures and fighters: one routine steps every figure (legs by
// Verlet integration, walking, jumping, what it touches, using its
// element); the element updates only pick the record and, for a fighter,
// steer it first.
//
// Leg points are floats that a script or a portal may have put anywhere,
// so every conversion to a pixel goes through stickman_pixel, which gives
// -1 (off the grid) for values no pixel could have.
#include "elements/stickman.h"

#include <math.h>

#include "base/util.h"
#include "base/util_random.h"
#include "elements/framework.h"
#include "elements/side_tables.h"
#include "render/render_state.h"
#include "sim/drawing.h"
#include "sim/element_table.h"
#include "sim/gravity/gravity.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/wall_charge.h"
#include "sim/wall_table.h"

// A figure is split in two: its particle holds the body's position, speed, temperature and life,
// while its record holds the legs, the pending leg pushes, the element in use and the command
// bits. An update first tests for death, moves the legs by the pushes left from the update before,
// turns commands into new pushes, scans the surroundings, uses the element, then restores leg
// lengths and touches what the feet meet. Damage taken during an update therefore kills at the
// start of the next one. Touching can remove the particle or store it in a portal, so later steps
// depend on its type being unchanged.
stickman_record stkm_figure;
stickman_record stk2_figure;
// A fighter finds its record through the low byte of its particle's tmp.
stickman_record figh_figures[max_fighters];
uint8_t figh_count;

// Leg point k (0 left knee, 1 left foot, 2 right knee, 3 right foot).
enum { leg_left_knee = 0, leg_left_foot = 1, leg_right_knee = 2, leg_right_foot = 3 };

static float *leg(stickman_record *r, int k)
{
    // Four floats per point: current x and y, then the x and y before the last step. The foot of a
    // knee k is point k + 1.
    return &r->legs[k * 4];
}

static float *acc(stickman_record *r, int k)
{
    return &r->accs[k * 2];
}

void stickman_init_legs(stickman_record *r, int i)
{
    // Knees start 6 below the body and feet 12 below. The previous position is set equal to the
    // current one because the Verlet step reads their difference as speed, so the legs start at
    // rest.
    float x = (float)sim_round(parts[i].x);
    float y = (float)sim_round(parts[i].y);
    const float offsets[4][2] = {{-1, 6}, {-3, 12}, {1, 6}, {3, 12}};
    for (int k = 0; k < 4; k++) {
        float px = x + offsets[k][0], py = y + offsets[k][1];
        r->legs[k * 4 + 0] = px;
        r->legs[k * 4 + 1] = py;
        r->legs[k * 4 + 2] = px;
        r->legs[k * 4 + 3] = py;
    }
    for (int k = 0; k < 8; k++)
        r->accs[k] = 0;
}

// Truncated pixel coordinate of v; -1 when v lies off every grid.
static int stickman_pixel(float v)
{
    // The range is tested before the cast, since converting an out-of-range float to int is
    // undefined; NaN fails both comparisons and also gives -1. Truncation goes toward zero, so
    // -0.7 becomes pixel 0. The upper bound is looser than the grid, so callers still need
    // sim_in_grid.
    return v > -1.0f && v < (float)(grid_width + grid_height) ? (int)v : -1;
}

static int stickman_is_figure(int t)
{
    return t == EL_STKM || t == EL_STK2 || t == EL_FIGH;
}

// An element a figure may take up from its ctype or the frame loop.
static int stickman_usable(int e)
{
    // These are accepted by value, before the falldown rule and before the table is indexed.
    if (e == EL_NEUT || e == EL_PHOT || e == EL_LIGH || e == TOOL_AIR)
        return 1;
    return e >= 1 && e < element_count && element_table[e].enabled && element_table[e].falldown > 0;
}

// A foot stands on what its element may not enter.
static int stickman_foot_stands(int t, const float *foot)
{
    // A foot off the grid does not stand, so it can neither push off nor be held in place.
    int fx = stickman_pixel(foot[0]), fy = stickman_pixel(foot[1]);
    return sim_in_grid(fx, fy) && sim_eval_move(t, fx, fy, NULL) == move_blocked;
}

static void stickman_gravity(const particle *p, float *gx, float *gy)
{
    if (gravityMode == 1) {
        *gx = *gy = 0;
    } else if (gravityMode == 2) {
        // Radial gravity toward (306, 192). d is negative away from the centre, which turns the
        // outward offset inward: at x = 316, y = 192, dx is 10, d is -9.99 and gx about -1. The
        // 0.01 keeps the division defined at the centre itself.
        float dx = p->x - 306, dy = p->y - 192;
        float d = 0.01f - hypotf(dx, dy);
        *gx = dx / d;
        *gy = dy / d;
    } else {
        *gx = 0;
        *gy = 1;
    }
    int px = stickman_pixel(p->x), py = stickman_pixel(p->y);
    // The gravity map is optional and adds to whichever mode was chosen, so the sum can be
    // non-zero even in mode 1.
    if (grav_x_map && sim_in_grid(px, py)) {
        int c = (py / cell_size) * cell_cols + px / cell_size;
        *gx += grav_x_map[c];
        *gy += grav_y_map[c];
    }
}

// Dies in a burst of its element on the border of the 5 x 5 square.
static void stickman_die(stickman_record *r, int i, int x, int y)
{
    for (int dx = -2; dx <= 2; dx++)
        for (int dy = -2; dy <= 2; dy++)
            if (dx == -2 || dx == 2 || dy == -2 || dy == 2)
                sim_create_particle(create_normal, x + dx, y + dy, r->elem);
    sim_kill_particle(i);
}

static void stickman_step_legs(stickman_record *r, float gx, float gy)
{
    for (int k = 0; k < 4; k++) {
        float *l = leg(r, k);
        float ax = r->accs[k * 2], ay = r->accs[k * 2 + 1];
        // Only the feet take gravity here; knees and body follow through stickman_keep_lengths. A
        // foot at rest at y = 100 with gy = 1 goes to 100.81, then to 102.43, as the last
        // displacement is carried on.
        if (k == leg_left_foot || k == leg_right_foot) {
            ax += gx;
            ay += gy;
        }
        float nx = 2 * l[0] - l[2] + ax * 0.81f;
        float ny = 2 * l[1] - l[3] + ay * 0.81f;
        l[2] = l[0];
        l[3] = l[1];
        l[0] = nx;
        l[1] = ny;
    }
    // Pushes act once. Those set later in this update by walking, spreading or touching wait here
    // for the next step.
    for (int k = 0; k < 8; k++)
        r->accs[k] = 0;
}

static float stickman_distance2(const float *a, float bx, float by)
{
    return (a[0] - bx) * (a[0] - bx) + (a[1] - by) * (a[1] - by);
}

static void stickman_walk(stickman_record *r, int t, particle *p, float gx, float gy)
{
    float *lf = leg(r, leg_left_foot), *rf = leg(r, leg_right_foot);
    // The reference point is the feet's midpoint shifted one unit to the left as seen with gravity
    // pointing down. The foot farther from it is the trailing one for a step left, the nearer one
    // for a step right. With feet at x = 97 and 103 the point is 99, so dl = 4 and dr = 16: left
    // moves the right foot, right moves the left foot.
    float px = (lf[0] + rf[0]) / 2 - gy, py = (lf[1] + rf[1]) / 2 + gx;
    float dl = stickman_distance2(lf, px, py), dr = stickman_distance2(rf, px, py);
    int left_stands = stickman_foot_stands(t, lf), right_stands = stickman_foot_stands(t, rf);
    if (r->command & stickman_left) {
        int k = dl <= dr ? leg_right_foot : leg_left_foot;
        // Only a standing foot can push off. Under gravity (0, 1) a step left gives it (-3, -3),
        // up and to the left, and once it has passed the other foot the roles swap, which makes
        // the legs alternate.
        if (k == leg_right_foot ? right_stands : left_stands) {
            acc(r, k)[0] = (gy + gx) * -3;
            acc(r, k)[1] = 3 * gx - 3 * gy;
            acc(r, leg_left_knee)[0] = -gy;
            acc(r, leg_left_knee)[1] = gx;
        }
    }
    if (r->command & stickman_right) {
        int k = dr <= dl ? leg_right_foot : leg_left_foot;
        if (k == leg_right_foot ? right_stands : left_stands) {
            acc(r, k)[0] = 3 * gy - 3 * gx;
            acc(r, k)[1] = (gy + gx) * -3;
            acc(r, leg_left_knee)[0] = gy;
            acc(r, leg_left_knee)[1] = -gx;
        }
    }
    if ((r->command & stickman_jump) && (left_stands || right_stands)) {
        p->vy += -4 * gy;
        acc(r, leg_left_foot)[1] -= gy;
        acc(r, leg_right_foot)[1] -= gy;
    }
}

// A DETECTOR under a foot charges its walls; the left foot charges from
// the cell of its truncated position.
static void stickman_charge_detectors(stickman_record *r)
{
    for (int k = leg_left_foot; k <= leg_right_foot; k += 2) {
        float *f = leg(r, k);
        int fx = stickman_pixel(f[0] + 0.5f), fy = stickman_pixel(f[1] + 0.5f);
        if (!sim_in_grid(fx, fy) || wall_map[fy / cell_size][fx / cell_size] != WL_DETECTOR)
            continue;
        // The wall test above used the rounded position, so the truncated one needs its own check:
        // -1.2 rounds to pixel 0 but truncates to -1.
        if (k == leg_left_foot) {
            fx = stickman_pixel(f[0]);
            fy = stickman_pixel(f[1]);
            if (!sim_in_grid(fx, fy))
                continue;
        }
        sim_charge_walls(fx / cell_size, fy / cell_size);
    }
}

// Takes up elements, heals, suffers and meets portals in the 5 x 5 square;
// 1 when the figure's particle is gone.
static int stickman_scan(stickman_record *r, int i, int t, int x, int y)
{
    particle *p = &parts[i];
    for (int nx = x - 2; nx <= x + 2; nx++)
        for (int ny = y - 2; ny <= y + 2; ny++) {
            if ((nx == x && ny == y) || nx < 0 || nx >= grid_width || ny < 1 || ny >= grid_height)
                continue;
            // Energy particles count only where no ordinary particle lies on the pixel.
            int32_t w = particle_map[ny][nx];
            if (!w)
                w = energy_map[ny][nx];
            int wall = wall_map[ny / cell_size][nx / cell_size];
            if (!w && !wall)
                continue;
            int e = map_elem(w);
            if (!elem_valid(e))
                continue;
            const element_props &ep = element_table[e];
            // The scan runs column by column and later matches overwrite earlier ones, so the last
            // suitable neighbour decides the element.
            if (ep.falldown != 0 || ep.state == 3 || (ep.properties & (prop_liquid | prop_gas)) ||
                e == EL_NEUT || e == EL_PHOT)
                r->elem = e;
            if (e == EL_LIGH || e == EL_TESC)
                r->elem = EL_LIGH;
            if (e == EL_PLNT && p->life < 100) {
                p->life = p->life + 5 > 100 ? 100 : p->life + 5;
                sim_kill_particle(map_index(w));
            }
            if (e == EL_NEUT) {
                // The weaker the figure, the bigger the loss: life 100 loses 1, life 50 loses 26.
                // The result may go below zero, which the next update treats as death.
                if (p->life <= 100)
                    p->life -= (102 - p->life) / 2;
                else
                    p->life = (int)(p->life * 0.9f);
                sim_kill_particle(map_index(w));
            }
            if (wall == WL_FAN)
                r->elem = TOOL_AIR;
            if (e == EL_PRTI || e == EL_PPTI)
                stickman_touch(r, i, nx, ny);
            // A portal may have taken the figure, after which parts[i] is no longer this figure
            // and the rest of the square must not be applied to it.
            if (p->type != t)
                return 1;
        }
    return 0;
}

static void stickman_throw(stickman_record *r, int i, int j, int f, float gx, float gy)
{
    particle *q = &parts[j];
    if (r->elem == EL_PHOT) {
        // One photon in three is discarded. The others fly level at speed 3 to the held side, or
        // to the right when no side is held.
        if (util_rand() % 3 == 1) {
            sim_kill_particle(j);
            return;
        }
        q->vy = 0;
        if (!(f & (stickman_left | stickman_right)))
            q->vx = 3;
        else
            q->vx = 3.0f * (float)(((f & stickman_right) ? 1 : 0) - ((f & stickman_left) ? 1 : 0));
        return;
    }
    if (r->elem == EL_LIGH) {
        // The heading is measured from gravity: straight down gives 0 degrees, and left adds 180.
        // The two corrections below bring it back into 0 to 360.
        float a = (float)(atan2((double)gx, (double)gy) * 57.29577951308232);
        if (r->command & stickman_left)
            a += 180;
        if (a > 360)
            a -= 360;
        if (a < 0)
            a += 360;
        q->tmp = (int)a;
        // Life is 14 to 21 and sets the heat at 40 per unit, so the bolt gets a temperature of 560
        // to 840.
        q->life = util_rand() % 8 + 14;
        q->tmp2 = 1;
        sim_put_temp(q, (float)(q->life * 100) * 0.4f);
        return;
    }
    int s = 0;
    if ((f & stickman_right) && !(f & stickman_left))
        s = 5;
    else if ((f & stickman_left) && !(f & stickman_right))
        s = -5;
    // The throw runs across gravity: with gravity (0, 1), right adds 5 to vx and leaves vy alone.
    // The thrower recoils in x by the element's weight, so weight 90 at vx 5 gives -0.45.
    q->vx += s * gy;
    q->vy -= s * gx;
    parts[i].vx += (float)element_table[r->elem].weight * -0.001f * q->vx;
}

// Command 0x8: sparks a solid in front, blows air, or throws the element.
static void stickman_use_element(stickman_record *r, int i, int x, int y, float gx, float gy)
{
    // Direction comes from previous_command. With no bit set the target is above the head, 4 or 6
    // up; otherwise it is 1 or 3 up, and 3 to the side if exactly one side is held.
    int f = r->previous_command;
    int sx = x;
    if ((f & stickman_left) && !(f & stickman_right))
        sx = x - 3;
    else if ((f & stickman_right) && !(f & stickman_left))
        sx = x + 3;
    int high = util_rand() % 2;
    int sy = f == 0 ? (high ? y - 6 : y - 4) : (high ? y - 3 : y - 1);
    if (!sim_in_grid(sx, sy))
        return;
    int o = map_elem(particle_map[sy][sx]);
    if (o && element_table[o].state == 1) {
        sim_create_particle(create_normal, sx, sy, EL_SPRK);
        r->frames_since_shot = 0;
        return;
    }
    if (r->elem == TOOL_AIR) {
        sim_draw_brush(sx, sy, 4, 4, TOOL_AIR, 0, 1);
        return;
    }
    // The counter was already raised in this update, so lightning is possible again on the 30th
    // update after a shot or spark.
    if (r->elem == EL_LIGH && r->frames_since_shot <= 29)
        return;
    int j = sim_create_particle(create_normal, sx, sy, r->elem);
    // A failed creation leaves the counter alone, so the figure can try again in the next update.
    if (j < 0)
        return;
    r->frames_since_shot = 0;
    stickman_throw(r, i, j, f, gx, gy);
}

// Pulls each knee-foot pair toward length 5 and each knee toward 6 from the body.
static void stickman_keep_lengths(stickman_record *r, particle *p)
{
    for (int k = leg_left_knee; k <= leg_right_knee; k += 2) {
        float *kn = leg(r, k), *ft = leg(r, k + 1);
        float d2 = stickman_distance2(kn, ft[0], ft[1]);
        // The factor is 0 at length 5, negative when longer and positive when shorter, with no
        // square root needed. At length 10 it is -0.3: the foot moves 3 toward the knee, then the
        // knee moves 2.1 toward the foot's new place, leaving 4.9. Coinciding points give no
        // division by zero, but do not move either.
        float f = 25 / (d2 + 25) - 0.5f;
        ft[0] += (ft[0] - kn[0]) * f;
        ft[1] += (ft[1] - kn[1]) * f;
        kn[0] += (kn[0] - ft[0]) * f;
        kn[1] += (kn[1] - ft[1]) * f;
    }
    for (int k = leg_left_knee; k <= leg_right_knee; k += 2) {
        float *kn = leg(r, k);
        float d2 = stickman_distance2(kn, p->x, p->y);
        float f = 36 / (d2 + 36) - 0.5f;
        // The body is corrected through its velocity and the knee through its position. At
        // distance 12 the factor is again -0.3, so both get 3.6 toward each other.
        p->vx += (p->x - kn[0]) * f;
        p->vy += (p->y - kn[1]) * f;
        kn[0] += (kn[0] - p->x) * f;
        kn[1] += (kn[1] - p->y) * f;
    }
}

// Points of a pair closer than 4 pixels are pushed apart across gravity.
static void stickman_spread(stickman_record *r, int a, int b, float gx, float gy)
{
    float *pa = leg(r, a), *pb = leg(r, b);
    if (stickman_distance2(pa, pb[0], pb[1]) >= 16)
        return;
    // Dividing by gravity's length makes the push 0.2 however strong gravity is. The caller must
    // rule out zero gravity. The pushes are equal and opposite: under gravity (0, 1), a gets +0.2
    // in x and b gets -0.2.
    float n = 1 / hypotf(gy, gx);
    acc(r, a)[0] += 0.2f * n * gy;
    acc(r, a)[1] += 0.2f * n * -gx;
    acc(r, b)[0] += 0.2f * n * -gy;
    acc(r, b)[1] += 0.2f * n * gx;
}

int stickman_update(stickman_record *r, int i, int x, int y)
{
    particle *p = &parts[i];
    int t = p->type;
    // ctype and elem are kept in step: ctype is read here and written back at the end. Without the
    // write-back, an element picked up in this update would be overwritten by the old ctype in the
    // next.
    if (stickman_usable(p->ctype))
        r->elem = p->ctype;
    // The cap keeps the counter from overflowing; it is only ever compared with the lightning
    // delay.
    if (r->frames_since_shot < 1000000)
        r->frames_since_shot++;

    // Below 243 the figure loses one life per update and does not warm up; from there to 309.6 it
    // warms by one degree instead.
    if (p->temp < 243)
        p->life -= 1;
    else if (p->temp < 309.6f)
        sim_put_temp(p, p->temp + 1);
    if (p->life < 1 || (pressure_map[y / cell_size][x / cell_size] >= 4.5f && r->elem != TOOL_AIR)) {
        stickman_die(r, i, x, y);
        return 1;
    }

    float gx, gy;
    stickman_gravity(p, &gx, &gy);
    // The body is pushed against gravity, while its weight comes from the feet, which pull it down
    // through the legs.
    p->vx -= 0.9f * gx;
    p->vy -= 0.9f * gy;
    stickman_step_legs(r, gx, gy);
    stickman_walk(r, t, p, gx, gy);
    stickman_charge_detectors(r);
    if (stickman_scan(r, i, t, x, y))
        return 1;
    if (r->command & stickman_use)
        stickman_use_element(r, i, x, y, gx, gy);
    stickman_keep_lengths(r, p);

    for (int k = leg_left_foot; k <= leg_right_foot; k += 2) {
        float *f = leg(r, k);
        // This must follow the length correction, which may have pushed a foot into something
        // solid. Going back to the stored previous position also makes current and previous equal,
        // so the foot loses its speed.
        if (stickman_foot_stands(t, f)) {
            f[0] = f[2];
            f[1] = f[3];
        }
    }
    if (gx != 0 || gy != 0) {
        stickman_spread(r, leg_left_foot, leg_right_foot, gx, gy);
        stickman_spread(r, leg_left_knee, leg_right_knee, gx, gy);
    }

    // Two passes touch the rounded pixel and then the one with y truncated. A foot at y = 99.6
    // touches rows 100 and 99; at 99.2 both passes meet row 99 and its effects count twice.
    for (int k = leg_left_foot; k <= leg_right_foot; k += 2) {
        float *f = leg(r, k);
        stickman_touch(r, i, stickman_pixel(f[0] + 0.5f), stickman_pixel(f[1] + 0.5f));
    }
    for (int k = leg_left_foot; k <= leg_right_foot; k += 2) {
        float *f = leg(r, k);
        stickman_touch(r, i, stickman_pixel(f[0] + 0.5f), stickman_pixel(f[1]));
    }
    if (p->type != t)
        return 1;
    p->ctype = r->elem;
    return 0;
}

// Carries the figure into row 1 of the portal's channel; stays when full.
static void stickman_enter_portal(stickman_record *r, int i, particle *portal)
{
    int c = elem_channel_from_temp(portal->temp);
    portal->tmp = c;
    particle *row = portal_store[c][1];
    for (int s = 0; s < portal_slots; s++) {
        if (row[s].type != 0)
            continue;
        int fighter = parts[i].type == EL_FIGH;
        // The copy must come before the kill. Its frames pointer is cleared so that the stored
        // particle does not share it with parts[i].
        row[s] = parts[i];
        row[s].frames = NULL;
        sim_kill_particle(i);
        // Set after the kill, so that a stored figure still counts as present and the spawn
        // elements do not create a second one. A fighter's count is raised again for the same
        // purpose.
        r->present = 1;
        if (fighter)
            figh_count++;
        return;
    }
}

void stickman_touch(stickman_record *r, int i, int x, int y)
{
    particle *p = &parts[i];
    // The type test makes further calls harmless once an earlier touch has removed the figure.
    if (!sim_in_grid(x, y) || !stickman_is_figure(p->type) || !particle_map[y][x])
        return;
    int32_t w = particle_map[y][x];
    int e = map_elem(w);
    if (!elem_valid(e))
        return;
    particle *o = &parts[map_index(w)];
    // A spark costs 32 to 52 life. Holding LIGH protects against sparks and heat, but not against
    // cold.
    if (e == EL_SPRK && r->elem != EL_LIGH)
        p->life -= 32 + (int)(20.0 * util_rand() / 2147483647.0);
    // Losses add up: a hot, deadly element other than ACID costs 2 + 1. The left foot is also
    // kicked upward in the next step.
    if (element_table[e].hconduct != 0 &&
        (o->temp <= 243 || (o->temp >= 323 && r->elem != EL_LIGH))) {
        p->life -= 2;
        acc(r, leg_left_foot)[1] -= 1;
    }
    if (elem_has(e, prop_deadly))
        p->life -= e == EL_ACID ? 5 : 1;
    if (elem_has(e, prop_radioactive))
        p->life -= 1;
    if (e == EL_PPTI || e == EL_PRTI) {
        stickman_enter_portal(r, i, o);
        return;
    }
    if (e == EL_BHOL || e == EL_VACU) {
        // Half the figure's temperature goes into the absorber before the figure is killed: 300
        // touched by a figure at 310 becomes 455.
        if (!legacyEnable)
            sim_put_temp(o, util_clamp_float(o->temp + p->temp / 2, 0, 9999));
        sim_kill_particle(i);
        return;
    }
    if ((e == EL_VOID || (e == EL_PVOD && o->life == 10)) && elem_filter_passes(o->ctype, o->tmp, p->type))
        sim_kill_particle(i);
}

int stkm_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    stickman_update(&stkm_figure, i, x, y);
    return 0;
}

int stk2_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    stickman_update(&stk2_figure, i, x, y);
    return 0;
}

// Passable for a fighter: sim_eval_move lets FIGH in.
static int figh_passable(int x, int y)
{
    return sim_eval_move(EL_FIGH, x, y, NULL) != move_blocked;
}

static float figh_target_distance2(const stickman_record *t, int x, int y)
{
    // Distance is measured to the target's left knee as it was before its last step, not to its
    // body. A point off the range counts as -1.
    float dx = (float)(stickman_pixel(t->legs[2]) - x), dy = (float)(stickman_pixel(t->legs[3]) - y);
    return dx * dx + dy * dy;
}

// An element worth using on a target up close.
static int figh_element_hurts(int e)
{
    if (e == EL_NEUT || e == EL_LIGH)
        return 1;
    if (!elem_valid(e))
        return 0;
    if (elem_has(e, prop_deadly | prop_radioactive))
        return 1;
    // This is the element's table temperature, not that of a particular particle.
    return element_table[e].heat >= 323 || element_table[e].heat <= 243;
}

// Walks toward the target point, turning back at a drop and jumping at walls.
static void figh_steer(stickman_record *r, int x, int tx)
{
    const float *lf = leg(r, leg_left_foot), *rf = leg(r, leg_right_foot);
    int lx = stickman_pixel(lf[0]), ly = stickman_pixel(lf[1]);
    int rx = stickman_pixel(rf[0]), ry = stickman_pixel(rf[1]);
    if (tx < x) {
        // A drop means that 10 pixels ahead of the leading foot both 3 and 6 below it are open.
        // The plain assignment also clears a use bit left from close combat.
        r->command = figh_passable(lx - 10, ly + 6) && figh_passable(lx - 10, ly + 3) ? stickman_right
                                                                                    : stickman_left;
        // The foot's last movement is extended by one step: 100 now and 102 before gives 98. The
        // fighter jumps if either foot is obstructed 4 pixels ahead, or if nothing solid lies 5
        // below that predicted spot.
        int ahead = 2 * lx - stickman_pixel(lf[2]);
        if (!(figh_passable(lx - 4, ly - 1) && figh_passable(rx - 4, ry - 1) && !figh_passable(ahead, ly + 5)))
            r->command |= stickman_jump;
    } else {
        r->command = figh_passable(rx + 10, ry + 6) && figh_passable(rx + 10, ry + 3) ? stickman_left
                                                                                    : stickman_right;
        int ahead = 2 * rx - stickman_pixel(rf[2]);
        if (!(figh_passable(lx + 4, ly - 1) && figh_passable(rx + 4, ry - 1) && !figh_passable(ahead, ry + 5)))
            r->command |= stickman_jump;
    }
}

int figh_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    // tmp comes from saves and scripts: a fighter without a record stands still.
    int k = p->tmp & 0xFF;
    if (k >= max_fighters)
        return 0;
    stickman_record *r = &figh_figures[k];
    p->tmp2 = 0;
    const stickman_record *target = NULL;
    // With both figures present the nearer one is chosen, and a tie goes to stkm_figure.
    if (stkm_figure.present && stk2_figure.present)
        target = figh_target_distance2(&stk2_figure, x, y) < figh_target_distance2(&stkm_figure, x, y)
                     ? &stk2_figure
                     : &stkm_figure;
    else if (stkm_figure.present)
        target = &stkm_figure;
    else if (stk2_figure.present)
        target = &stk2_figure;
    if (!target) {
        r->command = 0;
        r->previous_command = 0;
        stickman_update(r, i, x, y);
        return 0;
    }
    p->tmp2 = 1;
    int tx = stickman_pixel(target->legs[2]);
    // The distance is squared, so close means under about 24.5 pixels. Steering is skipped there
    // and the old direction bits stay, so the fighter keeps walking and throws the way it last
    // went.
    if (figh_target_distance2(target, x, y) < 600) {
        if (figh_element_hurts(r->elem))
            r->command |= stickman_use;
    } else {
        figh_steer(r, x, tx);
    }
    // Copied before the step because stickman_use_element aims by previous_command; the fighter
    // thus throws in its current direction.
    r->previous_command = (int8_t)r->command;
    stickman_update(r, i, x, y);
    return 0;
}

int spwn_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    // A figure waiting inside a portal still has present set, so nothing is spawned for it.
    if (!stkm_figure.present)
        sim_create_particle(create_normal, x, y, EL_STKM);
    return 0;
}

int spwn2_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    if (!stk2_figure.present)
        sim_create_particle(create_normal, x, y, EL_STK2);
    return 0;
}

int stickman_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr,
                      int *colg, int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    *colr = *colg = *colb = *cola = 0;
    *pixel_mode = PIX_FIGURE;
    return 0;
}
