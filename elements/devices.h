// Powered devices that drive a field: PUMP the air pressure, GPMP the
// Newtonian gravity, PWHT the fields of the body above it. Each acts only
// while on; elem_powered_update keeps the state in life.
#ifndef GROVIX_ELEMENTS_DEVICES_H
#define GROVIX_ELEMENTS_DEVICES_H

// Always 0.
int pump_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
// Always 0.
int gpmp_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
// 1 when a stack of PWHT removed itself, else 0.
int pwht_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
// Writes the field that the PWHT's ctype selects, with the value its tmp2
// selects, over the connected body above (x, y). Always 0.
int pwht_flood_field(int i, int x, int y);

#endif
