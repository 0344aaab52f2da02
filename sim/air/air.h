// Air field and ambient heat: one step of pressure and velocity and one of
// the ambient heat over the 153 x 96 cell maps of sim/sim_state.h.
//
// Owns only the smoothing kernel and its work maps; the fields themselves
// are the cell maps (cleared by sim_reset). Called from the main thread;
// the smoothing stages run in bands of rows on the band workers.
#ifndef GROVIX_SIM_AIR_AIR_H
#define GROVIX_SIM_AIR_AIR_H

// Weights of the 3 x 3 smoothing, [row offset + 1][column offset + 1];
// they add up to 1.
extern float air_kernel[3][3];

// Builds air_kernel; once at start-up, before the first step.
void air_init_kernel(void);
// One step of pressure and velocity; nothing at all in airMode 4.
void air_step(void);
// One step of the ambient heat; also writes pressure_map and velocity_y_map.
void air_step_ambient_heat(void);

#endif
