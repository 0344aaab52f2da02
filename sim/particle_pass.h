// The particle pass: every live particle in index order gets its wall rules,
// air drag, forces, heat, transitions, behaviour and movement.
#ifndef GROVIX_SIM_PARTICLE_PASS_H
#define GROVIX_SIM_PARTICLE_PASS_H

// The opening steps (sim_open_pass), then every particle 0..last_index.
// Called only by sim_update_frame.
void sim_update_particles(void);

#endif
