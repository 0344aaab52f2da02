// Load entry and ogs_save decoder.
//
// A load runs in two stages so that a bad save changes nothing: the check
// stage decompresses, scans every key (printing the diagnostics), checks
// every map length and the whole particle stream and makes every buffer the
// load needs; only then does the apply stage reset (when opening) and write
// settings, signs, walls, fields and particles, and it cannot fail.
#include "save/save_decoder.h"

#include <bzlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/app_state.h"
#include "elements/side_tables.h"
#include "render/render_state.h"
#include "save/bson/bson.h"
#include "save/save_fixups.h"
#include "save/save_format.h"
#include "save/save_host.h"
#include "save/save_legacy.h"
#include "save/save_state.h"
#include "save/save_stream.h"
#include "sim/balls.h"
#include "sim/gravity/gravity.h"
#include "sim/wall_table.h"

// Turns the bytes of a save into simulation state. save_load picks a decoder by the first three
// bytes, and save_decode_bson carries one save_decode through header, decompression, key scan and
// map checks before anything is applied. The scan leaves the binary maps as pointers into the
// decompressed body, which therefore has to live until the particles are placed. The settings and
// signs are not stored in between: the apply stage walks the document a second time and repeats
// the same conditions. Opening and restoring replace the current state, while pasting adds to it
// at the given position.
struct save_blob {
    const uint8_t *data;
    int length;
};

// The state a load writes.
struct save_target {
    // Each grid is indexed by row first, as [cy][cx], through a pointer to its first row.
    uint8_t (*walls)[cell_cols];
    float (*pressure)[cell_cols];
    float (*fan_x)[cell_cols];
    float (*fan_y)[cell_cols];
    sign *signs;
    particle *parts;
    int32_t (*pmap)[grid_width];
};

struct save_decode {
    int mode;
    // cx0, cy0, bw and bh count cells; x0 and y0 are the same corner in grid units, always a
    // multiple of cell_size.
    int cx0, cy0, x0, y0, bw, bh;
    int header_version;
    int mod_version;
    uint8_t *body;     // the decompressed document, with one zero after it
    bson_doc doc;
    // These point into body and own nothing. Null data means that the key was missing or its value
    // was refused, and the steps that use the map are then skipped.
    save_blob parts, parts_pos, walls, press, fans, soap;
    save_stream stream;
};

static int save_opening(const save_decode *d)
{
    return d->mode == load_open || d->mode == load_restore;
}

// Step 1 of the check: the header.
static int save_check_header(save_decode *d, const uint8_t *data, int length, int x, int y)
{
    save_header h;
    save_read_header(data, length, &h);
    // This is a notice only; the load carries on with the newer version number.
    if (h.version > 83 && h.version != 222)
        save_show_info("Save is from a newer version",
                       "Attempting to load it anyway, this may cause a crash");
    if (h.cell_size > save_cell_size) {
        fprintf(stderr, "Cell size mismatch\n");
        return load_failed;
    }
    d->header_version = h.version;
    d->bw = h.width;
    d->bh = h.height;
    // The position snaps to a cell: x of cell_size + 1 gives cx0 = 1 and x0 = cell_size.
    d->cx0 = x / cell_size;
    d->cy0 = y / cell_size;
    // Only the far edges are tested here. A negative cx0 or cy0 passes, which is why the apply
    // functions test each cell again before writing.
    if (d->cx0 + d->bw > cell_cols || d->cy0 + d->bh > cell_rows ||
        h.body_size > (uint32_t)save_max_document_size) {
        fprintf(stderr, "Save too large\n");
        return load_failed;
    }
    d->x0 = d->cx0 * cell_size;
    d->y0 = d->cy0 * cell_size;
    return load_ok;
}

