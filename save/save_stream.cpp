// Particle stream reader: records of "parts" by the counts of "partsPos".
//
// How many bytes a record takes depends only on its own bytes and on the
// save's versions, never on where it lands, so the stream is walked three
// times: to check it, to fill the frames buffers, and to place it. Only the
// last walk writes the simulation, and it cannot fail.
#include "save/save_stream.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "save/save_fixups.h"
#include "save/save_format.h"
#include "sim/balls.h"
#include "sim/element_table.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "ui/ui_state.h"

// Decodes the packed particle records of a save and places them in the simulation, or hands them
// one by one to a callback. save_read_record fills a save_record from the bytes at a cursor,
// through helpers that run in stream order because later fields depend on earlier ones. A load
// calls save_stream_prepare, which measures the stream and makes the buffers, then
// save_stream_place, and last save_stream_free, which is also due after a failed prepare. The
// arrays in save_stream are indexed by running numbers of records, SOAPs and frames blocks, which
// come out alike in each walk. save_stream_visit needs no preparation.
static const float save_two_pi = 6.2831853f;

struct save_cursor {
    const uint8_t *bytes;
    int length;
    int pos;
};

// Moves the cursor only if all n bytes are there. Taking 0 bytes gives a non-null pointer, which
// an empty frames block relies on.
static const uint8_t *save_take(save_cursor *c, int n)
{
    if (c->length - c->pos < n)
        return NULL;
    const uint8_t *b = c->bytes + c->pos;
    c->pos += n;
    return b;
}

// One record as read, before it is placed.
struct save_record {
    particle p;           // fields as stored, ids fixed up; position and frames unset
    int64_t frame_words;  // words of the frames block (0 when none)
    const uint8_t *frame_bytes;
    int has_frames;       // ANIM or INDI with a stored ctype: gets a buffer
    int offsets;          // stored offsets (descriptor bit 15)
    int ball;             // a moving-solid member
    int first_member;     // ...whose offsets are both 0
    uint8_t rotation;
};

// Version 0 and versions from 9 up use the normal layout.
static int save_old_mod_layout(const save_stream *s)
{
    return s->mod_version >= 1 && s->mod_version <= 8;
}

// Elements whose ctype is itself an element id and so has to be remapped like the type. For the
// others the value is kept as stored.
static int save_fixes_ctype(int t)
{
    switch (t) {
    case EL_CLNE: case EL_LAVA: case EL_SPRK: case EL_STKM: case EL_PCLN: case EL_STOR:
    case EL_CONV: case EL_BCLN: case EL_STK2: case EL_PBCN: case EL_FIGH: case EL_VIRS:
    case EL_VRSS: case EL_VRSG:
        return 1;
    default:
        return 0;
    }
}

// A wide bit counts only when the value's own bit is set, and a 32-bit tmp needs its 16-bit flag
// as well. Ids are remapped only for saves with a mod_version.
static int save_read_integers(const save_stream *s, save_cursor *c, uint32_t desc, particle *p)
{
    const uint8_t *b;
    if (desc & pdesc_life) {
        if (!(b = save_take(c, 1)))
            return -1;
        p->life = b[0];
        if (desc & pdesc_life_wide) {
            if (!(b = save_take(c, 1)))
                return -1;
            p->life |= b[0] << 8;
        }
    }
    if (desc & pdesc_tmp) {
        if (!(b = save_take(c, 1)))
            return -1;
        uint32_t t = b[0];
        if (desc & pdesc_tmp_wide) {
            if (!(b = save_take(c, 1)))
                return -1;
            t |= (uint32_t)b[0] << 8;
            if (desc & pdesc_tmp_full) {
                if (!(b = save_take(c, 2)))
                    return -1;
                // The last two bytes come high byte first, after two that came low byte first: 78
                // 56 12 34 in hex gives 0x12345678.
                t |= (uint32_t)b[0] << 24 | (uint32_t)b[1] << 16;
            }
        }
        // In a pipe only the low byte of tmp is an element id, so the remap leaves the other 24
        // bits alone.
        if (s->mod_version && (p->type == EL_PIPE || p->type == EL_PPIP))
            t = (t & ~0xFFu) | ((uint32_t)save_fix_id((int)(t & 0xFF), s->first_id) & 0xFF);
        p->tmp = (int32_t)t;
    }
    if (desc & pdesc_ctype) {
        if (!(b = save_take(c, 1)))
            return -1;
        uint32_t t = b[0];
        if (desc & pdesc_ctype_wide) {
            if (!(b = save_take(c, 3)))
                return -1;
            // The low byte was read first and the rest follows from the top down, unlike tmp: 78
            // 12 34 56 in hex gives 0x12345678.
            t |= (uint32_t)b[0] << 24 | (uint32_t)b[1] << 16 | (uint32_t)b[2] << 8;
        }
        p->ctype = (int32_t)t;
        if (s->mod_version && save_fixes_ctype(p->type))
            p->ctype = save_fix_id(p->ctype, s->first_id);
    }
    return 0;
}

