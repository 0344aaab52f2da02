// LIGH: each generation of a bolt strikes its 5 x 5 surroundings (heat,
// sparks, pressure, ambient heat, nuclear effects), then draws its next
// segments as lines of new LIGH toward the nearest particle it may strike or
// at a random angle, hands two thirds of its energy to the segment tips and
// is finished.
//
// tmp2 is the stage: 4 fresh, 2 a tip that may fork, 1 a tip that does not,
// 3 held for one update, 0 a segment body (one more update), -1 finished
// (removed on its next update); only a script gives a value below -1, which
// goes one lower each update and never draws. tmp is
// the direction in degrees (0 = +x, 90 = up), life and temp the energy.
//
// The strike power, angles and branch lengths are computed in double; only
// the line's step accumulator is a float.
#include "elements/ligh.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>

#include "base/util.h"
#include "base/util_random.h"
#include "elements/burning.h"
#include "elements/framework.h"
#include "elements/stickman.h"
#include "render/render_state.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

enum {
    stage_held = 3,
    stage_fork_tip = 2,
    stage_tip = 1,
    stage_body = 0,
    stage_finished = -1,
    nearest_default_limit = 722,
    // A branch longer than this leaves the grid anyway; it bounds the line
    // a script's huge life could ask for.
    branch_length_max = 2048,
};

static const double ligh_pi = 3.14159265358979323846;
static const double target_cone = 2.5132741228718345; // 0.8 pi either side of the heading

// Truncation toward zero that saturates; NaN gives 0.
static int ligh_int(double v)
{
    if (v != v)
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return (int)v;
}

static int ligh_power(const particle *p)
{
    return ligh_int((double)(p->life / 40 + 1) * (double)p->temp * 0.65);
}

static float ligh_clamp_temp(double t)
{
    return util_clamp_float((float)t, 0.0f, 9999.0f);
}

int ligh_find_nearest(int i, int limit)
{
    if (i < 0 || i >= max_parts)
        return -1;
    int best_distance = limit == -1 ? nearest_default_limit : limit;
    int xi = ligh_int(parts[i].x), yi = ligh_int(parts[i].y);
    int best = -1;
    for (int j = 0; j <= last_index && j < max_parts; j++) {
        const particle &q = parts[j];
        if (j == i || q.type == 0 || q.life != 0)
            continue;
        if (q.type == EL_LIGH || q.type == EL_THDR || q.type == EL_NEUT || q.type == EL_PHOT)
            continue;
        // Only a script puts a particle off the grid; the pass removes it.
        if (!(q.x >= 0 && q.x < grid_width && q.y >= 0 && q.y < grid_height))
            continue;
        int d = abs(xi - (int)q.x) + abs(yi - (int)q.y);
        if (d < best_distance) {
            best_distance = d;
            best = j;
        }
    }
    return best;
}

int ligh_find_type_near(int i, int type)
{
    if (i < 0 || i >= max_parts)
        return -1;
    int x = ligh_int(parts[i].x), y = ligh_int(parts[i].y);
    for (int nx = x - 2; nx <= x + 2; nx++)
        for (int ny = y - 2; ny <= y + 2; ny++) {
            if ((nx == x && ny == y) || !sim_in_grid(nx, ny))
                continue;
            int32_t w = particle_map[ny][nx];
            if (w && map_elem(w) == type && map_index(w) < max_parts)
                return map_index(w);
        }
    return -1;
}

static void ligh_create_point(int x, int y, int temp, int life, int tmp)
{
    int k = sim_create_particle(create_normal, x, y, EL_LIGH);
    if (k < 0)
        return;
    parts[k].life = life;
    sim_set_temp(k, (float)temp);
    parts[k].tmp2 = stage_body;
    parts[k].tmp = tmp;
}

