// Legacy save reader: planes of cell and particle values by version.
//
// The body is walked twice with the same plane readers. The check walk
// reads every plane without writing anything, so that a short body or a
// frames block that does not fit fails the load before the simulation is
// touched; it also notes the particle pixels and makes the frames buffers.
// The apply walk then writes, and cannot fail. How many bytes a particle
// takes depends only on its element as plane 4 gave it, so a particle that
// finds no slot, or is removed on the way, still consumes its bytes.
#include "save/save_legacy.h"

#include <bzlib.h>
#include <stdlib.h>
#include <string.h>

#include "app/app_state.h"
#include "render/render_state.h"
#include "save/save_decoder.h"
#include "save/save_fixups.h"
#include "save/save_format.h"
#include "save/save_host.h"
#include "sim/balls.h"
#include "sim/element_table.h"
#include "sim/gravity/gravity.h"
#include "sim/life.h"
#include "sim/particles.h"
#include "sim/wall_table.h"

// Decodes an old save from one legacy_load that is handed through the whole run.
// save_decode_legacy reads the header, legacy_decompress unpacks the body, legacy_prepare runs the
// check stage and legacy_apply the apply stage. Plane readers share the cursor pos, so they must
// run in the order legacy_walk gives them, and each must consume the same bytes in both stages.
// They also share the numbering k of the particle pixels, which ties a particle's values together
// across planes. legacy_free ends the run whether it succeeded or not.
enum legacy_stage { stage_check, stage_apply };

// Starts zeroed, and the walks rely on it: NULL types and NULL frames tell them how far the
// preparation has come. The body, types, slots, frames and free_slots belong to this struct and go
// in legacy_free; the pointers to the state written by the apply walk are the caller's.
struct legacy_load {
    int stage;
    int mode;
    int fuc;               // "fuC": one-byte temperatures
    int version;           // v
    int generation;        // g, 0 for plain saves
    int flags;             // header byte 3
    int no_temps;
    int gravity_on;        // the Newtonian gravity flag, off unless given
    // The origin x0, y0 is in pixels and always on a cell boundary; bw and bh are in cells.
    int x0, y0, bw, bh;
    // Added to the ball numbers of the save, so that pasted balls do not join balls already there.
    int ball_base;
    const uint8_t *body;
    int length;
    int pos;

    // Made by the check walk.
    int particles;
    uint8_t *types;        // per particle pixel: its element as plane 4 gave it
    int32_t *slots;        // per particle pixel: slot, -1 none (or removed)
    int frame_records;
    int32_t **frames;
    // Restarts with each walk, so the n-th frames block has the same index when its buffer is made
    // and when it is handed over.
    int frame_next;
    // A working copy of the global, which legacy_apply raises at the end; a load that fails leaves
    // the global as it was.
    int max_frames;
    int32_t *free_slots;
    int free_count, free_next, free_capacity;
    int tail_next; // the first slot above the scanned ones, all free

    // The state written by the apply walk.
    uint8_t (*walls)[cell_cols];
    float (*fan_x)[cell_cols];
    float (*fan_y)[cell_cols];
    sign *signs;
    particle *parts;
    int32_t (*pmap)[grid_width];
};

static const uint8_t *legacy_take(legacy_load *l, int64_t n)
{
    // Comparing with the bytes left, and not adding n to pos, cannot overflow. With length 100 and
    // pos 98, asking for 3 gives NULL and leaves pos at 98; asking for 0 gives a valid pointer.
    if (n < 0 || n > l->length - l->pos)
        return NULL;
    const uint8_t *b = l->body + l->pos;
    l->pos += (int)n;
    return b;
}

static int legacy_opening(const legacy_load *l)
{
    return l->mode == load_open || l->mode == load_restore;
}

static int legacy_applying(const legacy_load *l)
{
    return l->stage == stage_apply;
}

// The live particle of pixel k, or NULL (no slot, removed, or checking).
static particle *legacy_particle(legacy_load *l, int k)
{
    // The stage is tested first because slots is still NULL in the first walk, and its zeroes in
    // the later check walks would look like slot 0.
    if (!legacy_applying(l) || l->slots[k] < 0)
        return NULL;
    return &l->parts[l->slots[k]];
}

static void legacy_remove(legacy_load *l, int k)
{
    particle *p = legacy_particle(l, k);
    if (!p)
        return;
    save_remove_particle(p);
    // From here on legacy_particle gives NULL for this pixel, so later planes do not write into
    // the freed slot.
    l->slots[k] = -1;
}