// Step 2: the document, whose size the header, bzip2 and the document
// itself must all agree on.
static int save_decompress(save_decode *d, const uint8_t *data, int length)
{
    uint32_t size = (uint32_t)data[8] | (uint32_t)data[9] << 8 | (uint32_t)data[10] << 16 |
                    (uint32_t)data[11] << 24;
    // The extra byte holds the zero written after the document. On failure the buffer stays in
    // d->body, where save_decode_bson frees it.
    d->body = (uint8_t *)malloc((size_t)size + 1);
    if (!d->body) {
        fprintf(stderr, "Internal error while parsing save: could not allocate buffer\n");
        return load_internal_error;
    }
    // bzip2 takes produced as the room available and returns the bytes written in it. A longer
    // stream fails for lack of room, and a shorter one fails the comparison with size.
    unsigned int produced = size;
    int r = BZ2_bzBuffToBuffDecompress((char *)d->body, &produced, (char *)data + save_header_size,
                                       (unsigned int)(length - save_header_size), 0, 0);
    // The order matters: the document is wrapped only after the whole body was produced, and its
    // stored length is read only after wrapping. Since wrapping accepts a document shorter than
    // the buffer, the last test demands an exact match.
    if (r != BZ_OK || produced != size ||
        bson_doc_wrap(&d->doc, (const char *)d->body, (int)produced) != 0 ||
        bson_doc_size(&d->doc) != (int)size) {
        fprintf(stderr, "Unable to decompress\n");
        return load_failed;
    }
    d->body[size] = 0;
    return load_ok;
}

static int save_key_is(const bson_reader *r, const char *key)
{
    return strcmp(bson_reader_key(r), key) == 0;
}

static void save_wrong_type(const char *key)
{
    fprintf(stderr, "Wrong type for %s\n", key);
}

// The six binary maps, their remembered place and their diagnostic name.
static save_blob *save_map_slot(save_decode *d, const char *key, const char **name)
{
    static const char *const keys[6] = {"parts", "partsPos", "wallMap", "pressMap", "fanMap", "soapLinks"};
    static const char *const names[6] = {"particle", "particle position", "wall", "pressure", "fan", "soap"};
    // The three tables run in parallel, so a new map needs an entry at the same index in each.
    // When no key matches, name is left unset, and the caller must look at the slot first.
    save_blob *slots[6] = {&d->parts, &d->parts_pos, &d->walls, &d->press, &d->fans, &d->soap};
    for (int k = 0; k < 6; k++) {
        if (strcmp(key, keys[k]) == 0) {
            *name = names[k];
            return slots[k];
        }
    }
    return NULL;
}

static void save_check_map(const bson_reader *r, save_blob *slot, const char *name)
{
    int type = bson_reader_kind(r);
    int subtype = bson_reader_binary_subtype(r);
    int length = bson_reader_binary_length(r);
    // For a value that is not binary the getters return 0 for subtype and length, so they can be
    // called before the type is known. A refused map leaves its slot alone and does not stop the
    // load; when a key repeats, the last accepted value wins.
    if (type == bson_bindata && subtype == save_subtype && length > 0) {
        slot->data = (const uint8_t *)bson_reader_binary_data(r);
        slot->length = length;
        return;
    }
    // Each number is followed by the result of its test, so a [0] marks the condition that failed.
    fprintf(stderr, "Invalid datatype of %s data: %d[%d] %d[%d] %d[%d]\n", name, type,
            type == bson_bindata, subtype, subtype == save_subtype, length, length > 0);
}

