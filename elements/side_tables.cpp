// Side tables of element families.
#include "elements/side_tables.h"

// Storage shared by element families across frames; static zero-initialisation starts every portal
// slot free (type 0).
particle portal_store[portal_channels][portal_rows][portal_slots];
// Pairs with portal_directions_y by index, circling the pixel; k and (k + 4) % 8 are opposite: 1
// is (0, -1), 5 is (0, 1).
const int portal_directions_x[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
const int portal_directions_y[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
wireless_channel wireless_channels[wireless_channel_count];
int32_t wireless_activity;
int32_t emp_flash;
int32_t ppip_changed;
int32_t love_present, lolz_present, grav_present;