// Position 0..23 of an old Life element id, -1 for other ids.
static int legacy_life_rule(int t)
{
    // The three runs of 12, 7 and 5 ids join without gaps: 89 gives 11, 134 gives 12, 140 gives
    // 18, 142 gives 19 and 146 gives 23. Id 141 lies between two runs and gives -1.
    if (t >= 78 && t <= 89)
        return t - 78;
    if (t >= 134 && t <= 140)
        return t - 134 + 12;
    if (t >= 142 && t <= 146)
        return t - 142 + 19;
    return -1;
}

int save_legacy_wall_code(int b)
{
    // This numbering differs from the one in save_map_old_wall, so the two tables cannot be
    // swapped. Number 4 is the fan here, which is why legacy_read_walls tests for 4 beside WL_FAN.
    static const uint8_t codes[14] = {
        0, WL_WALL, WL_ABSORBWALL, WL_LIQUIDWALL, WL_FAN, WL_STREAM, WL_DETECTOR, WL_EWALL,
        WL_ELECWALL, WL_AIRWALL, WL_POWDERWALL, WL_ELECWALL2, WL_EHOLE, WL_GASWALL,
    };
    return b >= 1 && b <= 13 ? codes[b] : b;
}

// Planes 1 to 3: walls and the fan velocities of fan cells.
static int legacy_read_walls(legacy_load *l)
{
    int cells = l->bw * l->bh;
    const uint8_t *w = legacy_take(l, cells);
    if (!w)
        return -1;
    int fans = 0;
    // The count sets the length of both velocity planes, so a fan cell missed here would shift the
    // planes after them.
    for (int k = 0; k < cells; k++)
        fans += w[k] == WL_FAN || w[k] == 4;
    const uint8_t *fx = legacy_take(l, fans), *fy = legacy_take(l, fans);
    if (!fx || !fy)
        return -1;
    // Up to here both stages do the same, so they leave the cursor at the same byte.
    if (!legacy_applying(l))
        return 0;
    int f = 0;
    for (int k = 0; k < cells; k++) {
        int cx = l->x0 / cell_size + k % l->bw, cy = l->y0 / cell_size + k / l->bw;
        int code = save_legacy_wall_code(w[k]);
        // An empty cell in the save leaves the wall already on the grid. WL_SIGN is skipped below
        // version 71, and a code that wall_valid refuses is not written.
        if (w[k] && !(l->version < 71 && w[k] == WL_SIGN) && wall_valid(code))
            l->walls[cy][cx] = (uint8_t)code;
        // Uses the same test as the count above and not the outcome of the wall write, so that f
        // stays in step with fx and fy.
        if (w[k] == WL_FAN || w[k] == 4) {
            l->fan_x[cy][cx] = save_decode_fan(fx[f]);
            l->fan_y[cy][cx] = save_decode_fan(fy[f]);
            f++;
        }
    }
    return 0;
}

int save_legacy_fix_type(int t, int g)
{
    // Comes before the generation remapping, so its results are never turned into dust. A nonzero
    // byte stays nonzero, so the particle count does not depend on the fix-up.
    if (t > 180)
        return EL_DUST;
    if (g >= 1 && g <= 5) {
        // Generations 1 to 5 move two runs: 136 becomes 165, 140 becomes 169, 142 becomes 170 and
        // 146 becomes 174. Id 141 is left alone.
        if (t >= 136 && t <= 140)
            return t - 136 + 165;
        if (t >= 142 && t <= 146)
            return t - 142 + 170;
    }
    return t;
}

static int legacy_take_slot(legacy_load *l, int px, int py)
{
    // A particle already on the pixel is replaced in its own slot, so a paste does not stack two
    // there. After that come the free slots found by the scan, then the ones above it, and -1 once
    // the store is full.
    int32_t word = l->pmap[py][px];
    int i = map_index(word);
    if (word && i < max_parts && l->parts[i].type != 0)
        return i;
    if (l->free_next < l->free_count)
        return l->free_slots[l->free_next++];
    return l->tail_next < max_parts ? l->tail_next++ : -1;
}

