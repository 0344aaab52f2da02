// The start-up processor check. main runs it before any other code, so this
// file must hold no instructions of the vector unit it tests for.
#pragma GCC target("no-sse", "fpmath=387")

#include "app/util_cpu.h"

#include <cpuid.h>
#include <stdlib.h>

// Feature word EDX of CPUID leaf 1, or the test override.
static unsigned int cpuid_features(void)
{
    const char *fake = getenv("GROVIX_CPUID_EDX");
    if (fake && *fake)
        return (unsigned int)strtoul(fake, NULL, 16);
    unsigned int eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return 0;
    return edx;
}

int util_check_vector_unit(void)
{
#if defined(GROVIX_ISA_sse2)
    const unsigned int needed = 1u << 26; // SSE2
#else
    const unsigned int needed = 1u << 25; // SSE
#endif
    return (cpuid_features() & needed) ? 0 : 1;
}
