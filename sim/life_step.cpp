// Life and pattern automata, run by the opening steps of the particle pass.
//
// The Life step takes a census of the fully alive cells over the live area
// (edges wrapping inside it), then applies births, survivals and decay from
// it. A cell removed by the step has its type set to 0 at once but keeps its
// map word until the update visits its pixel, so that no cell is born this
// step where one just died; life_counts is all zero outside the step.
#include "sim/life.h"

#include <string.h>

#include "base/util.h"
#include "elements/side_tables.h"
#include "sim/element_table.h"
#include "sim/particles.h"

enum {
    life_left = grid_margin,
    life_right = grid_width - grid_margin - 1, // 607
    life_top = grid_margin,
    life_bottom = grid_height - grid_margin - 1, // 379
    pattern_size = 9,
    pattern_cols = grid_width / pattern_size,  // 68
    pattern_rows = grid_height / pattern_size, // 42
};

static uint8_t love_cells[pattern_cols][pattern_rows];
static uint8_t lolz_cells[pattern_cols][pattern_rows];

static const uint8_t love_pattern[pattern_size][pattern_size] = {
    {0, 0, 1, 1, 0, 1, 1, 0, 0},
    {0, 1, 0, 0, 1, 0, 0, 1, 0},
    {1, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 1},
    {0, 1, 0, 0, 0, 0, 0, 1, 0},
    {0, 1, 0, 0, 0, 0, 0, 1, 0},
    {0, 0, 1, 0, 0, 0, 1, 0, 0},
    {0, 0, 0, 1, 0, 1, 0, 0, 0},
    {0, 0, 0, 0, 1, 0, 0, 0, 0},
};

static const uint8_t lolz_pattern[pattern_size][pattern_size] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 0, 0, 0, 0, 0, 1, 0, 0},
    {1, 0, 0, 0, 0, 0, 1, 0, 0},
    {1, 0, 0, 1, 1, 0, 0, 1, 0},
    {1, 0, 1, 0, 0, 1, 0, 1, 0},
    {1, 0, 1, 0, 0, 1, 0, 1, 0},
    {0, 1, 0, 1, 1, 0, 0, 1, 0},
    {0, 1, 0, 0, 0, 0, 0, 1, 0},
    {0, 1, 0, 0, 0, 0, 0, 1, 0},
};

int love_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    switch (parts[i].type) {
    case EL_LOVE:
        love_present = 1;
        break;
    case EL_LOLZ:
        lolz_present = 1;
        break;
    case EL_GRAV:
        grav_present = 1;
        break;
    default:
        break;
    }
    return 0;
}

static int life_wrap_x(int x)
{
    return x < life_left ? life_right : x > life_right ? life_left : x;
}

static int life_wrap_y(int y)
{
    return y < life_top ? life_bottom : y > life_bottom ? life_top : y;
}

static int life_counts_here(int32_t w)
{
    return w == 0 || map_elem(w) == EL_LIFE;
}

// A fully alive cell of `rule` counts toward its 3 x 3 block.
static void life_count_block(int x, int y, int rule)
{
    for (int dy = -1; dy <= 1; dy++) {
        int ny = life_wrap_y(y + dy);
        for (int dx = -1; dx <= 1; dx++) {
            int nx = life_wrap_x(x + dx);
            if (!life_counts_here(particle_map[ny][nx]))
                continue;
            uint8_t *c = life_counts[ny][nx];
            c[0]++;
            c[1 + rule]++;
        }
    }
}

static void life_take_census(void)
{
    for (int y = life_top; y <= life_bottom; y++) {
        for (int x = life_left; x <= life_right; x++) {
            int32_t w = particle_map[y][x];
            if (!w) {
                life_map[y][x] = 0;
                continue;
            }
            if (map_elem(w) != EL_LIFE)
                continue;
            particle *p = &parts[map_index(w)];
            if (p->ctype < 0 || p->ctype >= life_rule_count) {
                sim_set_type(map_index(w), 0);
                continue;
            }
            int alive = life_rule_table[p->ctype + 1][9] - 1;
            // A save or a script may leave a state past the rule's last.
            if (p->tmp > alive)
                p->tmp = alive;
            if (p->tmp == alive) {
                life_map[y][x] = (uint8_t)(p->ctype + 1);
                life_count_block(x, y, p->ctype);
            } else {
                p->tmp = util_add_saturated(p->tmp, -1);
                if (p->tmp <= 0)
                    sim_set_type(map_index(w), 0);
            }
        }
    }
}