// Keys whose value the check stage needs; 2 when the save is not compatible.
static int save_check_key(save_decode *d, const bson_reader *r)
{
    const char *key = bson_reader_key(r);
    int type = bson_reader_kind(r);
    const char *name;
    save_blob *slot = save_map_slot(d, key, &name);
    if (slot) {
        save_check_map(r, slot, name);
        return load_ok;
    }
    if (save_key_is(r, "compatible_with") || save_key_is(r, "Orwen5's_Mod")) {
        // A wrong type is only reported; the key is then treated as absent and the load goes on.
        if (type != bson_int) {
            save_wrong_type(key);
            return load_ok;
        }
        int value = bson_reader_int(r);
        if (save_key_is(r, "compatible_with")) {
            if (value > save_newest_compatible) {
                fprintf(stderr, "Save is not compatible\n");
                return load_incompatible;
            }
            return load_ok;
        }
        // The value is only stored here and used by save_check_maps after the scan, so the key may
        // stand anywhere in the document.
        d->mod_version = value;
        if (save_opening(d) && strcmp(save_user_name(), "orwen5") == 0) {
            char message[64];
            snprintf(message, sizeof(message), "Made in orwen5's mod version %d", value);
            save_show_info("Mod", message);
        }
        return load_ok;
    }
    // Only the type of the list is checked now. Its entries are examined, and their faults
    // printed, when save_read_signs walks them.
    if (save_key_is(r, "signs")) {
        if (type != bson_array)
            save_wrong_type(key);
        return load_ok;
    }
    return load_ok;
}

// The settings keys: 1 when the condition of the key holds in this load.
static int save_setting_applies(const save_decode *d, const char *key)
{
    static const char *const opening_keys[] = {
        "legacyEnable", "gravityEnable", "waterEEnabled", "gravityMode", "airMode",
        "msrotation", "decorations_enable", "hud_enable", "aheat_enable",
    };
    for (const char *k : opening_keys) {
        if (strcmp(key, k) == 0)
            return save_opening(d);
    }
    // Outside a restore the key is taken only while the simulation is running. A save can thus
    // pause it, but opening or pasting one does not resume a paused simulation.
    if (strcmp(key, "paused") == 0)
        return d->mode == load_restore || !paused;
    if (strcmp(key, "numballs") == 0)
        return 1;
    return 0;
}

// Ask only about keys that save_setting_applies accepted, because every other name is answered
// with bson_bool.
static int save_setting_type(const char *key)
{
    return strcmp(key, "gravityMode") == 0 || strcmp(key, "airMode") == 0 ||
                   strcmp(key, "numballs") == 0
               ? bson_int
               : bson_bool;
}

static int save_active_menu_ok(const save_decode *d, const bson_reader *r)
{
    if (bson_reader_kind(r) != bson_int)
        return 0;
    int value = bson_reader_int(r);
    // Sections above 15 are accepted only in a restore: with 20 visible sections, 17 passes there
    // but not in a plain open.
    return value >= 0 && value < visible_sections && (value <= 15 || d->mode == load_restore);
}

// Prints the type diagnostics of the settings keys (check stage).
static void save_check_setting(const save_decode *d, const bson_reader *r)
{
    const char *key = bson_reader_key(r);
    if (save_key_is(r, "activeMenu")) {
        if (save_opening(d) && !save_active_menu_ok(d, r))
            fprintf(stderr, "Wrong value for %s\n", key);
        return;
    }
    if (save_setting_applies(d, key) && bson_reader_kind(r) != save_setting_type(key))
        save_wrong_type(key);
}

// Scans the document: remembers the maps, prints the diagnostics.
static int save_scan_document(save_decode *d)
{
    bson_reader r;
    bson_reader_begin(&r, &d->doc);
    while (bson_reader_next(&r) != bson_eoo) {
        int result = save_check_key(d, &r);
        if (result != load_ok)
            return result;
        save_check_setting(d, &r);
    }
    // The reader returns bson_eoo both at the proper end and at a malformed element, so only this
    // flag tells them apart.
    if (bson_reader_failed(&r)) {
        fprintf(stderr, "Save data corrupt\n");
        return load_failed;
    }
    return load_ok;
}

