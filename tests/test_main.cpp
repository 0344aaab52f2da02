// Test entry: runs like the programs, with denormals flushed to zero.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "base/util.h"

// libX11 keeps a few locale strings for the life of the process; tests that
// open a window on a private X server would otherwise fail the leak check.
extern "C" const char *__lsan_default_suppressions(void)
{
    return "leak:libX11.so\n";
}

int main(int argc, char **argv)
{
    util_enable_flush_denormals();
    // Headless unless a test starts its own X server; never make noise.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
