// Test entry: runs like the programs, with denormals flushed to zero.
#include <gtest/gtest.h>

#include "app/util.h"

int main(int argc, char **argv)
{
    util_enable_flush_denormals();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
