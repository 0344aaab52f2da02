// Stick figures and fighters: the figure records and the routines that run
// every figure. A figure is one particle (the body, drawn as the head) and a
// record holding its two Verlet legs, its command bits and the element it
// uses. sim_reset clears present on every record and figh_count.
#ifndef GROVIX_ELEMENTS_STICKMAN_H
#define GROVIX_ELEMENTS_STICKMAN_H

#include <stdint.h>

#include "sim/sim_state.h"

enum { max_fighters = 100 };

// Command bits, set by the player's keys or by a fighter's steering.
enum {
    stickman_left = 0x1,
    stickman_right = 0x2,
    stickman_jump = 0x4,
    stickman_use = 0x8,
};

struct stickman_record {
    uint8_t command;           // 0x1 left, 0x2 right, 0x4 jump, 0x8 use the element
    int8_t previous_command;   // facing for shots
    int32_t elem;              // element used, or the AIR tool code 236
    float legs[16];            // knee/foot points: x, y, previous x, previous y
    float accs[8];             // acceleration of each point for the next step
    uint8_t present;           // 1 while the figure exists (also inside a portal)
    int32_t frames_since_shot;
};

extern stickman_record stkm_figure;
extern stickman_record stk2_figure;
extern stickman_record figh_figures[max_fighters];
extern uint8_t figh_count;

// Places the legs under particle i at its rounded pixel.
void stickman_init_legs(stickman_record *r, int i);

// One step of the figure of particle i at its rounded pixel (x, y); 1 when
// the particle is gone at the end (died or entered a portal), else 0.
int stickman_update(stickman_record *r, int i, int x, int y);
// What the particle at pixel (x, y) does to the figure of particle i.
void stickman_touch(stickman_record *r, int i, int x, int y);

// Update functions (update_func_t); all return 0, also when the figure died.
int stkm_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int stk2_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int figh_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int spwn_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int spwn2_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours);

// STKM, STK2 and FIGH: no colour of their own, the renderer draws the
// figure from its record. Returns 0.
int stickman_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr,
                      int *colg, int *colb, int *firea, int *firer, int *fireg, int *fireb);

#endif
