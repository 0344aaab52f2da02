// SPRK, the spark: a conductor carrying electricity for a few frames. Its
// ctype is the element it stands in for; it sparks the neighbours that the
// pairwise rules of its element and theirs allow, then turns back into that
// element with a refractory life during which it cannot be sparked again.
//
// A spark acts on others only at life 3 or less (WATR and SLTW only at 2 and
// 1), and a conductor is sparked only at life 0. A neighbour is shielded
// when INSL holds the pixel midway between the two particles.
#include "elements/electricity.h"

#include <stdint.h>

#include "base/util_random.h"
#include "elements/burning.h"
#include "elements/pipe.h"
#include "elements/spark.h"
#include "sim/drawing.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/wall_charge.h"

enum {
    spark_life = 4,
    spark_life_watr = 6,
    spark_life_sltw = 5,
    refractory = 4,
    refractory_watr = 64,
    refractory_sltw = 54,
    refractory_switch = 14, // on after the powered countdown
    arc_far_end_life = 9,
    arc_hand_over_life = 5,
    etrd_after_arc = 20,
    tesc_coil_max = 300,
    cond_range_max = 722,
};

// The diagonal of the simulation area; a COND range beyond it reaches nothing new.
static const double cond_range_diagonal = 722.4956747275377;

void sprk_ignite(int j, int x, int y)
{
    particle *n = &parts[j];
    n->ctype = n->type;
    n->life = spark_life;
    sim_change_type(j, x, y, EL_SPRK);
}

static int sprk_shielded(int i, int j)
{
    return sim_get_type_between(i, j, EL_INSL) == EL_INSL;
}

// The spark ends: back to its element, with the refractory life.
static void sprk_end(int i, int x, int y, int s)
{
    particle *p = &parts[i];
    switch (s) {
    case EL_WATR:
    case EL_SLTW:
    case EL_NSCN:
    case EL_PSCN:
    case EL_INWR:
    case EL_ETRD:
        sim_put_temp(p, 295.15f);
        break;
    default:
        break;
    }
    int back = s;
    if (s < 1 || s >= element_count || !element_table[s].enabled) {
        back = EL_METL;
    } else if (s == EL_OTWR) {
        // A one-time wire counts its remaining uses down, then breaks.
        if (p->tmp == 0)
            back = EL_BREL;
        else if (p->tmp > INT32_MIN)
            p->tmp--;
    }
    sim_change_type(i, x, y, back);
    p->ctype = 0;
    p->life = refractory;
    if (back != s)
        return;
    if (s == EL_WATR)
        p->life = refractory_watr;
    else if (s == EL_SLTW)
        p->life = refractory_sltw;
    else if (s == EL_ACTV || s == EL_SWCH)
        p->life = refractory_switch;
}

// Which elements a spark of element s may spark.
static int sprk_sender_allows(int s, int r, const particle *p, const particle *n)
{
    switch (s) {
    case EL_NTCT:
        return r == EL_NTCT || r == EL_PSCN || (r == EL_NSCN && p->temp > 373.0f);
    case EL_PTCT:
        return r == EL_PTCT || r == EL_PSCN || (r == EL_NSCN && p->temp < 373.0f);
    case EL_INWR:
        return r == EL_INWR || r == EL_NSCN || r == EL_PSCN;
    case EL_ETRD:
        switch (r) {
        case EL_ETRD: case EL_METL: case EL_BMTL: case EL_BRMT:
        case EL_RBDM: case EL_LRBD: case EL_NSCN: case EL_PSCN:
            return 1;
        default:
            return 0;
        }
    case EL_INST:
        return r == EL_NSCN;
    case EL_METL:
        return r != EL_NTCT && r != EL_PTCT;
    case EL_NSCN:
        return r != EL_PSCN;
    case EL_SWCH:
    case EL_ACTV:
        switch (r) {
        case EL_PSCN: case EL_NSCN: case EL_WATR: case EL_SLTW:
        case EL_NTCT: case EL_PTCT: case EL_INWR:
            return 0;
        default:
            return 1;
        }
    case EL_COND:
        return r != EL_COND || n->tmp == p->tmp;
    default:
        return 1;
    }
}