void ligh_create_bolt(int x1, int y1, int x2, int y2, int temp, int life, int tmp)
{
    // Lines reaching far beyond the grid come only from outside input.
    const int reach = 4 * grid_width;
    if (abs(x1) > reach || abs(x2) > reach || abs(y1) > reach || abs(y2) > reach)
        return;
    int dx = x2 - x1, dy = y2 - y1;
    int x_major = abs(dx) >= abs(dy);
    int major_from = x_major ? x1 : y1, major_to = x_major ? x2 : y2;
    int minor = x_major ? y1 : x1, minor_to = x_major ? y2 : x2;
    if (major_from > major_to) {
        int t = major_from;
        major_from = major_to;
        major_to = t;
        t = minor;
        minor = minor_to;
        minor_to = t;
    }
    int major_span = major_to - major_from, minor_span = abs(minor_to - minor);
    float slope = major_span ? (float)minor_span / (float)major_span : 0.0f;
    int minor_step = minor_to > minor ? 1 : -1;
    float acc = 0.0f;
    for (int m = major_from; m <= major_to; m++) {
        if (x_major)
            ligh_create_point(m, minor, temp, life, tmp);
        else
            ligh_create_point(minor, m, temp, life, tmp);
        acc += slope;
        if (acc >= 0.5f) {
            minor += minor_step;
            acc -= 1.0f;
        }
    }
}

// One neighbour of the strike; 1 when it grounds the bolt.
static int ligh_strike(int x, int y, int power, int j, int e, int nx, int ny)
{
    particle *n = &parts[j];
    const element_props *props = &element_table[e];
    float *pressure = &pressure_map[y / cell_size][x / cell_size];
    int direct = e != EL_THDR && e != EL_FIRE && e != EL_NEUT && e != EL_PHOT;
    if (direct && !(props->properties & prop_indestructible)) {
        if ((props->properties & prop_conducts) && n->life == 0)
            sim_create_particle(create_normal, nx, ny, EL_SPRK);
        *pressure += (float)(power / 400);
        if (props->hconduct)
            sim_put_temp(n, ligh_clamp_temp(n->temp + power * 0.6666666666666666));
    }
    if (direct && (e == EL_PLUT || e == EL_DEUT)) {
        sim_put_temp(n, ligh_clamp_temp((double)n->temp + power));
        *pressure += (float)(power / 35);
        if (util_rand() % 3 == 0) {
            sim_change_type(j, nx, ny, EL_NEUT);
            n->life = util_rand() % 480 + 480;
            n->vx = (float)(util_rand() % 10 - 5);
            n->vy = (float)(util_rand() % 10 - 5);
        }
    }
    if (direct && (e == EL_BCOL || e == EL_COAL) && n->life > 100)
        n->life = 99; // starts it burning
    if (props->hconduct)
        sim_put_temp(n, ligh_clamp_temp(n->temp + (float)(power / 10)));
    if (e == EL_STKM || e == EL_STK2) {
        const stickman_record *figure = e == EL_STKM ? &stkm_figure : &stk2_figure;
        if (figure->elem == EL_LIGH)
            return 0; // a figure wielding lightning is not hurt by it
        n->life = ligh_int((double)n->life - power / 100);
    }
    switch (e) {
    case EL_VACU:
    case EL_BHOL:
        return 1;
    case EL_VOID:
        return elem_filter_passes(n->ctype, n->tmp, EL_LIGH);
    case EL_PVOD:
        return n->life >= 10 && elem_filter_passes(n->ctype, n->tmp, EL_LIGH);
    default:
        return 0;
    }
}

// The strike over the 5 x 5 block; 1 when the bolt is grounded.
static int ligh_strike_round(int x, int y, int power)
{
    int grounded = 0;
    for (int nx = x - 2; nx <= x + 2; nx++)
        for (int ny = y - 2; ny <= y + 2; ny++) {
            if ((nx == x && ny == y) || !sim_in_grid(nx, ny))
                continue;
            int32_t w = elem_read_scan_word(nx, ny);
            int e = map_elem(w), j = map_index(w);
            if (!w || e == EL_LIGH || e == EL_TESC || j >= max_parts)
                continue;
            grounded |= ligh_strike(x, y, power, j, e, nx, ny);
        }
    return grounded;
}

// Degrees brought into [0, 360) by one turn either way.
static float ligh_wrap_degrees(float a)
{
    if (a < 0)
        a += 360.0f;
    else if (a >= 360.0f)
        a -= 360.0f;
    return a;
}

