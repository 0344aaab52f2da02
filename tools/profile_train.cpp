// Training run for the profile-guided release build: steps the simulation
// through scenes that exercise what a player's frames spend their time on,
// so the compiler learns which paths are hot. It checks nothing; what it
// leaves behind is the profile the instrumented engine writes at exit.
//
// The scenes hold every element, packed and half packed, and a layered
// sandbox of common powders, liquids and gases, with the air and ambient
// heat stepped as the frame loop steps them, in plain and realistic heat.
// The sandbox runs again without gravity and under radial gravity, with
// open and wrapping edges: a path the training never takes is laid out as
// a cold one, so every setting a player may choose gets some frames.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/util.h"
#include "elements/element_functions.h"
#include "sim/air/air.h"
#include "sim/bands.h"
#include "sim/element_table.h"
#include "sim/frame_update.h"
#include "sim/gravity/gravity.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

static void train_step(int frames)
{
    for (int f = 0; f < frames; f++) {
        air_step();
        if (aheat_enable)
            air_step_ambient_heat();
        sim_update_frame();
    }
}

// border: the border walls that keep particles in (placed by the reset).
static void train_reset(int seed, int heat, int border)
{
    srand(seed);
    bframe = (uint8_t)border;
    sim_reset();
    paused = 0;
    realistic = heat;
    gravityMode = 0;
    edgeloop = 0;
}

// Every enabled element in 8 x 8 blocks; with half, each pixel is empty at even odds.
static void train_fill_all(int half)
{
    int elements[element_count], n = 0;
    for (int t = 1; t < element_count; t++)
        if (element_table[t].enabled)
            elements[n++] = t;
    for (int y = grid_margin; y < grid_height - grid_margin; y++)
        for (int x = grid_margin; x < grid_width - grid_margin; x++)
            if (!half || rand() % 2)
                sim_create_particle(create_unchecked, x, y,
                                    elements[((x / 8) * 13 + (y / 8) * 5) % n]);
}

// Bands of powders and liquids over a floor of solids, gas at the top and
// fire on the wood: what a sandbox looks like a few seconds after painting.
static void train_fill_layers(void)
{
    static const int bands[] = {EL_GAS,  EL_SAND, EL_WATR, EL_DUST, EL_OIL, EL_SALT,
                                EL_SLTW, EL_BCOL, EL_WOOD, EL_STNE, EL_METL};
    const int count = sizeof(bands) / sizeof(bands[0]);
    const int rows = grid_height - 2 * grid_margin;
    for (int y = grid_margin; y < grid_height - grid_margin; y++) {
        int band = (y - grid_margin) * count / rows;
        for (int x = grid_margin; x < grid_width - grid_margin; x++) {
            if (band < count - 3 && rand() % 4 == 0)
                continue;
            int t = bands[band];
            if (t == EL_WOOD && rand() % 50 == 0)
                t = EL_FIRE;
            sim_create_particle(create_unchecked, x, y, t);
        }
    }
}

// With the argument "report" it ends by saying how many particles its last
// scene held, a sign that the scenes ran; the build passes it to one trainer
// only, since every instruction set's trainer steps the same scenes.
int main(int argc, char **argv)
{
    util_enable_flush_denormals();
    // One band: the instrumented engine counts with plain increments, which
    // two threads running the same pass would race on.
    sim_set_band_count(1);
    elem_install_functions();
    grav_alloc_maps();
    sim_build_move_table();
    air_init_kernel();
    for (int heat = 0; heat < 2; heat++) {
        train_reset(1 + heat, heat, 1);
        train_fill_all(0);
        train_step(30);
        train_reset(3 + heat, heat, 1);
        train_fill_all(1);
        train_step(30);
        train_reset(5 + heat, heat, 1);
        train_fill_layers();
        train_step(40);
    }
    for (int mode = 1; mode <= 2; mode++) {
        train_reset(6 + mode, 0, 0);
        edgeloop = (uint8_t)(mode == 2);
        gravityMode = mode;
        train_fill_layers();
        train_step(20);
    }
    if (argc > 1 && strcmp(argv[1], "report") == 0)
        printf("Profile training done: %d particles in its last scene\n", part_count);
    return 0;
}
