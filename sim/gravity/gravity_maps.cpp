// Newtonian gravity maps: allocation of the main and worker maps, resampling.
#include "sim/gravity/gravity.h"

#include <math.h>
#include <stdlib.h>

#include "sim/sim_state.h"

// Owns the storage of the gravity maps and resamples one map to another size. The main and worker
// maps are allocated together and, if one allocation fails, released together, so other code finds
// either the full set or none. Resampling keeps no state and works on the caller's buffers.
float *grav_mass_map;
float *grav_x_map;
float *grav_y_map;
float *grav_magnitude_map;
uint32_t *grav_mask;
grav_worker_map_set grav_worker_maps;
int grav_clear_request;

static float *grav_alloc_floats(void)
{
    return (float *)calloc(cell_rows * cell_cols, sizeof(float));
}

static void grav_free_maps(void)
{
    // Addresses of the pointers, so the loop can reset the globals themselves; free accepts NULL,
    // which lets a half-finished allocation be undone here.
    float **maps[] = {
        &grav_mass_map, &grav_x_map, &grav_y_map, &grav_magnitude_map,
        &grav_worker_maps.prev_mass, &grav_worker_maps.mass, &grav_worker_maps.x,
        &grav_worker_maps.y, &grav_worker_maps.magnitude,
    };
    for (float **m : maps) {
        free(*m);
        *m = NULL;
    }
    free(grav_mask);
    grav_mask = NULL;
}

void grav_alloc_maps(void)
{
    // After a failed attempt the mask is NULL again, so a later call retries the whole set.
    if (grav_mask)
        return;
    grav_mass_map = grav_alloc_floats();
    grav_x_map = grav_alloc_floats();
    grav_y_map = grav_alloc_floats();
    grav_magnitude_map = grav_alloc_floats();
    grav_worker_maps.prev_mass = grav_alloc_floats();
    grav_worker_maps.mass = grav_alloc_floats();
    grav_worker_maps.x = grav_alloc_floats();
    grav_worker_maps.y = grav_alloc_floats();
    grav_worker_maps.magnitude = grav_alloc_floats();
    grav_mask = (uint32_t *)calloc(cell_rows * cell_cols, sizeof(uint32_t));
    // grav_mask doubles as the "allocated" flag, so it is set last or not at all.
    if (!grav_mass_map || !grav_x_map || !grav_y_map || !grav_magnitude_map ||
        !grav_worker_maps.prev_mass || !grav_worker_maps.mass || !grav_worker_maps.x ||
        !grav_worker_maps.y || !grav_worker_maps.magnitude || !grav_mask)
        grav_free_maps();
}

// src and dst must not overlap, since src is still read while dst is being written.
void grav_resample_map(const float *src, float *dst, int src_width, int src_height,
                       int dst_width, int dst_height)
{
    if (src_width <= 0 || src_height <= 0 || dst_width <= 0 || dst_height <= 0)
        return;
    float scale_y = (float)src_height / (float)dst_height;
    float scale_x = (float)src_width / (float)dst_width;
    for (int i = 0; i < dst_height; i++) {
        float sy = scale_y * (float)i;
        int y0 = (int)floorf(sy);
        int y1 = (int)ceilf(sy);
        // Enlarging 4 rows to 8 gives a scale of 0.5: row 7 samples at 3.5, whose upper neighbour
        // 4 is outside the source and becomes 3, repeating the edge row.
        if (y1 > src_height - 1)
            y1 = src_height - 1;
        float fy = sy - (float)y0;
        for (int j = 0; j < dst_width; j++) {
            float sx = scale_x * (float)j;
            int x0 = (int)floorf(sx);
            int x1 = (int)ceilf(sx);
            if (x1 > src_width - 1)
                x1 = src_width - 1;
            float fx = sx - (float)x0;
            const float *row0 = src + y0 * src_width;
            const float *row1 = src + y1 * src_width;
            // On a whole-numbered sample position both fractions are 0, and the source value is
            // copied unchanged.
            dst[i * dst_width + j] = fy * ((1 - fx) * row1[x0] + fx * row1[x1]) +
                                     (1 - fy) * ((1 - fx) * row0[x0] + fx * row0[x1]);
        }
    }
}