// Which sparks a neighbour of element r accepts.
static int sprk_receiver_allows(int r, int s, const particle *n, int nx, int ny)
{
    switch (r) {
    case EL_NTCT:
        return s == EL_NTCT || s == EL_NSCN || (s == EL_PSCN && n->temp > 373.0f);
    case EL_PTCT:
        return s == EL_PTCT || s == EL_NSCN || (s == EL_PSCN && n->temp < 373.0f);
    case EL_INWR:
        return s == EL_INWR || s == EL_NSCN || s == EL_PSCN;
    case EL_INST:
        return s == EL_PSCN;
    case EL_QRTZ:
        if (s != EL_NSCN && s != EL_METL && s != EL_QRTZ && s != EL_PSCN)
            return 0;
        // Quartz conducts only when very cold or compressed.
        return n->temp < 173.15f || pressure_map[ny / cell_size][nx / cell_size] > 8.0f;
    case EL_NBLE:
        return n->temp <= 5273.15f;
    default:
        return 1;
    }
}

// SWCH and ACTV are switched by PSCN and NSCN sparks; a switch in its own
// spark is turned back off by NSCN.
static void sprk_switch(int s, int L, int j, int r, int nx, int ny, int shielded)
{
    particle *n = &parts[j];
    if (n->tmp != 0 || shielded)
        return;
    int swch = r == EL_SWCH || (r == EL_SPRK && n->ctype == EL_SWCH);
    int actv = r == EL_ACTV || (r == EL_SPRK && n->ctype == EL_ACTV);
    int target = swch ? EL_SWCH : EL_ACTV;
    // ACTV answers sparks of any life, SWCH only fresh ones.
    if (!(swch && L <= 3) && !actv)
        return;
    if (s == EL_PSCN) {
        if (r == target && n->life < 10)
            n->life = 10;
    } else if (s == EL_NSCN) {
        sim_change_type(j, nx, ny, target);
        n->ctype = 0;
        n->life = 9;
    }
}

// Powered devices and liquid crystal switched by the two silicon sparks.
static void sprk_power_devices(int s, int j, int r, int dx, int dy)
{
    particle *n = &parts[j];
    if (((r == EL_PUMP || r == EL_GPMP || r == EL_HSWC) && n->tmp == 0) || r == EL_PBCN) {
        if (s == EL_PSCN)
            n->life = 10;
        else if (n->life >= 10)
            n->life = 9;
    }
    if (r == EL_LCRY && dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1) {
        if (s == EL_PSCN && n->tmp == 0)
            n->tmp = 2;
        else if (s == EL_NSCN && n->tmp == 3)
            n->tmp = 1;
    }
}

static int sprk_heated_by_spark(int r)
{
    switch (r) {
    case EL_METL: case EL_BMTL: case EL_BRMT: case EL_PSCN:
    case EL_NSCN: case EL_ETRD: case EL_NBLE: case EL_IRON:
        return 1;
    default:
        return 0;
    }
}

// Sparks neighbour j of element r, which qualified for spark i of element s.
static void sprk_pass_on(int i, int x, int y, int s, int j, int r, int nx, int ny)
{
    particle *p = &parts[i], *n = &parts[j];
    int L = p->life;
    if (r == EL_WATR || r == EL_SLTW) {
        if (n->life == 0 && L <= 2) {
            sim_change_type(j, nx, ny, EL_SPRK);
            n->ctype = r;
            n->life = r == EL_WATR ? spark_life_watr : spark_life_sltw;
        }
        return;
    }
    if (r == EL_INST) {
        if (n->life == 0 && L <= 3)
            sim_spark_inst(nx, ny, EL_SPRK, EL_INST);
        return;
    }
    if (n->life == 0 && L <= 3) {
        n->life = spark_life;
        n->ctype = r;
        sim_change_type(j, nx, ny, EL_SPRK);
        if (n->temp < 663.0f && !legacyEnable && sprk_heated_by_spark(r))
            sim_put_temp(n, n->temp + 10.0f);
    } else if (s == EL_ETRD && L == arc_hand_over_life) {
        // The far end of an arc hands its charge on whatever the neighbour's life.
        sim_change_type(i, x, y, EL_ETRD);
        p->ctype = 0;
        p->life = etrd_after_arc;
        n->life = spark_life;
        n->ctype = r;
        sim_change_type(j, nx, ny, EL_SPRK);
    }
}

