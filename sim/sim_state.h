// Simulation state: grid geometry, the particle store, pixel and cell maps,
// and the simulation-wide settings and counters.
//
// All of it is process-wide and owned by the main thread (the gravity maps
// are shared with the gravity worker, see sim/gravity/gravity.h).
// sim_reset clears: the store and free list, particle_map, energy_map,
// wall_map, elec_map, the air maps, the fan maps, the signs, the figure,
// spawn-point, portal, wireless, Life-census and ball tables, emp_flash, the
// renderer's persistence and fire pictures, and sets aheat_map to 295.15.
// It keeps: the settings, ball_join_last, stack_map, the blocking maps,
// grav_mass_map, lightning_cooldown, wireless_activity, the LOVE/LOLZ/GRAV
// present flags, ppip_changed, the GRAV colour cycle and the Life counters.
#ifndef GROVIX_SIM_SIM_STATE_H
#define GROVIX_SIM_SIM_STATE_H

#include <stdint.h>

enum {
    grid_width = 612,
    grid_height = 384,
    cell_size = 4,
    cell_cols = 153,
    cell_rows = 96,
    max_parts = 235008,
    grid_margin = 4,
};

// One particle slot. Saved by the save codec and addressed by field name and
// type from scripts and the property tool: keep the order and widths.
struct particle {
    int32_t type;     // element id 1..180, 0 = free slot
    int32_t life;     // element countdown; next free slot in a free record
    int32_t ctype;
    float x, y;
    float vx, vy;
    float temp;       // kelvin, 0..9999
    float aux0, aux1; // element scratch values
    uint32_t flags;
    int32_t tmp;
    int32_t tmp2;
    uint32_t dcolour; // decoration 0xAARRGGBB, 0 = none
    int32_t *frames;  // owned heap buffer (ANIM frames, INDI data) or NULL
};
// Only the 32-bit build is bound to it; the 64-bit ThreadSanitizer build of
// the gravity worker has wider pointers.
static_assert(sizeof(void *) != 4 || sizeof(particle) == 60, "the particle record is 60 bytes on the 32-bit build");

enum {
    pflag_stuck = 0x1,
    pflag_skip = 0x2,
    pflag_unstable = 0x4,
    pflag_powered = 0x8,
    pflag_pipe_skip = 0x10000,
};

extern particle parts[max_parts];
// Each slot's element as one byte beside the records (255 for a type outside
// 0..254): the move's check of an occupant and the nearest-particle scan
// read a small line instead of a record. Every write of a record's type goes
// through sim_set_type or is followed by sim_sync_type(s); the frame's store
// rebuild resyncs every slot up to last_index.
extern uint8_t part_types[max_parts];
// Each slot's temperature beside the records, always equal to the record's:
// the heat mix reads its eight neighbours from a few small lines instead of
// eight records. Every write of a record's temp goes through sim_set_temp or
// sim_put_temp, or is followed by sim_sync_temp(s); the frame's store
// rebuild resyncs every slot up to last_index.
extern float part_temps[max_parts];
extern int32_t free_head;
extern int32_t last_index;
extern int32_t part_count;

// Pixel maps [y][x]: (index << 8) | element, 0 = empty.
extern int32_t particle_map[grid_height][grid_width];
extern int32_t energy_map[grid_height][grid_width];
extern int32_t stack_map[grid_height][grid_width];
// Nonzero once energy_map may hold an entry since it was last cleared: while
// it is 0 the map is all empty, and a mover need not look there (a read that
// would miss the cache on most moves of a grid without energy particles).
extern int32_t energy_map_used;

// Cell maps [row][column].
extern uint8_t wall_map[cell_rows][cell_cols];
extern uint8_t elec_map[cell_rows][cell_cols];
extern uint8_t air_block_map[cell_rows][cell_cols];
extern uint8_t heat_block_map[cell_rows][cell_cols];
extern float pressure_map[cell_rows][cell_cols];
extern float velocity_x_map[cell_rows][cell_cols];
extern float velocity_y_map[cell_rows][cell_cols];
extern float aheat_map[cell_rows][cell_cols];
extern float fan_vx_map[cell_rows][cell_cols];
extern float fan_vy_map[cell_rows][cell_cols];

// Settings.
extern int32_t paused;
extern int32_t step_once;
extern int32_t legacyEnable;
extern int32_t realistic;
extern int32_t aheat_enable;
extern int32_t gravityMode;
extern int32_t airMode;
extern int32_t gravityEnable;
extern uint8_t edgeloop;
extern uint8_t bframe;
extern int32_t waterEEnabled;
extern int32_t heatmode;
extern float outside_temp;
extern int32_t max_frames;
extern int32_t msrotation;

// Counters and flags kept between frames.
extern int32_t gravwall_timer;
extern int32_t heat_scale_min, heat_scale_max;
extern int32_t lightning_cooldown;
extern int32_t stack_check_request;
extern int32_t wire_latch_request;
extern int32_t life_present, life_step_counter, life_step_interval;
extern int32_t grav_cycle_frame;
extern int32_t grav_cycle_colour_1[3];
extern int32_t grav_cycle_colour_2[3];
extern int32_t spwn_present, spwn2_present;

// Map word helpers.
inline int map_elem(int32_t word) { return word & 0xFF; }
inline int map_index(int32_t word) { return (int)((uint32_t)word >> 8); }
inline int32_t map_word(int i, int t) { return (int32_t)(((uint32_t)i << 8) | (uint32_t)(t & 0xFF)); }
// Every entry written into energy_map goes through here.
inline void sim_put_energy(int x, int y, int32_t w)
{
    energy_map[y][x] = w;
    energy_map_used = 1;
}
inline uint8_t sim_type_byte(int32_t t) { return (uint32_t)t < 255u ? (uint8_t)t : (uint8_t)255; }
inline void sim_sync_type(int i) { part_types[i] = sim_type_byte(parts[i].type); }
inline void sim_set_type(int i, int32_t t)
{
    parts[i].type = t;
    part_types[i] = sim_type_byte(t);
}
inline void sim_sync_temp(int i) { part_temps[i] = parts[i].temp; }
inline void sim_set_temp(int i, float v)
{
    parts[i].temp = v;
    part_temps[i] = v;
}
// For a record reached by pointer: a copy outside the store has no slot.
inline void sim_put_temp(particle *p, float v)
{
    p->temp = v;
    uintptr_t at = (uintptr_t)p - (uintptr_t)parts;
    if (at < sizeof(parts))
        part_temps[at / sizeof(particle)] = v;
}
// Resyncs the type bytes and temperatures of slots 0..n-1 after writing
// whole records (loads, undo).
void sim_sync_types(int n);
inline int sim_in_grid(int x, int y) { return x >= 0 && x < grid_width && y >= 0 && y < grid_height; }
// A position far off the grid, infinite or NaN (a script's or a save's
// value) gives INT_MIN, as the processor's own conversion does, instead of
// a conversion without a defined result.
inline int sim_round(float v)
{
    float r = v + 0.5f;
    return r >= -2147483648.0f && r < 2147483648.0f ? (int)r : INT32_MIN;
}

// Empties the simulation (see the list at the top of this file).
void sim_reset(void);
// sim_reset for a simulation that no frame has stepped or drawn since the
// last reset, and whose store from slot `slots` on nothing has written: the
// slots above, the Life census, the portal contents and the renderer's
// pictures are still clear and are left alone. The save fuzz target's
// reset between inputs, which only load and save.
void sim_reset_unstepped(int slots);

#endif