// Steps 5 to 7 of the check: map lengths and the particle stream.
static int save_check_maps(save_decode *d)
{
    int cells = d->bw * d->bh;
    // A map may be longer than needed but not shorter. For 10 by 5 cells that means 50 wall bytes,
    // 100 pressure bytes and 2400 position bytes. The fan map is not measured here, since its need
    // depends on how many fan walls the save holds.
    if (d->walls.data && d->walls.length < cells) {
        fprintf(stderr, "Not enough wall data\n");
        return load_failed;
    }
    if (d->press.data && d->press.length < 2 * cells) {
        fprintf(stderr, "Not enough pressure data\n");
        return load_failed;
    }
    // Particles need both maps. With one missing the stream stays zeroed, and save_apply skips
    // placing by the same test.
    if (!d->parts.data || !d->parts_pos.data)
        return load_ok;
    if (d->parts_pos.length < 48 * cells) {
        fprintf(stderr, "Not enough particle position data\n");
        return load_failed;
    }
    int version = d->mod_version == save_generation ? 84 : d->header_version;
    save_stream *s = &d->stream;
    s->parts = d->parts.data;
    s->parts_length = d->parts.length;
    s->positions = d->parts_pos.data;
    s->soap = d->soap.data;
    s->soap_length = d->soap.length;
    s->x0 = d->x0;
    s->y0 = d->y0;
    s->width = d->bw * cell_size;
    s->height = d->bh * cell_size;
    s->version = version;
    s->mod_version = d->mod_version;
    s->first_id = save_first_fixed_id(version);
    // Read before the apply stage adds the save's own count to numballs, so a paste starts from
    // the number of balls present before it.
    s->ball_base = d->mode == load_paste ? numballs : 0;
    return save_stream_prepare(s);
}

// Properties may come in any order, and a repeated one overwrites the earlier value. A property
// that is missing leaves what the slot already held.
static void save_read_sign(const save_decode *d, const bson_reader *r, sign *s)
{
    bson_reader p;
    bson_reader_enter(r, &p);
    while (bson_reader_next(&p) != bson_eoo) {
        const char *key = bson_reader_key(&p);
        int type = bson_reader_kind(&p);
        if (strcmp(key, "text") == 0 && type == bson_string) {
            // Text that is too long is cut to sign_text_size - 1 bytes plus the zero.
            snprintf(s->text, sign_text_size, "%s", bson_reader_string(&p));
        } else if (strcmp(key, "justification") == 0 && type == bson_int) {
            int j = bson_reader_int(&p);
            if (j < 0 || j > 2) {
                fprintf(stderr, "Wrong value for %s\n", key);
                j = 0;
            }
            s->justification = j;
        } else if (strcmp(key, "x") == 0 && type == bson_int) {
            // Saved coordinates are relative to the corner of the save: 10 with x0 = 40 becomes
            // 50. The 64-bit sum avoids signed overflow on extreme values.
            s->x = (int32_t)((int64_t)bson_reader_int(&p) + d->x0);
        } else if (strcmp(key, "y") == 0 && type == bson_int) {
            s->y = (int32_t)((int64_t)bson_reader_int(&p) + d->y0);
        } else {
            // A known property of the wrong type also ends up here.
            fprintf(stderr, "Unknown sign property %s\n", key);
        }
    }
}

static void save_read_signs(const save_decode *d, const bson_reader *r, sign *signs)
{
    bson_reader list;
    bson_reader_enter(r, &list);
    while (bson_reader_next(&list) != bson_eoo) {
        if (strcmp(bson_reader_key(&list), "sign") != 0)
            continue;
        if (bson_reader_kind(&list) != bson_object) {
            save_wrong_type("sign");
            continue;
        }
        // A slot is free when its text is empty. The search starts over for each sign, so one that
        // was read without text leaves its slot to the next. Once the slots run out, the remaining
        // signs are dropped.
        int slot = 0;
        while (slot < max_signs && signs[slot].text[0])
            slot++;
        if (slot == max_signs)
            return;
        save_read_sign(d, &list, &signs[slot]);
    }
}

