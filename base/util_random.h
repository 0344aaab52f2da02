// The program's random numbers: the C library's rand() sequence (its
// additive feedback generator, x[n] = x[n-3] + x[n-31], the low bit
// dropped), drawn inline because the particle pass takes several draws per
// particle and the library call costs a lock and two calls each.
//
// rand() and srand() themselves are defined over the same state in
// base/util_random.cpp, so Lua's math.random and math.randomseed, and any
// other caller of the library functions, share one sequence with the
// simulation. Main thread only, as the library's rand() is in practice.
#ifndef GROVIX_BASE_UTIL_RANDOM_H
#define GROVIX_BASE_UTIL_RANDOM_H

#include <stdint.h>

enum { util_random_degree = 31, util_random_separation = 3 };

struct util_random_state {
    uint32_t words[util_random_degree];
    int front; // the word that takes the sum; the other lies 3 behind it
};

extern util_random_state util_random;

// The state srand(seed) sets up (seed 0 counts as 1), before the warm-up draws.
constexpr util_random_state util_random_table(uint32_t seed)
{
    util_random_state s{};
    int32_t word = seed == 0 ? 1 : (int32_t)seed;
    s.words[0] = (uint32_t)word;
    for (int k = 1; k < util_random_degree; k++) {
        // 16807 * word mod (2^31 - 1), without overflowing 32 bits.
        int32_t hi = word / 127773, lo = word % 127773;
        word = 16807 * lo - 2836 * hi;
        if (word < 0)
            word += 2147483647;
        s.words[k] = (uint32_t)word;
    }
    s.front = util_random_separation;
    return s;
}

// 0..2147483647, the next value rand() would give.
constexpr int util_rand_next(util_random_state *s)
{
    int f = s->front;
    int r = f >= util_random_separation ? f - util_random_separation
                                        : f + util_random_degree - util_random_separation;
    uint32_t v = s->words[f] += s->words[r];
    s->front = f == util_random_degree - 1 ? 0 : f + 1;
    return (int)(v >> 1);
}

inline int util_rand(void)
{
    return util_rand_next(&util_random);
}

// srand(seed): the table, then the 310 draws the library discards.
constexpr util_random_state util_random_seeded(uint32_t seed)
{
    util_random_state s = util_random_table(seed);
    for (int k = 0; k < 10 * util_random_degree; k++)
        util_rand_next(&s);
    return s;
}

#endif
