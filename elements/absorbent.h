// Liquids that hold a quantity in a particle field and trade it with their
// neighbours: DEUT and MERC merge and split to follow their capacity, GEL
// and SPNG soak up water, SOAP links into bubbles, GOO yields to pressure.
// All follow the update contract of sim/element_table.h and return 0.
#ifndef GROVIX_ELEMENTS_ABSORBENT_H
#define GROVIX_ELEMENTS_ABSORBENT_H

#include "sim/sim_state.h"

// compressible.cpp: a DEUT stands for 1 + life units, a MERC for 1 + tmp;
// the total is kept when particles merge, split and share.
int deut_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int merc_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// gel.cpp, spng.cpp, goo.cpp.
int gel_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int spng_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int goo_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// soap.cpp. Links are particle indexes in tmp (next) and tmp2 (previous),
// valid while ctype bit 0x2 (0x4) is set; they are checked before they are
// followed (soap_next_partner, soap_prev_partner).
int soap_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
// Links SOAP a in front of SOAP b, as b's previous partner, or as its next
// partner when b already has a previous one; nothing when b has both.
void soap_link(int a, int b);
// The partner particle i's next (previous) link names, or -1 when it has
// none or the link is broken: out of range, not a live SOAP, or not naming
// i back. A broken link's bit is cleared.
int soap_next_partner(int i);
int soap_prev_partner(int i);

// Evens out the quantity in `field` with particles of element t found by
// `picks` random picks in the 5 x 5 area; with first_only the first pick
// that moves any ends the picking. The sum of the quantities is kept.
void absorb_share(int i, int x, int y, int t, int32_t particle::*field, int picks, int first_only);

// spng.cpp: one soak test of GEL and SPNG against neighbour j of element tn
// at (nx, ny), drawn against range d; a unit taken adds one to *water.
void absorb_soak(int32_t *water, int j, int tn, int nx, int ny, int d);

// Neighbour scans of the family stay within columns 0..611 and rows 1..383.
inline int absorb_in_scan(int x, int y)
{
    return x >= 0 && x < grid_width && y >= 1 && y < grid_height;
}

#endif
