// Save encoder: a rectangle of the simulation to an ogs_save buffer.
//
// A full save costs two passes over the slots and one over the pixels: the
// particle pass links every saved slot into the list of its pixel (in slot
// order), the stream pass writes the records pixel by pixel. The stream
// buffer grows as records need it, up to save_max_document_size.
//
// Every record is written so that the decoder consumes exactly its bytes:
// a frames block follows an ANIM or INDI record whenever the record stores a
// ctype, sized by the ctype the decoder will read back, and a rotation byte
// follows every moving-solid record whose stored offsets are both zero.
#include "save/save_encoder.h"

#include <bzlib.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/app_state.h"
#include "render/render_state.h"
#include "save/bson/bson.h"
#include "save/save_format.h"
#include "save/save_host.h"
#include "save/save_state.h"
#include "sim/balls.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/wall_table.h"

// Turns a pixel rectangle of the simulation into a bzip2-compressed bson document behind a small
// header. save_build reads the global save_mode to choose the variant and version and to run the
// compatibility check, then save_encode_bson widens the rectangle to whole cells and allocates the
// tables of save_work. The stages run in a fixed order because they feed each other: pixel lists
// give the record order, the record order gives stream positions, and positions give the soap
// links. Settings come from globals instead of parameters, so the result depends on more than the
// arguments.
static const double save_two_pi = 6.283185307179586;

// The cell rectangle covering a pixel rectangle.
struct save_area {
    int x, y, w, h;   // the requested pixels
    int x0, y0;       // pixel origin of the cells
    int cx0, cy0, bw, bh;
};

// Returns 0 with the area filled, or -1 when the rectangle starts outside the grid, is empty or is
// larger than the grid. The requested pixels are kept beside the cell area because particles and
// signs are filtered by the first but stored relative to the origin of the second.
static int save_make_area(int x, int y, int w, int h, save_area *a)
{
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x > grid_width || y > grid_height ||
        w > grid_width || h > grid_height)
        return -1;
    a->x = x;
    a->y = y;
    a->w = w;
    a->h = h;
    a->cx0 = x / cell_size;
    a->cy0 = y / cell_size;
    a->x0 = a->cx0 * cell_size;
    a->y0 = a->cy0 * cell_size;
    // Adding 3 before the division rounds up to whole 4-pixel cells. For x = 5 and w = 6, x0 is 4
    // and bw is (5 + 6 - 4 + 3) / 4 = 2, covering pixels 4 to 11.
    a->bw = (x + w - a->x0 + 3) / cell_size;
    a->bh = (y + h - a->y0 + 3) / cell_size;
    // A rectangle may hang over the right or bottom edge; its cell counts are cut here so that the
    // cell loops stay inside the wall and pressure arrays.
    if (a->cx0 + a->bw > cell_cols)
        a->bw = cell_cols - a->cx0;
    if (a->cy0 + a->bh > cell_rows)
        a->bh = cell_rows - a->cy0;
    // The start test lets x equal grid_width, which can leave no cell after the cut. Refusing that
    // case also means the work tables are never requested with a size of zero.
    return a->bw >= 1 && a->bh >= 1 ? 0 : -1;
}

// A growing byte buffer; `failed` once it could not grow.
struct save_bytes {
    uint8_t *data;
    int size;
    int cap;
    int failed;
};

// Makes room for n more bytes, or returns -1. The failure is sticky: once `failed` is set, later
// calls give up at once. The sum is taken in 64 bits so that a large n cannot wrap before it meets
// the size limit.
static int save_bytes_reserve(save_bytes *b, int64_t n)
{
    if (b->failed)
        return -1;
    int64_t need = (int64_t)b->size + n;
    if (need <= b->cap)
        return 0;
    if (need > save_max_document_size) {
        b->failed = 1;
        return -1;
    }
    // Doubling keeps the number of reallocations low. With size 90, cap 100 and n 20, the need is
    // 110 and the new cap 200; from an empty buffer the doubled cap is 0, so the need itself is
    // used.
    int64_t cap = (int64_t)b->cap * 2;
    if (cap < need)
        cap = need;
    if (cap > save_max_document_size)
        cap = save_max_document_size;
    // The result goes to a local first: when realloc fails the old block is still valid and must
    // stay in b->data for save_free_work to release.
    uint8_t *data = (uint8_t *)realloc(b->data, (size_t)cap);
    if (!data) {
        b->failed = 1;
        return -1;
    }
    b->data = data;
    b->cap = (int)cap;
    return 0;
}