// The neighbours whose outcome in the conduction scan depends on shielding:
// switches, pipes, conductors and those a METL spark heats.
static int sprk_shield_matters(int r)
{
    switch (r) {
    case EL_SWCH: case EL_ACTV: case EL_SPRK: case EL_PPIP: case EL_INST: case EL_QRTZ:
    case EL_NTCT: case EL_PTCT: case EL_INWR:
        return 1;
    default:
        return elem_has(r, prop_conducts);
    }
}

// The conduction scan over the square of half-side R round the spark.
static void sprk_conduct(int i, int x, int y, int s, int R)
{
    particle *p = &parts[i];
    for (int nx = x - R; nx <= x + R; nx++) {
        if (nx < 0 || nx >= grid_width)
            continue;
        for (int ny = y - R; ny <= y + R; ny++) {
            if (ny < 1 || ny >= grid_height || (nx == x && ny == y))
                continue;
            int32_t w = particle_map[ny][nx];
            int r = map_elem(w), j = map_index(w);
            if (!w || j >= max_parts)
                continue;
            particle *n = &parts[j];
            int dx = nx - x, dy = ny - y;
            int d = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
            // The shield test only matters to the neighbours some rule below
            // can act on; it is a pure look-up, so skipping it changes nothing.
            int shielded = sprk_shield_matters(r) && sprk_shielded(i, j);
            int L = p->life;
            sprk_switch(s, L, j, r, nx, ny, shielded);
            L = p->life;
            if ((s == EL_PSCN || s == EL_NSCN) && L <= 3)
                sprk_power_devices(s, j, r, dx, dy);
            if (r == EL_PPIP && !shielded && L == 3 &&
                (s == EL_PSCN || s == EL_NSCN || s == EL_INST))
                ppip_flood_trigger(nx, ny, s);
            int ok = !shielded && (elem_has(r, prop_conducts) || r == EL_INST || r == EL_QRTZ);
            if (ok && s != EL_COND && d == 4 && s != EL_SWCH && r != EL_SWCH)
                ok = 0;
            if (ok && !(sprk_sender_allows(s, r, p, n) && sprk_receiver_allows(r, s, n, nx, ny)))
                ok = 0;
            if (s == EL_METL && L <= 3 && !shielded &&
                (r == EL_NTCT || r == EL_PTCT || r == EL_INWR ||
                 (r == EL_SPRK && (n->ctype == EL_NTCT || n->ctype == EL_PTCT))))
                sim_put_temp(n, 473.0f); // heated instead of sparked
            if (ok)
                sprk_pass_on(i, x, y, s, j, r, nx, ny);
        }
    }
}

// An ETRD spark about to end jumps to the nearest idle ETRD as a line of
// plasma; 1 when it did.
static int sprk_arc(int i, int x, int y)
{
    int j = sim_find_nearest(i, EL_ETRD, -1);
    if (j < 0 || sprk_shielded(i, j))
        return 0;
    particle *p = &parts[i], *t = &parts[j];
    int tx = sim_round(t->x), ty = sim_round(t->y);
    sim_draw_line(x, y, tx, ty, 0, 0, EL_PLSM, 0);
    sim_change_type(i, x, y, EL_ETRD);
    p->ctype = 0;
    p->life = etrd_after_arc;
    sim_change_type(j, tx, ty, EL_SPRK);
    t->life = arc_far_end_life;
    t->ctype = EL_ETRD;
    return 1;
}

// A NBLE spark ionises into plasma that turns back into NBLE later.
static void sprk_ionise(int i, int x, int y)
{
    particle *p = &parts[i];
    p->life = util_rand() % 150 + 50;
    sim_change_type(i, x, y, EL_PLSM);
    sim_put_temp(p, 3500.0f);
    p->ctype = EL_NBLE;
    pressure_map[y / cell_size][x / cell_size] += 1.0f;
}