static void legacy_start_particle(legacy_load *l, int slot, int t, int px, int py)
{
    particle *p = &l->parts[slot];
    // A reused slot may still own a frames buffer, and the memset would lose it.
    sim_free_frames(p->frames);
    memset(p, 0, sizeof(*p));
    p->type = t;
    p->x = (float)px;
    p->y = (float)py;
    // These defaults last only where no later plane overwrites them. The tmp of 50 survives below
    // version 44, which has no tmp plane; the ctype values survive because legacy_has_ctype does
    // not list these elements.
    switch (t) {
    case EL_COAL: case EL_FUSE:
        p->tmp = 50;
        break;
    case EL_PHOT:
        p->ctype = 0x3FFFFFFF;
        break;
    case EL_BIZR: case EL_BIZG: case EL_BIZS:
        p->ctype = 0x47FFFF;
        break;
    default:
        break;
    }
}

// Plane 4: one element byte per pixel; gives each particle pixel a slot.
static int legacy_read_types(legacy_load *l)
{
    int pw = l->bw * cell_size, pixels = pw * l->bh * cell_size;
    const uint8_t *b = legacy_take(l, pixels);
    if (!b)
        return -1;
    int k = 0;
    for (int i = 0; i < pixels; i++) {
        // Pixels run row by row: with pw 8, pixel 19 lies 3 to the right of the origin and 2 below
        // it.
        int px = l->x0 + i % pw, py = l->y0 + i / pw;
        int t = save_legacy_fix_type(b[i], l->generation);
        if (legacy_applying(l)) {
            // Cleared for empty pixels of the area too, not just where a particle lands.
            life_map[py][px] = 0;
            if (t) {
                int slot = legacy_take_slot(l, px, py);
                // -1 is stored as well, so that later planes skip the pixel but still count it.
                l->slots[k] = slot;
                if (slot >= 0)
                    legacy_start_particle(l, slot, t, px, py);
            }
        } else if (t && l->types) {
            // The first walk has no table yet and only counts; the second fills it.
            l->types[k] = (uint8_t)t;
        }
        if (t)
            k++;
    }
    l->particles = k;
    return 0;
}

int save_legacy_has_tmp2(int t, int v, int g)
{
    // Decides whether the element has a byte in the tmp2 plane. A wrong answer shifts the reading
    // of that plane and of those after it, so a case may change only if the save layout does.
    switch (t) {
    case EL_PBCN: case EL_ANIM: case EL_BALL: case EL_PPTO: case EL_PPTI: case EL_VRSS:
    case EL_VIRS: case EL_VRSG:
        return 1;
    case EL_TRON:
        return v >= 77;
    case EL_PSCN: case EL_NSCN:
        return g != 0;
    case EL_PCLN:
        return g > 6;
    default:
        return 0;
    }
}

static int legacy_has_ctype(const legacy_load *l, int t)
{
    int v = l->version;
    // As with tmp2, the answer fixes how many bytes plane 15 holds. The bounds are strict: SPRK
    // has its byte from version 21 on, CLNE in any version.
    switch (t) {
    case EL_CLNE: return 1;
    case EL_SPRK: return v > 20;
    case EL_LAVA: return v > 33;
    case EL_PCLN: case EL_PIPE: return v > 42;
    case EL_BCLN: return v > 43;
    case EL_LIFE: return v > 50;
    case EL_PBCN: return v > 51;
    case EL_WIRE: return v > 54;
    case EL_STOR: return v > 58;
    case EL_CONV: return v > 59;
    default: return 0;
    }
}

// Planes 5 and 6: velocity and life.
static int legacy_read_motion(legacy_load *l)
{
    const uint8_t *vel = legacy_take(l, 2 * (int64_t)l->particles);
    int life_bytes = l->version <= 43 ? 1 : 2;
    const uint8_t *life = legacy_take(l, (int64_t)life_bytes * l->particles);
    if (!vel || !life)
        return -1;
    for (int k = 0; k < l->particles; k++) {
        particle *p = legacy_particle(l, k);
        if (!p)
            continue;
        p->vx = save_decode_velocity(vel[2 * k]);
        p->vy = save_decode_velocity(vel[2 * k + 1]);
        // One-byte life counts in steps of 4, so 25 becomes 100. The two-byte form has its high
        // byte first: 1 and 44 give 300.
        p->life = life_bytes == 1 ? life[k] * 4 : life[2 * k] << 8 | life[2 * k + 1];
        if (p->type != EL_BALL)
            continue;
        // For BALL, life is the ball's number. With ball_base 3, saved ball 2 becomes ball 5; a
        // number above 255 removes the particle before it can index ball_members. Life is read
        // from unsigned bytes, so it needs no lower bound.
        p->life += l->ball_base;
        if (p->life > 255)
            legacy_remove(l, k);
        else
            ball_members[p->life] += 1;
    }
    return 0;
}

