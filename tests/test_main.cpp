// Test entry: runs like the programs, with denormals flushed to zero.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "app/util.h"

int main(int argc, char **argv)
{
    util_enable_flush_denormals();
    // Headless unless a test starts its own X server; never make noise.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
