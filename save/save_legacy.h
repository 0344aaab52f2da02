// Reader of the legacy save format "GSv" (and its oldest form "fuC").
#ifndef GROVIX_SAVE_SAVE_LEGACY_H
#define GROVIX_SAVE_SAVE_LEGACY_H

#include <stdint.h>

#include "sim/sim_state.h"
#include "ui/ui_state.h"

// Loads a legacy save into the given state in the load modes of
// save_decoder.h. 0 success, 1 bad data, 3 bad cell size or an area larger
// than the grid. A load that fails leaves the state as it was.
int save_decode_legacy(const uint8_t *data, int length, int mode, int x, int y,
                       uint8_t walls[cell_rows][cell_cols], float fan_x[cell_rows][cell_cols],
                       float fan_y[cell_rows][cell_cols], sign *signs, particle *parts,
                       int32_t pmap[grid_height][grid_width]);

// The format's rules shared with the preview painter: version byte V to the
// version v and generation g, wall ids to codes, the element id fix-up, and
// whether element t (as fixed up) has a tmp2 byte.
void save_legacy_version(int byte, int *v, int *g);
int save_legacy_wall_code(int b);
int save_legacy_fix_type(int t, int g);
int save_legacy_has_tmp2(int t, int v, int g);

#endif
