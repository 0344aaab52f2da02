// Newtonian gravity worker: the thread that computes the field, and the
// once-a-frame hand-over of masses and field by pointer swap.
//
// The thread's existence is grav_running, never gravityEnable: the setting
// may be changed by preferences or saves without a thread, and joining a
// thread that was never created is undefined. The mutex and the condition
// variable live exactly as long as the thread.
#include "sim/gravity/gravity.h"

#include <string.h>

#include "base/util.h"
#include "sim/sim_state.h"

int grav_running;
int grav_exit_request;
int grav_ready;
pthread_mutex_t grav_mutex;
static pthread_cond_t grav_cond;
static pthread_t grav_thread;

static const size_t grav_map_bytes = sizeof(float) * cell_rows * cell_cols;

static void grav_zero_published(void)
{
    if (!grav_mask)
        return;
    memset(grav_y_map, 0, grav_map_bytes);
    memset(grav_x_map, 0, grav_map_bytes);
    memset(grav_magnitude_map, 0, grav_map_bytes);
}

static void grav_swap(float **a, float **b)
{
    float *t = *a;
    *a = *b;
    *b = t;
}

static void *grav_worker_main(void *arg)
{
    util_enable_flush_denormals();
    grav_worker_map_set *w = &grav_worker_maps;
    memset(w->prev_mass, 0, grav_map_bytes);
    memset(w->mass, 0, grav_map_bytes);
    memset(w->x, 0, grav_map_bytes);
    memset(w->y, 0, grav_map_bytes);
    memset(w->magnitude, 0, grav_map_bytes);
    grav_init_fft();
    for (;;) {
        grav_compute_field();

        pthread_mutex_lock(&grav_mutex);
        int exit_now = grav_exit_request;
        grav_ready = 1;
        pthread_mutex_unlock(&grav_mutex);
        if (exit_now)
            break;

        // Both flags are tested under the lock before each wait, so a signal
        // sent between publishing and waiting is not lost.
        pthread_mutex_lock(&grav_mutex);
        while (grav_ready && !grav_exit_request)
            pthread_cond_wait(&grav_cond, &grav_mutex);
        exit_now = grav_exit_request;
        pthread_mutex_unlock(&grav_mutex);
        if (exit_now)
            break;
    }
    return NULL;
}

void grav_start(void)
{
    grav_alloc_maps();
    if (!grav_mask)
        return;
    if (!grav_running) {
        grav_exit_request = 0;
        grav_ready = 0;
        pthread_mutex_init(&grav_mutex, NULL);
        pthread_cond_init(&grav_cond, NULL);
        if (pthread_create(&grav_thread, NULL, grav_worker_main, NULL) == 0) {
            grav_running = 1;
        } else {
            pthread_cond_destroy(&grav_cond);
            pthread_mutex_destroy(&grav_mutex);
        }
    }
    gravityEnable = grav_running;
    grav_zero_published();
}

void grav_stop(void)
{
    if (grav_running) {
        pthread_mutex_lock(&grav_mutex);
        grav_exit_request = 1;
        pthread_cond_signal(&grav_cond);
        pthread_mutex_unlock(&grav_mutex);
        pthread_join(grav_thread, NULL);
        pthread_cond_destroy(&grav_cond);
        pthread_mutex_destroy(&grav_mutex);
        grav_running = 0;
    }
    gravityEnable = 0;
    grav_zero_published();
}

void grav_sync(void)
{
    if (!grav_running)
        return;
    pthread_mutex_lock(&grav_mutex);
    if (grav_ready && (!paused || step_once)) {
        grav_worker_map_set *w = &grav_worker_maps;
        if (grav_clear_request) {
            memset(w->x, 0, grav_map_bytes);
            memset(w->y, 0, grav_map_bytes);
            memset(w->magnitude, 0, grav_map_bytes);
            memset(w->prev_mass, 0, grav_map_bytes);
            grav_clear_request = 0;
        }
        if (grav_changed) {
            grav_swap(&grav_y_map, &w->y);
            grav_swap(&grav_x_map, &w->x);
            grav_swap(&grav_magnitude_map, &w->magnitude);
        }
        grav_swap(&grav_mass_map, &w->mass);
        grav_ready = 0;
        pthread_cond_signal(&grav_cond);
    }
    pthread_mutex_unlock(&grav_mutex);

    int mask_bytes = (int)(sizeof(uint32_t) * cell_rows * cell_cols);
    const uint8_t *mask = (const uint8_t *)grav_mask;
    util_mask_bytes((uint8_t *)grav_y_map, mask, mask_bytes, mask_bytes);
    util_mask_bytes((uint8_t *)grav_x_map, mask, mask_bytes, mask_bytes);
    memset(grav_mass_map, 0, grav_map_bytes);
}

void grav_cleanup(void)
{
    grav_stop();
    grav_free_fft();
}
