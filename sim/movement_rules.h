// Movement rules: what happens when one element moves onto another.
#ifndef GROVIX_SIM_MOVEMENT_RULES_H
#define GROVIX_SIM_MOVEMENT_RULES_H

#include <stdint.h>

// May element t enter pixel (x, y)? 0 blocked, 1 swap, 2 pass (share the
// pixel). When out is not null it receives the occupant word.
int sim_eval_move(int t, int x, int y, uint32_t *out);

#endif
