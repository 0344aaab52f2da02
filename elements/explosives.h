// Explosives written out in code: TNT, BOMB, DMG, EXPL, the gravity bomb,
// DEST and the fireworks. All follow the update contract of
// sim/element_table.h (update_func_t). Explosives that only react through
// the element table (GUN, NITR, C-4) are the engine's and burning's work.
#ifndef GROVIX_ELEMENTS_EXPLOSIVES_H
#define GROVIX_ELEMENTS_EXPLOSIVES_H

#include <stdint.h>

// explosives.cpp. tnt_update is 1 when the TNT exploded, bomb_update and
// dmg_update when they went off; the others always 0.
int tnt_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int bomb_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int dmg_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int expl_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int gbmb_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int dest_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// fireworks.cpp. 1 when the firework burst.
int firw_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int fwrk_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

enum { firework_colour_count = 200 };
// FIRW's burst colours: magenta, blue, cyan, green, yellow, red, in five
// eased sections of 40 entries; red, green, blue bytes.
extern const uint8_t firework_colours[firework_colour_count][3];

// Shared by the family (explosives.cpp).
// particle_map word of a scan pixel: 0 off columns 0..611 or rows 1..383.
int32_t expl_scan_word(int x, int y);

#endif
