// Particle life cycle: creating, retyping, moving and removing particles, and
// the small per-pixel operations built on them.
#ifndef GROVIX_SIM_PARTICLES_H
#define GROVIX_SIM_PARTICLES_H

#include "sim/sim_state.h"

// Creation modes (first argument of sim_create_particle); i >= 0 re-creates i.
enum {
    create_normal = -1,
    create_brush = -2,
    create_unchecked = -3,
};

// request: element id or tool code in bits 0..7, extra (Life rule) in 8..15.
// Returns the created or affected particle's index, -1 when nothing was created.
int sim_create_particle(int mode, int x, int y, int request);
// As sim_create_particle; a plain TESC request also sizes the coil from the brush radii.
int sim_create_particle_sized(int mode, int x, int y, int request, int rx, int ry);
void sim_kill_particle(int i);
// Retypes particle i standing on pixel (x, y); refused for indestructible elements.
void sim_change_type(int i, int x, int y, int t);
// flags bit 2: only the particles the third tool selects.
void sim_delete_at(int x, int y, int flags);
// 0 done, -1 the particle left the live area (removed, or left to its ball).
int sim_move_particle(int i, int x, int y, float nx, float ny);
// format 0 int32, 1 byte, 2 float; field is a byte offset into particle.
int sim_set_property_at(int x, int y, int field, const void *value, int format);
void sim_unlink_soap(int i);
int sim_get_type_between(int i, int j, int t);
int sim_find_nearest(int i, int t, int limit);

// Drops the side state the particle's element keeps outside its record
// (figure flags, fighter count, spawn flags, SOAP links, ball membership,
// frames buffer). Used by removal, retyping and the transitions.
void sim_release_particle_state(int i);

// Per-particle frames buffers (ANIM frames, INDI data). The length is kept
// with the buffer, so readers never trust a setting that may have changed
// since it was made. Every buffer a particle owns comes from here.
int32_t *sim_alloc_frames(int count); // zeroed; NULL when count < 1 or no memory
void sim_free_frames(int32_t *frames);
int sim_frames_length(const int32_t *frames); // 0 for NULL

// 1 when a field write of `format` at byte offset `field` covers exactly one
// whole scalar field of particle other than `frames`.
int sim_property_field_ok(int field, int format);

#endif
