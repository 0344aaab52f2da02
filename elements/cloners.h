// Cloners: CLNE and PCLN copy an element next to themselves, BCLN and PBCN
// do the same and break under pressure. Run by the particle pass through the
// prop_clone and prop_breakable_clone bits. CONV, which turns its neighbours
// into its target, shares their way of choosing a target.
#ifndef GROVIX_ELEMENTS_CLONERS_H
#define GROVIX_ELEMENTS_CLONERS_H

// Always 0 (the pass ignores the result).
int clne_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
// Always 0 (the pass ignores the result).
int pcln_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
// Always 0.
int bcln_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
// 1 when its break countdown has just removed it, else 0.
int pbcn_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
// Always 0.
int conv_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// 1 when t is an element a cloner or CONV may make: an enabled id 1..180.
int clone_valid_target(int t);

#endif
