// The particle stream of an ogs_save document ("parts" read with "partsPos"
// and "soapLinks"): checked and made ready in full first, placed after.
#ifndef GROVIX_SAVE_SAVE_STREAM_H
#define GROVIX_SAVE_SAVE_STREAM_H

#include <stdint.h>

#include "sim/sim_state.h"

struct save_stream {
    // Filled in by the decoder.
    const uint8_t *parts;
    int parts_length;
    const uint8_t *positions;   // "partsPos", at least 3 bytes per pixel
    const uint8_t *soap;        // "soapLinks", NULL when absent
    int soap_length;
    int x0, y0;                 // pixel origin of the area (may be off the grid)
    int width, height;          // pixels
    int version;                // v of the id fix-ups and conversions
    int mod_version;            // m, 0 for a save without the mod key
    int first_id;               // f of the id fix-up
    int ball_base;              // added to every ball number

    // Made by save_stream_prepare, released by save_stream_free.
    int records;                // records in the stream
    int soap_records;
    int frame_records;          // records followed by a frames block
    int32_t *record_slot;       // per record: slot + 1, 0 = not placed
    int32_t *soap_list;         // record numbers of the SOAP records
    int32_t **frames;           // per frames record, its buffer until placed
    int32_t *free_slots;
    int free_capacity;          // its entries: the slots scanned when it was made
    int max_frames;             // max_frames once the stream is placed
};

// Reads the whole stream without side effects, printing the out-of-range
// diagnostic, then allocates the work tables and every frames buffer.
// Returns 0, or 1 (load_failed) for bad data or a failed allocation.
int save_stream_prepare(save_stream *s);
// Places the prepared stream into parts and links the SOAP pairs. Cannot
// fail: every byte was checked and every buffer made by the preparation.
void save_stream_place(save_stream *s, particle *parts, int32_t pmap[grid_height][grid_width]);
void save_stream_free(save_stream *s);
// Reads the stream without placing anything (the preview painter): visit
// gets each record's pixel inside the area and its fields as stored, ids
// fixed up. -1 when a record runs past the stream.
int save_stream_visit(const save_stream *s, void (*visit)(void *ctx, int px, int py, const particle *p),
                      void *ctx);

#endif
