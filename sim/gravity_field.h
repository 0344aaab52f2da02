// The gravity acting on a pixel: gravity mode plus the Newtonian field.
#ifndef GROVIX_SIM_GRAVITY_FIELD_H
#define GROVIX_SIM_GRAVITY_FIELD_H

void sim_get_gravity(int x, int y, float g, float factor, float *gx, float *gy);

#endif