// Birth on an empty pixel with n alive neighbours; 1 when a cell was made.
static int life_give_birth(int x, int y, const uint8_t *c)
{
    int n = c[0];
    int half = (n + 1) / 2;
    for (int k = 1; k <= life_rule_count; k++) {
        int rule = life_rule_table[k][n];
        if ((rule == 2 || rule == 3) && c[k] >= half)
            return sim_create_particle(create_normal, x, y, ((k - 1) << 8) | EL_LIFE) >= 0;
    }
    return 0;
}

// Survival or the start of decay of the cell on the pixel.
static void life_apply_survival(int x, int y, particle *p, int n)
{
    int k = life_map[y][x];
    if (k >= 1 && k <= life_rule_count) {
        int alive = life_rule_table[k][9] - 1;
        int rule = life_rule_table[k][n - 1];
        if ((rule == 0 || rule == 2) && p->tmp == alive)
            p->tmp = alive - 1;
    }
    if (p->tmp <= 0)
        sim_set_type((int)(p - parts), 0);
}

// 1 when any cell was born.
static int life_apply_census(void)
{
    int born = 0;
    for (int y = life_top; y <= life_bottom; y++) {
        for (int x = life_left; x <= life_right; x++) {
            int32_t w = particle_map[y][x];
            uint8_t *c = life_counts[y][x];
            if (c[0] != 0 && life_counts_here(w)) {
                if (!w)
                    born |= life_give_birth(x, y, c);
                else
                    life_apply_survival(x, y, &parts[map_index(w)], c[0]);
                memset(c, 0, life_counts_per_pixel);
            }
            if (w && map_elem(w) == EL_LIFE && parts[map_index(w)].type == 0)
                particle_map[y][x] = 0;
        }
    }
    return born;
}

void sim_step_life(void)
{
    life_step_counter = 0;
    life_present = 0;
    life_take_census();
    if (life_apply_census())
        life_generation++;
}

// LOVE and LOLZ near the edges are removed; the others mark their blocks.
static void pattern_mark_blocks(void)
{
    for (int y = 0; y <= life_bottom; y++) {
        for (int x = 0; x <= life_right; x++) {
            int32_t w = particle_map[y][x];
            int t = map_elem(w);
            if (t != EL_LOVE && t != EL_LOLZ)
                continue;
            if (x <= 8 || y < 9 || x > 602 || y > 377) {
                sim_kill_particle(map_index(w));
                continue;
            }
            if (t == EL_LOVE)
                love_cells[x / pattern_size][y / pattern_size] = 1;
            else
                lolz_cells[x / pattern_size][y / pattern_size] = 1;
        }
    }
}

static void pattern_stamp(int bx, int by, int t, const uint8_t pattern[pattern_size][pattern_size])
{
    for (int row = 0; row < pattern_size; row++) {
        for (int col = 0; col < pattern_size; col++) {
            int x = bx * pattern_size + col, y = by * pattern_size + row;
            int32_t w = particle_map[y][x];
            if (!w && pattern[row][col])
                sim_create_particle(create_normal, x, y, t);
            else if (w && map_elem(w) == t && !pattern[row][col])
                sim_kill_particle(map_index(w));
        }
    }
}

void sim_step_patterns(void)
{
    love_present = 0;
    lolz_present = 0;
    pattern_mark_blocks();
    for (int bx = 1; bx < pattern_cols; bx++) {
        for (int by = 1; by < pattern_rows; by++) {
            if (love_cells[bx][by]) {
                pattern_stamp(bx, by, EL_LOVE, love_pattern);
                love_cells[bx][by] = 0;
            }
            if (lolz_cells[bx][by]) {
                pattern_stamp(bx, by, EL_LOLZ, lolz_pattern);
                lolz_cells[bx][by] = 0;
            }
        }
    }
}
