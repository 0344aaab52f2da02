// Legacy heat: the fixed neighbour rules that replace heat exchange while
// legacyEnable is set.
#ifndef GROVIX_SIM_LEGACY_HEAT_H
#define GROVIX_SIM_LEGACY_HEAT_H

// The update-function contract; always 0.
int sim_update_legacy_heat(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

#endif