// Planes 7 and 8: tmp and the tmp2 bytes of the listed elements.
static int legacy_read_tmps(legacy_load *l)
{
    if (l->version >= 44) {
        const uint8_t *tmp = legacy_take(l, 2 * (int64_t)l->particles);
        if (!tmp)
            return -1;
        for (int k = 0; k < l->particles; k++) {
            particle *p = legacy_particle(l, k);
            if (!p)
                continue;
            p->tmp = tmp[2 * k] << 8 | tmp[2 * k + 1];
            // The old Life ids are still in type here, since legacy_convert runs only after the
            // planes. Rule 0 reads row 1 of the table, hence the added 1.
            int rule = legacy_life_rule(p->type);
            if (l->version < 53 && p->tmp == 0 && rule >= 0 && life_rule_table[rule + 1][9] == 2)
                p->tmp = 1;
            // These two versions have no tmp2 plane and keep the tmp2 of PBCN in the tmp plane, so
            // the value is moved over.
            if ((l->version == 51 || l->version == 52) && p->type == EL_PBCN) {
                p->tmp2 = p->tmp;
                p->tmp = 0;
            }
        }
    }
    if (l->version < 53)
        return 0;
    for (int k = 0; k < l->particles; k++) {
        // Asks about the element from plane 4, not p->type, because the check walk has no
        // particles and a removed one still has its byte.
        if (!save_legacy_has_tmp2(l->types[k], l->version, l->generation))
            continue;
        const uint8_t *b = legacy_take(l, 1);
        if (!b)
            return -1;
        particle *p = legacy_particle(l, k);
        if (!p)
            continue;
        p->tmp2 = b[0];
        // Zero tmp and tmp2 mark the first member of a ball. The slot is stored plus one, so 0 can
        // mean none; legacy_read_trailer takes the one off again.
        if (p->type == EL_BALL && p->tmp == 0 && p->tmp2 == 0 && p->life >= 0 && p->life <= 255)
            ball_first[p->life] = l->slots[k] + 1;
    }
    return 0;
}

// Planes 9 to 12: decoration alpha, red, green and blue.
static int legacy_read_decorations(legacy_load *l)
{
    if (l->version < 49)
        return 0;
    // One whole plane per channel, highest byte first: FF, 10, 20 and 30 build up 0xFF102030. The
    // OR works because legacy_start_particle zeroed the colour.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const uint8_t *b = legacy_take(l, l->particles);
        if (!b)
            return -1;
        for (int k = 0; k < l->particles; k++) {
            particle *p = legacy_particle(l, k);
            if (p)
                p->dcolour |= (uint32_t)b[k] << shift;
        }
    }
    return 0;
}

static int32_t *legacy_make_frames(legacy_load *l, int t, int ctype, const uint8_t *words)
{
    int n;
    if (t == EL_ANIM) {
        // The stored ctype is the index of the last frame, so ctype 4 means 5 frames, or 20 bytes
        // in the body.
        if (ctype + 1 > l->max_frames)
            l->max_frames = ctype + 1;
        n = l->max_frames;
    } else {
        n = save_indi_words;
    }
    int32_t *f = sim_alloc_frames(n);
    if (!f)
        return NULL;
    // Never more than n, so the copy stays inside the buffer. The words have their high byte
    // first.
    int count = t == EL_ANIM ? ctype + 1 : save_indi_words;
    for (int k = 0; k < count; k++) {
        const uint8_t *b = words + 4 * k;
        f[k] = (int32_t)((uint32_t)b[0] << 24 | (uint32_t)b[1] << 16 | (uint32_t)b[2] << 8 | b[3]);
    }
    return f;
}

// Plane 13: ANIM frames and, from generation 7, INDI data.
static int legacy_read_frames(legacy_load *l)
{
    if (!l->generation)
        return 0;
    for (int k = 0; k < l->particles; k++) {
        int t = l->types[k], ctype = 0;
        if (t == EL_ANIM) {
            const uint8_t *c = legacy_take(l, 1);
            if (!c)
                return -1;
            ctype = c[0];
        } else if (!(t == EL_INDI && l->generation > 6)) {
            continue;
        }
        int words = t == EL_ANIM ? ctype + 1 : save_indi_words;
        // Taken before the buffer is made, so a short body fails without allocating for this
        // block.
        const uint8_t *w = legacy_take(l, 4 * (int64_t)words);
        if (!w)
            return -1;
        int index = l->frame_next++;
        if (!legacy_applying(l)) {
            // The second walk has no table and only counts the blocks; the third makes the
            // buffers. Memory can therefore run out only before the simulation is touched.
            if (l->frames && !(l->frames[index] = legacy_make_frames(l, t, ctype, w)))
                return -1;
            continue;
        }
        int32_t *buffer = l->frames[index];
        // Ownership leaves the table here. Without the NULL, legacy_free would free a buffer that
        // a particle now holds.
        l->frames[index] = NULL;
        particle *p = legacy_particle(l, k);
        if (!p) {
            // The pixel got no slot or its particle was removed, so nobody else would free the
            // buffer.
            sim_free_frames(buffer);
            continue;
        }
        if (t == EL_ANIM)
            p->ctype = ctype;
        sim_free_frames(p->frames);
        p->frames = buffer;
    }
    return 0;
}

