// Worker threads for banded passes. One lock and two condition variables:
// the main thread publishes a job under a new generation number and does
// band 0 itself; each worker runs the band of its own number and counts
// down the bands still running.
#include "sim/bands.h"

#include <pthread.h>
#include <unistd.h>

static pthread_mutex_t bands_lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t bands_start = PTHREAD_COND_INITIALIZER;
static pthread_cond_t bands_done = PTHREAD_COND_INITIALIZER;
static sim_band_func_t bands_job;
static void *bands_arg;
static int bands_job_count;  // bands of the current job
static unsigned bands_generation;
static int bands_running;    // worker bands of the current job not yet done
static int bands_started;    // worker threads started so far (1..sim_bands_max - 1)
static int bands_count;      // 0 until first asked for

static void *bands_worker(void *self)
{
    int band = (int)(long)self;
    unsigned seen = 0;
    pthread_mutex_lock(&bands_lock);
    for (;;) {
        while (bands_generation == seen)
            pthread_cond_wait(&bands_start, &bands_lock);
        seen = bands_generation;
        if (band >= bands_job_count)
            continue;
        sim_band_func_t f = bands_job;
        void *arg = bands_arg;
        int n = bands_job_count;
        pthread_mutex_unlock(&bands_lock);
        f(arg, band, n);
        pthread_mutex_lock(&bands_lock);
        if (--bands_running == 0)
            pthread_cond_signal(&bands_done);
    }
    return 0;
}

void sim_set_band_count(int n)
{
    bands_count = n < 1 ? 1 : n > sim_bands_max ? sim_bands_max : n;
}

// Starts the workers up to band n - 1; fewer bands when a thread cannot be made.
static int bands_ensure_workers(int n)
{
    while (bands_started < n - 1) {
        pthread_t t;
        if (pthread_create(&t, 0, bands_worker, (void *)(long)(bands_started + 1)) != 0)
            break;
        pthread_detach(t);
        bands_started++;
    }
    return bands_started + 1 < n ? bands_started + 1 : n;
}

// Starts the workers the count asks for on first use, so that the count
// the callers split by is always the count that runs.
int sim_band_count(void)
{
    if (!bands_count) {
        long cpus = sysconf(_SC_NPROCESSORS_ONLN);
        bands_count = cpus < 1 ? 1 : cpus > 4 ? 4 : (int)cpus;
    }
    if (bands_count > bands_started + 1)
        bands_count = bands_ensure_workers(bands_count);
    return bands_count;
}

void sim_run_bands(sim_band_func_t f, void *arg)
{
    int n = sim_band_count();
    if (n <= 1) {
        f(arg, 0, 1);
        return;
    }
    pthread_mutex_lock(&bands_lock);
    bands_job = f;
    bands_arg = arg;
    bands_job_count = n;
    bands_running = n - 1;
    bands_generation++;
    pthread_cond_broadcast(&bands_start);
    pthread_mutex_unlock(&bands_lock);
    f(arg, 0, n);
    pthread_mutex_lock(&bands_lock);
    while (bands_running > 0)
        pthread_cond_wait(&bands_done, &bands_lock);
    pthread_mutex_unlock(&bands_lock);
}

void sim_band_rows(int b, int n, int rows, int *first, int *end)
{
    *first = rows * b / n;
    *end = rows * (b + 1) / n;
}