static int save_read_motion(const save_stream *s, save_cursor *c, uint32_t desc, particle *p)
{
    const uint8_t *b;
    if (desc & pdesc_deco) {
        if (!(b = save_take(c, 4)))
            return -1;
        p->dcolour = (uint32_t)b[0] << 24 | (uint32_t)b[1] << 16 | (uint32_t)b[2] << 8 | b[3];
    }
    if (desc & pdesc_vx) {
        if (!(b = save_take(c, 1)))
            return -1;
        p->vx = save_decode_velocity(b[0]);
    }
    if (desc & pdesc_vy) {
        if (!(b = save_take(c, 1)))
            return -1;
        p->vy = save_decode_velocity(b[0]);
    }
    if (desc & pdesc_tmp2) {
        if (!(b = save_take(c, 1)))
            return -1;
        p->tmp2 = b[0];
        // In the old layout a BALL has the second byte even without the wide bit. Missing it would
        // shift the rest of the stream.
        if ((desc & pdesc_tmp2_wide) || (save_old_mod_layout(s) && p->type == EL_BALL)) {
            if (!(b = save_take(c, 1)))
                return -1;
            p->tmp2 |= b[0] << 8;
        }
    }
    return 0;
}

static int save_read_extra(const save_stream *s, save_cursor *c, uint32_t desc, save_record *r)
{
    particle *p = &r->p;
    const uint8_t *b;
    if (desc & pdesc_offsets) {
        if (!(b = save_take(c, 4)))
            return -1;
        // Still unsigned here, 0 to 65535. save_read_ball gives them their sign.
        p->aux0 = (float)(b[0] | b[1] << 8);
        p->aux1 = (float)(b[2] | b[3] << 8);
        r->offsets = 1;
    }
    if (desc & pdesc_flags) {
        if (!(b = save_take(c, 1)))
            return -1;
        p->flags = b[0];
    }
    if ((p->type == EL_ANIM || p->type == EL_INDI) && (desc & pdesc_ctype)) {
        r->has_frames = 1;
        // ctype is the index of the last frame, so ctype 2 means 3 words or 12 bytes. A negative
        // ctype stores no words, yet the record still gets a buffer. The sum is made in 64 bits
        // because ctype may be the largest int.
        r->frame_words = p->ctype >= 0 ? (int64_t)p->ctype + 1 : 0;
        // Has to precede the take, whose length is an int: once the block is known to fit the
        // stream, the cast cannot lose anything.
        if (r->frame_words * 4 > c->length - c->pos)
            return -1;
        r->frame_bytes = save_take(c, (int)(r->frame_words * 4));
    }
    return 0;
}

// Ball members: the old layout's fields, the first member's rotation byte.
static int save_read_ball(const save_stream *s, save_cursor *c, save_record *r)
{
    particle *p = &r->p;
    r->ball = r->offsets || (save_old_mod_layout(s) && p->type == EL_BALL);
    if (!r->ball)
        return 0;
    // The old layout keeps the offsets in tmp and tmp2 and the ball number in life. tmp2 must be
    // copied to aux1 before life overwrites it.
    if (save_old_mod_layout(s)) {
        p->aux0 = (float)(uint32_t)p->tmp;
        p->tmp = 0;
        p->aux1 = (float)(uint32_t)p->tmp2;
        p->tmp2 = p->life;
    }
    // Tested before the sign step, so only stored zeros count. An old-layout tmp of 65536 turns
    // into 0 below but brings no rotation byte.
    if (p->aux0 == 0 && p->aux1 == 0) {
        const uint8_t *b = save_take(c, 1);
        if (!b)
            return -1;
        r->first_member = 1;
        r->rotation = b[0];
    }
    // Turns 16-bit values back into signed ones: 65535 becomes -1, while 32768 stays as it is.
    if (p->aux0 > 32768)
        p->aux0 -= 65536;
    if (p->aux1 > 32768)
        p->aux1 -= 65536;
    return 0;
}