// Plane 14: temperatures, or each element's heat.
static int legacy_read_temperatures(legacy_load *l)
{
    // When no temperatures are stored, the plane takes no bytes and the cursor stays where it is.
    int stored = l->version >= 34 && !l->no_temps;
    int width = l->version <= 41 || l->fuc ? 1 : 2;
    const uint8_t *b = stored ? legacy_take(l, (int64_t)width * l->particles) : NULL;
    if (stored && !b)
        return -1;
    for (int k = 0; k < l->particles; k++) {
        particle *p = legacy_particle(l, k);
        if (!p)
            continue;
        // A version up to 41 is tested before the width, so a one-byte value there counts by 14
        // even under fuC: 20 gives 280. Later fuC bytes count by 39, so 10 gives 390. Two bytes 1
        // and 39 give 295, or 295.15 for PUMP.
        if (!stored)
            p->temp = element_table[p->type].heat;
        else if (l->version <= 41)
            p->temp = b[k] * 14.0f;
        else if (width == 2)
            p->temp = (float)(b[2 * k] << 8 | b[2 * k + 1]) + (p->type == EL_PUMP ? 0.15f : 0.0f);
        else
            p->temp = b[k] * 39.0f;
    }
    return 0;
}

// Plane 15: the ctype bytes of the listed elements.
static int legacy_read_ctypes(legacy_load *l)
{
    for (int k = 0; k < l->particles; k++) {
        // Elements without a byte are passed over, so a byte's position depends on the elements
        // before it and not on k alone.
        if (!legacy_has_ctype(l, l->types[k]))
            continue;
        const uint8_t *b = legacy_take(l, 1);
        if (!b)
            return -1;
        particle *p = legacy_particle(l, k);
        if (p)
            p->ctype = b[0];
    }
    return 0;
}

// Step 10 for one placed particle, in the order of the format's history.
static void legacy_convert(legacy_load *l, int k)
{
    particle *p = legacy_particle(l, k);
    int v = l->version, t = l->types[k];
    // The offsets move to aux0 and aux1 before tmp and tmp2 are reused; tmp2 then holds the ball
    // number. legacy_read_trailer later corrects the signs of the offsets.
    if (p->type == EL_BALL) {
        p->aux0 = (float)p->tmp;
        p->tmp = 0;
        p->aux1 = (float)p->tmp2;
        p->tmp2 = p->life;
    }
    if (v <= 47 && (t == 147 || (t == 127 && p->life == 0))) {
        p->type = EL_DMND;
        p->dcolour = 0xFF000000u;
    }
    // Up to version 50 a Life element had its own id: 134 becomes LIFE with ctype 12. The second
    // branch does the same for what a cloner makes: ctype 80 becomes LIFE with tmp 2.
    if (v <= 50 && legacy_life_rule(p->type) >= 0) {
        p->ctype = legacy_life_rule(p->type);
        p->type = EL_LIFE;
    } else if (v <= 51 && (p->type == EL_PCLN || p->type == EL_CLNE || p->type == EL_BCLN) &&
               legacy_life_rule(p->ctype) >= 0) {
        p->tmp = legacy_life_rule(p->ctype);
        p->ctype = EL_LIFE;
    }
    if (p->type == EL_LCRY) {
        // Old saves have only life, so the other two fields are worked out from it: 12 gives life
        // 10, tmp2 10 and tmp 3, while 5 keeps its life and gets tmp 1.
        if (v <= 66) {
            if (p->life >= 10) {
                p->life = 10;
                p->tmp2 = 10;
                p->tmp = 3;
            } else if (p->life <= 0) {
                p->life = p->tmp2 = p->tmp = 0;
            } else {
                p->tmp = 1;
            }
        } else {
            p->tmp2 = p->life;
        }
    }
    // Checked before the figures, so that a removed particle claims no record.
    if (!element_table[p->type].enabled || save_claim_figure(l->parts, l->slots[k]) != 0) {
        legacy_remove(l, k);
        return;
    }
    // Must come before the ember conversion, which can change the type and tmp that it reads.
    if (l->generation)
        save_set_powered(p);
    if (v <= 80)
        save_convert_old_embers(p);
}

