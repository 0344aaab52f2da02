// The frame update and the simulation-wide opening steps of the particle pass.
//
// One walk over the store serves the map rebuild, the free-list rebuild and
// the life countdown; the store is never compacted, indices never change.
// The free list comes out in ascending index order: the free slots at or
// below last_index, then last_index + 1, whose chain runs on through the
// untouched slots above it. A slot removed by the countdown is pushed on the
// head as every removal is; until the walk meets its first free slot that
// head is overwritten, so such a slot rejoins the list only next frame.
#include "sim/frame_update.h"

#include <stdlib.h>
#include <string.h>

#include "base/util.h"
#include "base/util_random.h"
#include "elements/side_tables.h"
#include "sim/balls.h"
#include "sim/element_table.h"
#include "sim/life.h"
#include "sim/particle_pass.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"

enum {
    stack_mark = max_parts,     // added to a stack_map value marked for collapse
    stack_collapse_at = 1500,   // a taller stack always collapses
    bhol_stack_cap = 51200,
    lightning_cooldown_cap = 21,
    grav_cycle_length = 180,
};

int sim_is_running(void)
{
    return paused == 0 || step_once != 0;
}

// The elements that never count toward a pixel's stack.
static int frame_stacks(int t)
{
    switch (t) {
    case EL_THDR:
    case EL_PLSM:
    case EL_EMBR:
    case EL_FIGH:
        return 0;
    default:
        return 1;
    }
}

// Writes live particle i of valid element t, with properties props, into
// the maps at pixel (x, y).
static void frame_place(int i, particle *p, int t, uint32_t props, int x, int y)
{
    if (t == EL_PINV && (p->tmp2 >> 8) >= i)
        p->tmp2 = 0;
    int32_t w = map_word(i, t);
    if (props & prop_energy) {
        sim_put_energy(x, y, w);
        return;
    }
    int32_t here = particle_map[y][x];
    if (!here)
        particle_map[y][x] = w;
    else if (map_elem(here) == EL_PINV)
        parts[map_index(here)].tmp2 = w;
    else if (t != EL_FILT && t != EL_INVS && !(props & prop_moving_solid))
        particle_map[y][x] = w;
    if (frame_stacks(t))
        stack_map[y][x]++;
}

// The life countdown of live particle i of valid element t.
static void frame_count_down(int i, particle *p, uint32_t props)
{
    if (p->life <= 0) {
        if (props & prop_life_kill)
            sim_kill_particle(i);
    } else if (props & prop_life_dec) {
        p->life--;
        if (p->life == 0 && (props & (prop_life_kill | prop_life_kill_dec)))
            sim_kill_particle(i);
    }
}

// Once particles have moved away from index order, each one's map pixels
// lie anywhere in maps larger than the cache: the walk asks for the pixels
// of the particle frame_place_ahead slots on. A hint only, inline on purpose:
// GCC drops an out-of-line function whose only effect is a prefetch.
enum { frame_place_ahead = 32 };

static inline __attribute__((always_inline)) void frame_prefetch_place(int j)
{
    if (j > last_index)
        return;
    const particle *q = &parts[j];
    uint32_t x = (uint32_t)sim_round(q->x), y = (uint32_t)sim_round(q->y);
    if (q->type && x < grid_width && y < grid_height) {
        __builtin_prefetch(&particle_map[y][x], 1);
        __builtin_prefetch(&stack_map[y][x], 1);
    }
}

