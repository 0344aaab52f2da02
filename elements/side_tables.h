// Side tables that element families keep between frames.
#ifndef GROVIX_ELEMENTS_SIDE_TABLES_H
#define GROVIX_ELEMENTS_SIDE_TABLES_H

#include <stdint.h>

#include "sim/sim_state.h"

enum { portal_channels = 101, portal_rows = 8, portal_slots = 80, wireless_channel_count = 101 };

// Particles travelling between portals: [channel][side it came from][slot], type 0 = free.
extern particle portal_store[portal_channels][portal_rows][portal_slots];
extern const int portal_directions_x[8];
extern const int portal_directions_y[8];

struct wireless_channel {
    int32_t active; // carries a signal this frame
    int32_t next;   // fed during this frame
};
extern wireless_channel wireless_channels[wireless_channel_count];
extern int32_t wireless_activity;

extern int32_t emp_flash;       // screen flash strength of the last EMP, 0..40
extern int32_t ppip_changed;    // PPIP pending trigger bits wait for the next pass
extern int32_t love_present, lolz_present, grav_present;

#endif
