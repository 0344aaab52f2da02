// Wall charging and instant conduction.
//
// Both fills share the crossing rule: a span one cell wide whose next two
// rows form a plus (three across, then only the middle) jumps over the
// crossing row, and a wider span does not step into a cell strictly inside
// it when that cell is the crossing of a wire continuing on the other side.
// The wall fill keeps an explicit stack of call frames that visits cells in
// the order of a depth-first recursion per span; a frame is pushed only after
// it charged at least one cell, so the stack never exceeds the cell count.
#include "sim/wall_charge.h"

#include <stdint.h>

#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"

enum {
    charged_timer = 16,
    chargeable_below = 8,
    cell_count = cell_rows * cell_cols,
    inst_stack_size = max_parts,
    inst_stack_limit = max_parts - 1,
    inst_min_x = grid_margin - 1,
    inst_max_x = grid_width - grid_margin,
    inst_min_y = grid_margin,
    inst_max_y = grid_height - grid_margin - 1,
};

int sim_is_conductive_wall(int x, int y)
{
    if (x < 0 || x >= cell_cols || y < 0 || y >= cell_rows) {
        return 0;
    }
    switch (wall_map[y][x]) {
    case WL_ELECWALL:
    case WL_EWALL:
    case WL_DETECTOR:
    case WL_LIQUIDWALL:
    case WL_ELECWALL2:
    case WL_EHOLE:
        return 1;
    default:
        return 0;
    }
}

int sim_is_chargeable_wall(int x, int y)
{
    return sim_is_conductive_wall(x, y) && elec_map[y][x] < chargeable_below;
}

// Stages of one wall-fill frame.
enum {
    stage_up_start,
    stage_up_loop,
    stage_down_start,
    stage_down_loop,
};

struct charge_frame {
    int16_t x1, x2, y;
    int16_t cx;
    uint8_t stage;
};

static charge_frame charge_stack[cell_count];

// (x, y) is a crossing that a span must not step into from row `from`:
// the wire continues on row 2y - from, and the diagonals are free.
static int wall_is_crossing(int x, int y, int from)
{
    int other = 2 * y - from;
    return sim_is_conductive_wall(x, other) &&
           !sim_is_conductive_wall(x - 1, from) && !sim_is_conductive_wall(x + 1, from) &&
           !sim_is_conductive_wall(x - 1, other) && !sim_is_conductive_wall(x + 1, other);
}

// A one-cell span at row y jumps to row y + 2 dy over a plus-shaped crossing.
static int wall_can_jump(int x, int y, int dy)
{
    int across = y + dy, beyond = y + 2 * dy;
    return sim_is_conductive_wall(x - 1, across) && sim_is_conductive_wall(x, across) &&
           sim_is_conductive_wall(x + 1, across) && sim_is_conductive_wall(x, beyond) &&
           !sim_is_conductive_wall(x - 1, beyond) && !sim_is_conductive_wall(x + 1, beyond);
}

// Charges the span through (x, y) and pushes its frame; nothing when the
// cell is not chargeable.
static void wall_charge_span(int x, int y, int *depth)
{
    if (!sim_is_chargeable_wall(x, y)) {
        return;
    }
    int x1 = x, x2 = x;
    while (x1 > 0 && sim_is_chargeable_wall(x1 - 1, y)) {
        x1--;
    }
    while (x2 < cell_cols - 1 && sim_is_chargeable_wall(x2 + 1, y)) {
        x2++;
    }
    for (int cx = x1; cx <= x2; cx++) {
        elec_map[y][cx] = charged_timer;
    }
    charge_frame *f = &charge_stack[(*depth)++];
    f->x1 = (int16_t)x1;
    f->x2 = (int16_t)x2;
    f->y = (int16_t)y;
    f->cx = (int16_t)x1;
    f->stage = stage_up_start;
}

// Next cell of row y + dy the frame steps into, from f->cx on; -1 when none.
static int wall_next_step(charge_frame *f, int dy)
{
    int y = f->y;
    for (int x = f->cx; x <= f->x2; x++) {
        if (!sim_is_chargeable_wall(x, y + dy)) {
            continue;
        }
        int inside = x > f->x1 && x < f->x2;
        int guard = dy < 0 ? y <= cell_rows - 2 : y >= 1;
        if (inside && guard && wall_is_crossing(x, y, y + dy)) {
            continue;
        }
        f->cx = (int16_t)(x + 1);
        return x;
    }
    return -1;
}