// Reads one record at the cursor; -1 when it runs past the stream.
static int save_read_record(const save_stream *s, save_cursor *c, save_record *r)
{
    // Fields whose descriptor bit is clear keep the zero set here.
    memset(r, 0, sizeof(*r));
    const uint8_t *b = save_take(c, 3);
    if (!b)
        return -1;
    int t = b[0] > 180 ? (int)EL_DMND : b[0];
    // The remap can move an id past 180, hence the second limit.
    if (s->mod_version) {
        t = save_fix_id(t, s->first_id);
        if (t > 180)
            t = EL_DMND;
    }
    uint32_t desc = (uint32_t)b[1] | (uint32_t)b[2] << 8;
    particle *p = &r->p;
    p->type = t;
    if (desc & pdesc_temp_wide) {
        if (!(b = save_take(c, 2)))
            return -1;
        p->temp = (float)(b[0] | b[1] << 8);
    } else {
        if (!(b = save_take(c, 1)))
            return -1;
        // The short form is a signed distance from 294.15: byte 0xF6 is -10 and gives 284.15. The
        // wide form above is the temperature itself, low byte first.
        p->temp = (int8_t)b[0] + 294.15f;
    }
    // The order is that of the bytes. The frames block needs ctype, and the ball step needs tmp,
    // tmp2 and the offsets.
    if (save_read_integers(s, c, desc, p) != 0 || save_read_motion(s, c, desc, p) != 0 ||
        save_read_extra(s, c, desc, r) != 0 || save_read_ball(s, c, r) != 0)
        return -1;
    return 0;
}

// The check walk comes first and writes no array, since its totals give the sizes of those the
// other two fill.
enum save_walk { walk_check, walk_frames, walk_place };

// State of the placing walk; the other walks get NULL instead. free_count is how many entries of
// free_slots are filled, free_next the first one not yet used.
struct save_placer {
    particle *parts;
    int32_t (*pmap)[grid_width];
    int free_count;
    int free_next;
    int tail_next; // the first slot above the scanned ones, all free
    int upgraded;
};

static int save_count_at(const save_stream *s, int pixel)
{
    // High byte first: 0, 1, 2 means 258 records. There is no bounds check, so the caller must
    // have made sure of 3 bytes for each pixel of the area.
    const uint8_t *b = s->positions + 3 * pixel;
    return b[0] << 16 | b[1] << 8 | b[2];
}

static void save_print_out_of_range(const save_cursor *c, int px, int py)
{
    int next[4];
    for (int k = 0; k < 4; k++)
        next[k] = c->pos + 1 + k < c->length ? c->bytes[c->pos + 1 + k] : 0;
    fprintf(stderr, "Out of range [%d]: %d %d, [%d, %d], [%d, %d]\n", c->pos, px, py, next[0],
            next[1], next[2], next[3]);
}

// Makes the buffer of a frames record: ANIM frames grow max_frames.
static int32_t *save_make_frames(save_stream *s, const save_record *r)
{
    int64_t words;
    if (r->p.type == EL_ANIM) {
        // Works on the stream's own copy of the limit, so a load that fails later leaves the
        // global max_frames alone.
        if (r->frame_words > s->max_frames)
            s->max_frames = (int)r->frame_words;
        words = s->max_frames;
    } else {
        words = r->frame_words > save_indi_words ? r->frame_words : (int64_t)save_indi_words;
    }
    // The count is tested as 64-bit before the cast. One that is too large ends like a failed
    // allocation.
    int32_t *f = words <= INT32_MAX ? sim_alloc_frames((int)words) : NULL;
    if (!f)
        return NULL;
    for (int64_t k = 0; k < r->frame_words; k++) {
        const uint8_t *b = r->frame_bytes + 4 * k;
        f[k] = (int32_t)((uint32_t)b[0] << 24 | (uint32_t)b[1] << 16 | (uint32_t)b[2] << 8 | b[3]);
    }
    return f;
}

