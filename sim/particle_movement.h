// Particle movement: the last stage of a particle's update in the pass.
#ifndef GROVIX_SIM_PARTICLE_MOVEMENT_H
#define GROVIX_SIM_PARTICLE_MOVEMENT_H

// Moves particle i, on pixel (x, y) when its update began, by its velocity:
// unstable explosions, path stepping, reflection and refraction of energy
// particles, bouncing, sliding and the liquid searches. The neighbour counts
// are the pass's; (pgx, pgy) is the force the pass added this frame.
// Does nothing for a slot that has become free.
void sim_update_movement(int i, int x, int y, int empty_neighbours, int unlike_neighbours,
                         float pgx, float pgy);

#endif
