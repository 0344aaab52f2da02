// Conversions and bookkeeping that both save readers apply to a placed
// particle: figure records, powered states and the ember conversions of
// saves from version 80 and older.
#ifndef GROVIX_SAVE_SAVE_FIXUPS_H
#define GROVIX_SAVE_SAVE_FIXUPS_H

#include <stdint.h>

#include "sim/sim_state.h"

// Clears the ring of border cells of a wall map (a save brings its own).
void save_clear_border_walls(uint8_t walls[cell_rows][cell_cols]);

// Frees the particle's frames buffer and makes the slot free (type 0).
void save_remove_particle(particle *p);
// STKM, STK2 and FIGH take their figure record; 0 kept, -1 removed because
// the record (or every fighter record) is in use. Other elements: 0.
int save_claim_figure(particle *parts, int slot);
// A powered element of an older save gets pflag_powered by its fields.
void save_set_powered(particle *p);
// BOMB, DUST and FIRW of saves from version 80 and older become EMBR.
void save_convert_old_embers(particle *p);

#endif
