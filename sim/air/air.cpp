// Air field and ambient heat.
//
// Each step damps and blocks the fields in place, then smooths and advects
// every cell into a work map from the values as they stood before that
// stage, and copies the work maps back when the whole grid is done. The
// ambient-heat step writes pressure and velocity y in place as it scans, so
// later cells of the scan see those writes. Single precision throughout.
// The smoothing stages run in bands of rows on the band workers
// (sim/bands.h) with the same result as one scan.
#include "sim/air/air.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include "sim/bands.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"

float air_kernel[3][3];

static float air_new_vx[cell_rows][cell_cols];
static float air_new_vy[cell_rows][cell_cols];
static float air_new_p[cell_rows][cell_cols];
static float aheat_new[cell_rows][cell_cols];

enum {
    air_mode_no_pressure = 1,
    air_mode_no_velocity = 2,
    air_mode_still = 3,
    air_mode_off = 4,
};

static const float air_limit = 256.0f;
static const float advect_share = 0.3f;
static const float advect_reach = 0.7f;

void air_init_kernel(void)
{
    double w[3][3], sum = 0;
    for (int j = -1; j <= 1; j++)
        for (int i = -1; i <= 1; i++) {
            w[j + 1][i + 1] = exp(-2.0 * (i * i + j * j));
            sum += w[j + 1][i + 1];
        }
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 3; i++)
            air_kernel[j][i] = (float)(w[j][i] / sum);
}

// Which neighbours of (x, y) take part in the smoothing: inside the inner
// bounds (1..max_x, 1..max_y) and not blocked. The others stand in with the
// centre's value. Shared by the maps smoothed at one cell.
struct air_taps {
    uint8_t use[3][3];
    uint8_t all; // every neighbour takes part: the common open-air case
};

static void air_find_taps(air_taps *t, const uint8_t (*block)[cell_cols], int x, int y, int max_x, int max_y)
{
    for (int j = -1; j <= 1; j++) {
        int ny = y + j;
        for (int i = -1; i <= 1; i++) {
            int nx = x + i;
            t->use[j + 1][i + 1] = nx >= 1 && nx <= max_x && ny >= 1 && ny <= max_y && !block[ny][nx];
        }
    }
    t->use[1][1] = 0;
    int n = 0;
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 3; i++)
            n += t->use[j][i];
    t->all = n == 8;
}

// The smoothing at column x of a row, given the rows above and below it
// (read only where a tap takes part, so at the grid's edge any row will do).
static float air_smooth_rows(const float *up, const float *row, const float *down, const air_taps *t, int x)
{
    float centre = row[x];
    float s = 0;
    if (t->all) {
        // Same terms in the same order as the general loop below.
        s += air_kernel[0][0] * up[x - 1];
        s += air_kernel[0][1] * up[x];
        s += air_kernel[0][2] * up[x + 1];
        s += air_kernel[1][0] * row[x - 1];
        s += air_kernel[1][1] * centre;
        s += air_kernel[1][2] * row[x + 1];
        s += air_kernel[2][0] * down[x - 1];
        s += air_kernel[2][1] * down[x];
        s += air_kernel[2][2] * down[x + 1];
        return s;
    }
    const float *rows[3] = {up, row, down};
    for (int j = 0; j < 3; j++)
        for (int i = -1; i <= 1; i++) {
            float v = t->use[j][i + 1] ? rows[j][x + i] : centre;
            s += air_kernel[j][i + 1] * v;
        }
    return s;
}

static float air_smooth(const float (*m)[cell_cols], const air_taps *t, int x, int y)
{
    const float *up = y > 0 ? m[y - 1] : m[y], *down = y < cell_rows - 1 ? m[y + 1] : m[y];
    return air_smooth_rows(up, m[y], down, t, x);
}

// Advection reaches only sources with cells 2..149 x 2..92. Tested on the
// float so that a non-finite field value never reaches a conversion.
static int air_source_inside(float fx, float fy)
{
    return fx >= 2.0f && fx < 150.0f && fy >= 2.0f && fy < 93.0f;
}

static float air_bilinear(const float (*a)[cell_cols], int ix, int iy, float tx, float ty)
{
    return (1 - tx) * (1 - ty) * a[iy][ix] + tx * (1 - ty) * a[iy][ix + 1] + (1 - tx) * ty * a[iy + 1][ix] +
           tx * ty * a[iy + 1][ix + 1];
}

// NaN, which fails both tests, becomes still air: every value of the step
// passes here, so nothing non-finite outlives it. Two tests on the common path.
static float air_clamp(float v)
{
    if (v >= -air_limit)
        return v > air_limit ? air_limit : v;
    return v < -air_limit ? -air_limit : 0.0f;
}

// Velocity at cell (tx, ty) := velocity at (fx, fy) times 0.9, both maps.
static void air_damp_velocity(int tx, int ty, int fx, int fy)
{
    velocity_x_map[ty][tx] = velocity_x_map[fy][fx] * 0.9f;
    velocity_y_map[ty][tx] = velocity_y_map[fy][fx] * 0.9f;
}

