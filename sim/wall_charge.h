// Wall charging and instant conduction: scan-line fills that power a whole
// connected conductor in one call. A one-cell-wide wire crossing another at
// a right angle passes through the crossing without joining it.
#ifndef GROVIX_SIM_WALL_CHARGE_H
#define GROVIX_SIM_WALL_CHARGE_H

// Cell coordinates. 1 when the cell holds one of the six conductive walls.
int sim_is_conductive_wall(int x, int y);
// 1 when the cell is conductive and its elec_map timer is 7 or less.
int sim_is_chargeable_wall(int x, int y);
// Sets the timer of every conductive cell connected to (x, y) to 16.
void sim_charge_walls(int x, int y);

// Pixel coordinates. Creates `code` on the connected body of fill_element
// around (x, y); fill_element -1 takes it from the code and the start pixel.
// 1 at least one creation succeeded (also: start pixel not an unsparked
// fill element, nothing done), 0 none or refused, -1 the fill overflowed.
// Not reentrant: it keeps one static stack.
int sim_spark_inst(int x, int y, int code, int fill_element);

#endif
