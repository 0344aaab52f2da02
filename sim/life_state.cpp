// Life automaton census state.
#include "sim/life.h"

uint8_t life_map[grid_height][grid_width];
uint8_t life_counts[grid_height][grid_width][life_counts_per_pixel];
int32_t life_generation;
