/*
 * Runs util_rand, rand and srand beside a private random_r generator and expects equal values draw
 * by draw. The reference keeps its own state, so it never advances the one that inline and library
 * calls share. Both sides must draw equally often, since one extra draw shifts all later values.
 */
#include "base/util_random.h"

#include <stdlib.h>

#include <gtest/gtest.h>

namespace {

// The C library's own generator on a private state, for reference.
struct library_generator {
    char state[128];
    // initstate_r looks at the old state pointer in this record, so it must start zeroed.
    random_data data{};
    explicit library_generator(unsigned seed)
    {
        initstate_r(seed, state, sizeof state, &data);
    }
    int next()
    {
        int32_t v;
        random_r(&data, &v);
        return v;
    }
};

TEST(UtilRandom, FollowsTheLibrarySequenceForEverySeed)
{
    // The C library treats seed 0 as 1; the last two values turn negative as int32_t.
    const unsigned seeds[] = {0, 1, 2, 7, 12345, 2147483647u, 2147483648u, 4294967295u};
    for (unsigned seed : seeds) {
        library_generator reference(seed);
        srand(seed);
        for (int k = 0; k < 2000; k++) {
            int expected = reference.next();
            // Inline draws and rand() calls take turns on one state.
            ASSERT_EQ(k % 2 ? util_rand() : rand(), expected) << "seed " << seed << " draw " << k;
        }
    }
}

TEST(UtilRandom, UnseededStartsAsSeedOne)
{
    util_random_state unseeded = util_random_seeded(1);
    library_generator reference(1);
    for (int k = 0; k < 100; k++)
        ASSERT_EQ(util_rand_next(&unseeded), reference.next());
}

TEST(UtilRandom, LibraryRandAndSrandShareTheInlineSequence)
{
    srand(4242);
    library_generator reference(4242);
    EXPECT_EQ(util_rand(), reference.next());
    EXPECT_EQ(rand(), reference.next());
    EXPECT_EQ(util_rand(), reference.next());
}

} // namespace
