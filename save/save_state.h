// Save-reader state that the simulation resets.
#ifndef GROVIX_SAVE_SAVE_STATE_H
#define GROVIX_SAVE_SAVE_STATE_H

// Modification version of the last loaded save; sim_reset sets 12.
extern int loaded_mod_version;

#endif