// Applies one settings key whose condition and type the check stage saw.
static void save_apply_setting(const save_decode *d, const bson_reader *r)
{
    const char *key = bson_reader_key(r);
    if (save_key_is(r, "activeMenu")) {
        if (save_opening(d) && save_active_menu_ok(d, r))
            active_menu = bson_reader_int(r);
        return;
    }
    if (!save_setting_applies(d, key) || bson_reader_kind(r) != save_setting_type(key))
        return;
    int value = save_setting_type(key) == bson_int ? bson_reader_int(r) : bson_reader_bool(r);
    if (save_key_is(r, "numballs")) {
        // The saved count is added to the current one and held within 0 to 255: 200 plus 100 gives
        // 255. The sum is 64-bit so that a huge value cannot overflow first.
        int64_t n = (int64_t)numballs + value;
        numballs = n < 0 ? 0 : n > 255 ? 255 : (int)n;
    } else if (save_key_is(r, "gravityEnable")) {
        // Gravity is started or stopped only on a real change, so a save with the same setting
        // does not start it twice.
        if (value != gravityEnable) {
            if (value)
                grav_start();
            else
                grav_stop();
        }
    } else if (save_key_is(r, "legacyEnable")) {
        legacyEnable = value;
    } else if (save_key_is(r, "waterEEnabled")) {
        waterEEnabled = value;
    } else if (save_key_is(r, "paused")) {
        paused = value;
    } else if (save_key_is(r, "gravityMode")) {
        gravityMode = value;
    } else if (save_key_is(r, "airMode")) {
        airMode = value;
    } else if (save_key_is(r, "msrotation")) {
        msrotation = value;
    } else if (save_key_is(r, "decorations_enable")) {
        decorations_shown = value;
    } else if (save_key_is(r, "hud_enable")) {
        hud_enable = value;
    } else if (save_key_is(r, "aheat_enable")) {
        aheat_enable = value;
    }
}

// Step 4 of the apply stage: settings and signs in document order.
static void save_apply_document(const save_decode *d, sign *signs)
{
    bson_reader r;
    bson_reader_begin(&r, &d->doc);
    // No failure test is needed after this walk, because save_scan_document already reached the
    // end of the same document.
    while (bson_reader_next(&r) != bson_eoo) {
        if (save_key_is(&r, "signs")) {
            if (bson_reader_kind(&r) == bson_array)
                save_read_signs(d, &r, signs);
            continue;
        }
        save_apply_setting(d, &r);
    }
}

// Step 5: walls column by column, the fan bytes of FAN cells in that order.
static void save_apply_walls(const save_decode *d, const save_target *t)
{
    int fan_pos = 0, fans_ok = d->fans.data != NULL;
    for (int col = 0; col < d->bw; col++) {
        for (int row = 0; row < d->bh; row++) {
            // Wall bytes are stored row by row, so with bw = 10 column 2 of row 3 is byte 32. The
            // loop still goes down the columns, because the fan pairs are packed in that order.
            int b = d->walls.data[row * d->bw + col];
            int cx = d->cx0 + col, cy = d->cy0 + row;
            int inside = cx >= 0 && cx < cell_cols && cy >= 0 && cy < cell_rows;
            int code = save_map_old_wall(b);
            // A zero byte leaves the existing wall in place, which lets a paste keep walls under
            // its empty cells.
            if (b && inside && wall_valid(code))
                t->walls[cy][cx] = (uint8_t)code;
            if (!fans_ok || b != WL_FAN)
                continue;
            // When the fan bytes run out, the message is printed once and the remaining walls are
            // still written.
            if (d->fans.length - fan_pos < 2) {
                fprintf(stderr, "Not enough fan data\n");
                fans_ok = 0;
                continue;
            }
            if (inside) {
                t->fan_x[cy][cx] = save_decode_fan(d->fans.data[fan_pos]);
                t->fan_y[cy][cx] = save_decode_fan(d->fans.data[fan_pos + 1]);
            }
            // The pair is consumed even when the cell lies outside the grid; otherwise later fans
            // would read the wrong bytes.
            fan_pos += 2;
        }
    }
    grav_build_mask();
}