void sim_charge_walls(int x, int y)
{
    int depth = 0;
    wall_charge_span(x, y, &depth);
    while (depth > 0) {
        charge_frame *f = &charge_stack[depth - 1];
        int fy = f->y;
        switch (f->stage) {
        case stage_up_start:
            if (f->x1 == f->x2 && fy >= 2 && wall_can_jump(f->x1, fy, -1)) {
                f->stage = stage_down_start;
                wall_charge_span(f->x1, fy - 2, &depth);
            } else if (fy >= 1) {
                f->stage = stage_up_loop;
            } else {
                f->stage = stage_down_start;
            }
            break;
        case stage_up_loop: {
            int nx = wall_next_step(f, -1);
            if (nx < 0) {
                f->stage = stage_down_start;
                f->cx = f->x1;
            } else {
                wall_charge_span(nx, fy - 1, &depth);
            }
            break;
        }
        case stage_down_start:
            if (f->x1 == f->x2 && fy <= cell_rows - 3 && wall_can_jump(f->x1, fy, 1)) {
                int jx = f->x1;
                depth--;
                wall_charge_span(jx, fy + 2, &depth);
            } else if (fy <= cell_rows - 2) {
                f->stage = stage_down_loop;
                f->cx = f->x1;
            } else {
                depth--;
            }
            break;
        default: {
            int nx = wall_next_step(f, 1);
            if (nx < 0) {
                depth--;
            } else {
                wall_charge_span(nx, fy + 1, &depth);
            }
            break;
        }
        }
    }
}

struct inst_point {
    uint16_t x, y;
};

// Shared by every call; the particle pass runs this fill every frame.
static inst_point inst_stack[inst_stack_size];

// An unsparked pixel of the fill element: an empty pixel counts as life 0.
static int inst_is_fill(int x, int y, int fill)
{
    if (!sim_in_grid(x, y)) {
        return 0;
    }
    int32_t w = particle_map[y][x];
    if (map_elem(w) != fill) {
        return 0;
    }
    return w == 0 || parts[map_index(w)].life == 0;
}

// The fill element, or a spark standing in it.
static int inst_is_like(int x, int y, int fill)
{
    if (!sim_in_grid(x, y)) {
        return 0;
    }
    int32_t w = particle_map[y][x];
    int t = map_elem(w);
    if (t == fill) {
        return 1;
    }
    return t == EL_SPRK && w != 0 && parts[map_index(w)].ctype == fill;
}

static int inst_can_jump(int x, int y, int dy, int fill)
{
    int across = y + dy, beyond = y + 2 * dy;
    return inst_is_like(x - 1, across, fill) && inst_is_like(x, across, fill) &&
           inst_is_like(x + 1, across, fill) && inst_is_like(x, beyond, fill) &&
           !inst_is_like(x - 1, beyond, fill) && !inst_is_like(x + 1, beyond, fill);
}

static int inst_push(int *sp, int x, int y)
{
    if (*sp + 1 > inst_stack_limit) {
        return -1;
    }
    inst_stack[*sp].x = (uint16_t)x;
    inst_stack[*sp].y = (uint16_t)y;
    (*sp)++;
    return 0;
}

// Pushes the pixels of row y + dy the span x1..x2 of row y steps into.
static int inst_push_row(int *sp, int x1, int x2, int y, int dy, int fill)
{
    if (x1 == x2 && inst_can_jump(x1, y, dy, fill)) {
        if (inst_is_fill(x1, y + 2 * dy, fill)) {
            return inst_push(sp, x1, y + 2 * dy);
        }
        return 0;
    }
    // Upward the crossing test needs row y + 1 inside the live area.
    int guard = dy < 0 ? y < inst_max_y : 1;
    for (int x = x1; x <= x2; x++) {
        if (!inst_is_fill(x, y + dy, fill)) {
            continue;
        }
        if (guard && x > x1 && x < x2 && inst_is_like(x, y - dy, fill)) {
            continue;
        }
        if (inst_push(sp, x, y + dy) < 0) {
            return -1;
        }
    }
    return 0;
}

int sim_spark_inst(int x, int y, int code, int fill_element)
{
    if ((code & 0xFF) >= element_count) {
        return 0;
    }
    if (fill_element == -1) {
        if (code & 0xFF) {
            fill_element = 0;
        } else {
            if (!sim_in_grid(x, y) || particle_map[y][x] == 0) {
                return 0;
            }
            fill_element = map_elem(particle_map[y][x]);
        }
    }
    if (!inst_is_fill(x, y, fill_element)) {
        return 1;
    }
    int sp = 0;
    int result = 0;
    inst_push(&sp, x, y);
    while (sp > 0) {
        sp--;
        int px = inst_stack[sp].x, py = inst_stack[sp].y;
        // Pushed twice and already sparked by an earlier span.
        if (!inst_is_fill(px, py, fill_element)) {
            continue;
        }
        int x1 = px, x2 = px;
        while (x1 > inst_min_x && inst_is_fill(x1 - 1, py, fill_element)) {
            x1--;
        }
        while (x2 < inst_max_x && inst_is_fill(x2 + 1, py, fill_element)) {
            x2++;
        }
        for (int cx = x1; cx <= x2; cx++) {
            if (sim_create_particle(create_normal, cx, py, code) >= 0) {
                result = 1;
            }
        }
        if (py > inst_min_y && inst_push_row(&sp, x1, x2, py, -1, fill_element) < 0) {
            return -1;
        }
        if (py < inst_max_y && inst_push_row(&sp, x1, x2, py, 1, fill_element) < 0) {
            return -1;
        }
    }
    return result;
}
