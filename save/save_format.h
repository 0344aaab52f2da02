// The ogs_save format shared by the encoder and the decoder: the header, the
// limits, the particle descriptor bits and the byte encodings of fields.
//
// A save is a 12-byte header and a bzip2 stream of one BSON document. Change
// the encoder and the decoder together with anything here.
#ifndef GROVIX_SAVE_SAVE_FORMAT_H
#define GROVIX_SAVE_SAVE_FORMAT_H

#include <stdint.h>

#include "sim/sim_state.h"

enum {
    save_header_size = 12,
    save_min_length = 16,        // every reader refuses shorter buffers
    save_cell_size = 4,
    save_subtype = 128,          // user-defined BSON binary subtype of every map
    save_generation = 12,        // "Orwen5's_Mod": the format generation written
    save_compatible_with = 8,    // "compatible_with" written
    save_newest_compatible = 12, // highest "compatible_with" the decoder takes
    save_indi_words = 257,       // words of an INDI frames buffer
    // Longest record without frames: type, descriptor and every field at
    // its widest, offsets, flags and the rotation byte.
    save_max_record_bytes = 29,
};

// The uncompressed document of a save is at most this long: every slot a
// widest record with an INDI-sized frame list, every pixel's count, every
// map, 16 signs and the settings. It bounds every size read from a header so
// that nothing derived from it can wrap on the 32-bit build.
enum : int32_t {
    save_max_document_size = max_parts * (save_max_record_bytes + 4 * save_indi_words) +
                             3 * max_parts + 5 * cell_rows * cell_cols + 16 * 320 + 4096,
};

// Bits of part_descriptor, the uint16 after a record's element byte.
enum {
    pdesc_temp_wide = 0x0001,  // temperature as uint16 kelvin, else a signed byte offset
    pdesc_life = 0x0002,
    pdesc_life_wide = 0x0004,
    pdesc_tmp = 0x0008,
    pdesc_tmp_wide = 0x0010,
    pdesc_ctype = 0x0020,
    pdesc_deco = 0x0040,
    pdesc_vx = 0x0080,
    pdesc_vy = 0x0100,
    pdesc_ctype_wide = 0x0200,
    pdesc_tmp2 = 0x0400,
    pdesc_tmp2_wide = 0x0800,
    pdesc_tmp_full = 0x1000,
    pdesc_flags = 0x4000,      // full variant only
    pdesc_offsets = 0x8000,    // full variant only
};

struct save_header {
    char magic[3];        // "OGS" or "OGM"
    uint8_t variant;      // '1'; not examined by readers
    uint8_t version;
    uint8_t cell_size;
    uint8_t width;        // bw, cells
    uint8_t height;       // bh, cells
    uint32_t body_size;   // uncompressed document size
};

// Splits the first 12 bytes of data; -1 when length is below 12.
int save_read_header(const uint8_t *data, int length, save_header *h);
void save_write_header(uint8_t *out, const save_header *h);

// How many slots from 0 a loader scans for the free slots and the particles
// already there: 0 .. last_index. Every slot above last_index is free (no
// loop of the engine visits it, and only the loops' own allocation raises
// it), so the free slots come out in the same ascending order when those
// above follow the scanned ones, and a nearly empty store costs a nearly
// empty scan.
int save_scanned_slots(void);

// Truncation toward zero that saturates instead of overflowing (NaN gives 0).
int save_float_to_int(float v);

uint8_t save_encode_velocity(float v);
float save_decode_velocity(uint8_t b);
uint8_t save_encode_fan(float v);
float save_decode_fan(uint8_t b);
uint16_t save_encode_pressure(float p);
float save_decode_pressure(uint16_t u);

// Wall ids 1..15 of older saves to their codes; other values unchanged.
int save_map_old_wall(int b);
// The element id fix-up of older saves: t >= first becomes t - first + 165.
int save_fix_id(int t, int first);
// First id moved by the fix-up for version v.
int save_first_fixed_id(int v);

#endif