// A record read with the offsets bit makes its element a moving solid.
static void save_upgrade_to_moving_solid(save_placer *pl, int t)
{
    // Returns early for an element already changed, so the table is written once per element
    // however many records carry offsets. The change is to the shared element table and affects
    // each particle of that element.
    if (t <= 0 || elem_has(t, prop_moving_solid))
        return;
    element_props *e = &element_table[t];
    const element_props *ball = &element_table[EL_BALL];
    e->properties |= prop_moving_solid;
    e->advection = ball->advection;
    e->airdrag = ball->airdrag;
    e->airloss = ball->airloss;
    e->loss = ball->loss;
    e->gravity = ball->gravity;
    e->falldown = ball->falldown;
    pl->upgraded = 1;
}

// Ball tables for a placed member; 0 kept, -1 removed (ball number off the table).
static int save_join_ball(const save_stream *s, const save_record *r, particle *q, int slot)
{
    // ball_base shifts the save's ball numbers to their place in the tables. The sum is 64-bit, so
    // a huge stored number fails the range test instead of wrapping round into it.
    int64_t b = (int64_t)q->tmp2 + s->ball_base;
    if (b < 0 || b >= max_balls)
        return -1;
    q->tmp2 = (int32_t)b;
    ball_members[b] += 1;
    if (r->first_member) {
        // Kept plus one, so that slot 0 differs from an empty entry.
        ball_first[b] = slot + 1;
        // The byte counts steps of 0.05 from minus two pi: 126 gives 6.3 - 6.283, about 0.017.
        ball_rotation[b] = r->rotation * 0.05f - save_two_pi;
    }
    return 0;
}

// Figures, spawn points and SOAP links: 0 kept, -1 removed.
static int save_settle_special(particle *parts, int slot)
{
    particle *q = &parts[slot];
    switch (q->type) {
    case EL_STKM: case EL_STK2: case EL_FIGH:
        return save_claim_figure(parts, slot);
    case EL_SPWN:
        // The flag is shared with the simulation, so a spawn point already there wins and the
        // loaded one is removed.
        if (spwn_present)
            return -1;
        spwn_present = 1;
        return 0;
    case EL_SPWN2:
        if (spwn2_present)
            return -1;
        spwn2_present = 1;
        return 0;
    case EL_SOAP:
        // Clears the two link bits, 2 and 4, because the links stored with them name slots of the
        // saved simulation. save_link_soap sets them again.
        q->ctype &= ~6;
        return 0;
    default:
        return 0;
    }
}

// Places record r into slot; frames is its prepared buffer or NULL.
static void save_place_record(const save_stream *s, save_placer *pl, const save_record *r,
                              int slot, int px, int py, int32_t *frames)
{
    particle *q = &pl->parts[slot];
    // The copy below overwrites the pointer, so the old occupant's buffer has to be released
    // first. The new buffer then belongs to the particle.
    sim_free_frames(q->frames);
    *q = r->p;
    q->x = (float)px;
    q->y = (float)py;
    q->frames = frames;
    if (r->offsets)
        save_upgrade_to_moving_solid(pl, q->type);
    // Comes after the upgrade, so that the element is already a moving solid when its member is
    // counted.
    if (r->ball && save_join_ball(s, r, q, slot) != 0) {
        save_remove_particle(q);
        return;
    }
    // Checked before the figures, so that a removed particle claims no record.
    if (!element_table[q->type].enabled && !show_hidden) {
        save_remove_particle(q);
        return;
    }
    if (save_settle_special(pl->parts, slot) != 0) {
        save_remove_particle(q);
        return;
    }
    if (s->mod_version >= 1 && s->mod_version <= 9)
        save_set_powered(q);
    if (s->version <= 80)
        save_convert_old_embers(q);
}

