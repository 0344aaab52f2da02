// Newtonian gravity solver: the field of the mass map as an FFT convolution
// with an inverse-square kernel.
//
// The transforms are 192 x 306, twice the cell grid in each direction. The
// masses go into the bottom-right quarter and the field is read from the
// top-left one, with the kernel centred at (96, 153): every offset between a
// mass and a field cell then maps to its own kernel sample, so the circular
// convolution never wraps a mass across the grid's edges.
#include "sim/gravity/gravity.h"

#include <fftw3.h>
#include <float.h>
#include <math.h>
#include <string.h>

#include "base/util.h"
#include "sim/sim_state.h"

enum {
    fft_rows = 2 * cell_rows,        // 192
    fft_cols = 2 * cell_cols,        // 306
    fft_spec_cols = fft_cols / 2 + 1, // 154
    fft_real_size = fft_rows * fft_cols,
    fft_spec_size = fft_rows * fft_spec_cols,
};

// The unnormalised round trip multiplies by 192 * 306; this constant times
// that gives the gravitational strength 0.6673 per unit mass at one cell.
static const float grav_kernel_constant = -1.1357911e-5f;

int grav_fft_ready;
int grav_changed;

static fftwf_complex *kernel_x_spec, *kernel_y_spec;
static float *padded_mass;
static fftwf_complex *mass_spec;
static fftwf_complex *product_x, *product_y;
static float *output_x, *output_y;
static fftwf_plan plan_mass, plan_x, plan_y;

static void grav_release_arrays(void)
{
    void *arrays[] = {kernel_x_spec, kernel_y_spec, padded_mass, mass_spec,
                      product_x, product_y, output_x, output_y};
    for (void *a : arrays)
        fftwf_free(a);
    kernel_x_spec = kernel_y_spec = mass_spec = product_x = product_y = NULL;
    padded_mass = output_x = output_y = NULL;
}

static void grav_destroy_plans(void)
{
    fftwf_plan plans[] = {plan_mass, plan_x, plan_y};
    for (fftwf_plan p : plans)
        if (p)
            fftwf_destroy_plan(p);
    plan_mass = plan_x = plan_y = NULL;
}

static void grav_fill_kernel(float *kernel_x, float *kernel_y)
{
    for (int i = 0; i < fft_rows; i++) {
        for (int j = 0; j < fft_cols; j++) {
            int k = i * fft_cols + j;
            if (i == cell_rows && j == cell_cols) {
                kernel_x[k] = 0;
                kernel_y[k] = 0;
                continue;
            }
            float dy = (float)(i - cell_rows), dx = (float)(j - cell_cols);
            float r = sqrtf(dx * dx + dy * dy);
            float r3 = r * r * r;
            kernel_x[k] = grav_kernel_constant * dx / r3;
            kernel_y[k] = grav_kernel_constant * dy / r3;
        }
    }
}

