// Turning, mirroring and nudging save data: the paste box's transforms.
// Main thread only.
#ifndef GROVIX_SAVE_SAVE_TRANSFORM_H
#define GROVIX_SAVE_SAVE_TRANSFORM_H

#include <stdint.h>

#include "base/util.h"

struct save_transform_args {
    const uint8_t *data;
    int *length;    // updated when new data comes back
    mat2 matrix;    // applied to positions, velocities and cells
    vec2 translate; // pixels, after the matrix
};

// Decodes the save (either format) into scratch copies of the simulation's
// arrays, moves every particle, sign and cell and encodes the transformed
// bounding box anew. Returns a new buffer (the caller frees the old one),
// the very same buffer when the data cannot be read, or NULL when saving is
// disabled or the compatibility check refuses the result. The live
// simulation is left as it was, except for the stack-check and pipe flags
// and what a paste adds to shared tables (moving-solid elements, max_frames).
uint8_t *save_transform(save_transform_args args);

#endif