// The slot for a record of the pixel: its live occupant for the first
// record, else the next free slot; -1 when none is left.
static int save_choose_slot(const save_stream *s, save_placer *pl, int first, int px, int py)
{
    // Only the pixel's first record may replace what is there; the next ones would otherwise
    // overwrite the record just placed. The type test passes over map entries of particles that
    // are gone.
    if (first) {
        int32_t word = pl->pmap[py][px];
        int i = map_index(word);
        if (word && i < max_parts && pl->parts[i].type != 0)
            return i;
    }
    if (pl->free_next < pl->free_count)
        return s->free_slots[pl->free_next++];
    return pl->tail_next < max_parts ? pl->tail_next++ : -1;
}

// One walk over the area's pixels in "partsPos" order; -1 when the stream
// is bad (only a check walk can meet that) or a frames buffer is not made.
static int save_walk_stream(save_stream *s, save_walk mode, save_placer *pl)
{
    save_cursor c = {s->parts, s->parts_length, 0};
    int records = 0, soaps = 0, frames = 0;
    for (int row = 0; row < s->height; row++) {
        for (int col = 0; col < s->width; col++) {
            int n = save_count_at(s, row * s->width + col);
            int px = s->x0 + col, py = s->y0 + row;
            // Set afresh for each pixel: after the slots run out, a later pixel may still have an
            // occupant to replace.
            int placing = mode == walk_place;
            for (int k = 0; k < n; k++) {
                // The shortest record is 4 bytes: type, two descriptor bytes and a one-byte
                // temperature.
                if (c.length - c.pos < 4)
                    return -1;
                // Only pixels that hold records are tested, so an area may reach over the grid's
                // edge where it is empty.
                if (k == 0 && !sim_in_grid(px, py)) {
                    if (mode == walk_check)
                        save_print_out_of_range(&c, px, py);
                    return -1;
                }
                save_record r;
                if (save_read_record(s, &c, &r) != 0)
                    return -1;
                if (r.p.type == EL_SOAP) {
                    // soap_list does not exist yet during the check walk. It maps the n-th SOAP to
                    // its record number.
                    if (mode != walk_check)
                        s->soap_list[soaps] = records;
                    soaps++;
                }
                int32_t *buffer = NULL;
                if (r.has_frames) {
                    if (mode == walk_frames && !(s->frames[frames] = save_make_frames(s, &r)))
                        return -1;
                    // The buffer leaves the array as it passes to the particle, so
                    // save_stream_free cannot release it a second time.
                    if (mode == walk_place) {
                        buffer = s->frames[frames];
                        s->frames[frames] = NULL;
                    }
                    frames++;
                }
                int slot = placing ? save_choose_slot(s, pl, k == 0, px, py) : -1;
                if (slot >= 0) {
                    // Kept plus one, so that the zero from calloc means a record that was not
                    // placed.
                    s->record_slot[records] = slot + 1;
                    save_place_record(s, pl, &r, slot, px, py, buffer);
                } else {
                    // No slot: this and the pixel's remaining records are read past.
                    placing = 0;
                    sim_free_frames(buffer);
                }
                records++;
            }
        }
    }
    // Written only by a walk that reached the end. If the frames walk fails, the totals of the
    // check walk stay and still match the arrays.
    s->records = records;
    s->soap_records = soaps;
    s->frame_records = frames;
    return 0;
}

int save_stream_prepare(save_stream *s)
{
    // Until this succeeds no array is made. After any failure the arrays made so far stay in s, so
    // s has to start with null pointers for save_stream_free.
    if (save_walk_stream(s, walk_check, NULL) != 0)
        return 1;
    // The spare element keeps a count of 0 from asking for 0 bytes, for which calloc may return
    // NULL and look like a failure.
    s->record_slot = (int32_t *)calloc((size_t)s->records + 1, sizeof(int32_t));
    s->soap_list = (int32_t *)calloc((size_t)s->soap_records + 1, sizeof(int32_t));
    s->frames = (int32_t **)calloc((size_t)s->frame_records + 1, sizeof(int32_t *));
    s->free_capacity = save_scanned_slots();
    s->free_slots = (int32_t *)malloc((size_t)s->free_capacity * sizeof(int32_t) + 1);
    if (!s->record_slot || !s->soap_list || !s->frames || !s->free_slots)
        return 1;
    s->max_frames = max_frames;
    return save_walk_stream(s, walk_frames, NULL) != 0 ? 1 : 0;
}

