// Save-codec state shared with the simulation and the preferences.
#ifndef GROVIX_SAVE_SAVE_STATE_H
#define GROVIX_SAVE_SAVE_STATE_H

// Modification version of the last loaded save; sim_reset sets 12.
extern int loaded_mod_version;

// What the encoder writes (preference "save_as"): 0..2 saving disabled,
// 3 full "OGM1", 4 compatible "OGS1" version 80, 5 compatible version 83.
extern int save_mode;
// Version byte of the save being written, set by save_build.
extern int save_version;

#endif