// Step 6: pressure, column by column.
static void save_apply_pressure(const save_decode *d, const save_target *t)
{
    int k = 0;
    for (int col = 0; col < d->bw; col++) {
        // Pressure is stored down the columns, unlike walls: with bh = 5, column 2 of row 3 is
        // value 13, at bytes 26 and 27. Moving k in the loop header keeps this in step when a cell
        // is skipped.
        for (int row = 0; row < d->bh; row++, k += 2) {
            int cx = d->cx0 + col, cy = d->cy0 + row;
            if (cx < 0 || cx >= cell_cols || cy < 0 || cy >= cell_rows)
                continue;
            uint16_t u = (uint16_t)(d->press.data[k] | d->press.data[k + 1] << 8);
            t->pressure[cy][cx] = save_decode_pressure(u);
        }
    }
}

static void save_apply(save_decode *d, const save_target *t)
{
    // The reset comes before every write so that it cannot undo anything loaded below.
    if (save_opening(d)) {
        sim_reset();
        save_clear_border_walls(t->walls);
    }
    loaded_mod_version = d->mod_version;
    save_apply_document(d, t->signs);
    if (d->walls.data)
        save_apply_walls(d, t);
    if (d->press.data)
        save_apply_pressure(d, t);
    if (d->parts.data && d->parts_pos.data)
        save_stream_place(&d->stream, t->parts, t->pmap);
}

int save_decode_bson(const uint8_t *data, int length, int mode, int x, int y,
                     uint8_t walls[cell_rows][cell_cols], float vx[cell_rows][cell_cols],
                     float vy[cell_rows][cell_cols], float pressure[cell_rows][cell_cols],
                     float fan_x[cell_rows][cell_cols], float fan_y[cell_rows][cell_cols],
                     sign *signs, particle *parts, int32_t pmap[grid_height][grid_width])
{
    if (!data || length < save_min_length)
        return load_failed;
    save_decode d;
    // Zeroing makes the cleanup valid after a failure at any step: body is null until it is
    // allocated, and the map pointers are null until the scan sets them.
    memset(&d, 0, sizeof(d));
    d.mode = mode;
    int result = save_check_header(&d, data, length, x, y);
    if (result == load_ok)
        result = save_decompress(&d, data, length);
    if (result == load_ok)
        result = save_scan_document(&d);
    if (result == load_ok)
        result = save_check_maps(&d);
    if (result == load_ok) {
        save_target t = {walls, pressure, fan_x, fan_y, signs, parts, pmap};
        save_apply(&d, &t);
    }
    // Both releases run on success and on failure. The stream goes first, as it holds pointers
    // into body.
    save_stream_free(&d.stream);
    free(d.body);
    return result;
}

int save_load(const uint8_t *data, int length, int mode, int x, int y,
              uint8_t walls[cell_rows][cell_cols], float vx[cell_rows][cell_cols],
              float vy[cell_rows][cell_cols], float pressure[cell_rows][cell_cols],
              float fan_x[cell_rows][cell_cols], float fan_y[cell_rows][cell_cols], sign *signs,
              particle *parts, int32_t pmap[grid_height][grid_width])
{
    if (!data || length <= 15)
        return load_failed;
    // Both flags are raised before the format is known, so they are set even when the load then
    // fails.
    stack_check_request = 1;
    ppip_changed = 1;
    if (memcmp(data, "OGS", 3) == 0 || memcmp(data, "OGM", 3) == 0)
        return save_decode_bson(data, length, mode, x, y, walls, vx, vy, pressure, fan_x, fan_y,
                                signs, parts, pmap);
    if (memcmp(data, "GSv", 3) == 0 || memcmp(data, "fuC", 3) == 0)
        return save_decode_legacy(data, length, mode, x, y, walls, fan_x, fan_y, signs, parts, pmap);
    return load_failed;
}
