// The processor check main makes before anything else.
#ifndef GROVIX_APP_UTIL_CPU_H
#define GROVIX_APP_UTIL_CPU_H

// 1 when the processor lacks the vector unit of this build (SSE, or SSE2 in
// the SSE2 build). Built without that unit's instructions, so main can call
// it first. The environment variable GROVIX_CPUID_EDX (hexadecimal) stands
// in for the feature word of CPUID leaf 1, for testing.
int util_check_vector_unit(void);

#endif
