// The processor check reads the SSE or SSE2 bit of CPUID leaf 1.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "app/util_cpu.h"

namespace {

TEST(UtilCpu, ChecksTheFeatureBitOfThisBuild)
{
    unsetenv("GROVIX_CPUID_EDX");
    EXPECT_EQ(util_check_vector_unit(), 0) << "the machine running the tests has the unit";
#if defined(GROVIX_ISA_sse2)
    const char *with = "4000000", *without = "2000000"; // bit 26 set / only bit 25
#else
    const char *with = "2000000", *without = "4000000";
#endif
    setenv("GROVIX_CPUID_EDX", with, 1);
    EXPECT_EQ(util_check_vector_unit(), 0);
    setenv("GROVIX_CPUID_EDX", without, 1);
    EXPECT_EQ(util_check_vector_unit(), 1);
    setenv("GROVIX_CPUID_EDX", "0", 1);
    EXPECT_EQ(util_check_vector_unit(), 1);
    unsetenv("GROVIX_CPUID_EDX");
}

} // namespace
