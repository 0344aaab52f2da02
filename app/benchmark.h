// Benchmark mode: fixed timings of the particle update and drawing on a save,
// or of the gravity solver and the air field, written to standard output.
#ifndef GROVIX_APP_BENCHMARK_H
#define GROVIX_APP_BENCHMARK_H

extern int bench_repetitions; // samples per test
extern double bench_scale;    // multiplies every test's iteration count

// SDL_GetTicks in seconds: millisecond resolution.
double bench_get_seconds(void);

// Runs the benchmark of benchmark_file (app/startup.h; NULL: the general
// one) and returns. Stops the gravity worker first: the general tests drive
// the solver from this thread. Returns the SIGINT or SIGTERM that cut the
// run short (within one iteration of its arrival), 0 when it ran to its end.
int bench_run(void);

#endif