// A line toward the nearest strikable particle when it lies ahead (or the
// bolt is weak); 1 when the bolt may still fork.
static int ligh_strike_target(int i, int x, int y)
{
    particle *p = &parts[i];
    float limit_f = p->life * 2.5f;
    int limit = limit_f > 100000.0f ? 100000 : (int)limit_f;
    int t = ligh_find_nearest(i, limit);
    if (t < 0)
        return 1;
    int tx = (int)parts[t].x, ty = (int)parts[t].y;
    int dx = tx - x, dy = ty - y;
    double a = (dx == 0 && dy == 0) ? 0.0 : atan2((double)-dy, (double)dx);
    if (a < 0)
        a += 2 * ligh_pi;
    double off = fabs(a - p->tmp * ligh_pi / 180.0);
    if (off > 2 * ligh_pi)
        off = fmod(off, 2 * ligh_pi);
    if (off > ligh_pi)
        off = 2 * ligh_pi - off;
    if (!(p->life < 5 || off < target_cone))
        return 1;
    ligh_create_bolt(x, y, tx, ty, ligh_int(p->temp), p->life, (int)((int64_t)p->tmp - 90));
    if (parts[t].type == EL_TESC)
        return 0;
    int q = ligh_find_type_near(t, EL_LIGH);
    if (q < 0)
        return 1;
    // The bolt point beside the target is held back for one update.
    particle *h = &parts[q];
    h->tmp2 = stage_held;
    h->tmp = (int)((int64_t)p->tmp - 180);
    h->life = ligh_int(p->life * 0.5 - 1.0);
    sim_put_temp(h, p->temp);
    return 0;
}

// One branch from (x, y) along `angle` degrees; its end, when it holds a new
// LIGH, becomes a tip carrying the energy on.
static void ligh_branch(int i, int x, int y, float angle, int tip_threshold)
{
    particle *p = &parts[i];
    double length = p->life * 1.5 + util_rand() % ((int64_t)p->life + 1);
    int L = length > branch_length_max ? branch_length_max : ligh_int(length);
    double rad = angle * ligh_pi / 180.0;
    int ex = x + ligh_int(cos(rad) * L), ey = y + ligh_int(-sin(rad) * L);
    int temp = ligh_int(p->temp);
    ligh_create_bolt(x, y, ex, ey, temp, p->life, ligh_int(angle));
    if (!sim_in_grid(ex, ey) || (ex == x && ey == y))
        return;
    int32_t w = particle_map[ey][ex];
    if (map_elem(w) != EL_LIGH || map_index(w) >= max_parts)
        return;
    particle *tip = &parts[map_index(w)];
    int64_t stage = p->tmp2;
    tip->tmp2 = util_rand() % 200 > stage * stage / 10 + tip_threshold ? stage_fork_tip : stage_tip;
    tip->life = ligh_int(p->life * 0.6666666666666666 - util_rand() % 2);
    tip->tmp = ligh_int(angle);
    sim_put_temp(tip, p->temp);
}

int ligh_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    int power = ligh_power(p);
    fire_update(i, x, y, empty_neighbours, unlike_neighbours);
    if (aheat_enable) {
        float *heat = &aheat_map[y / cell_size][x / cell_size];
        *heat += (float)(power / 50);
        if (*heat > 9999.0f)
            *heat = 9999.0f;
    }
    int grounded = ligh_strike_round(x, y, power);
    switch (p->tmp2) {
    case stage_held:
        p->tmp2 = stage_body;
        return 1;
    case stage_finished:
        sim_kill_particle(i);
        return 1;
    default:
        break;
    }
    if (p->tmp2 <= stage_body) {
        if (p->tmp2 > INT32_MIN)
            p->tmp2--;
        return 1;
    }
    if (p->life <= 1) {
        p->tmp2 = stage_finished;
        return 1;
    }
    if (grounded) {
        sim_kill_particle(i);
        return 1;
    }
    int fork = ligh_strike_target(i, x, y);
    float a1 = ligh_wrap_degrees((float)((int64_t)(util_rand() % 60) + p->tmp - 30));
    int forks = fork && p->tmp2 == stage_fork_tip;
    float a2 = 0.0f;
    if (forks)
        a2 = ligh_wrap_degrees(a1 + (float)(100 - util_rand() % 200));
    ligh_branch(i, x, y, a1, 60);
    if (forks)
        ligh_branch(i, x, y, a2, 40); // the fork's tip keeps the fork's heading
    p->tmp2 = stage_finished;
    return 1;
}

int ligh_graphics(particle *, int, int, int *pixel_mode, int *, int *colr, int *colg, int *colb,
                  int *firea, int *firer, int *fireg, int *fireb)
{
    *colr = 235;
    *colg = 245;
    *colb = 255;
    *firea = 120;
    *firer = 235;
    *fireg = 245;
    *fireb = 255;
    *pixel_mode |= PIX_FIRE_ADD | PIX_GLOW;
    return 1;
}