// An element id outside 1..180 (a script's write) is never placed in a map:
// its low byte would name some other element and its high bits spill into
// the index. The countdown removes it at the next running frame. The
// element's properties are read once for both: placing changes no type.
static void frame_rebuild_store(int running)
{
    int prev_free = -1, highest_live = 0, live = 0;
    for (int i = 0; i <= last_index; i++) {
        frame_prefetch_place(i + frame_place_ahead);
        particle *p = &parts[i];
        int t = p->type;
        part_types[i] = sim_type_byte(t);
        part_temps[i] = p->temp;
        if (t == 0) {
            if (prev_free < 0)
                free_head = i;
            else
                parts[prev_free].life = i;
            prev_free = i;
            continue;
        }
        // Written only when set: most records then stay clean in the cache.
        if (p->flags & pflag_skip)
            p->flags &= ~(uint32_t)pflag_skip;
        live++;
        highest_live = i;
        if (t < 1 || t >= element_count) {
            if (running)
                sim_kill_particle(i);
            continue;
        }
        uint32_t props = element_table[t].properties;
        int x = sim_round(p->x), y = sim_round(p->y);
        if (sim_in_grid(x, y))
            frame_place(i, p, t, props, x, y);
        if (running)
            frame_count_down(i, p, props);
    }
    part_count = live;
    int tail = last_index < max_parts - 1 ? last_index + 1 : -1;
    if (prev_free < 0)
        free_head = tail;
    else
        parts[prev_free].life = tail;
    last_index = highest_live;
}

static void frame_update_walls(void)
{
    for (int cy = 0; cy < cell_rows; cy++) {
        for (int cx = 0; cx < cell_cols; cx++) {
            if (elec_map[cy][cx] > 0)
                elec_map[cy][cx]--;
            uint8_t block;
            switch (wall_map[cy][cx]) {
            case WL_ELECWALL:
            case WL_WALL:
                air_block_map[cy][cx] = 1;
                heat_block_map[cy][cx] = 1;
                break;
            case WL_EWALL:
                block = elec_map[cy][cx] == 0;
                air_block_map[cy][cx] = block;
                heat_block_map[cy][cx] = block;
                break;
            default:
                air_block_map[cy][cx] = 0;
                heat_block_map[cy][cx] = wall_map[cy][cx] == WL_GRAVWALL;
                break;
            }
        }
    }
}

// Reads the compact arrays only: a record is 15 times the size of both.
static void frame_record_heat_range(void)
{
    int lo = 9999, hi = 0;
    for (int i = 0; i <= last_index; i++) {
        if (!part_types[i])
            continue;
        float temp = part_temps[i];
        if (temp > hi)
            hi = (int)temp;
        if (temp < lo)
            lo = (int)temp;
    }
    heat_scale_max = hi;
    heat_scale_min = lo;
}

void sim_update_frame(void)
{
    int running = sim_is_running();
    elem_sync_compact();
    memset(particle_map, 0, sizeof(particle_map));
    memset(stack_map, 0, sizeof(stack_map));
    // Only zeroing writes reach the map without setting the flag.
    if (energy_map_used)
        memset(energy_map, 0, sizeof(energy_map));
    energy_map_used = 0;
    part_count = 0;
    if (last_index < 0) {
        // Only a script can get here; never hand out a negative slot.
        free_head = last_index + 1 < 0 ? -1 : last_index + 1;
        last_index = 0;
    } else {
        frame_rebuild_store(running);
    }
    if (running)
        frame_update_walls();
    sim_update_particles();
    sim_update_balls();
    if (heatmode == 1)
        frame_record_heat_range();
}

static int frame_lightning_active(void)
{
    for (int i = 0; i <= last_index; i++)
        if (parts[i].type == EL_LIGH && parts[i].tmp2 > 0)
            return 1;
    return 0;
}

static void frame_count_lightning(void)
{
    if (!(paused && lightning_cooldown > 0 && frame_lightning_active())) {
        lightning_cooldown--;
        if (lightning_cooldown < 0)
            lightning_cooldown = 1;
    }
    if (lightning_cooldown > lightning_cooldown_cap)
        lightning_cooldown = lightning_cooldown_cap;
}

// One step of a colour triple round its cycle; each test sees the last.
static void frame_advance_colour(int32_t c[3])
{
    if (c[0] > 0 && c[1] == 0) {
        c[0]--;
        c[2]++;
    }
    if (c[2] > 0 && c[0] == 0) {
        c[2]--;
        c[1]++;
    }
    if (c[1] > 0 && c[2] == 0) {
        c[1]--;
        c[0]++;
    }
}