// The two outer bands lose pressure and copy damped velocity inward-out;
// corners are treated by both passes.
static void air_damp_edges(void)
{
    const int last_x = cell_cols - 1, last_y = cell_rows - 1;
    for (int y = 0; y < cell_rows; y++) {
        float *p = pressure_map[y];
        p[0] *= 0.8f;
        p[1] *= 0.8f;
        p[2] *= 0.8f;
        p[last_x - 1] *= 0.8f;
        p[last_x] *= 0.8f;
        air_damp_velocity(0, y, 1, y);
        air_damp_velocity(1, y, 2, y);
        air_damp_velocity(last_x - 1, y, last_x - 2, y);
        air_damp_velocity(last_x, y, last_x - 1, y);
    }
    for (int x = 0; x < cell_cols; x++) {
        pressure_map[0][x] *= 0.8f;
        pressure_map[1][x] *= 0.8f;
        pressure_map[2][x] *= 0.8f;
        pressure_map[last_y - 1][x] *= 0.8f;
        pressure_map[last_y][x] *= 0.8f;
        air_damp_velocity(x, 0, x, 1);
        air_damp_velocity(x, 1, x, 2);
        air_damp_velocity(x, last_y - 1, x, last_y - 2);
        air_damp_velocity(x, last_y, x, last_y - 1);
    }
}

static void air_block_walls(void)
{
    for (int y = 1; y < cell_rows; y++)
        for (int x = 1; x < cell_cols; x++)
            if (air_block_map[y][x]) {
                velocity_x_map[y][x] = 0;
                velocity_x_map[y][x - 1] = 0;
                velocity_y_map[y][x] = 0;
                velocity_y_map[y - 1][x] = 0;
            }
}

static void air_update_pressure(void)
{
    for (int y = 1; y < cell_rows; y++)
        for (int x = 1; x < cell_cols; x++) {
            float div = velocity_x_map[y][x - 1] - velocity_x_map[y][x] + velocity_y_map[y - 1][x] -
                        velocity_y_map[y][x];
            pressure_map[y][x] = pressure_map[y][x] * 0.9999f + div * 0.3f;
        }
}

static void air_update_velocity(void)
{
    for (int y = 0; y < cell_rows - 1; y++)
        for (int x = 0; x < cell_cols - 1; x++) {
            float p = pressure_map[y][x];
            velocity_x_map[y][x] = velocity_x_map[y][x] * 0.999f + (p - pressure_map[y][x + 1]) * 0.4f;
            velocity_y_map[y][x] = velocity_y_map[y][x] * 0.999f + (p - pressure_map[y + 1][x]) * 0.4f;
            if (air_block_map[y][x]) {
                velocity_x_map[y][x] = 0;
                velocity_y_map[y][x] = 0;
                continue;
            }
            if (air_block_map[y][x + 1])
                velocity_x_map[y][x] = 0;
            if (air_block_map[y + 1][x])
                velocity_y_map[y][x] = 0;
        }
}

// Reads the fields, writes only the work maps: any split into rows works.
static void air_smooth_and_advect(void *unused, int band, int bands)
{
    const int max_x = cell_cols - 2, max_y = cell_rows - 2;
    int first, end;
    sim_band_rows(band, bands, cell_rows, &first, &end);
    for (int y = first; y < end; y++)
        for (int x = 0; x < cell_cols; x++) {
            air_taps taps;
            air_find_taps(&taps, air_block_map, x, y, max_x, max_y);
            float dvx = air_smooth(velocity_x_map, &taps, x, y);
            float dvy = air_smooth(velocity_y_map, &taps, x, y);
            float dp = air_smooth(pressure_map, &taps, x, y);
            float fx = x - dvx * advect_reach, fy = y - dvy * advect_reach;
            if (air_source_inside(fx, fy)) {
                int ix = (int)fx, iy = (int)fy;
                float tx = fx - ix, ty = fy - iy;
                dvx = dvx * advect_reach + advect_share * air_bilinear(velocity_x_map, ix, iy, tx, ty);
                dvy = dvy * advect_reach + advect_share * air_bilinear(velocity_y_map, ix, iy, tx, ty);
            }
            if (wall_map[y][x] == WL_FAN) {
                dvx += fan_vx_map[y][x];
                dvy += fan_vy_map[y][x];
            }
            dp = air_clamp(dp);
            dvx = air_clamp(dvx);
            dvy = air_clamp(dvy);
            if (airMode == air_mode_no_pressure || airMode == air_mode_still)
                dp = 0;
            if (airMode == air_mode_no_velocity || airMode == air_mode_still)
                dvx = dvy = 0;
            air_new_vx[y][x] = dvx;
            air_new_vy[y][x] = dvy;
            air_new_p[y][x] = dp;
        }
}

void air_step(void)
{
    if (airMode == air_mode_off)
        return;
    air_damp_edges();
    air_block_walls();
    air_update_pressure();
    air_update_velocity();
    sim_run_bands(air_smooth_and_advect, 0);
    memcpy(velocity_x_map, air_new_vx, sizeof air_new_vx);
    memcpy(velocity_y_map, air_new_vy, sizeof air_new_vy);
    memcpy(pressure_map, air_new_p, sizeof air_new_p);
}

