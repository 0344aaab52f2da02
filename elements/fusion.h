// Elements that fuse, annihilate, warp or collapse. All follow the update
// contract of sim/element_table.h (update_func_t).
#ifndef GROVIX_ELEMENTS_FUSION_H
#define GROVIX_ELEMENTS_FUSION_H

// fusion.cpp: noble gas and hydrogen fuse when hot under pressure; hydrogen
// also burns at low pressure. Always 0.
int nble_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int hygn_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// antimatter.cpp: 1 when the antimatter was used up.
int amtr_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// exotic.cpp: exotic matter and the displacing gas it turns into. Always 0;
// warp_update moves its particle (the pass reads its position again).
int exot_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int warp_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// singularity.cpp: sources and sinks of the gravity mass map. sing_update
// is 1 when the singularity exploded.
int sing_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int bhol_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int whol_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

#endif
