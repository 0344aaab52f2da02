// Work split into bands of rows, run on a few worker threads at once.
//
// A pass that writes only its own rows and reads only what no other band
// writes gives the same result in bands as in one piece, so the caller
// decides nothing but how its rows split. The workers are started by the
// first call that wants more than one band and live until the process
// exits; a call returns when every band is done, so nothing outlives the
// frame step that asked for it. Called from the main thread only.
#ifndef GROVIX_SIM_BANDS_H
#define GROVIX_SIM_BANDS_H

enum { sim_bands_max = 8 };

typedef void (*sim_band_func_t)(void *arg, int band, int bands);

// Runs f(arg, band, n) for band 0..n - 1 (n = sim_band_count()), band 0 on
// the calling thread, and returns when all of them have returned.
void sim_run_bands(sim_band_func_t f, void *arg);
// Bands in use: from the processors online (at most 4) until set; fewer
// when no more worker threads can be started.
int sim_band_count(void);
// 1 runs every pass in one piece on the calling thread; clamped to 1..8.
void sim_set_band_count(int n);
// Rows [*first, *end) of band b of n over rows rows, in order, sizes
// differing by at most one.
void sim_band_rows(int b, int n, int rows, int *first, int *end);

#endif