// Heat at a corner of the advection source: a blocked corner gives dh.
static float aheat_corner(int x, int y, float dh)
{
    return heat_block_map[y][x] ? dh : aheat_map[y][x];
}

static void aheat_set_border(void)
{
    for (int y = 0; y < cell_rows; y++) {
        aheat_map[y][0] = aheat_map[y][1] = outside_temp;
        aheat_map[y][cell_cols - 3] = aheat_map[y][cell_cols - 2] = aheat_map[y][cell_cols - 1] = outside_temp;
    }
    for (int x = 0; x < cell_cols; x++) {
        aheat_map[0][x] = aheat_map[1][x] = outside_temp;
        aheat_map[cell_rows - 3][x] = aheat_map[cell_rows - 2][x] = aheat_map[cell_rows - 1][x] = outside_temp;
    }
}

// Stands in for a non-finite heat, which only a value from outside can
// bring: NaN gives the outside air, an infinity the near end of 0..9999.
static float aheat_finite(float h)
{
    if (h != h)
        return outside_temp;
    return h < 0.0f ? 0.0f : 9999.0f;
}

// Velocity y at (x, y) once the scan has passed the cell: the rise of
// warmer air from above, which reads only maps the scan leaves alone.
static float aheat_scanned_vy(int x, int y)
{
    float v = velocity_y_map[y][x];
    if (gravityMode == 0 && y >= 1) {
        float up = aheat_map[y - 1][x] - aheat_map[y][x];
        if (up > 0 && up <= FLT_MAX && !heat_block_map[y - 1][x])
            return v - up * 0.0002f;
    }
    return v;
}

// The scan writes velocity y in place, and a cell's smoothing reads the row
// above as already scanned and the row below as not yet scanned. A band
// reads those two rows across its edges from copies taken before the bands
// start: the row above as the band before will leave it, the row below as
// it stood.
static float aheat_above[sim_bands_max][cell_cols];
static float aheat_below[sim_bands_max][cell_cols];

static void aheat_scan_band(void *unused, int band, int bands)
{
    const int max_x = cell_cols - 3, max_y = cell_rows - 3;
    int first, end;
    sim_band_rows(band, bands, cell_rows, &first, &end);
    for (int y = first; y < end; y++) {
        const float *vy_row = velocity_y_map[y];
        const float *vy_up = y == first && band > 0 ? aheat_above[band] : y > 0 ? velocity_y_map[y - 1] : vy_row;
        const float *vy_down = y == end - 1 && band < bands - 1 ? aheat_below[band + 1]
                               : y < cell_rows - 1              ? velocity_y_map[y + 1]
                                                                : vy_row;
        for (int x = 0; x < cell_cols; x++) {
            float h = aheat_map[y][x];
            float v = velocity_y_map[y][x];
            air_taps taps;
            air_find_taps(&taps, heat_block_map, x, y, max_x, max_y);
            float dh = air_smooth(aheat_map, &taps, x, y);
            float dvx = air_smooth(velocity_x_map, &taps, x, y);
            float dvy = air_smooth_rows(vy_up, vy_row, vy_down, &taps, x);
            float fx = x - dvx * advect_reach, fy = y - dvy * advect_reach;
            if (air_source_inside(fx, fy)) {
                int ix = (int)fx, iy = (int)fy;
                float tx = fx - ix, ty = fy - iy;
                float c00 = aheat_corner(ix, iy, dh), c10 = aheat_corner(ix + 1, iy, dh);
                float c01 = aheat_corner(ix, iy + 1, dh), c11 = aheat_corner(ix + 1, iy + 1, dh);
                float blend = (1 - tx) * (1 - ty) * c00 + tx * (1 - ty) * c10 + (1 - tx) * ty * c01 + tx * ty * c11;
                dh = dh * advect_reach + advect_share * blend;
            }
            float rise = dh - h;
            if (!(rise >= -FLT_MAX && rise <= FLT_MAX)) {
                dh = aheat_finite(dh);
                rise = 0.0f;
            }
            pressure_map[y][x] += rise * 0.0002f;
            if (gravityMode == 0 && y >= 1) {
                float up = aheat_map[y - 1][x] - h;
                // An infinite heat above gives no finite rise.
                if (up > 0 && up <= FLT_MAX && !heat_block_map[y - 1][x])
                    velocity_y_map[y][x] = v - up * 0.0002f;
            }
            aheat_new[y][x] = dh;
        }
    }
}

void air_step_ambient_heat(void)
{
    aheat_set_border();
    int bands = sim_band_count();
    for (int b = 1; b < bands; b++) {
        int first, end;
        sim_band_rows(b, bands, cell_rows, &first, &end);
        for (int x = 0; x < cell_cols; x++) {
            aheat_below[b][x] = velocity_y_map[first][x];
            aheat_above[b][x] = first > 0 ? aheat_scanned_vy(x, first - 1) : 0.0f;
        }
    }
    sim_run_bands(aheat_scan_band, 0);
    memcpy(aheat_map, aheat_new, sizeof aheat_new);
}
