// Simulation state and the reset that empties it.
#include "sim/sim_state.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

#include "elements/side_tables.h"
#include "elements/stickman.h"
#include "render/render_state.h"
#include "save/save_state.h"
#include "sim/balls.h"
#include "sim/border_walls.h"
#include "sim/gravity/gravity.h"
#include "sim/life.h"
#include "sim/particles.h"
#include "ui/ui_state.h"

// Defines the process-wide simulation arrays, settings and counters, and empties them on a reset.
// Both public resets end in sim_reset_all, which clears the particle store first, then the maps,
// the side tables, gravity and the balls, and puts border walls back last. Free slots form a list
// that starts at free_head and runs through the life field of the free records. Static storage
// starts with every life at 0, so that list is not linked until a first reset has run.
particle parts[max_parts];
uint8_t part_types[max_parts];
float part_temps[max_parts];
int32_t free_head;
int32_t last_index;
int32_t part_count;

int32_t particle_map[grid_height][grid_width];
int32_t energy_map[grid_height][grid_width];
int32_t energy_map_used;
int32_t stack_map[grid_height][grid_width];

uint8_t wall_map[cell_rows][cell_cols];
uint8_t elec_map[cell_rows][cell_cols];
uint8_t air_block_map[cell_rows][cell_cols];
uint8_t heat_block_map[cell_rows][cell_cols];
float pressure_map[cell_rows][cell_cols];
float velocity_x_map[cell_rows][cell_cols];
float velocity_y_map[cell_rows][cell_cols];
float aheat_map[cell_rows][cell_cols];
float fan_vx_map[cell_rows][cell_cols];
float fan_vy_map[cell_rows][cell_cols];

int32_t paused;
int32_t step_once;
int32_t legacyEnable;
int32_t realistic;
int32_t aheat_enable;
int32_t gravityMode;
int32_t airMode;
int32_t gravityEnable;
uint8_t edgeloop;
uint8_t bframe;
int32_t waterEEnabled;
int32_t heatmode;
float outside_temp = 295.15f;
int32_t max_frames = 25;
int32_t msrotation;

int32_t gravwall_timer;
int32_t heat_scale_min = 0, heat_scale_max = 9999;
int32_t lightning_cooldown;
int32_t stack_check_request;
int32_t wire_latch_request;
int32_t life_present, life_step_counter, life_step_interval = 1;
int32_t grav_cycle_frame;
int32_t grav_cycle_colour_1[3] = {60, 0, 0};
int32_t grav_cycle_colour_2[3] = {30, 30, 0};
int32_t spwn_present, spwn2_present;

// Slots n and above are as a reset leaves them; slot n - 1 chains on to n.
static void sim_reset_store(int n)
{
    // Each buffer goes back through sim_free_frames, the partner of sim_alloc_frames, because its
    // length is kept with it.
    for (int i = 0; i < n; i++) {
        if (parts[i].frames) {
            sim_free_frames(parts[i].frames);
            parts[i].frames = NULL;
        }
    }
    memset(parts, 0, sizeof(particle) * (size_t)n);
    memset(part_types, 0, (size_t)n);
    memset(part_temps, 0, sizeof(float) * (size_t)n);
    // With n = 3, slots 0, 1 and 2 get life 1, 2 and 3, so slot 2 leads on to slot 3, whose own
    // link must still be intact.
    for (int i = 0; i < n; i++)
        parts[i].life = i + 1;
    // Ends the free list. After a full reset the loop above has left 235008 here, one past the
    // last slot; after a partial one this normally rewrites the same -1.
    parts[max_parts - 1].life = -1;
    free_head = 0;
    last_index = 0;
}

void sim_sync_types(int n)
{
    // An n of zero or less does nothing, and one above max_parts stops at the end of the store.
    for (int i = 0; i < n && i < max_parts; i++) {
        sim_sync_type(i);
        sim_sync_temp(i);
    }
}

static void sim_reset_side_tables(int stepped)
{
    // Written only by frames: 10 MB that a simulation never stepped keeps clear.
    if (stepped) {
        memset(life_counts, 0, sizeof(life_counts));
        memset(portal_store, 0, sizeof(portal_store));
    }
    memset(wireless_channels, 0, sizeof(wireless_channels));
    memset(figh_figures, 0, sizeof(figh_figures));
    figh_count = 0;
    spwn2_present = 0;
    spwn_present = 0;
    // Only the present flags of these two figures are dropped; their other fields keep their old
    // contents.
    stkm_figure.present = 0;
    stk2_figure.present = 0;
    emp_flash = 0;
}