static void save_link_soap(const save_stream *s, particle *parts)
{
    if (!s->soap)
        return;
    // Three bytes per SOAP record, in stream order. Short data simply ends the linking.
    for (int k = 0; k < s->soap_records && s->soap_length - 3 * k >= 3; k++) {
        const uint8_t *b = s->soap + 3 * k;
        int partner_record = b[0] << 16 | b[1] << 8 | b[2];
        int self = s->record_slot[s->soap_list[k]] - 1;
        if (self < 0 || parts[self].type != EL_SOAP)
            continue;
        // Record numbers count from 1, so 5 is looked up in record_slot[4], and 0 means no
        // partner.
        if (partner_record < 1 || partner_record > s->records)
            continue;
        int partner = s->record_slot[partner_record - 1] - 1;
        if (partner < 0)
            continue;
        // A link is kept on both sides: bit 2 and tmp lead to the partner, bit 4 and tmp2 lead
        // back. Partners can lie later in the stream, so this waits until all records are placed.
        parts[self].ctype |= 2;
        parts[self].tmp = partner;
        parts[partner].ctype |= 4;
        parts[partner].tmp2 = self;
    }
}

void save_stream_place(save_stream *s, particle *parts, int32_t pmap[grid_height][grid_width])
{
    save_placer pl;
    memset(&pl, 0, sizeof(pl));
    pl.parts = parts;
    pl.pmap = pmap;
    // A reset since the slots were counted only lowers the count.
    int scanned = save_scanned_slots();
    // free_slots was sized by the earlier count, so a larger one must not be used.
    if (scanned > s->free_capacity)
        scanned = s->free_capacity;
    pl.tail_next = scanned;
    last_index = max_parts - 1;
    // Lists the empty slots from the lowest up and enters the live particles in pmap, where
    // save_choose_slot looks for an occupant to replace.
    for (int i = 0; i < scanned; i++) {
        if (parts[i].type == 0) {
            s->free_slots[pl.free_count++] = i;
            continue;
        }
        int px = save_float_to_int(parts[i].x + 0.5f), py = save_float_to_int(parts[i].y + 0.5f);
        if (sim_in_grid(px, py))
            pmap[py][px] = map_word(i, 1);
    }
    save_walk_stream(s, walk_place, &pl);
    if (s->max_frames > max_frames)
        max_frames = s->max_frames;
    // Both calls take up the changed element table. Once after the walk is enough, however many
    // elements were upgraded.
    if (pl.upgraded) {
        sim_build_move_table();
        elem_sync_compact();
    }
    save_link_soap(s, parts);
    // The parameter hides the global array of the same name. Types are synced only when the live
    // simulation was the target.
    if (parts == ::parts)
        sim_sync_types(max_parts);
}

void save_stream_free(save_stream *s)
{
    if (s->frames) {
        // Finds only buffers that no particle took over, since placed ones left NULL behind.
        for (int k = 0; k < s->frame_records; k++)
            sim_free_frames(s->frames[k]);
    }
    free(s->frames);
    free(s->record_slot);
    free(s->soap_list);
    free(s->free_slots);
    s->frames = NULL;
    s->record_slot = NULL;
    s->soap_list = NULL;
    s->free_slots = NULL;
}

// Coordinates count from the area's corner, and x0 and y0 are not used. The particle is a local
// copy with no position or frames set, so visit must not keep the pointer. A bad stream is noticed
// only on reaching it, after earlier records were already visited, so the caller has to discard
// what it built.
int save_stream_visit(const save_stream *s, void (*visit)(void *ctx, int px, int py, const particle *p),
                      void *ctx)
{
    save_cursor c = {s->parts, s->parts_length, 0};
    for (int row = 0; row < s->height; row++) {
        for (int col = 0; col < s->width; col++) {
            int n = save_count_at(s, row * s->width + col);
            for (int k = 0; k < n; k++) {
                save_record r;
                if (c.length - c.pos < 4 || save_read_record(s, &c, &r) != 0)
                    return -1;
                visit(ctx, col, row, &r.p);
            }
        }
    }
    return 0;
}
