// Life and pattern automaton steps. Placeholder until the automata are
// built: a requested Life step only acknowledges the request.
#include "sim/life.h"

void sim_step_life(void)
{
    life_present = 0;
    life_step_counter = 0;
}

void sim_step_patterns(void)
{
}