// Plane 16: signs.
static int legacy_read_signs(legacy_load *l)
{
    // A body that ends here has no signs, which is no error; one that ends inside the list is.
    if (l->pos >= l->length)
        return 0;
    int count = legacy_take(l, 1)[0];
    for (int n = 0; n < count; n++) {
        // Six bytes: x and y with the low byte first, unlike the particle planes, then
        // justification and text length. Bytes 44 and 1 give x 300, to which the origin is added.
        const uint8_t *b = legacy_take(l, 6);
        if (!b)
            return -1;
        const uint8_t *text = legacy_take(l, b[5]);
        if (!text)
            return -1;
        if (!legacy_applying(l))
            continue;
        // An empty text marks a free sign. With none left the sign is dropped, but its bytes are
        // already taken, so the next one is read from the right place.
        int slot = 0;
        while (slot < max_signs && l->signs[slot].text[0])
            slot++;
        if (slot == max_signs)
            continue;
        sign *s = &l->signs[slot];
        s->x = (b[0] | b[1] << 8) + l->x0;
        s->y = (b[2] | b[3] << 8) + l->y0;
        s->justification = b[4] <= 2 ? b[4] : 0;
        memcpy(s->text, text, b[5]);
        s->text[b[5]] = 0;
        save_fit_sign_text(s->text, 144);
    }
    return 0;
}

// Plane 17 and the ball offsets that depend on where first members lie.
static void legacy_read_trailer(legacy_load *l)
{
    if (!l->generation || l->pos >= l->length)
        return;
    int settings = legacy_take(l, 1)[0];
    // Decorations can be switched on by a save but not off; the three settings after it are
    // overwritten either way.
    if (!decorations_shown)
        decorations_shown = settings & 1;
    aheat_enable = (settings >> 1) & 1;
    hud_enable = (settings >> 2) & 1;
    waterEEnabled = (settings >> 3) & 1;
    if (l->pos < l->length) {
        int n = numballs + legacy_take(l, 1)[0];
        numballs = n > 255 ? 255 : n;
    }
    // Needs ball_first from the tmp2 plane and the offsets legacy_convert put in aux0 and aux1, so
    // it runs last. The test against ball_base leaves balls that were there before a paste alone.
    for (int i = 0; i < max_parts; i++) {
        particle *p = &l->parts[i];
        if (p->type != EL_BALL || p->life < l->ball_base || p->life > 255)
            continue;
        int first = ball_first[p->life] - 1;
        if (first < 0 || first >= max_parts)
            continue;
        // Offsets were saved without a sign, in 16 bits for x and 8 for y. If the first member
        // lies further right, a stored 65534 becomes -2; if it lies lower, 254 becomes -2 in y.
        if (l->parts[first].x > p->x)
            p->aux0 -= 65536;
        if (l->parts[first].y > p->y)
            p->aux1 -= 256;
    }
}

// Planes 4 to 16 in the format's order; -1 when the body is short.
static int legacy_walk(legacy_load *l)
{
    l->pos = 0;
    l->frame_next = 0;
    if (legacy_read_walls(l) != 0 || legacy_read_types(l) != 0 || legacy_read_motion(l) != 0)
        return -1;
    // The check walk needs the types from here on.
    if (!l->types)
        return 0;
    if (legacy_read_tmps(l) != 0 || legacy_read_decorations(l) != 0 ||
        legacy_read_frames(l) != 0 || legacy_read_temperatures(l) != 0 ||
        legacy_read_ctypes(l) != 0)
        return -1;
    if (legacy_applying(l)) {
        // Conversions wait until the planes are read, because they combine fields that come from
        // different planes.
        for (int k = 0; k < l->particles; k++) {
            if (legacy_particle(l, k) && l->parts[l->slots[k]].type)
                legacy_convert(l, k);
        }
        // A paste leaves the gravity thread as it is, and an unchanged flag starts or stops
        // nothing.
        if (legacy_opening(l) && l->gravity_on != gravityEnable) {
            if (l->gravity_on)
                grav_start();
            else
                grav_stop();
        }
        // Follows the wall plane, so the mask is built from the new walls.
        grav_build_mask();
    }
    if (legacy_read_signs(l) != 0)
        return -1;
    if (legacy_applying(l))
        legacy_read_trailer(l);
    return 0;
}

