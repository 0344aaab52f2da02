#include "base/util_random.h"

#include <stdlib.h>

// Unseeded, the library behaves as after srand(1).
util_random_state util_random = util_random_seeded(1);

// These replace the C library's definitions in every program that links the
// engine, so that one sequence serves every caller.
extern "C" int rand(void) noexcept
{
    return util_rand();
}

extern "C" void srand(unsigned int seed) noexcept
{
    util_random = util_random_seeded(seed);
}
