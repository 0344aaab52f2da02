// Stick figures and fighters: the figure records.
#ifndef GROVIX_ELEMENTS_STICKMAN_H
#define GROVIX_ELEMENTS_STICKMAN_H

#include <stdint.h>

enum { max_fighters = 100 };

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

#endif