void save_legacy_version(int byte, int *v, int *g)
{
    static const int generations[4][3] = {{240, 65, 3}, {242, 66, 5}, {243, 68, 6}, {244, 69, 7}};
    *v = byte;
    *g = 0;
    // Below 200 the byte is the version itself and the generation is 0. From 200 on it stands for
    // a pair: 242 gives version 66 and generation 5, and a byte not in the table, such as 250,
    // gives 71 and 8.
    if (byte < 200)
        return;
    *v = 71;
    *g = 8;
    for (int k = 0; k < 4; k++) {
        if (generations[k][0] == byte) {
            *v = generations[k][1];
            *g = generations[k][2];
        }
    }
}

// The settings of header byte 3 (see the format notes above).
static void legacy_apply_flags(legacy_load *l)
{
    int f = l->flags, v = l->version;
    if (l->generation || v >= 44) {
        legacyEnable = f & 1;
        // A save can pause the simulation but never resumes it. Flag byte 0x16, for example, turns
        // legacyEnable off, pauses, and sets gravityMode 1 and airMode 1.
        if (!paused)
            paused = (f >> 1) & 1;
        if (v >= 46 && l->mode != load_paste) {
            gravityMode = (f >> 2) & 3;
            airMode = (f >> 4) & 7;
        }
    } else if (v >= 34) {
        // In versions 34 to 43 a larger value does not set legacyEnable; for a plain save it means
        // that no temperatures are stored.
        if (f <= 1)
            legacyEnable = f;
    } else {
        legacyEnable = 1;
    }
}

// Origin of the area: moved to fit the grid; -1 when it cannot fit.
static int legacy_place_area(int at, int size, int cells)
{
    int c = at / cell_size;
    // An area of 20 cells asked for at cell 90 of 100 moves back to 80. One larger than the grid
    // goes negative, is raised to 0 and then fails the last test.
    if (c + size > cells)
        c = cells - size;
    if (c < 0)
        c = 0;
    return c + size > cells ? -1 : c;
}

static int legacy_decompress(legacy_load *l, const uint8_t *data, int length)
{
    uint32_t size = (uint32_t)data[8] | (uint32_t)data[9] << 8 | (uint32_t)data[10] << 16 |
                    (uint32_t)data[11] << 24;
    // Checked before the malloc and the cast to int, so a header cannot ask for more than a
    // document may hold.
    if (size > (uint32_t)save_max_document_size)
        return -1;
    uint8_t *body = (uint8_t *)malloc((size_t)size + 1);
    if (!body)
        return -1;
    // Stored before unpacking, so that legacy_free releases it when the unpacking fails.
    l->body = body;
    unsigned int produced = size;
    int r = BZ2_bzBuffToBuffDecompress((char *)body, &produced, (char *)data + save_header_size,
                                       (unsigned int)(length - save_header_size), 0, 0);
    // A stream longer than the header says fails in bzip2, a shorter one fails the size
    // comparison.
    if (r != BZ_OK || produced != size)
        return -1;
    l->length = (int)size;
    return l->length < l->bw * l->bh ? -1 : 0;
}

// The check walks and the work tables; -1 when the body is bad or memory short.
static int legacy_prepare(legacy_load *l)
{
    // Three check walks, each needing the one before. The first stops after plane 6 and gives the
    // particle count, the second fills types and counts frames blocks, and the third makes the
    // frames buffers.
    if (legacy_walk(l) != 0)
        return -1;
    // The extra element keeps a save without particles from asking for zero bytes, where NULL
    // could be mistaken for a lack of memory.
    l->types = (uint8_t *)calloc((size_t)l->particles + 1, 1);
    l->slots = (int32_t *)calloc((size_t)l->particles + 1, sizeof(int32_t));
    l->free_capacity = save_scanned_slots();
    l->free_slots = (int32_t *)malloc((size_t)l->free_capacity * sizeof(int32_t) + 1);
    if (!l->types || !l->slots || !l->free_slots || legacy_walk(l) != 0)
        return -1;
    // Set before the table exists, because legacy_free uses it to release what a failed third walk
    // has made.
    l->frame_records = l->frame_next;
    l->frames = (int32_t **)calloc((size_t)l->frame_records + 1, sizeof(int32_t *));
    l->max_frames = max_frames;
    if (!l->frames || legacy_walk(l) != 0)
        return -1;
    return 0;
}

