// Life-like automata: rule table and census state.
#ifndef GROVIX_SIM_LIFE_H
#define GROVIX_SIM_LIFE_H

#include <stdint.h>

#include "sim/sim_state.h"

enum { life_rule_count = 24, life_counts_per_pixel = 26 };

// Row r + 1 is rule r; entries 0..8 by neighbour count: 0 nothing, 1 survive,
// 2 birth, 3 both; entry 9 the number of states.
extern const int32_t life_rule_table[life_rule_count + 1][10];
extern const char *const life_rule_names[life_rule_count];
extern uint8_t life_map[grid_height][grid_width];
extern uint8_t life_counts[grid_height][grid_width][life_counts_per_pixel];
extern int32_t life_generation;

// One Life step over the live area; clears life_present and life_step_counter.
void sim_step_life(void);
// One step of the LOVE and LOLZ stamp patterns; clears their present flags.
void sim_step_patterns(void);

// Update function of LOVE, LOLZ and GRAV: notes that the element is present
// this frame, for the automata and the GRAV colour cycle. Always 0.
int love_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

#endif
