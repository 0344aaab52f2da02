// Wall charging and instant conduction.
#ifndef GROVIX_SIM_WALL_CHARGE_H
#define GROVIX_SIM_WALL_CHARGE_H

// Sparks the connected body of fill_element around (x, y) with `code`.
// 1 at least one creation succeeded, 0 none, -1 the fill overflowed.
int sim_spark_inst(int x, int y, int code, int fill_element);

#endif