static void legacy_free(legacy_load *l)
{
    if (l->frames) {
        for (int k = 0; k < l->frame_records; k++)
            sim_free_frames(l->frames[k]);
    }
    free(l->frames);
    free(l->types);
    free(l->slots);
    free(l->free_slots);
    free((void *)l->body);
}

static void legacy_apply(legacy_load *l)
{
    legacy_apply_flags(l);
    if (legacy_opening(l)) {
        // Such saves carry no modes, so legacy_apply_flags left both as they were.
        if (l->version < 46) {
            gravityMode = 0;
            airMode = 0;
        }
        sim_reset();
        save_clear_border_walls(l->walls);
    }
    // A reset since the slots were counted only lowers the count.
    int scanned = save_scanned_slots();
    if (scanned > l->free_capacity)
        scanned = l->free_capacity;
    l->tail_next = scanned;
    // Only after the scanned count is taken, since save_scanned_slots reads last_index. It now
    // covers whatever slots the walk hands out.
    last_index = max_parts - 1;
    memset(l->pmap, 0, sizeof(int32_t) * grid_width * grid_height);
    for (int i = 0; i < scanned; i++) {
        particle *p = &l->parts[i];
        if (p->type == 0) {
            l->free_slots[l->free_count++] = i;
            continue;
        }
        // Rounds to the nearest pixel: 12.6 gives 13. Huge coordinates saturate and then fail the
        // grid test, so they cannot index pmap.
        int px = save_float_to_int(p->x + 0.5f), py = save_float_to_int(p->y + 0.5f);
        if (sim_in_grid(px, py))
            l->pmap[py][px] = map_word(i, 1);
    }
    l->stage = stage_apply;
    legacy_walk(l);
    if (l->max_frames > max_frames)
        max_frames = l->max_frames;
}

int save_decode_legacy(const uint8_t *data, int length, int mode, int x, int y,
                       uint8_t walls[cell_rows][cell_cols], float fan_x[cell_rows][cell_cols],
                       float fan_y[cell_rows][cell_cols], sign *signs, particle *parts,
                       int32_t pmap[grid_height][grid_width])
{
    // The length is tested first, so the magic and the header bytes read below lie inside the
    // buffer.
    if (!data || length < save_min_length ||
        (memcmp(data, "GSv", 3) != 0 && memcmp(data, "fuC", 3) != 0))
        return load_failed;
    legacy_load l;
    memset(&l, 0, sizeof(l));
    l.stage = stage_check;
    l.mode = mode;
    l.fuc = data[0] == 'f';
    l.flags = data[3];
    int byte = data[4];
    save_legacy_version(byte, &l.version, &l.generation);
    // Only a notice; the load goes on. Bytes 200 to 212 and those from 237 on give none.
    if ((byte >= 84 && byte <= 199) || (byte >= 213 && byte <= 236))
        save_show_info("Save is from a newer version",
                       "Attempting to load it anyway, this may cause a crash");
    int v = l.version;
    l.no_temps = !l.generation && v >= 34 && v <= 43 && l.flags > 1;
    l.gravity_on = (l.generation || v >= 44) && v >= 49 && mode != load_paste ? (l.flags >> 7) & 1 : 0;
    l.bw = data[6];
    l.bh = data[7];
    // The area is fitted in whole cells before anything is allocated, which is why the early
    // returns need no cleanup.
    int cx0 = legacy_place_area(x, l.bw, cell_cols), cy0 = legacy_place_area(y, l.bh, cell_rows);
    if (data[5] != cell_size || cx0 < 0 || cy0 < 0)
        return load_internal_error;
    l.x0 = cx0 * cell_size;
    l.y0 = cy0 * cell_size;
    // Opening a save with a generation starts its balls at 0; a paste or a plain save numbers them
    // after the present ones.
    l.ball_base = mode != load_paste && l.generation ? 0 : numballs;
    l.walls = walls;
    l.fan_x = fan_x;
    l.fan_y = fan_y;
    l.signs = signs;
    l.parts = parts;
    l.pmap = pmap;
    int result = load_failed;
    if (legacy_decompress(&l, data, length) == 0 && legacy_prepare(&l) == 0) {
        legacy_apply(&l);
        // Skipped when the caller passes an array of its own, because the sync concerns the live
        // particles.
        if (parts == ::parts)
            sim_sync_types(max_parts);
        result = load_ok;
    }
    legacy_free(&l);
    return result;
}
