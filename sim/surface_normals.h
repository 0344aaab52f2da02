// Surface normals for reflecting and refracting energy particles, and the
// wavelength band a refracting photon is narrowed to.
#ifndef GROVIX_SIM_SURFACE_NORMALS_H
#define GROVIX_SIM_SURFACE_NORMALS_H

// An element with the top bit set (element | 0x80000000) selects glass mode:
// the surface is that of GLAS instead of what the element cannot enter.
enum { normal_glass_mode = (int)0x80000000 };

// 1 when (x, y) is a pixel the element cannot enter (or a GLAS pixel) that
// touches across an edge one it can enter (or a pixel that is not GLAS).
int sim_is_boundary(int element, int x, int y);
// Walks the boundary both ways from (x, y); 1 with a unit normal in (nx, ny).
int sim_get_normal(int element, int x, int y, float dx, float dy, float *nx, float *ny);
// Marches along the velocity to the first boundary pixel and takes its normal.
int sim_get_normal_along(int element, float fx, float fy, float vx, float vy, float *nx, float *ny);
// Narrows a photon colour mask to one band of five bits; returns the band's
// centre bit, or -1 for an empty mask.
int sim_pick_wavelength(int *ctype);

#endif
