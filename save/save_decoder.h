// The load entry and the ogs_save decoder: saves into the simulation.
#ifndef GROVIX_SAVE_SAVE_DECODER_H
#define GROVIX_SAVE_SAVE_DECODER_H

#include <stdint.h>

#include "sim/sim_state.h"
#include "ui/ui_state.h"

// Load modes.
enum {
    load_paste = 0,   // at a pixel offset, without clearing
    load_open = 1,    // reset the simulation first
    load_restore = 2, // as open, for tab files: also restores "paused"
};

// Results.
enum {
    load_ok = 0,
    load_failed = 1,
    load_incompatible = 2,
    load_internal_error = 3,
};

// Loads save data of any format into the given state (the live arrays and
// maps; vx and vy are not used). A load that fails leaves the state as it
// was: the data is checked in full before anything is reset or written.
int save_load(const uint8_t *data, int length, int mode, int x, int y,
              uint8_t walls[cell_rows][cell_cols], float vx[cell_rows][cell_cols],
              float vy[cell_rows][cell_cols], float pressure[cell_rows][cell_cols],
              float fan_x[cell_rows][cell_cols], float fan_y[cell_rows][cell_cols], sign *signs,
              particle *parts, int32_t pmap[grid_height][grid_width]);
// save_load for data whose magic is "OGS" or "OGM".
int save_decode_bson(const uint8_t *data, int length, int mode, int x, int y,
                     uint8_t walls[cell_rows][cell_cols], float vx[cell_rows][cell_cols],
                     float vy[cell_rows][cell_cols], float pressure[cell_rows][cell_cols],
                     float fan_x[cell_rows][cell_cols], float fan_y[cell_rows][cell_cols],
                     sign *signs, particle *parts, int32_t pmap[grid_height][grid_width]);

#endif
