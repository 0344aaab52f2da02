// The engine's settings and frame counters as the program starts with them.
// sim_reset keeps every one of them, so a fixture whose cases depend on them
// sets them here first (before its sim_reset: the border walls follow
// bframe) instead of inheriting what an earlier test in the same program
// chose. The Newtonian gravity worker is left alone: grav_start and
// grav_stop own gravityEnable.
#ifndef GROVIX_TESTS_ENGINE_SETTINGS_H
#define GROVIX_TESTS_ENGINE_SETTINGS_H

#include "sim/life.h"
#include "sim/sim_state.h"

inline void test_default_engine_settings(void)
{
    paused = 0;
    step_once = 0;
    legacyEnable = 0;
    realistic = 0;
    aheat_enable = 0;
    gravityMode = 0;
    airMode = 0;
    edgeloop = 0;
    bframe = 0;
    waterEEnabled = 0;
    heatmode = 0;
    outside_temp = 295.15f;
    max_frames = 25;
    msrotation = 0;
    gravwall_timer = 0;
    heat_scale_min = 0;
    heat_scale_max = 9999;
    lightning_cooldown = 0;
    stack_check_request = 0;
    wire_latch_request = 0;
    life_present = 0;
    life_step_counter = 0;
    life_step_interval = 1;
    life_generation = 0;
}

#endif
