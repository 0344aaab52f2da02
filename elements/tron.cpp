// TRON: a head moves one pixel a frame, turning now and then at random and
// otherwise toward the most free space ahead, and leaves the pixel behind
// as a tail cell that lives tmp2 frames (the trail length, which grows
// slowly). A head with no room left crashes and its trail fades out.
#include "elements/tron.h"

#include <limits.h>

#include "base/util.h"
#include "base/util_random.h"
#include "render/render_state.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

const int tron_directions_x[4] = {-1, 0, 1, 0};
const int tron_directions_y[4] = {0, -1, 0, 1};

uint32_t tron_colours[32];

void tron_init_colours(void)
{
    for (int k = 0; k < 32; k++) {
        // Hues of 360 and more are beyond the conversion: use the last one.
        int hue = 16 * (k < 23 ? k : 22);
        int r = 0, g = 0, b = 0;
        util_convert_hsv_to_rgb(hue, 255, 255, &r, &g, &b);
        tron_colours[k] = ((uint32_t)r << 16) | ((uint32_t)g << 8) | (uint32_t)b;
    }
}

static int tron_is_free(int x, int y)
{
    return x >= 5 && x <= 607 && y >= 5 && y <= 379 && particle_map[y][x] == 0 &&
           wall_map[y / cell_size][x / cell_size] == 0;
}

// Free pixels from (x, y) outward along (sx, sy), fewer than `limit`.
static int tron_side_run(int x, int y, int sx, int sy, int limit)
{
    int n = 0;
    for (int j = 1; j < limit && tron_is_free(x + j * sx, y + j * sy); j++)
        n++;
    return n;
}

int tron_score_direction(int x, int y, int d, int len)
{
    int dx = tron_directions_x[d & 3], dy = tron_directions_y[d & 3];
    if (len <= 0 || !tron_is_free(x + dx, y + dy))
        return 0;
    int score = 0;
    for (int k = 1;; k++) {
        int cx = x + k * dx, cy = y + k * dy;
        score += 1;
        score += tron_side_run(cx, cy, -dy, -dx, len - k);
        score += tron_side_run(cx, cy, dy, dx, len - k);
        if (k >= len || !tron_is_free(cx + dx, cy + dy))
            break;
    }
    return score;
}

int tron_create_head(int x, int y, int i, int d)
{
    int j = sim_create_particle(create_normal, x, y, EL_TRON);
    if (j < 0)
        return -1;
    particle *p = &parts[i], *q = &parts[j];
    if (p->life >= 100) {
        if (!(p->tmp & tron_no_grow) && p->tmp2 < INT_MAX)
            p->tmp2 += 1;
        p->life = 5;
    }
    q->tmp = (p->tmp & 0xF80A) | tron_head | ((d & 3) << 5);
    // The pass reaches a higher slot later in this frame: it must not move twice.
    if (j > i)
        q->tmp |= tron_skip;
    q->ctype = p->ctype;
    q->tmp2 = p->tmp2;
    q->life = p->life + 2;
    return 1;
}

// The direction the head takes: a rare random turn, else away from walls
// toward the side with more room.
static int tron_choose_direction(int x, int y, int d, int len)
{
    int r = util_rand() % 340;
    int c = (r == 1 || r == 3) ? (d + r) % 4 : d;
    int s = tron_score_direction(x, y, c, len);
    if (s >= len)
        return c;
    int a1, a2;
    if (c == d) {
        a1 = (d + 1 + 2 * (util_rand() % 2)) % 4;
        a2 = (a1 + 2) % 4;
    } else {
        a1 = d;
        a2 = (c + 2) % 4;
    }
    int s1 = tron_score_direction(x, y, a1, len);
    int s2 = tron_score_direction(x, y, a2, len);
    if (s1 < s2 && s < s2)
        return a2;
    if (s < s1)
        return a1;
    return c;
}

int tron_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    if (p->tmp & tron_skip) {
        p->tmp &= ~tron_skip;
        return 0;
    }
    if (!(p->tmp & tron_head)) {
        if ((p->tmp & tron_keep_tail) && p->life < INT_MAX)
            p->life += 1;
        return 0;
    }
    int d = (p->tmp >> 5) & 3;
    int c = tron_choose_direction(x, y, d, p->tmp2);
    if (tron_create_head(x + tron_directions_x[c], y + tron_directions_y[c], i, c) < 0)
        p->tmp |= tron_crashed;
    p->tmp &= 0xF818;
    p->life = p->tmp2;
    return 0;
}

int tron_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    uint32_t c = tron_colours[(p->tmp >> 11) & 0x1F];
    *colr = (int)((c >> 16) & 0xFF);
    *colg = (int)((c >> 8) & 0xFF);
    *colb = (int)(c & 0xFF);
    if (p->tmp & tron_head)
        *pixel_mode |= PIX_GLOW;
    if (p->tmp & tron_crashed) {
        *pixel_mode |= PIX_FIRE_ADD | PIX_FLARE;
        *firea = 255;
        *firer = *colr;
        *fireg = *colg;
        *fireb = *colb;
    }
    if (!(p->tmp & tron_head) && p->life < p->tmp2 && p->tmp2 > 0) {
        *pixel_mode |= PIX_BLEND;
        *pixel_mode &= ~PIX_FLAT;
        float a = (float)p->life / (float)p->tmp2 * 255.0f;
        *cola = (int)util_clamp_float(a, 0, 255);
    }
    return 0;
}