// Callers reserve first.
static void save_put(save_bytes *b, uint32_t v)
{
    b->data[b->size++] = (uint8_t)v;
}

// The ctype the decoder reads back: the low byte below 256, else all of it.
static int save_stored_ctype(int32_t ctype)
{
    // A negative ctype also takes the short form, so -1 becomes 255 while 300 stays 300.
    // save_write_integers chooses its width by the same limit of 256; the two must change
    // together, or the frames block gets the wrong length.
    return ctype < 256 ? (ctype & 0xFF) : ctype;
}

// Temperatures close to 294.15 take one signed byte holding the difference, others two bytes
// holding the whole value, low byte first. A temperature of 1000 is 0x03E8 and is written as E8 03
// with the wide flag set.
static void save_write_temperature(save_bytes *s, float temp, uint32_t *desc)
{
    float offset = temp - 294.15f;
    // The conversion drops the fraction, so offsets under this limit end up between -126 and 126
    // and fit a signed byte.
    if (fabsf(offset) < 127.0f) {
        save_put(s, (uint32_t)(int8_t)(int)offset);
        return;
    }
    *desc |= pdesc_temp_wide;
    uint32_t t = (uint32_t)save_float_to_int(temp);
    save_put(s, t);
    save_put(s, t >> 8);
}

// Writes life, tmp and ctype, leaving out those that are zero. The flags in desc are the sole
// record of which bytes are present, so each flag must be set exactly when its bytes are written.
// A negative value is below the width limits and is stored as its low byte.
static void save_write_integers(save_bytes *s, const particle *p, uint32_t *desc)
{
    if (p->life != 0) {
        *desc |= pdesc_life;
        save_put(s, (uint32_t)p->life);
        if (p->life > 255) {
            *desc |= pdesc_life_wide;
            save_put(s, (uint32_t)p->life >> 8);
        }
    }
    if (p->tmp != 0) {
        uint32_t t = (uint32_t)p->tmp;
        *desc |= pdesc_tmp;
        save_put(s, t);
        if (p->tmp >= 256) {
            *desc |= pdesc_tmp_wide;
            save_put(s, t >> 8);
            // The full form appends the two upper bytes high first, after the two lower ones
            // written low first. A tmp of 70000 is 0x00011170 and comes out as 70 11 00 01.
            if (p->tmp >= 65536) {
                *desc |= pdesc_tmp_full;
                save_put(s, t >> 24);
                save_put(s, t >> 16);
            }
        }
    }
    if (p->ctype != 0) {
        uint32_t c = (uint32_t)p->ctype;
        *desc |= pdesc_ctype;
        save_put(s, c);
        if (p->ctype >= 256) {
            *desc |= pdesc_ctype_wide;
            // After the low byte the rest follows from the top down, an order different from that
            // of tmp. A ctype of 300 is 0x0000012C and is written as 2C 00 00 01.
            save_put(s, c >> 24);
            save_put(s, c >> 16);
            save_put(s, c >> 8);
        }
    }
}

// Continues the record after the integers; the order of the fields is part of the format. A colour
// is stored only when its top byte is nonzero, and then high byte first, unlike the number fields
// around it.
static void save_write_motion(save_bytes *s, const particle *p, uint32_t *desc)
{
    if (p->dcolour >> 24) {
        *desc |= pdesc_deco;
        for (int shift = 24; shift >= 0; shift -= 8)
            save_put(s, p->dcolour >> shift);
    }
    // Speeds of 0.001 or less in size are treated as rest and cost no byte; each axis is tested on
    // its own.
    if (fabsf(p->vx) > 0.001f) {
        *desc |= pdesc_vx;
        save_put(s, save_encode_velocity(p->vx));
    }
    if (fabsf(p->vy) > 0.001f) {
        *desc |= pdesc_vy;
        save_put(s, save_encode_velocity(p->vy));
    }
    if (p->tmp2 != 0) {
        *desc |= pdesc_tmp2;
        save_put(s, (uint32_t)p->tmp2);
        if (p->tmp2 > 255) {
            *desc |= pdesc_tmp2_wide;
            save_put(s, (uint32_t)p->tmp2 >> 8);
        }
    }
}

