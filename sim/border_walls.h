// The ring of WALL cells round the wall grid (the "bframe" setting).
#ifndef GROVIX_SIM_BORDER_WALLS_H
#define GROVIX_SIM_BORDER_WALLS_H

// Writes WALL into every wall_map cell of the outer rows and columns.
void util_set_border_walls(void);
// Clears the same cells; the rest of wall_map is untouched.
void util_clear_border_walls(void);

#endif
