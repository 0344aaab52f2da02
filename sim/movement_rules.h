// Movement rules: what happens when one element moves onto another.
#ifndef GROVIX_SIM_MOVEMENT_RULES_H
#define GROVIX_SIM_MOVEMENT_RULES_H

#include <stdint.h>

#include "sim/element_table.h"
#include "sim/sim_state.h"

// Values of move_table.
enum {
    move_blocked = 0,  // the mover may not enter
    move_swap = 1,     // enter; an occupant is displaced (or absorbs the mover)
    move_pass = 2,     // enter and share the pixel
    move_by_state = 3, // decided by the occupant's state in sim_eval_move
};

// [mover][occupant], column 0 the empty pixel. Derived from element_table:
// rebuild it (never patch it) after a change of weight or properties.
extern uint8_t move_table[element_count][element_count];

void sim_build_move_table(void);

// May element t enter pixel (x, y)? 0 blocked, 1 swap, 2 pass (share the
// pixel), 3 only for a by-state pair no rule resolves. When out is not null
// it receives the occupant word (not written outside the map).
int sim_eval_move(int t, int x, int y, uint32_t *out);

// t >= 0: sim_eval_move(t, x, y) is 0. t < 0: the pixel is in the map and
// its particle_map occupant is GLAS (the refraction surface search).
int sim_is_blocked(int t, int x, int y);

// 1 when particle i at pixel (x, y) may be placed at (nx, ny) (the caller
// moves it), 0 when it stays or was absorbed, stored or consumed here.
int sim_try_move(int i, int x, int y, int nx, int ny);

// Moves particle i from pixel (x, y) toward (nx, ny), wrapping the edges when
// edgeloop is on. 0 not moved, 1 moved, -1 moved out of the live area and removed.
int sim_do_move(int i, int x, int y, float nx, float ny);

// The move table's answer (row = move_table[mover]) onto pixel (nx, ny) of
// the grid when the table alone decides it: no wall in the cell, and an
// occupant (or the empty pixel, 0) that is an element but not PINV, which
// could be holding what is under it. -1 when the full rules must decide.
// The wall is looked at first: it may settle the answer without the
// occupant's record, the one read that is often not cached. *w receives
// the map word and *u the occupant's current type.
inline int sim_table_answer(const uint8_t *row, int nx, int ny, int32_t *w, int *u)
{
    if (wall_map[ny / cell_size][nx / cell_size] != 0)
        return -1;
    int t = 0;
    int32_t word = particle_map[ny][nx];
    if (word && map_index(word) < max_parts) {
        t = parts[map_index(word)].type;
        if (t == EL_PINV || !elem_valid(t))
            return -1;
    }
    *w = word;
    *u = t;
    return row[t];
}

// sim_do_move for a move the table alone lets in, as the movement's own
// shortcut found it: particle i, not an energy particle, from (x, y) of the
// live area to (nx, ny), whose pixel (rx, ry) is another one of the live
// area, in a cell without wall. w is the particle_map word there and u the
// type in the record it names (0 for an empty pixel or a word naming no
// record): an element other than PINV that move_table[type of i][u] lets in
// with move_swap or move_pass.
int sim_do_open_move(int i, int x, int y, float nx, float ny, int rx, int ry, int32_t w, int u);

// Water equalisation: moves liquid particle i to a free surface pixel of its
// body lower than `top`. tmp2 == flag marks an unvisited liquid particle.
// 0 particle i was moved, 1 nothing found.
int sim_level_liquid(int x, int y, int i, int top, int flag);

#endif