// Water and salt water beside an IRON spark split now and then.
static void sprk_electrolyse(int x, int y)
{
    for (int nx = x - 1; nx <= x + 1; nx++)
        for (int ny = y - 1; ny <= y + 1; ny++) {
            int32_t w = elec_neighbour(x, y, nx, ny);
            int r = map_elem(w), j = map_index(w);
            if (r != EL_DSTW && r != EL_SLTW && r != EL_WATR)
                continue;
            if (util_rand() <= 64424489)
                sim_change_type(j, nx, ny, util_rand() <= 715827881 ? EL_OXYG : EL_HYGN);
        }
}

static void sprk_pressure_toward_zero(int x, int y)
{
    float *pr = &pressure_map[y / cell_size][x / cell_size];
    if (*pr > 0.5f)
        *pr -= 0.5f;
    else if (*pr < -0.5f)
        *pr += 0.5f;
    else
        *pr = 0.0f;
}

// One TESC bolt candidate starting at (sx, sy) heading dir degrees.
static void sprk_tesc_bolt(int i, int x, int y, int T, int sx, int sy, int dir)
{
    if (!(T > 4 && util_rand() % (T * T / 20 + 6) == 0))
        return;
    int b = sim_create_particle(create_normal, sx, sy, EL_LIGH);
    if (b < 0)
        return;
    particle *p = &parts[i], *l = &parts[b];
    l->life = util_rand() % (T / 15 + 2) + T / 7;
    l->tmp2 = 1;
    sim_put_temp(l, (float)((float)(T * l->life) * 0.4));
    l->tmp = dir;
    if (p->life > 60)
        p->life = 60;
    sim_put_temp(p, (float)(0.8 * p->temp - 2.0 * T));
    sprk_pressure_toward_zero(x, y);
}

static int sprk_empty(int x, int y)
{
    return particle_map[y][x] == 0;
}

// A TESC spark throws lightning from its coil, the larger the more often.
static void sprk_tesc(int i, int x, int y)
{
    particle *p = &parts[i];
    if (p->tmp > tesc_coil_max)
        p->tmp = tesc_coil_max;
    int T = p->tmp;
    static const int up[3] = {135, 90, 45}, side[3] = {180, 0, 0}, down[3] = {-135, -90, -45};
    for (int j = -1; j <= 1; j++) {
        int cx = x + j;
        if (cx < 0 || cx >= grid_width)
            continue;
        if (y >= 2 && sprk_empty(cx, y - 1))
            sprk_tesc_bolt(i, x, y, T, x + 2 * j, y - 2, up[j + 1]);
        if (j != 0 && y <= 383 && sprk_empty(cx, y))
            sprk_tesc_bolt(i, x, y, T, x + 2 * j, y, side[j + 1]);
        if (y <= 382 && sprk_empty(cx, y + 1))
            sprk_tesc_bolt(i, x, y, T, x + 2 * j, y + 2, down[j + 1]);
    }
}

// The range of a COND spark, -1 for none.
static int sprk_cond_range(const particle *p)
{
    if ((double)p->tmp2 > cond_range_diagonal)
        return cond_range_max;
    return p->tmp2 < 0 ? -1 : p->tmp2;
}

int sprk_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    int s = p->ctype;
    fire_update(i, x, y, empty_neighbours, unlike_neighbours);
    if (p->life < 1) {
        sprk_end(i, x, y, s);
        return 0;
    }
    int range = 2;
    switch (s) {
    case EL_SPRK:
        sim_kill_particle(i);
        return 1;
    case EL_NTCT:
    case EL_PTCT:
        ntct_update(i, x, y, empty_neighbours, unlike_neighbours);
        break;
    case EL_ETRD:
        if (p->life == 1 && sprk_arc(i, x, y))
            return 0;
        break;
    case EL_NBLE:
        if (p->life == 1 && p->temp < 5273.15f) {
            sprk_ionise(i, x, y);
            return 0;
        }
        break;
    case EL_TESC:
        sprk_tesc(i, x, y);
        break;
    case EL_IRON:
        sprk_electrolyse(x, y);
        break;
    case EL_COND:
        range = sprk_cond_range(p);
        if (range < 0)
            return 0;
        break;
    default:
        break;
    }
    sprk_conduct(i, x, y, s, range);
    return 0;
}