void grav_init_fft(void)
{
    if (grav_fft_ready)
        return;
    float *kernel_x = (float *)fftwf_malloc(sizeof(float) * fft_real_size);
    float *kernel_y = (float *)fftwf_malloc(sizeof(float) * fft_real_size);
    kernel_x_spec = (fftwf_complex *)fftwf_malloc(sizeof(fftwf_complex) * fft_spec_size);
    kernel_y_spec = (fftwf_complex *)fftwf_malloc(sizeof(fftwf_complex) * fft_spec_size);
    padded_mass = (float *)fftwf_malloc(sizeof(float) * fft_real_size);
    mass_spec = (fftwf_complex *)fftwf_malloc(sizeof(fftwf_complex) * fft_spec_size);
    product_x = (fftwf_complex *)fftwf_malloc(sizeof(fftwf_complex) * fft_spec_size);
    product_y = (fftwf_complex *)fftwf_malloc(sizeof(fftwf_complex) * fft_spec_size);
    output_x = (float *)fftwf_malloc(sizeof(float) * fft_real_size);
    output_y = (float *)fftwf_malloc(sizeof(float) * fft_real_size);

    fftwf_plan plan_kx = NULL, plan_ky = NULL;
    int ok = kernel_x && kernel_y && kernel_x_spec && kernel_y_spec && padded_mass &&
             mass_spec && product_x && product_y && output_x && output_y;
    if (ok) {
        // Measuring overwrites the arrays, so every plan is made before any
        // array is filled.
        plan_kx = fftwf_plan_dft_r2c_2d(fft_rows, fft_cols, kernel_x, kernel_x_spec, FFTW_MEASURE);
        plan_ky = fftwf_plan_dft_r2c_2d(fft_rows, fft_cols, kernel_y, kernel_y_spec, FFTW_MEASURE);
        plan_mass = fftwf_plan_dft_r2c_2d(fft_rows, fft_cols, padded_mass, mass_spec, FFTW_MEASURE);
        plan_x = fftwf_plan_dft_c2r_2d(fft_rows, fft_cols, product_x, output_x, FFTW_MEASURE);
        plan_y = fftwf_plan_dft_c2r_2d(fft_rows, fft_cols, product_y, output_y, FFTW_MEASURE);
        ok = plan_kx && plan_ky && plan_mass && plan_x && plan_y;
    }
    if (ok) {
        grav_fill_kernel(kernel_x, kernel_y);
        fftwf_execute(plan_kx);
        fftwf_execute(plan_ky);
        memset(padded_mass, 0, sizeof(float) * fft_real_size);
    }
    if (plan_kx)
        fftwf_destroy_plan(plan_kx);
    if (plan_ky)
        fftwf_destroy_plan(plan_ky);
    fftwf_free(kernel_x);
    fftwf_free(kernel_y);
    if (!ok) {
        grav_destroy_plans();
        grav_release_arrays();
        return;
    }
    grav_fft_ready = 1;
}

void grav_free_fft(void)
{
    if (!grav_fft_ready)
        return;
    grav_destroy_plans();
    grav_release_arrays();
    grav_fft_ready = 0;
}

// Exact comparison; a pair that compares unordered (NaN) counts as equal.
static int grav_masses_differ(const float *a, const float *b)
{
    for (int k = 0; k < cell_rows * cell_cols; k++)
        if (a[k] < b[k] || a[k] > b[k])
            return 1;
    return 0;
}

static void grav_multiply_spectra(const fftwf_complex *kernel, fftwf_complex *product)
{
    for (int k = 0; k < fft_spec_size; k++) {
        float a = mass_spec[k][0], b = mass_spec[k][1];
        float c = kernel[k][0], d = kernel[k][1];
        product[k][0] = a * c - b * d;
        product[k][1] = a * d + b * c;
    }
}

// A scripted mass may be as large as a float goes, and the transform of
// such masses overflows: a field value that is not finite pulls nowhere, as
// even a particle that ignores gravity would take NaN from 0 times it.
static float grav_finite(float v)
{
    return v >= -FLT_MAX && v <= FLT_MAX ? v : 0.0f;
}

void grav_compute_field(void)
{
    grav_worker_map_set *w = &grav_worker_maps;
    if (!w->mass)
        return;
    const size_t map_bytes = sizeof(float) * cell_rows * cell_cols;
    if (!grav_masses_differ(w->mass, w->prev_mass)) {
        grav_changed = 0;
        memcpy(w->prev_mass, w->mass, map_bytes);
        return;
    }
    grav_init_fft();
    if (!grav_fft_ready) {
        // No solver (out of memory): keep the old field.
        grav_changed = 0;
        return;
    }
    grav_changed = 1;

    for (int y = 0; y < cell_rows; y++)
        memcpy(padded_mass + (y + cell_rows) * fft_cols + cell_cols, w->mass + y * cell_cols,
               sizeof(float) * cell_cols);
    fftwf_execute(plan_mass);
    grav_multiply_spectra(kernel_x_spec, product_x);
    grav_multiply_spectra(kernel_y_spec, product_y);
    fftwf_execute(plan_x);
    fftwf_execute(plan_y);

    for (int y = 0; y < cell_rows; y++) {
        for (int x = 0; x < cell_cols; x++) {
            float fx = grav_finite(output_x[y * fft_cols + x]);
            float fy = grav_finite(output_y[y * fft_cols + x]);
            int k = y * cell_cols + x;
            w->x[k] = fx;
            w->y[k] = fy;
            w->magnitude[k] = util_clamp_float(sqrtf(fx * fx + fy * fy), 0.0f, FLT_MAX);
        }
    }
    memcpy(w->prev_mass, w->mass, map_bytes);
}
