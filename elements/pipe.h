// Pipes: PIPE and PPIP carry one particle at a time along a chain of pipe
// pixels. A pipe pixel's tmp holds the bit fields below; temp, tmp2, aux0
// and aux1 hold the carried particle's temp, life, tmp and ctype (the pipe
// store). tmp and ctype are kept as whole 32-bit integers in the bits of
// aux0 and aux1 (pipe_store_get / pipe_store_put), never as float values,
// so wide masks such as a PHOT's 30 wavelength bits pass unchanged.
#ifndef GROVIX_ELEMENTS_PIPE_H
#define GROVIX_ELEMENTS_PIPE_H

#include <stdint.h>

#include "sim/sim_state.h"

enum : uint32_t {
    pipe_held_mask = 0x000000FFu,
    pipe_one_path = 0x00000100u,
    pipe_fwd_set = 0x00000200u,
    pipe_fwd_dir = 0x00001C00u,
    pipe_back_set = 0x00002000u,
    pipe_back_dir = 0x0001C000u,
    ppip_reversed = 0x01000000u,
    ppip_off = 0x02000000u,
    ppip_active_reverse = 0x04000000u,
    ppip_active_off = 0x08000000u,
    ppip_active_on = 0x10000000u,
    ppip_pending_reverse = 0x20000000u,
    ppip_pending_off = 0x40000000u,
    ppip_pending_on = 0x80000000u,
};

// Neighbour k in the pipes' scan order; entry 7 - k is the opposite of k.
extern const int8_t pipe_directions_x[8];
extern const int8_t pipe_directions_y[8];

int pipe_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
// Never cached (0): the look follows the held particle and the phase.
int pipe_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);

// Hands pipe i's particle on: depth counts the hand-overs of this push,
// origin is the pipe whose update started it.
void pipe_push_store(int i, int depth, int origin);
// Copies particle p into pipe `pipe`'s store; the caller removes p.
void pipe_load_store(int pipe, int p);
// Moves the store of pipe `from` into pipe `to`.
void pipe_move_store(int from, int to);
// Writes the store of pipe `pipe` into rec and empties the pipe.
void pipe_unload_store(int pipe, particle *rec);
// Marks the pending trigger bit of `element` (PSCN on, NSCN off, INST
// reverse) over the PPIP connected to (x, y); sets ppip_changed when any
// PPIP got it anew. Called by the spark behaviour.
void ppip_flood_trigger(int x, int y, int element);

// The whole integer kept in a store field, and back.
int32_t pipe_store_get(float field);
float pipe_store_put(int32_t value);

#endif
