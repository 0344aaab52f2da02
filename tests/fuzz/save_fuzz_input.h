// One input of the save fuzz target, shared with the corpus replay test:
// the bytes are opened as a save, pasted over the result, walked as a BSON
// document, and whatever loaded must save and load again.
#ifndef GROVIX_TESTS_FUZZ_SAVE_FUZZ_INPUT_H
#define GROVIX_TESTS_FUZZ_SAVE_FUZZ_INPUT_H

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "save/bson/bson.h"
#include "save/save_decoder.h"
#include "save/save_encoder.h"
#include "save/save_host.h"
#include "sim/gravity/gravity.h"
#include "sim/sim_state.h"
#include "tests/fuzz/fuzz_common.h"
#include "ui/ui_state.h"

static int save_fuzz_quiet(const char *, ...)
{
    return 0;
}

static void save_fuzz_no_box(const char *, const char *)
{
}

static void save_fuzz_no_error(const char *)
{
}

// Each input starts from a reset simulation, but a reset of the whole
// 235008-slot store costs far more than most inputs. Loaders take free
// slots in ascending order, so into a reset store they write only the first
// slots: the reset between inputs covers those (fuzz_written_slots).
// A load that fails has written nothing at all (both decoders check the
// whole save before they apply it). -1: reset everything first.
static int save_fuzz_written = -1;

inline void save_fuzz_setup(void)
{
    save_fuzz_written = -1;
    grav_alloc_maps();
    bson_print_func = save_fuzz_quiet;
    bson_errprint_func = save_fuzz_quiet;
    save_show_info = save_fuzz_no_box;
    save_show_error = save_fuzz_no_error;
}

static int save_fuzz_load(const uint8_t *data, int size, int mode, int x, int y)
{
    return save_load(data, size, mode, x, y, wall_map, velocity_x_map, velocity_y_map, pressure_map,
                     fan_vx_map, fan_vy_map, signs, parts, particle_map);
}

// Walks a document, entering every object and array, touching every getter.
static unsigned save_fuzz_walk(bson_reader *r, int depth)
{
    unsigned sum = 0;
    while (int type = bson_reader_next(r)) {
        sum += (unsigned)bson_reader_int(r) + (unsigned)bson_reader_bool(r) + (unsigned)type;
        const char *s = bson_reader_string(r);
        while (*s)
            sum += (unsigned char)*s++;
        const char *b = bson_reader_binary_data(r);
        for (int k = 0; b && k < bson_reader_binary_length(r); k++)
            sum += (unsigned char)b[k];
        bson_reader sub;
        if (depth < 64 && bson_reader_enter(r, &sub) == 0)
            sum += save_fuzz_walk(&sub, depth + 1);
    }
    return sum;
}

// every_round_trip: run the round trip for every input (the corpus replay).
inline void save_fuzz_one(const uint8_t *data, size_t length, int every_round_trip)
{
    if (length > (1u << 24))
        return;
    int size = (int)length;
    bson_doc doc;
    bson_doc_wrap(&doc, (const char *)data, size);
    bson_reader r;
    bson_reader_begin(&r, &doc);
    volatile unsigned sink = save_fuzz_walk(&r, 0);
    (void)sink;
    bson_doc_dump(&doc);

    if (save_fuzz_written < 0)
        sim_reset();
    else if (save_fuzz_written > 0)
        sim_reset_unstepped(save_fuzz_written);
    save_fuzz_written = 0;
    // Opening resets the whole store, and the round trip costs two
    // full-grid passes and a reset: both run for a share of the inputs
    // (a sixteenth, and an eighth of those), chosen by their bytes so that a
    // replay takes the same path; the corpus replay runs both for all.
    unsigned checksum = 0;
    for (int k = 0; k < size; k++)
        checksum = checksum * 31 + data[k];
    int opened = load_failed;
    if (every_round_trip || checksum % 16 == 0)
        opened = save_fuzz_load(data, size, load_open, 0, 0);
    if (opened == load_ok) {
        // A loader leaves last_index at the top of the store for the next
        // frame to lower; lowered here as that frame would, the paste below
        // scans only the slots in use and finds the same free ones.
        int used = fuzz_written_slots();
        if (used < max_parts)
            last_index = used > 0 ? used - 1 : 0;
    }
    int pasted = save_fuzz_load(data, size, load_paste, size % 600, (size / 7) % 380);
    if (opened == load_ok || pasted == load_ok)
        save_fuzz_written = -1; // counted after the round trip
    if (opened == load_ok && (every_round_trip || checksum % 128 == 0)) {
        int saved_size = 0;
        uint8_t *saved = save_build(&saved_size, 0, 0, grid_width, grid_height, wall_map,
                                    velocity_x_map, velocity_y_map, pressure_map, fan_vx_map,
                                    fan_vy_map, signs, parts, 1);
        if (saved && save_fuzz_load(saved, saved_size, load_open, 0, 0) != load_ok) {
            fprintf(stderr, "a loaded simulation did not load again after saving\n");
            abort();
        }
        free(saved);
    }
    if (save_fuzz_written < 0)
        save_fuzz_written = fuzz_written_slots();
    if (gravityEnable)
        grav_stop();
}

#endif