static void sim_reset_gravity(void)
{
    // One null test on grav_mask stands for all four maps, so they have to be allocated together.
    // The clear request below is raised either way.
    if (grav_mask) {
        for (int k = 0; k < cell_rows * cell_cols; k++)
            grav_mask[k] = 0xFFFFFFFFu;
        memset(grav_y_map, 0, sizeof(float) * cell_rows * cell_cols);
        memset(grav_x_map, 0, sizeof(float) * cell_rows * cell_cols);
        memset(grav_magnitude_map, 0, sizeof(float) * cell_rows * cell_cols);
    }
    grav_clear_request = 1;
}

static void sim_reset_balls(void)
{
    memset(ball_first, 0, sizeof(ball_first));
    memset(ball_members, 0, sizeof(ball_members));
    memset(ball_vx, 0, sizeof(ball_vx));
    memset(ball_vy, 0, sizeof(ball_vy));
    memset(ball_rotation, 0, sizeof(ball_rotation));
    memset(ball_angle, 0, sizeof(ball_angle));
    numballs = 0;
}

// The pass reads the store and the pixel maps at random once particles have
// swapped places: 17 MB in 4 KB pages overflows the address translation
// caches on every other access. Huge pages (where the system grants them)
// cover it with a few entries. Asked before the first reset touches the
// memory; a refusal changes nothing but speed.
static void sim_advise_huge_pages(void *start, size_t size)
{
    const uintptr_t page = 4096;
    // madvise needs a page-aligned start, so the range grows outward to whole pages: start 0x1010
    // with size 0x2000 becomes 0x1000 to 0x4000. Neighbouring variables may be covered too, but
    // the advice leaves contents unchanged.
    uintptr_t a = (uintptr_t)start & ~(page - 1);
    uintptr_t b = ((uintptr_t)start + size + page - 1) & ~(page - 1);
    madvise((void *)a, b - a, MADV_HUGEPAGE);
}

static void sim_advise_memory(void)
{
    static int done;
    if (done)
        return;
    done = 1;
    sim_advise_huge_pages(parts, sizeof(parts));
    sim_advise_huge_pages(particle_map, sizeof(particle_map));
    sim_advise_huge_pages(energy_map, sizeof(energy_map));
    sim_advise_huge_pages(stack_map, sizeof(stack_map));
}

static void sim_reset_all(int slots, int stepped);

void sim_reset(void)
{
    sim_reset_all(max_parts, 1);
}

void sim_reset_unstepped(int slots)
{
    // Clamps to 0..max_parts: -5 becomes 0 and 300000 becomes 235008. With 0 no record is touched
    // except the last slot's link, yet free_head and last_index are still rewound.
    sim_reset_all(slots < 0 ? 0 : slots > max_parts ? max_parts : slots, 0);
}

static void sim_reset_all(int slots, int stepped)
{
    sim_advise_memory();
    // Buffers first: the store is zeroed below and would lose the pointers.
    sim_reset_store(slots);
    memset(wall_map, 0, sizeof(wall_map));
    memset(elec_map, 0, sizeof(elec_map));
    memset(signs, 0, sizeof(signs));
    sign_moving = -1;

    memset(particle_map, 0, sizeof(particle_map));
    memset(pressure_map, 0, sizeof(pressure_map));
    memset(velocity_x_map, 0, sizeof(velocity_x_map));
    memset(velocity_y_map, 0, sizeof(velocity_y_map));
    memset(fan_vx_map, 0, sizeof(fan_vx_map));
    memset(fan_vy_map, 0, sizeof(fan_vy_map));
    memset(energy_map, 0, sizeof(energy_map));
    // May drop to 0 only together with the clearing above, since movers skip energy_map while it
    // is 0.
    energy_map_used = 0;

    sim_reset_side_tables(stepped);
    if (stepped) {
        memset(persistence_buffer, 0, sizeof(persistence_buffer));
        memset(fire_maps, 0, sizeof(fire_maps));
    }
    sim_reset_gravity();

    // A nonzero float needs a loop instead of memset. The value is fixed, so a changed
    // outside_temp does not affect it.
    for (int y = 0; y < cell_rows; y++)
        for (int x = 0; x < cell_cols; x++)
            aheat_map[y][x] = 295.15f;

    // Keeps bit 0x8 alone: 0xB becomes 0x8 and 0x3 becomes 0.
    find_mode &= 0x8;
    sim_reset_balls();
    loaded_mod_version = 12;
    // Has to follow the clearing of wall_map, which would wipe the border again. bframe itself
    // survives the reset.
    if (bframe)
        util_set_border_walls();
}
