// The save encoder: a rectangle of the simulation to an ogs_save buffer.
#ifndef GROVIX_SAVE_SAVE_ENCODER_H
#define GROVIX_SAVE_SAVE_ENCODER_H

#include <stdint.h>

#include "sim/sim_state.h"
#include "ui/ui_state.h"

// Encodes the pixel rectangle (x, y, w, h) of the given state by save_mode:
// NULL when saving is disabled, the compatibility check refuses or encoding
// fails; else a malloc'ed buffer of *size_out bytes that the caller frees.
// vx and vy are not used. Clears the run flag of a carried script at (4, 4).
uint8_t *save_build(int *size_out, int x, int y, int w, int h,
                    const uint8_t walls[cell_rows][cell_cols],
                    const float vx[cell_rows][cell_cols], const float vy[cell_rows][cell_cols],
                    const float pressure[cell_rows][cell_cols],
                    const float fan_x[cell_rows][cell_cols], const float fan_y[cell_rows][cell_cols],
                    const sign *signs, particle *parts, int with_pressure);
// save_build without the mode and compatibility steps.
uint8_t *save_encode_bson(int *size_out, int x, int y, int w, int h,
                          const uint8_t walls[cell_rows][cell_cols],
                          const float vx[cell_rows][cell_cols], const float vy[cell_rows][cell_cols],
                          const float pressure[cell_rows][cell_cols],
                          const float fan_x[cell_rows][cell_cols], const float fan_y[cell_rows][cell_cols],
                          const sign *signs, particle *parts, int with_pressure);
// 1 when a live particle in the rounded cell area of the rectangle cannot be
// saved in the compatible variant (mode 1 or 2); with show, an error box
// names it. Mode 0 or below never finds anything.
int save_check_compatible(int mode, int x, int y, int w, int h, int show);
// The same check on another particle array (a scratch copy).
int save_check_compatible_parts(const particle *parts, int mode, int x, int y, int w, int h, int show);

#endif
