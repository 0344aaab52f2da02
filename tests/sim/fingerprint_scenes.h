// Seeded scenes stepped the way the frame loop steps them (air, ambient
// heat, then the particle update), and a hash of everything a frame leaves
// behind: a change to any behaviour, order of random draws or rounding
// shows as a different hash. Shared by the engine and renderer tests.
#ifndef GROVIX_TESTS_SIM_FINGERPRINT_SCENES_H
#define GROVIX_TESTS_SIM_FINGERPRINT_SCENES_H

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "app/app_state.h"
#include "elements/element_functions.h"
#include "elements/side_tables.h"
#include "elements/stickman.h"
#include "sim/air/air.h"
#include "sim/element_table.h"
#include "sim/frame_update.h"
#include "sim/gravity/gravity.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

// FNV-1a over bytes, 64 bits.
struct fingerprint_hash {
    uint64_t h = 14695981039346656037ull;
    void add(const void *data, size_t n)
    {
        const uint8_t *b = (const uint8_t *)data;
        for (size_t k = 0; k < n; k++) {
            h ^= b[k];
            h *= 1099511628211ull;
        }
    }
    void add_int(int32_t v) { add(&v, sizeof v); }
};

// Every field of every slot up to last_index (a free slot's life is its
// free-list link), the frames buffers by content, the store counters, the
// three pixel maps and the air and ambient-heat maps.
inline uint64_t fingerprint_state(void)
{
    fingerprint_hash f;
    f.add_int(last_index);
    f.add_int(part_count);
    f.add_int(free_head);
    for (int i = 0; i <= last_index; i++) {
        const particle *p = &parts[i];
        f.add(p, offsetof(particle, frames));
        int n = sim_frames_length(p->frames);
        f.add_int(n);
        if (n > 0)
            f.add(p->frames, sizeof(int32_t) * (size_t)n);
    }
    f.add(particle_map, sizeof particle_map);
    f.add(energy_map, sizeof energy_map);
    f.add(stack_map, sizeof stack_map);
    f.add(pressure_map, sizeof pressure_map);
    f.add(velocity_x_map, sizeof velocity_x_map);
    f.add(velocity_y_map, sizeof velocity_y_map);
    f.add(aheat_map, sizeof aheat_map);
    return f.h;
}

// The settings every scene starts from: behaviours installed, ambient heat
// on, Newtonian gravity off (its worker runs on its own clock).
inline void fingerprint_setup(void)
{
    static int installed;
    if (!installed) {
        installed = 1;
        elem_install_functions();
        grav_alloc_maps();
        air_init_kernel();
    }
    srand(20260);
    sand_effect = 0;
    paused = 0;
    step_once = 0;
    legacyEnable = 0;
    gravityMode = 0;
    airMode = 0;
    edgeloop = 0;
    aheat_enable = 1;
    outside_temp = 295.15f;
    bframe = 1;
    // What a reset keeps, a scene starts from afresh.
    lightning_cooldown = 0;
    wireless_activity = 0;
    ppip_changed = 0;
    love_present = lolz_present = grav_present = 0;
    grav_cycle_frame = 0;
    life_present = 0;
    life_step_counter = 0;
    stack_check_request = 0;
    wire_latch_request = 0;
    gravwall_timer = 0;
    // The player records as at start-up: a reset keeps their element and
    // legs, and a figure's creation does not set its element.
    memset(&stkm_figure, 0, sizeof(stkm_figure));
    memset(&stk2_figure, 0, sizeof(stk2_figure));
    sim_build_move_table();
    sim_reset();
    if (grav_mass_map)
        memset(grav_mass_map, 0, sizeof(float) * cell_cols * cell_rows);
}

inline void fingerprint_step(int frames)
{
    for (int n = 0; n < frames; n++) {
        air_step();
        if (aheat_enable)
            air_step_ambient_heat();
        sim_update_frame();
        if (grav_mass_map)
            memset(grav_mass_map, 0, sizeof(float) * cell_cols * cell_rows);
    }
}

inline void fingerprint_put(int x, int y, int t)
{
    sim_create_particle(create_unchecked, x, y, t);
}

// The live area packed in 8 x 8 blocks of every enabled element, in an
// order that puts unlike elements side by side.
inline void fingerprint_full_mix(void)
{
    int elems[element_count], n = 0;
    for (int t = 1; t < element_count; t++)
        if (element_table[t].enabled)
            elems[n++] = t;
    for (int y = grid_margin; y < grid_height - grid_margin; y++)
        for (int x = grid_margin; x < grid_width - grid_margin; x++)
            fingerprint_put(x, y, elems[((x / 8) * 7 + (y / 8) * 13) % n]);
}

// The lower half of the live area, each pixel filled at even odds with a
// powder or a liquid, falling and flowing.
inline void fingerprint_half_powders(void)
{
    static const int mix[] = {EL_DUST, EL_SAND, EL_WATR, EL_OIL, EL_SALT, EL_SLTW, EL_STNE, EL_BCOL};
    const int count = sizeof(mix) / sizeof(mix[0]);
    for (int y = grid_height / 2; y < grid_height - grid_margin; y++)
        for (int x = grid_margin; x < grid_width - grid_margin; x++)
            if (rand() % 2)
                fingerprint_put(x, y, mix[((x / 8) * 7 + (y / 8) * 3) % count]);
}

// A wood pile with coal and oil, lit at its foot.
inline void fingerprint_fire(void)
{
    for (int y = 250; y < 370; y++)
        for (int x = 200; x < 400; x++)
            fingerprint_put(x, y, (x / 10 + y / 10) % 5 == 0 ? EL_COAL : (x / 10 + y / 10) % 5 == 1 ? EL_OIL : EL_WOOD);
    for (int x = 200; x < 400; x++)
        fingerprint_put(x, 249, EL_FIRE);
}

// A metal loop with a battery, an INST line and a semiconductor gate, sparked.
inline void fingerprint_circuit(void)
{
    for (int x = 100; x <= 500; x++) {
        fingerprint_put(x, 100, EL_METL);
        fingerprint_put(x, 300, EL_METL);
    }
    for (int y = 101; y < 300; y++) {
        fingerprint_put(100, y, EL_METL);
        fingerprint_put(500, y, EL_METL);
    }
    fingerprint_put(99, 200, EL_BTRY);
    for (int x = 120; x < 480; x++)
        fingerprint_put(x, 200, x < 300 ? EL_INST : x < 310 ? EL_PSCN : x < 320 ? EL_NSCN : EL_METL);
    sim_create_particle(create_normal, 300, 100, EL_SPRK);
    sim_create_particle(create_normal, 120, 200, EL_SPRK);
}

struct fingerprint_scene {
    const char *name;
    void (*build)(void);
    int frames;
};

static const fingerprint_scene fingerprint_scenes[] = {
    {"full mix", fingerprint_full_mix, 12},
    {"half powders", fingerprint_half_powders, 60},
    {"fire", fingerprint_fire, 60},
    {"circuit", fingerprint_circuit, 60},
};
enum { fingerprint_scene_count = sizeof(fingerprint_scenes) / sizeof(fingerprint_scenes[0]) };

inline void fingerprint_run(const fingerprint_scene &s)
{
    fingerprint_setup();
    s.build();
    fingerprint_step(s.frames);
}

#endif
