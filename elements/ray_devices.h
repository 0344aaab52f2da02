// Spark-driven devices: the ray emitter ARAY, the particle store STOR and
// the electromagnetic pulse EMP. Update functions follow update_func_t and
// return 0.
#ifndef GROVIX_ELEMENTS_RAY_DEVICES_H
#define GROVIX_ELEMENTS_RAY_DEVICES_H

// ARAY: each fresh spark (life 3) beside a ready emitter casts a ray of
// BRAY straight away from it.
int aray_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// STOR: swallows one non-solid neighbour and lets it out on a PSCN spark.
int stor_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
// Lets the particle held by store i at pixel (x, y) out beside it: the row
// below first, then its own row, then the row above, each centre, right,
// left. Keeps it when no pixel takes it.
void stor_release(int i, int x, int y);

// EMP: a spark within two pixels fires a pulse that damages the sparked
// and switching electronics of the whole simulation; then it rests 220
// frames.
int emp_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

#endif
