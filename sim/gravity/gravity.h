// Newtonian gravity: the cell maps, the FFT solver and its worker thread.
//
// Threads: the worker owns grav_worker_maps and the solver while grav_ready
// is 0; the main thread touches them only inside grav_sync while grav_ready
// is 1 (the worker then waits on grav_cond). grav_mutex guards
// grav_exit_request, grav_ready and the pointer swaps; it is never held
// together with another lock. grav_changed is written by the worker before
// it publishes grav_ready under the lock and read by the main thread only
// after seeing grav_ready 1. The published maps belong to the main thread.
//
// sim_reset fills grav_mask with ones, zeroes the published field maps and
// sets grav_clear_request; the solver and the worker survive it.
#ifndef GROVIX_SIM_GRAVITY_GRAVITY_H
#define GROVIX_SIM_GRAVITY_GRAVITY_H

#include <pthread.h>
#include <stdint.h>

// Main-side maps, 96 rows of 153 cells, row-major [y * 153 + x]. They are
// exchanged with the worker by pointer in grav_sync: always go through the
// pointer. NULL until grav_alloc_maps has run.
extern float *grav_mass_map;      // masses deposited this frame, + attracts
extern float *grav_x_map;         // published field, y grows downward
extern float *grav_y_map;
extern float *grav_magnitude_map; // sqrt(x*x + y*y), not masked
extern uint32_t *grav_mask;       // 0xFFFFFFFF where the field acts, 0 shielded

// Worker-side maps, same shape.
struct grav_worker_map_set {
    float *prev_mass; // masses of the last computation
    float *mass;      // masses handed over for the next computation
    float *x;         // field being computed
    float *y;
    float *magnitude;
};
extern grav_worker_map_set grav_worker_maps;

extern int grav_running;      // the worker thread exists (main thread only)
extern int grav_exit_request; // under grav_mutex
extern int grav_ready;        // under grav_mutex: the worker waits for a hand-over
extern int grav_changed;      // the last computation produced a new field
extern int grav_clear_request; // set by sim_reset: the worker forgets its maps
extern int grav_fft_ready;    // the solver exists
extern pthread_mutex_t grav_mutex; // valid only while grav_running

// Allocates the five main and five worker maps, zero-filled; safe to call
// again. On failure every map stays NULL.
void grav_alloc_maps(void);

// Bilinear resampling of a src_width x src_height map into dst.
void grav_resample_map(const float *src, float *dst, int src_width, int src_height,
                       int dst_width, int dst_height);

// The solver. grav_compute_field works on grav_worker_maps: it skips the
// transforms when the masses equal the previous ones (grav_changed 0) and
// builds the solver when needed. Only one thread at a time may use these.
void grav_init_fft(void);
void grav_compute_field(void);
void grav_free_fft(void);

// The worker. grav_start and grav_stop set gravityEnable to match and zero
// the published field maps; grav_stop waits for the thread to end.
// grav_sync is the once-a-frame hand-over; grav_cleanup stops the worker and
// frees the solver at exit.
void grav_start(void);
void grav_stop(void);
void grav_sync(void);
void grav_cleanup(void);

// Rebuilds grav_mask from wall_map: cells of GRAVWALL and of every region
// they close off from the grid border read 0.
void grav_build_mask(void);

#endif
