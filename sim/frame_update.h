// The frame update: map, free-list and counter rebuild, wall timers, the
// particle pass, moving solids and the frame's temperature range.
#ifndef GROVIX_SIM_FRAME_UPDATE_H
#define GROVIX_SIM_FRAME_UPDATE_H

// Advances the simulation one frame. While paused (and no single step is
// asked for) only the maps, the free list and the counters are rebuilt.
void sim_update_frame(void);

// 1 when this frame updates particles: not paused, or a single step asked for.
int sim_is_running(void);

// The simulation-wide opening steps of the particle pass; 1 when the pass
// goes on to the particles. Called only by sim_update_particles.
int sim_open_pass(void);

// Turns tall stacks of particles on one pixel into black holes. Called only
// at the top of the particle pass.
void sim_collapse_stacks(void);

#endif