// The rotation byte of a ball's member (the first member's is the one read).
static int save_rotation_byte(const particle *p)
{
    int b = p->tmp2;
    // Adding a full turn moves small negative angles above zero before the scaling to 20 steps per
    // radian. A rotation of 0, also used when the ball number is out of range, gives 6.283 * 20 =
    // 125. Results outside a byte are clamped to 0 or 255.
    double r = (b >= 0 && b < max_balls ? ball_rotation[b] : 0.0f) + save_two_pi;
    int v = (int)(r * 20.0);
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

// Fields only the full variant carries: offsets, flags, frames, rotation.
static void save_write_extra(save_bytes *s, const particle *p, uint32_t *desc)
{
    int moving = elem_has(p->type, prop_moving_solid);
    uint32_t a0 = 0, a1 = 0;
    if (moving) {
        *desc |= pdesc_offsets;
        // The offsets are kept as 16-bit two's complement, so -3 becomes 0xFFFD. These masked
        // values, not the floats, decide below whether a rotation byte follows.
        a0 = (uint32_t)save_float_to_int(p->aux0) & 0xFFFF;
        a1 = (uint32_t)save_float_to_int(p->aux1) & 0xFFFF;
        save_put(s, a0);
        save_put(s, a0 >> 8);
        save_put(s, a1);
        save_put(s, a1 >> 8);
    }
    if (p->flags != 0) {
        *desc |= pdesc_flags;
        save_put(s, p->flags);
    }
    if ((p->type == EL_ANIM || p->type == EL_INDI) && p->ctype != 0) {
        // The block holds one word more than the stored ctype: a ctype of 2 gives 3 words, or 12
        // bytes. Words past the end of the particle's own frames are written as zero, so the block
        // has its full size even when the frames are shorter.
        int words = save_stored_ctype(p->ctype) + 1;
        int length = sim_frames_length(p->frames);
        for (int k = 0; k < words; k++) {
            uint32_t w = k < length ? (uint32_t)p->frames[k] : 0;
            for (int shift = 24; shift >= 0; shift -= 8)
                save_put(s, w >> shift);
        }
    }
    if (moving && a0 == 0 && a1 == 0)
        save_put(s, (uint32_t)save_rotation_byte(p));
}

// Writes one particle: type, two descriptor bytes, then the optional fields. Returns -1 without
// writing when there is no room.
static int save_write_record(save_bytes *s, const particle *p, int full)
{
    int64_t frames = 0;
    // This condition must match the one in save_write_extra, since the frames block is the part
    // not covered by the fixed allowance and save_put does not check for room.
    if (full && (p->type == EL_ANIM || p->type == EL_INDI) && p->ctype != 0)
        frames = (int64_t)save_stored_ctype(p->ctype) + 1;
    // Without frames a record can reach 29 bytes: 3 for the head, 2 for temperature, 2 for life, 4
    // each for tmp, ctype and colour, 2 for speeds, 2 for tmp2, 4 for offsets, 1 for flags and 1
    // for rotation. A new field has to be counted in save_max_record_bytes.
    if (save_bytes_reserve(s, save_max_record_bytes + 4 * frames) != 0)
        return -1;
    int start = s->size;
    uint32_t desc = 0;
    save_put(s, (uint32_t)p->type);
    save_put(s, 0);
    save_put(s, 0);
    save_write_temperature(s, p->temp, &desc);
    save_write_integers(s, p, &desc);
    save_write_motion(s, p, &desc);
    if (full)
        save_write_extra(s, p, &desc);
    // The descriptor is known only after the fields have been written, so its two placeholder
    // bytes are filled in now, low byte first. Flags must fit in 16 bits.
    s->data[start + 1] = (uint8_t)desc;
    s->data[start + 2] = (uint8_t)(desc >> 8);
    return 0;
}

// Work tables of one encoding; all freed by save_free_work.
struct save_work {
    // walls, fans and press are indexed by cell, heads, tails, counts and parts_pos by pixel,
    // links and positions by particle slot. In positions 0 means "not in the stream". The three
    // size fields double as write positions while their tables are filled.
    uint8_t *walls, *fans, *press, *parts_pos, *soap;
    int *heads, *tails, *counts, *links, *positions;
    save_bytes stream;
    int fan_size, press_size, soap_size;
};

// Works at any stage of a partly failed encoding, because the struct starts zeroed and free
// accepts NULL.
static void save_free_work(save_work *k)
{
    free(k->walls);
    free(k->fans);
    free(k->press);
    free(k->parts_pos);
    free(k->soap);
    free(k->heads);
    free(k->tails);
    free(k->counts);
    free(k->links);
    free(k->positions);
    free(k->stream.data);
}

static void save_out_of_memory(void)
{
    printf("Save Error, out of memory\n");
}

// Step 2: walls row-major, pressure and fan bytes column-major.
static void save_pack_cells(save_work *k, const save_area *a, const uint8_t walls[cell_rows][cell_cols],
                            const float pressure[cell_rows][cell_cols],
                            const float fan_x[cell_rows][cell_cols],
                            const float fan_y[cell_rows][cell_cols], int with_pressure, int *any_wall)
{
    *any_wall = 0;
    // Columns form the outer loop because pressure and fan bytes are appended as they are met;
    // swapping the loops would change the format. Walls are placed by a computed index, so their
    // row order does not depend on it.
    for (int cx = a->cx0; cx < a->cx0 + a->bw; cx++) {
        for (int cy = a->cy0; cy < a->cy0 + a->bh; cy++) {
            uint8_t w = walls[cy][cx];
            k->walls[(cy - a->cy0) * a->bw + (cx - a->cx0)] = w;
            if (w)
                *any_wall = 1;
            if (with_pressure) {
                uint16_t u = save_encode_pressure(pressure[cy][cx]);
                k->press[k->press_size++] = (uint8_t)u;
                k->press[k->press_size++] = (uint8_t)(u >> 8);
            }
            // Fan bytes carry no cell number. They can be matched to cells only by visiting the
            // WL_FAN walls in this same column order.
            if (w == WL_FAN) {
                k->fans[k->fan_size++] = save_encode_fan(fan_x[cy][cx]);
                k->fans[k->fan_size++] = save_encode_fan(fan_y[cy][cx]);
            }
        }
    }
}

// Step 4: links every saved slot into its pixel's list; returns the count.
static int save_link_particles(save_work *k, const save_area *a, const particle *parts)
{
    int pw = a->bw * cell_size, total = 0;
    for (int i = 0; i < max_parts; i++) {
        const particle *p = &parts[i];
        if (p->type <= 0 || p->type >= element_count)
            continue;
        int px = save_float_to_int(p->x + 0.5f), py = save_float_to_int(p->y + 0.5f);
        // The test uses the requested pixels, so a particle in the border added by rounding to
        // cells is left out, although its pixel still has an entry.
        if (px < a->x || px >= a->x + a->w || py < a->y || py >= a->y + a->h)
            continue;
        // Numbered from the cell origin: with x0 = y0 = 4 and an area 8 pixels wide, a particle at
        // (6, 5) gets (5 - 4) * 8 + (6 - 4) = 10.
        int pixel = (py - a->y0) * pw + (px - a->x0);
        // The end mark has to be written explicitly, as the zero left by calloc is a valid slot.
        // For the same reason an empty pixel is recognised by its count and not by its head.
        k->links[i] = -1;
        if (k->counts[pixel]++ == 0)
            k->heads[pixel] = i;
        else
            k->links[k->tails[pixel]] = i;
        k->tails[pixel] = i;
        total++;
    }
    return total;
}

// Step 8: the particle stream; returns the number of SOAP records, -1 on failure.
static int save_write_stream(save_work *k, int pixels, const particle *parts, int full)
{
    int next = 0, soaps = 0;
    for (int pixel = 0; pixel < pixels; pixel++) {
        if (!k->counts[pixel])
            continue;
        for (int i = k->heads[pixel]; i >= 0; i = k->links[i]) {
            // Counting starts at 1, which leaves 0 free to mean "no partner" in the soap links.
            k->positions[i] = ++next;
            if (parts[i].type == EL_SOAP)
                soaps++;
            if (save_write_record(&k->stream, &parts[i], full) != 0)
                return -1;
        }
    }
    return soaps;
}

// Step 9: the partner of every SOAP record by stream position.
static void save_write_soap_links(save_work *k, int pixels, const particle *parts)
{
    for (int pixel = 0; pixel < pixels; pixel++) {
        if (!k->counts[pixel])
            continue;
        for (int i = k->heads[pixel]; i >= 0; i = k->links[i]) {
            const particle *p = &parts[i];
            if (p->type != EL_SOAP)
                continue;
            int position = 0;
            // tmp is used as a slot number only when bit 2 of ctype is set and it lies in range. A
            // partner outside the saved rectangle still has position 0. The entry is written
            // either way, to keep one per record.
            if ((p->ctype & 2) && p->tmp >= 0 && p->tmp < max_parts)
                position = k->positions[p->tmp];
            // Three bytes, high first: position 70000 is stored as 01 11 70.
            k->soap[k->soap_size++] = (uint8_t)(position >> 16);
            k->soap[k->soap_size++] = (uint8_t)(position >> 8);
            k->soap[k->soap_size++] = (uint8_t)position;
        }
    }
}

static void save_add_settings(bson_doc *doc)
{
    bson_writer_add_bool(doc, "waterEEnabled", waterEEnabled);
    bson_writer_add_bool(doc, "legacyEnable", legacyEnable);
    bson_writer_add_bool(doc, "gravityEnable", gravityEnable);
    bson_writer_add_bool(doc, "paused", paused);
    bson_writer_add_int(doc, "gravityMode", gravityMode);
    bson_writer_add_int(doc, "airMode", airMode);
    // Clamped to 0 to 255, whatever the counter holds.
    bson_writer_add_int(doc, "numballs", numballs < 0 ? 0 : numballs > 255 ? 255 : numballs);
    bson_writer_add_bool(doc, "msrotation", msrotation);
    bson_writer_add_bool(doc, "decorations_enable", decorations_shown);
    bson_writer_add_bool(doc, "hud_enable", hud_enable);
    bson_writer_add_bool(doc, "aheat_enable", aheat_enable);
    bson_writer_add_int(doc, "render_mode", render_mode);
    bson_writer_add_int(doc, "display_mode", display_mode);
    bson_writer_add_int(doc, "color_mode", color_mode);
    bson_writer_add_int(doc, "Orwen5's_Mod", save_generation);
    bson_writer_add_int(doc, "compatible_with", save_compatible_with);
    bson_writer_add_int(doc, "leftSelectedElement", selected_left);
    bson_writer_add_int(doc, "rightSelectedElement", selected_right);
    bson_writer_add_int(doc, "activeMenu", active_menu);
}

static void save_add_signs(bson_doc *doc, const save_area *a, const sign *signs)
{
    int opened = 0;
    for (int i = 0; i < max_signs; i++) {
        const sign *s = &signs[i];
        // Signs on the far edges are included, while particles there are not.
        if (!s->text[0] || s->x < a->x || s->x > a->x + a->w || s->y < a->y || s->y > a->y + a->h)
            continue;
        // The array is opened at the first matching sign, so a save without signs has no "signs"
        // entry at all.
        if (!opened) {
            bson_writer_open_array(doc, "signs");
            opened = 1;
        }
        bson_writer_open_object(doc, "sign");
        bson_writer_add_text_n(doc, "text", s->text, (int)strnlen(s->text, sign_text_size - 1),
                               bson_string);
        bson_writer_add_int(doc, "justification", s->justification);
        // Positions are relative to the cell origin, as for particles: a sign at x = 10 in an area
        // starting at 4 is stored as 6.
        bson_writer_add_int(doc, "x", s->x - a->x0);
        bson_writer_add_int(doc, "y", s->y - a->y0);
        bson_writer_close_object(doc);
    }
    if (opened)
        bson_writer_close_array(doc);
}

static void save_add_maps(bson_doc *doc, const save_work *k, int saved, int pixels, int any_wall)
{
    if (saved)
        bson_writer_add_binary(doc, "parts", save_subtype, k->stream.data, k->stream.size);
    // Written even when no particle was saved, while the other maps are left out when they hold
    // nothing.
    bson_writer_add_binary(doc, "partsPos", save_subtype, k->parts_pos, 3 * pixels);
    // Dividing by 16 turns pixels back into cells, one wall byte each; this relies on cells of 4
    // by 4 pixels.
    if (any_wall)
        bson_writer_add_binary(doc, "wallMap", save_subtype, k->walls, pixels / 16);
    if (k->fan_size)
        bson_writer_add_binary(doc, "fanMap", save_subtype, k->fans, k->fan_size);
    if (k->press_size)
        bson_writer_add_binary(doc, "pressMap", save_subtype, k->press, k->press_size);
    if (k->soap_size)
        bson_writer_add_binary(doc, "soapLinks", save_subtype, k->soap, k->soap_size);
}

// Steps 11 and 12: finish, dump, compress behind the header.
static uint8_t *save_compress(bson_doc *doc, const save_area *a, int *size_out)
{
    // The add calls before this are not checked one by one; this is where the encoder tests
    // whether the document was built.
    if (bson_writer_finish(doc) != 0) {
        printf("Save Error\n");
        return NULL;
    }
    bson_doc_dump(doc);
    int doc_size = bson_doc_size(doc);
    uint8_t *out = (uint8_t *)malloc((size_t)save_header_size + 2 * (size_t)doc_size);
    if (!out) {
        save_out_of_memory();
        return NULL;
    }
    save_header h;
    // The "OGM" mark is tied to save_mode 3, the same test by which save_encode_work asks for full
    // records. Both must agree, or the magic would not match the record layout.
    memcpy(h.magic, save_mode == 3 ? "OGM" : "OGS", 3);
    h.variant = '1';
    h.version = (uint8_t)save_version;
    h.cell_size = save_cell_size;
    h.width = (uint8_t)a->bw;
    h.height = (uint8_t)a->bh;
    // This is the size before compression, whereas *size_out is the compressed size plus the
    // header.
    h.body_size = (uint32_t)doc_size;
    save_write_header(out, &h);
    // Holds the room behind the header on entry and the bytes used on return. If the output does
    // not fit, bzip2 reports an error and the buffer is freed below.
    unsigned int compressed = 2 * (unsigned int)doc_size;
    int r = BZ2_bzBuffToBuffCompress((char *)out + save_header_size, &compressed,
                                     (char *)bson_doc_bytes(doc), (unsigned int)doc_size, 9, 0, 0);
    if (r != BZ_OK) {
        printf("Save Error\n");
        free(out);
        return NULL;
    }
    printf("compressed data: %d\n", (int)compressed);
    *size_out = (int)compressed + save_header_size;
    return out;
}

// Step 6: a carried script at (4, 4) is offered again after the save.
static void save_reset_carried_script(particle *parts)
{
    // The word comes from the global map while parts is a parameter, so the slot's type and frames
    // are checked again before the write.
    int word = particle_map[4][4];
    int i = map_index(word);
    if (map_elem(word) == EL_INDI && i < max_parts && parts[i].type == EL_INDI && parts[i].frames)
        parts[i].frames[1] = 0;
}

static int save_alloc_cell_work(save_work *k, const save_area *a)
{
    int cells = a->bw * a->bh;
    k->walls = (uint8_t *)calloc((size_t)cells, 1);
    // Two bytes per cell cover the case in which every wall is a fan.
    k->fans = (uint8_t *)calloc((size_t)cells, 2);
    k->press = (uint8_t *)calloc((size_t)cells, 2);
    return k->walls && k->fans && k->press ? 0 : -1;
}

static int save_alloc_pixel_work(save_work *k, int pixels)
{
    k->heads = (int *)calloc((size_t)pixels, sizeof(int));
    k->tails = (int *)calloc((size_t)pixels, sizeof(int));
    k->counts = (int *)calloc((size_t)pixels, sizeof(int));
    k->links = (int *)calloc(max_parts, sizeof(int));
    k->parts_pos = (uint8_t *)calloc((size_t)pixels, 3);
    k->positions = (int *)calloc(max_parts, sizeof(int));
    return k->heads && k->tails && k->counts && k->links && k->parts_pos && k->positions ? 0 : -1;
}

// Steps 2 to 12 with the work tables allocated.
static uint8_t *save_encode_work(save_work *k, const save_area *a, int *size_out,
                                 const uint8_t walls[cell_rows][cell_cols],
                                 const float pressure[cell_rows][cell_cols],
                                 const float fan_x[cell_rows][cell_cols],
                                 const float fan_y[cell_rows][cell_cols], const sign *signs,
                                 particle *parts, int with_pressure)
{
    int pixels = a->bw * a->bh * cell_size * cell_size;
    int any_wall = 0;
    save_pack_cells(k, a, walls, pressure, fan_x, fan_y, with_pressure, &any_wall);
    int saved = save_link_particles(k, a, parts);
    for (int pixel = 0; pixel < pixels; pixel++) {
        k->parts_pos[3 * pixel] = (uint8_t)(k->counts[pixel] >> 16);
        k->parts_pos[3 * pixel + 1] = (uint8_t)(k->counts[pixel] >> 8);
        k->parts_pos[3 * pixel + 2] = (uint8_t)k->counts[pixel];
    }
    // Must come before the stream is written, so that the saved frames also carry the cleared
    // word.
    save_reset_carried_script(parts);
    // Sized for the fixed part of every record at once; frames blocks may still make it grow. The
    // extra 64 bytes give the stream a buffer even when nothing was saved.
    if (save_bytes_reserve(&k->stream, (int64_t)saved * save_max_record_bytes + 64) != 0) {
        save_out_of_memory();
        return NULL;
    }
    int soaps = save_write_stream(k, pixels, parts, save_mode == 3);
    if (soaps < 0) {
        save_out_of_memory();
        return NULL;
    }
    // Skipped at zero because malloc(0) may return NULL, which would be taken for a failure.
    if (soaps) {
        k->soap = (uint8_t *)malloc((size_t)soaps * 3);
        if (!k->soap) {
            save_out_of_memory();
            return NULL;
        }
        save_write_soap_links(k, pixels, parts);
    }
    bson_doc doc;
    if (bson_writer_init(&doc) != 0) {
        save_out_of_memory();
        return NULL;
    }
    save_add_settings(&doc);
    save_add_maps(&doc, k, saved, pixels, any_wall);
    save_add_signs(&doc, a, signs);
    uint8_t *result = save_compress(&doc, a, size_out);
    // The compressed result is a separate allocation, so it outlives the document and the work
    // tables.
    bson_doc_free(&doc);
    return result;
}

uint8_t *save_encode_bson(int *size_out, int x, int y, int w, int h,
                          const uint8_t walls[cell_rows][cell_cols],
                          const float vx[cell_rows][cell_cols], const float vy[cell_rows][cell_cols],
                          const float pressure[cell_rows][cell_cols],
                          const float fan_x[cell_rows][cell_cols], const float fan_y[cell_rows][cell_cols],
                          const sign *signs, particle *parts, int with_pressure)
{
    *size_out = 0;
    save_area a;
    if (save_make_area(x, y, w, h, &a) != 0) {
        printf("Save Error\n");
        return NULL;
    }
    save_work k;
    // Must precede the allocations: if one of them fails, save_free_work still visits every
    // pointer.
    memset(&k, 0, sizeof(k));
    uint8_t *result = NULL;
    if (save_alloc_cell_work(&k, &a) != 0 ||
        save_alloc_pixel_work(&k, a.bw * a.bh * cell_size * cell_size) != 0)
        save_out_of_memory();
    else
        result = save_encode_work(&k, &a, size_out, walls, pressure, fan_x, fan_y, signs, parts,
                                  with_pressure);
    save_free_work(&k);
    return result;
}

uint8_t *save_build(int *size_out, int x, int y, int w, int h,
                    const uint8_t walls[cell_rows][cell_cols],
                    const float vx[cell_rows][cell_cols], const float vy[cell_rows][cell_cols],
                    const float pressure[cell_rows][cell_cols],
                    const float fan_x[cell_rows][cell_cols], const float fan_y[cell_rows][cell_cols],
                    const sign *signs, particle *parts, int with_pressure)
{
    *size_out = 0;
    // Modes 3 and up save. Mode 3 gives a remainder of 0, for which the compatibility check finds
    // nothing, and writes full records; modes 4 and 5 are checked as 1 and 2.
    if (save_mode <= 2)
        return NULL;
    if (save_check_compatible(save_mode % 3, x, y, w, h, 1))
        return NULL;
    // Set before encoding because save_compress reads this global into the header. Mode 4 yields
    // 80, modes 3 and 5 yield 83.
    save_version = save_mode % 3 == 1 ? 80 : 83;
    return save_encode_bson(size_out, x, y, w, h, walls, vx, vy, pressure, fan_x, fan_y, signs,
                            parts, with_pressure);
}

// The name of element id t for the compatibility message.
static void save_element_name(char *out, int size, int t, const char *invalid_format)
{
    if (t >= 1 && t < element_count)
        snprintf(out, (size_t)size, "%s", element_table[t].name);
    else
        snprintf(out, (size_t)size, invalid_format, t);
}

static int save_elem_unsaveable(int t)
{
    // The range tests come first so that the table is never indexed with an id outside 0 to 164.
    return t < 0 || t > 164 || !element_table[t].enabled;
}

// What cannot be saved in particle p; fills name and returns 1 when found.
static int save_find_unsaveable(const particle *p, char *name, int size)
{
    int t = p->type;
    if (save_elem_unsaveable(t)) {
        save_element_name(name, size, t, "invalid element number %i");
        return 1;
    }
    switch (t) {
    case EL_LAVA: case EL_CLNE: case EL_SPRK: case EL_STKM: case EL_PCLN: case EL_STOR:
    case EL_CONV: case EL_BCLN: case EL_STK2: case EL_PBCN: case EL_FIGH: {
        // These types are checked for the element id in ctype. The unsigned cast lets one
        // comparison reject negative values too: -1 becomes 4294967295, far above 164.
        uint32_t c = (uint32_t)p->ctype;
        if (c >= 165 || !element_table[c].enabled) {
            save_element_name(name, size, c <= 180 ? (int)c : p->ctype, "invalid elnumber %i");
            return 1;
        }
        return 0;
    }
    case EL_PIPE: case EL_PPIP: {
        // For pipes the id checked is the low byte of tmp, so a tmp of 0x0105 is tested as element
        // 5.
        int c = p->tmp & 0xFF;
        if (save_elem_unsaveable(c)) {
            save_element_name(name, size, c, "invalid element number %i");
            return 1;
        }
        return 0;
    }
    default:
        return 0;
    }
}

int save_check_compatible(int mode, int x, int y, int w, int h, int show)
{
    return save_check_compatible_parts(parts, mode, x, y, w, h, show);
}

int save_check_compatible_parts(const particle *parts, int mode, int x, int y, int w, int h, int show)
{
    save_area a;
    // A rectangle that cannot be used counts as "nothing found"; save_encode_bson makes the same
    // area test and reports the error.
    if (mode <= 0 || save_make_area(x, y, w, h, &a) != 0)
        return 0;
    int right = a.x0 + a.bw * cell_size, bottom = a.y0 + a.bh * cell_size;
    for (int i = 0; i < max_parts; i++) {
        const particle *p = &parts[i];
        // Only empty slots are skipped. Negative or too large types go on to the check and are
        // refused, whereas save_link_particles would pass over them.
        if (p->type == 0)
            continue;
        int px = save_float_to_int(p->x + 0.5f), py = save_float_to_int(p->y + 0.5f);
        if (px < a.x0 || px >= right || py < a.y0 || py >= bottom)
            continue;
        char name[64];
        if (!save_find_unsaveable(p, name, sizeof(name)))
            continue;
        if (show) {
            char message[128];
            // The longest name is 63 characters, and with two 11-character numbers the message
            // comes to 113, within the buffer.
            snprintf(message, sizeof(message), "Found %s at X:%i Y:%i, cannot save", name, px, py);
            save_show_error(message);
        }
        // The first hit in slot order ends the search, so at most one error box appears per check.
        return 1;
    }
    return 0;
}