static void frame_cycle_grav_colours(void)
{
    grav_present = 0;
    grav_cycle_frame++;
    static const int32_t start_1[3] = {60, 0, 0}, start_2[3] = {30, 30, 0};
    memcpy(grav_cycle_colour_1, start_1, sizeof(start_1));
    memcpy(grav_cycle_colour_2, start_2, sizeof(start_2));
    for (int n = 0; n <= grav_cycle_frame; n++) {
        frame_advance_colour(grav_cycle_colour_1);
        frame_advance_colour(grav_cycle_colour_2);
    }
    if (grav_cycle_frame > grav_cycle_length)
        grav_cycle_frame = 0;
}

// Every pixel is latched on its own, so the visiting order does not matter.
static void frame_latch_wires(void)
{
    for (int y = 0; y < grid_height; y++) {
        for (int x = 0; x < grid_width; x++) {
            int32_t w = particle_map[y][x];
            if (map_elem(w) == EL_WIRE)
                parts[map_index(w)].tmp = parts[map_index(w)].ctype;
        }
    }
}

// Moves the three pending pipe trigger bits onto the three active ones.
static void frame_shift_ppip(void)
{
    for (int i = 0; i <= last_index; i++) {
        particle *p = &parts[i];
        if (p->type == EL_PPIP) {
            uint32_t tmp = (uint32_t)p->tmp;
            p->tmp = (int32_t)((tmp | ((tmp & 0xE0000000u) >> 3)) & 0x1FFFFFFFu);
        }
    }
    ppip_changed = 0;
}

static void frame_shift_wireless(void)
{
    for (int c = 0; c < wireless_channel_count; c++) {
        wireless_channels[c].active = wireless_channels[c].next;
        wireless_channels[c].next = 0;
    }
    wireless_activity--;
}

int sim_open_pass(void)
{
    frame_count_lightning();
    if (!sim_is_running())
        return 0;
    sim_collapse_stacks();
    if (grav_present == 1)
        frame_cycle_grav_colours();
    if (love_present == 1 || lolz_present == 1)
        sim_step_patterns();
    if (wire_latch_request == 1) {
        wire_latch_request = 0;
        frame_latch_wires();
    }
    if (ppip_changed)
        frame_shift_ppip();
    if (life_present == 1) {
        life_step_counter++;
        // >= so that an interval lowered by a script below the count still steps.
        if (life_step_counter >= life_step_interval)
            sim_step_life();
    }
    if (wireless_activity > 0)
        frame_shift_wireless();
    return 1;
}

// Marks the pixels whose stacks collapse; 1 when any was marked.
static int frame_mark_stacks(void)
{
    int marked = 0;
    for (int y = 0; y < grid_height; y++) {
        for (int x = 0; x < grid_width; x++) {
            int n = stack_map[y][x];
            if (n <= 5)
                continue;
            int hit = n > stack_collapse_at;
            if (!hit && wall_map[y / cell_size][x / cell_size] != WL_EHOLE)
                hit = util_rand() % 1600 <= n + 100;
            if (hit) {
                stack_map[y][x] += stack_mark;
                marked = 1;
            }
        }
    }
    return marked;
}

void sim_collapse_stacks(void)
{
    if (!stack_check_request && util_rand() % 10 != 0)
        return;
    stack_check_request = 0;
    if (!frame_mark_stacks())
        return;
    for (int i = 0; i <= last_index; i++) {
        particle *p = &parts[i];
        int t = p->type;
        if (t <= 0 || t >= element_count || (element_table[t].properties & prop_energy))
            continue;
        int x = sim_round(p->x), y = sim_round(p->y);
        if (!sim_in_grid(x, y) || stack_map[y][x] < stack_mark)
            continue;
        int v = stack_map[y][x];
        if (v == stack_mark) {
            sim_kill_particle(i);
            continue;
        }
        if (sim_create_particle(i, x, y, EL_BHOL) == i) {
            sim_set_temp(i, 9999);
            parts[i].tmp = v - stack_mark < bhol_stack_cap ? v - stack_mark : bhol_stack_cap;
        }
        stack_map[y][x] = stack_mark;
    }
}
