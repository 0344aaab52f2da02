// Particle life cycle: every particle is created, retyped, moved and removed
// here, so the free list, last_index, both pixel maps and the side state of
// figures, spawn points, balls, SOAP links and frames buffers stay consistent.
//
// Invariants kept by these operations:
// - a free slot has type 0 and chains the free list through life;
// - a live particle's map word is (index << 8) | type in the map its
//   element's prop_energy selects, while it stands on that pixel;
// - a refused creation changes nothing but the tool effects and triggers
//   that are the request's purpose.
#include "sim/particles.h"

#include <math.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "base/util.h"
#include "base/util_random.h"
#include "elements/stickman.h"
#include "render/render_state.h"
#include "sim/balls.h"
#include "sim/element_table.h"
#include "sim/gravity/gravity.h"
#include "sim/gravity_field.h"
#include "sim/life.h"
#include "sim/movement_rules.h"
#include "sim/tool_state.h"
#include "sim/wall_charge.h"
#include "sim/wall_table.h"
#include "ui/ui_state.h"

// Carries out requests to create, retype, move and delete particles, keeping the record, the pixel
// maps and the side counters in step. Creation splits the request into element and extra, deals
// with tools and sparks, chooses a slot, makes its last refusals, takes the slot, fills the fields
// and, for all but figures, writes the map word. Removal, retyping and reuse of a slot first call
// sim_release_particle_state, which needs the old type and fields to know what to give back. Freed
// slots are pushed on free_head and later creations pop them, so the slot freed last is reused
// first.
int32_t *sim_alloc_frames(int count)
{
    if (count < 1 || count > max_parts * 16)
        return NULL;
    // One extra word in front holds the length, and the caller gets the address after it. A count
    // of 3 allocates four words: frames[-1] is 3 and frames[0] to frames[2] start at zero.
    int32_t *block = (int32_t *)calloc((size_t)count + 1, sizeof(int32_t));
    if (!block)
        return NULL;
    block[0] = count;
    return block + 1;
}

void sim_free_frames(int32_t *frames)
{
    // The block begins one word before the pointer handed out, so only a pointer from
    // sim_alloc_frames, or NULL, may be passed here.
    if (frames)
        free(frames - 1);
}

int sim_frames_length(const int32_t *frames)
{
    return frames ? frames[-1] : 0;
}

static int sim_clamp_byte(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

static int sim_strong_modifiers(void)
{
    return (input_state.modifiers & mod_shift) && (input_state.modifiers & mod_ctrl);
}

static int sim_valid_index(int i)
{
    return i >= 0 && i < max_parts;
}

// Removes the side state an element keeps outside its record. Shared by
// removal, retyping and re-creation in place.
void sim_release_particle_state(int i)
{
    particle *p = &parts[i];
    // The cases are chosen by the type still in the record, so callers must run this before
    // sim_set_type and before they overwrite tmp or tmp2.
    switch (p->type) {
    case EL_STKM:
        stkm_figure.present = 0;
        break;
    case EL_STK2:
        stk2_figure.present = 0;
        break;
    case EL_FIGH: {
        // The low byte of tmp is the fighter's record number, stored at creation. It can hold up
        // to 255, hence the range check before the table is indexed.
        int k = p->tmp & 0xFF;
        if (figh_count > 0)
            figh_count--;
        if (k < max_fighters)
            figh_figures[k].present = 0;
        break;
    }
    case EL_SPWN:
        spwn_present = 0;
        break;
    case EL_SPWN2:
        spwn2_present = 0;
        break;
    case EL_SOAP:
        sim_unlink_soap(i);
        break;
    default:
        break;
    }
    // Leaving the ball also ends the membership, so a particle retyped into a
    // moving solid again, or released twice, is never counted off twice.
    if (elem_has(p->type, prop_moving_solid) && p->tmp2 >= 0 && p->tmp2 < ball_none) {
        ball_members[p->tmp2]--;
        // ball_first stores the slot plus one, so that 0 can mean no first member: slot 41 is kept
        // as 42. Once it is 0, sim_init_moving_solid no longer lets new particles join this ball.
        if (ball_first[p->tmp2] == i + 1)
            ball_first[p->tmp2] = 0;
        p->tmp2 = ball_none;
    }
    // The buffer belongs to the particle whatever its element has become.
    if (p->frames) {
        sim_free_frames(p->frames);
        // The record outlives the release, so a pointer left here would be freed again by the next
        // one.
        p->frames = NULL;
    }
}

static void sim_clear_map_entry(int i, int x, int y)
{
    if (!sim_in_grid(x, y))
        return;
    // The non-zero test matters for slot 0, because an empty word also decodes to index 0. Without
    // it, an empty particle_map word would match slot 0 and its word in energy_map would be left
    // behind.
    if (map_index(particle_map[y][x]) == i && particle_map[y][x])
        particle_map[y][x] = 0;
    else if (map_index(energy_map[y][x]) == i && energy_map[y][x])
        energy_map[y][x] = 0;
}

void sim_kill_particle(int i)
{
    // The type test stops a slot from being pushed twice. A second push of the slot at the head
    // would make its life point to itself, and the free list would never end.
    if (!sim_valid_index(i) || parts[i].type == 0)
        return;
    sim_release_particle_state(i);
    sim_clear_map_entry(i, sim_round(parts[i].x), sim_round(parts[i].y));
    sim_set_type(i, 0);
    // With free_head at 9, removing slot 5 stores 9 in its life and makes 5 the new head. This
    // comes after the release and the map clearing, which still need the old record.
    parts[i].life = free_head;
    free_head = i;
}

void sim_change_type(int i, int x, int y, int t)
{
    if (!sim_in_grid(x, y) || !elem_valid(t) || !sim_valid_index(i))
        return;
    // The refusal is silent. A caller that depends on the new type has to read it back, as
    // pass_charge_walls does before it sets ctype and life.
    if (elem_has(parts[i].type, prop_indestructible))
        return;
    if (!element_table[t].enabled)
        t = 0;
    sim_release_particle_state(i);
    sim_set_type(i, t);
    int32_t w = map_word(i, t);
    // Retyping can carry a particle across the prop_energy divide. Its word is written to the map
    // of the new element, and a word in the other map is removed only if it names this slot, since
    // another particle may share the pixel.
    if (elem_has(t, prop_energy)) {
        sim_put_energy(x, y, w);
        if (map_index(particle_map[y][x]) == i)
            particle_map[y][x] = 0;
    } else {
        particle_map[y][x] = w;
        if (map_index(energy_map[y][x]) == i)
            energy_map[y][x] = 0;
    }
}

void sim_delete_at(int x, int y, int flags)
{
    if (!sim_in_grid(x, y))
        return;
    // Energy particles are looked up first, so where both maps are occupied one call removes the
    // energy particle and leaves the other standing.
    int32_t w = energy_map[y][x];
    if (!map_elem(w))
        w = particle_map[y][x];
    if (!map_elem(w))
        return;
    int t = map_elem(w);
    // With bit 2 set, the particle is removed only if selected_alt is 0, equals its element, or
    // its menu section is the one in alt_section_shown.
    if (flags & 2) {
        int section = elem_valid(t) ? element_table[t].menusection : -1;
        if (selected_alt != 0 && selected_alt != t && section != alt_section_shown)
            return;
    }
    sim_kill_particle(map_index(w));
}

// (x, y) is the pixel whose map word is to be given up, and (nx, ny) the new position. Returns 0
// when the move is done, and -1 for a bad index or a new pixel outside the live area.
int sim_move_particle(int i, int x, int y, float nx, float ny)
{
    if (!sim_valid_index(i))
        return -1;
    particle *p = &parts[i];
    p->x = nx;
    p->y = ny;
    int px = sim_round(nx), py = sim_round(ny);
    // Within one pixel only the fractions change, so the map word still holds and nothing else
    // needs work.
    if (px == x && py == y)
        return 0;

    if (sim_in_grid(x, y)) {
        int32_t old = particle_map[y][x];
        if (old && map_index(old) == i) {
            particle_map[y][x] = 0;
        } else if (map_elem(old) == EL_PINV &&
                   (int)((uint32_t)parts[map_index(old)].tmp2 >> 8) == i) {
            // A PINV keeps its own word in particle_map while another particle stands on it, and
            // holds the visitor's word in tmp2. Leaving must clear that copy, or the PINV would go
            // on naming a particle that has moved away.
            parts[map_index(old)].tmp2 = 0;
        } else if (energy_map_used && energy_map[y][x] && map_index(energy_map[y][x]) == i) {
            energy_map[y][x] = 0;
        }
    }

    if (px < grid_margin || px >= grid_width - grid_margin || py < grid_margin ||
        py >= grid_height - grid_margin) {
        // A member of an existing ball keeps its slot and its new coordinates out here, but has no
        // map word, as the old one was cleared above. The -1 therefore doesn't always mean that
        // the particle was removed.
        if (elem_has(p->type, prop_moving_solid) && sim_ball_exists(p->tmp2))
            return -1;
        sim_kill_particle(i);
        return -1;
    }

    int32_t w = map_word(i, p->type);
    if (elem_has(p->type, prop_energy)) {
        // Only energy_map is written, so an energy particle can share a pixel with an ordinary one
        // without hiding it.
        sim_put_energy(px, py, w);
        return 0;
    }
    if (p->type == 0)
        return 0;
    int32_t here = particle_map[py][px];
    int ht = map_elem(here);
    if (ht == EL_PINV) {
        // The whole word is stored: slot 300 with type 5 becomes 76805, and shifting that right by
        // 8 gives 300 again when the visitor leaves.
        parts[map_index(here)].tmp2 = w;
    } else if (elem_has(p->type, prop_moving_solid) && ht && ht != p->type &&
               !elem_has(ht, prop_moving_solid)) {
        // Ball members never cover other particles in the map.
    } else {
        // Whatever word stood here is overwritten. A caller that wants to keep the particle it
        // displaces has to move that one itself.
        particle_map[py][px] = w;
    }
    return 0;
}

// Field offsets and widths of the scalar fields a property write may target.
struct sim_property_field {
    int offset;
    int size;
};

// The frames pointer is left out on purpose of the write path: sim_free_frames would later pass an
// overwritten value to free. Each listed field is four bytes wide, so the widest write below stays
// inside it.
static const sim_property_field sim_property_fields[] = {
    {offsetof(particle, type), 4},  {offsetof(particle, life), 4},
    {offsetof(particle, ctype), 4}, {offsetof(particle, x), 4},
    {offsetof(particle, y), 4},     {offsetof(particle, vx), 4},
    {offsetof(particle, vy), 4},    {offsetof(particle, temp), 4},
    {offsetof(particle, aux0), 4},  {offsetof(particle, aux1), 4},
    {offsetof(particle, flags), 4}, {offsetof(particle, tmp), 4},
    {offsetof(particle, tmp2), 4},  {offsetof(particle, dcolour), 4},
};

int sim_property_field_ok(int field, int format)
{
    if (format != 0 && format != 1 && format != 2)
        return 0;
    for (const sim_property_field &f : sim_property_fields)
        if (f.offset == field)
            return 1;
    return 0;
}

// Writes one field of the particle in particle_map at (x, y) and returns its slot, or -1 with
// nothing written. Energy particles are not reached. The value must supply one byte for format 1
// and four bytes for formats 0 and 2.
int sim_set_property_at(int x, int y, int field, const void *value, int format)
{
    if (!value || !sim_in_grid(x, y))
        return -1;
    int32_t w = particle_map[y][x];
    if (!map_elem(w))
        return -1;
    int i = map_index(w);
    if (!sim_valid_index(i) || !sim_property_field_ok(field, format))
        return -1;
    unsigned char *base = (unsigned char *)&parts[i] + field;
    if (field == (int)offsetof(particle, type)) {
        // The element must stay a valid id: tables are indexed by it.
        int32_t t;
        memcpy(&t, base, 4);
        if (format == 1)
            t = (t & ~0xFF) | *(const unsigned char *)value;
        else if (format == 0)
            memcpy(&t, value, 4);
        else {
            float f;
            memcpy(&f, value, 4);
            // A float is cut to a whole number, so 12.7 selects element 12.
            t = (int32_t)f;
        }
        // The new id is checked in a local copy, so a refused write leaves the record as it was.
        if (!elem_valid(t))
            return -1;
        memcpy(base, &t, 4);
        sim_sync_type(i);
        return i;
    }
    // A byte write leaves the other three bytes alone. On a little-endian machine, writing 5 over
    // 300 gives 261, because the 256 in the second byte stays.
    if (format == 1)
        memcpy(base, value, 1);
    else
        memcpy(base, value, 4);
    sim_sync_type(i);
    sim_sync_temp(i);
    return i;
}

// A partner's link bit is cleared only when it is a SOAP naming i back: a
// stale index may name a slot freed or reused since, whose fields are not
// this bubble's.
void sim_unlink_soap(int i)
{
    if (!sim_valid_index(i))
        return;
    particle *p = &parts[i];
    // Bit 0x2 of ctype says that tmp names a partner, whose bit 0x4 and tmp2 point back here. The
    // second block is the mirror image.
    if ((p->ctype & 0x2) && sim_valid_index(p->tmp)) {
        particle *n = &parts[p->tmp];
        // The test has shown the bit to be set, so the exclusive or can only clear it.
        if (n->type == EL_SOAP && (n->ctype & 0x4) && n->tmp2 == i)
            n->ctype ^= 0x4;
    }
    if ((p->ctype & 0x4) && sim_valid_index(p->tmp2)) {
        particle *n = &parts[p->tmp2];
        if (n->type == EL_SOAP && (n->ctype & 0x2) && n->tmp == i)
            n->ctype ^= 0x2;
    }
    // Drops both link bits together. The indices in tmp and tmp2 stay but mean nothing without the
    // bits.
    p->ctype = 0;
}

int sim_get_type_between(int i, int j, int t)
{
    if (!sim_valid_index(i) || !sim_valid_index(j))
        return 0;
    const particle &a = parts[i], &b = parts[j];
    // For EL_INSL the result is whatever element lies at the midpoint; for other values of t it is
    // t or 0. The rounding differs too: between columns 10 and 13 this branch looks at 11, the
    // general one at 12.
    if (t == EL_INSL) {
        int x = (sim_round(b.x) + sim_round(a.x)) / 2;
        int y = (sim_round(b.y) + sim_round(a.y)) / 2;
        if (!sim_in_grid(x, y))
            return 0;
        return map_elem(particle_map[y][x]);
    }
    int x = (int)((a.x + b.x + 1) * 0.5f);
    int y = (int)((a.y + b.y + 1) * 0.5f);
    if (!sim_in_grid(x, y))
        return 0;
    return map_elem(particle_map[y][x]) == t ? t : 0;
}

int sim_find_nearest(int i, int t, int limit)
{
    // The limit is exclusive and measured as rows plus columns. From (10, 10) to (13, 14) is 7,
    // which a limit of 7 refuses and 8 accepts.
    int best_distance = limit == -1 ? 722 : limit;
    if (last_index < 0 || !sim_valid_index(i))
        return -1;
    int best = -1;
    int xi = (int)parts[i].x, yi = (int)parts[i].y;
    int end = last_index < max_parts ? last_index + 1 : max_parts;
    auto visit = [&](int j) {
        const particle &q = parts[j];
        // Only particles whose life is 0 count as candidates.
        if (j == i || q.life != 0)
            return;
        if (t == -1 ? q.type == 0 : q.type != t)
            return;
        int d = abs(yi - (int)q.y) + abs(xi - (int)q.x);
        // The strict comparison, with slots visited in rising order, lets the lowest slot win a
        // tie.
        if (d < best_distance) {
            best_distance = d;
            best = j;
        }
    };
    if (t == -1) {
        for (int j = 0; j < end; j++)
            if (part_types[j])
                visit(j);
        return best;
    }
    // Only the slots whose type byte matches can be candidates: the scan
    // reads the bytes, and the records of those alone.
    const uint8_t want = sim_type_byte(t);
    const uint8_t *at = part_types, *stop = part_types + end;
    // memchr jumps from one matching type byte to the next. Stepping past each hit is what ends
    // the loop, and visit still checks the full type in the record.
    while (at < stop && (at = (const uint8_t *)memchr(at, want, (size_t)(stop - at))) != NULL) {
        visit((int)(at - part_types));
        at++;
    }
    return best;
}

// HEAT and COOL: change the temperature of the particle under the brush.
static int sim_apply_heat_tool(int x, int y, int t)
{
    // The order is the reverse of sim_delete_at: an energy particle is changed only when no other
    // particle is on the pixel.
    int32_t w = particle_map[y][x];
    if (!map_elem(w))
        w = energy_map[y][x];
    if (!map_elem(w))
        return -1;
    int i = map_index(w);
    int e = parts[i].type;
    if (!elem_valid(e) || !sim_valid_index(i))
        return -1;
    int strong = sim_strong_modifiers();
    float amount;
    if (e == EL_PUMP || e == EL_GPMP)
        amount = strong ? 1.0f : 0.1f;
    else if (e == EL_ANIM)
        amount = strong ? 25.0f : 1.0f;
    else
        amount = strong ? 50.0f : 4.0f;
    float temp = parts[i].temp;
    if (t == TOOL_HEAT && temp < 9999)
        temp += amount;
    else if (t == TOOL_COOL && temp > 0)
        temp -= amount;
    // The step can overshoot either end, so the result is clamped: 9998 plus 50 ends at 9999, and
    // 3 minus 4 at 0.
    if (temp < 0)
        temp = 0;
    if (temp > 9999)
        temp = 9999;
    sim_set_temp(i, temp);
    return i;
}

// Point tools handed over by the brush; always a final result.
static int sim_apply_point_tool(int x, int y, int t)
{
    int cx = x / cell_size, cy = y / cell_size;
    switch (t) {
    case TOOL_HEAT:
    case TOOL_COOL:
        return sim_apply_heat_tool(x, y, t);
    case TOOL_AIR:
    case TOOL_VAC: {
        float d = sim_strong_modifiers() ? 1.0f : 0.1f;
        // Pressure builds up with repeated strokes, while the gravity tools below set a fixed
        // value however often they are applied. The -1 reports that no particle was made.
        pressure_map[cy][cx] += t == TOOL_AIR ? d : -d;
        return -1;
    }
    case TOOL_PGRV:
    case TOOL_NGRV:
        if (grav_mass_map)
            grav_mass_map[cy * cell_cols + cx] = t == TOOL_PGRV ? 5.0f : -5.0f;
        return -1;
    default:
        break;
    }
    if (t >= TOOL_DECO_DRAW && t <= TOOL_DECO_SMDG) {
        uint32_t c = deco_colour;
        render_apply_deco_tool(x, y, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, c >> 24, 1, t);
    }
    return -1;
}

// A spark request sparks the conductor under it; nothing new is created.
static int sim_spark_at(int mode, int x, int y)
{
    int32_t w = particle_map[y][x];
    int o = map_elem(w);
    int i = map_index(w);
    if (!o || !sim_valid_index(i))
        return -1;
    // A WIRE is only marked through ctype and keeps its type, so no slot is reported.
    if (o == EL_WIRE) {
        parts[i].ctype = 1;
        return -1;
    }
    if (o != EL_INST && !elem_has(o, prop_conducts))
        return -1;
    // A conductor whose life is not 0 can't take a spark; pass_charge_walls applies the same test.
    if (parts[i].life != 0)
        return -1;
    if (mode == create_brush && o == EL_INST) {
        // The call may change what stands on the pixel, so the slot to return is read from the map
        // afterwards.
        sim_spark_inst(x, y, EL_SPRK, EL_INST);
        return map_elem(particle_map[y][x]) ? map_index(particle_map[y][x]) : -1;
    }
    sim_set_type(i, EL_SPRK);
    // The old element is kept in ctype, as the type itself now says SPRK. The map word carries the
    // type as well and has to be rewritten with it.
    parts[i].ctype = o;
    parts[i].life = 4;
    particle_map[y][x] = map_word(i, EL_SPRK);
    return i;
}

// Painting onto a cloner, CONV, STOR or DTEC sets its target element.
static void sim_paint_target(int o_index, int t, int extra)
{
    particle *o = &parts[o_index];
    int ot = o->type;
    // A STOR takes elements that are not solid and a CONV takes all. Cloners do too, except that a
    // powered one refuses PSCN and NSCN.
    int target_rule;
    if (ot == EL_STOR)
        target_rule = !elem_has(t, prop_solid);
    else if (ot == EL_CONV)
        target_rule = 1;
    else
        target_rule = elem_has(ot, prop_clone | prop_breakable_clone) &&
                      !(elem_has(ot, prop_powered) && (t == EL_PSCN || t == EL_NSCN));
    if (target_rule) {
        // Cloners, figures and STOR are refused as targets whatever the rule above says.
        int allowed = !elem_has(t, prop_clone | prop_breakable_clone) && t != EL_STKM &&
                      t != EL_STOR && t != EL_STK2 && t != EL_FIGH;
        if (allowed) {
            o->ctype = t;
            if (t == EL_LIFE && extra <= 23 && ot != EL_STOR)
                o->tmp = extra;
            return;
        }
    }
    // A DTEC that gets this far refuses only itself, so it can be given elements the list above
    // turns down, such as STKM.
    if (ot == EL_DTEC && t != EL_DTEC) {
        o->ctype = t;
        if (t == EL_LIFE && extra <= 23)
            o->tmp = extra;
    }
}

// The fighter record a new FIGH would take, or -1 when none is free.
static int sim_find_fighter_record(int reuse_index)
{
    int reused = -1;
    if (reuse_index >= 0 && parts[reuse_index].type == EL_FIGH)
        reused = parts[reuse_index].tmp & 0xFF;
    // With figh_count fighters present, at least one of the first figh_count + 1 records is free:
    // for 3 fighters, records 0 to 3 are searched. The record of a fighter being re-created counts
    // as free, because its release will clear it.
    for (int k = 0; k <= figh_count && k < max_fighters; k++)
        if (!figh_figures[k].present || k == reused)
            return k;
    int k = figh_count + 1;
    return k < max_fighters ? k : -1;
}

static int sim_figure_blocked(const stickman_record &r, int elem, int reuse_index)
{
    if (!r.present)
        return 0;
    // Re-creating the figure's own particle frees its record first.
    return !(reuse_index >= 0 && parts[reuse_index].type == elem);
}

// LIGH starts heading along gravity (y up), give or take 20 degrees.
static int sim_lightning_direction(int x, int y)
{
    float gx, gy;
    sim_get_gravity(x, y, 1, 1, &gx, &gy);
    // 0.0016 is 0.04 squared. Weaker gravity gets a push in a random direction that makes up the
    // missing length, 0.03 for a pull of 0.01, so that the angle doesn't hang on a vector near
    // zero.
    if (gx * gx + gy * gy < 0.0016f) {
        float a = (util_rand() % 6284) * 0.001f;
        float m = 0.04f - sqrtf(gx * gx + gy * gy);
        gx += m * cosf(a);
        gy += m * sinf(a);
    }
    int r = util_rand() % 40;
    // Adding 340 to r, which is 0 to 39, means minus 20 to plus 19 degrees and keeps the sum
    // positive before the remainder. Gravity straight down gives -90, so the result lies between
    // 250 and 289.
    return (r + 340 + (int)(atan2(-(double)gy, (double)gx) * 57.29577951308232)) % 360;
}

static void sim_place_figure(int i, int x, int y, int t)
{
    particle *p = &parts[i];
    p->x = (float)x;
    p->y = (float)y;
    p->vx = p->vy = 0;
    sim_set_type(i, t);
    p->life = 100;
    p->ctype = 0;
    // tmp is cleared here, so a fighter's record number must be stored after this call.
    p->tmp = p->tmp2 = 0;
    sim_put_temp(p, element_table[t].heat);
}

static void sim_init_moving_solid(int i, int mode, int x, int y)
{
    particle *p = &parts[i];
    // The first brush particle opens a new ball and sets ball_join_last; later ones join that ball
    // for as long as the flag stays set. The new ball's number is the old count, so with two balls
    // it is number 2.
    if (mode == create_brush && !ball_join_last && numballs < ball_none) {
        int n = numballs;
        p->tmp2 = n;
        p->aux0 = p->aux1 = 0;
        ball_members[n] = 1;
        ball_first[n] = i + 1;
        ball_vx[n] = ball_vy[n] = ball_rotation[n] = 0;
        numballs++;
        ball_join_last = 1;
        return;
    }
    if (mode == create_brush && ball_join_last) {
        int n = numballs - 1;
        if (n >= 0 && n < ball_none + 1 && ball_first[n] >= 1 && ball_first[n] <= max_parts &&
            parts[ball_first[n] - 1].type == EL_BALL) {
            // Members keep their offset from the first one: with that at (100, 50), a particle at
            // (102, 49) stores 2 and -1. Joining therefore requires the first member to be a BALL
            // still.
            const particle &first = parts[ball_first[n] - 1];
            p->tmp2 = n;
            p->aux0 = x - first.x;
            p->aux1 = y - first.y;
            ball_members[n]++;
            return;
        }
    }
    // Reached outside brush mode, when no ball number is left, or when the last ball has lost its
    // first member. The particle belongs to no ball and is counted in none.
    p->tmp2 = ball_none;
    p->aux0 = (float)(util_rand() % 20);
    p->aux1 = (float)(util_rand() % 20);
}

// Element-specific starting values of a new particle.
static void sim_init_element(int i, int mode, int x, int y, int t, int extra, int32_t *frames)
{
    // The caller has already zeroed the common fields and set the element's heat, so each case
    // writes only what differs.
    particle *p = &parts[i];
    switch (t) {
    case EL_FIRE:
        p->life = util_rand() % 50 + 120;
        break;
    case EL_LAVA:
        p->life = util_rand() % 120 + 240;
        break;
    case EL_ICE:
        p->ctype = EL_WATR;
        break;
    case EL_NEUT: {
        // The factor turns 128 to 255 into a speed of about 1.0 to 2.0.
        float s = (util_rand() % 128 + 128) * 0.007874016f;
        float a = (util_rand() % 360) * 3.14159265f / 180.0f;
        p->life = util_rand() % 480 + 480;
        p->vx = s * cosf(a);
        p->vy = s * sinf(a);
        break;
    }
    case EL_ACID:
    case EL_CAUS:
        p->life = 75;
        break;
    case EL_PHOT: {
        // One of eight headings, 45 degrees apart.
        float a = (util_rand() % 8) * 0.7854f;
        p->life = 680;
        p->ctype = 0x3FFFFFFF;
        p->vx = 3.0f * cosf(a);
        p->vy = 3.0f * sinf(a);
        break;
    }
    case EL_ELEC: {
        float a = (util_rand() % 360) * 3.14159265f / 180.0f;
        p->life = 680;
        p->vx = 2.0f * cosf(a);
        p->vy = 2.0f * sinf(a);
        break;
    }
    case EL_PLSM:
    case EL_CFLM:
        p->life = util_rand() % 150 + 50;
        break;
    case EL_COAL:
        p->life = 110;
        p->tmp = 50;
        break;
    case EL_BCOL:
        p->life = 110;
        break;
    case EL_FUSE:
        p->life = 50;
        p->tmp = 50;
        break;
    case EL_FSEP:
    case EL_EMBR:
        p->life = 50;
        break;
    case EL_MORT:
        p->vx = 2;
        break;
    case EL_LIFE:
        if (extra <= 23) {
            p->ctype = extra;
            // Row 0 of the table is skipped, so extra 0 reads row 1. An extra above 23 leaves
            // ctype and tmp at 0.
            p->tmp = life_rule_table[extra + 1][9] - 1;
        }
        break;
    case EL_LIGH:
        if (mode != create_brush) {
            p->life = 30;
            sim_put_temp(p, 4500);
        }
        p->tmp2 = 4;
        p->tmp = sim_lightning_direction(x, y);
        break;
    case EL_DEUT:
    case EL_PUMP:
    case EL_GPMP:
    case EL_PWHT:
        p->life = 10;
        break;
    case EL_WARP:
        p->life = util_rand() % 95 + 70;
        break;
    case EL_PIPE:
    case EL_PPIP:
        p->life = 60;
        break;
    case EL_FRZW:
        p->life = 100;
        break;
    case EL_BIZR:
    case EL_BIZG:
    case EL_BIZS:
        p->ctype = 0x47FFFF;
        break;
    case EL_BRAY:
        p->life = 30;
        break;
    case EL_SING:
        p->life = util_rand() % 50 + 60;
        break;
    case EL_QRTZ:
    case EL_PQRT:
        p->tmp = util_rand() % 11;
        break;
    case EL_IGNC:
        p->life = 3;
        break;
    case EL_TRON: {
        int h = util_rand() % 360;
        int d = util_rand() % 4;
        // Three values are packed into tmp: bit 0 is set, d takes bits 5 and 6, and h starts at
        // bit 7. For h = 10 and d = 3 that is 1280 + 96 + 1 = 1377.
        p->tmp = h * 128 + d * 32 + 1;
        p->tmp2 = 4;
        p->life = 5;
        break;
    }
    case EL_EXOT:
        p->life = 1000;
        p->tmp = 244;
        break;
    case EL_SOAP:
        // Zero is a valid slot, so -1 stands for no partner; sim_valid_index rejects it.
        p->tmp = -1;
        p->tmp2 = -1;
        break;
    case EL_MERC:
        p->tmp = 10;
        break;
    case EL_CLST:
        p->tmp = util_rand() % 7;
        break;
    case EL_DTEC:
    case EL_COND:
        p->tmp2 = 2;
        break;
    case EL_TSNS:
        p->tmp2 = 1;
        break;
    case EL_ANIM:
        // The particle owns the buffer from here on, and sim_release_particle_state frees it.
        p->frames = frames;
        p->life = 10;
        p->tmp = 1;
        break;
    case EL_VIRS:
    case EL_VRSS:
    case EL_VRSG:
        p->aux1 = 100;
        break;
    default:
        break;
    }
}

// Gives a new powder a random decoration near its element colour.
static void sim_apply_sand_effect(int i, int t)
{
    // n shifts all three channels together by -15 to 14, then each gets its own -10 to 9. With no
    // tint, a channel of 200 ends between 175 and 223.
    int n = util_rand() % 30 - 15;
    uint32_t c = element_table[t].colour;
    int ch[3] = {(int)((c >> 16) & 0xFF), (int)((c >> 8) & 0xFF), (int)(c & 0xFF)};
    for (int k = 0; k < 3; k++)
        ch[k] = sim_clamp_byte(ch[k] + sand_tint[k] + n + util_rand() % 20 - 10);
    parts[i].dcolour = 0xFF000000u | ((uint32_t)ch[0] << 16) | ((uint32_t)ch[1] << 8) | (uint32_t)ch[2];
}

// Decides the slot of a new particle by mode; -1 when refused. Does not pop
// the free list yet.
static int sim_choose_slot(int mode, int x, int y, int t, int extra)
{
    int32_t w = particle_map[y][x];
    int o = map_elem(w);
    if (mode == create_normal) {
        int ok;
        // An occupied pixel needs a result of 2 from sim_eval_move, while an empty one without a
        // wall needs no test. Figures, and requests on top of a spawn point, pass regardless.
        if (o)
            ok = sim_eval_move(t, x, y, NULL) == 2;
        else
            ok = !wall_map[y / cell_size][x / cell_size] || sim_eval_move(t, x, y, NULL) != 0;
        int figure = t == EL_STKM || t == EL_STK2 || t == EL_FIGH;
        if (!ok && o != EL_SPWN && o != EL_SPWN2 && !figure)
            return -1;
        return free_head;
    }
    if (mode == create_brush) {
        // The brush never creates on an occupied pixel; setting the target of what stands there is
        // the only effect.
        if (o) {
            if (sim_valid_index(map_index(w)))
                sim_paint_target(map_index(w), t, extra);
            return -1;
        }
        if (map_elem(energy_map[y][x]) && elem_has(t, prop_energy))
            return -1;
        return free_head;
    }
    if (mode == create_unchecked)
        return free_head;
    // A mode of 0 or more is itself the slot to re-create in place.
    return mode;
}

int sim_create_particle(int mode, int x, int y, int request)
{
    // The low byte is the element or tool and the next byte its variant: 5 * 256 + 78 asks for 78
    // with extra 5.
    int t = request & 0xFF;
    int extra = (request >> 8) & 0xFF;
    if (!sim_in_grid(x, y) || mode < create_unchecked || mode >= max_parts)
        return -1;

    if (t >= 1 && t < element_count) {
        if (!element_table[t].enabled)
            return -1;
    } else if (t == TOOL_PROP) {
        return sim_set_property_at(x, y, prop_tool_offset, prop_tool_value, prop_tool_format);
    } else if (util_is_brush_tool(t) || util_is_deco_tool(t)) {
        return sim_apply_point_tool(x, y, t);
    } else {
        return -1;
    }

    int32_t under = particle_map[y][x];
    // An ACTV with life 10 turns any element request on its pixel into a spark of itself, and its
    // own slot is returned.
    if (map_elem(under) == EL_ACTV && parts[map_index(under)].life == 10) {
        int a = map_index(under);
        sim_set_type(a, EL_SPRK);
        parts[a].life = 4;
        parts[a].ctype = EL_ACTV;
        particle_map[y][x] = map_word(a, EL_SPRK);
        return a;
    }
    if (t == EL_SPRK)
        return sim_spark_at(mode, x, y);
    if ((t == EL_SPWN && spwn_present) || (t == EL_SPWN2 && spwn2_present))
        return -1;

    int i = sim_choose_slot(mode, x, y, t, extra);
    if (i < 0)
        return -1;
    int reuse = mode >= 0 ? i : -1;

    // Refusals of the element itself come before anything is changed.
    int fighter = -1;
    if (t == EL_STKM && sim_figure_blocked(stkm_figure, EL_STKM, reuse))
        return -1;
    if (t == EL_STK2 && sim_figure_blocked(stk2_figure, EL_STK2, reuse))
        return -1;
    if (t == EL_FIGH) {
        fighter = sim_find_fighter_record(reuse);
        if (fighter < 0)
            return -1;
    }
    // The buffer is allocated after the other refusals, so no later return can lose it.
    int32_t *frames = NULL;
    if (t == EL_ANIM) {
        int n = max_frames > 0 ? max_frames : 1;
        frames = sim_alloc_frames(n);
        if (!frames)
            return -1;
    }

    particle *p = &parts[i];
    if (reuse >= 0) {
        // The old word is found through the old position, so this must come before x and y are
        // overwritten.
        sim_clear_map_entry(i, sim_round(p->x), sim_round(p->y));
        if (p->type)
            sim_release_particle_state(i);
    } else {
        // Pops the free list. The next free slot is stored in life, so it has to be read before
        // life gets its new value.
        free_head = p->life;
    }

    if (i > last_index)
        last_index = i;
    p->dcolour = 0;
    p->flags = 0;
    p->aux0 = 0;
    // GLAS and QRTZ record the pressure of their cell at creation.
    p->aux1 = (t == EL_GLAS || t == EL_QRTZ) ? pressure_map[y / cell_size][x / cell_size] : 0;
    if (t != EL_STKM && t != EL_STK2 && t != EL_FIGH) {
        p->x = (float)x;
        p->y = (float)y;
        p->vx = p->vy = 0;
        sim_set_type(i, t);
        p->life = 0;
        p->ctype = 0;
        sim_put_temp(p, element_table[t].heat);
        p->tmp = 0;
        p->tmp2 = 0;
    }
    if (elem_has(t, prop_powered))
        p->flags |= pflag_powered;
    // This must follow the clearing above, which would wipe the ball number and offsets it stores.
    if (elem_has(t, prop_moving_solid))
        sim_init_moving_solid(i, mode, x, y);

    if (t == EL_STKM || t == EL_STK2) {
        stickman_record *r = t == EL_STKM ? &stkm_figure : &stk2_figure;
        sim_place_figure(i, x, y, t);
        stickman_init_legs(r, i);
        r->present = 1;
        // The spawn point is made on the same pixel from another slot. Its flag is raised only
        // afterwards, because a raised flag makes creation refuse it; if one already exists, the
        // call changes nothing.
        sim_create_particle(create_unchecked, x, y, t == EL_STKM ? EL_SPWN : EL_SPWN2);
        if (t == EL_STKM)
            spwn_present = 1;
        else
            spwn2_present = 1;
        // The map rebuild of the next frame places the figure.
        return i;
    }
    if (t == EL_FIGH) {
        sim_place_figure(i, x, y, t);
        p->tmp = fighter;
        stickman_init_legs(&figh_figures[fighter], i);
        figh_figures[fighter].present = 1;
        figh_figures[fighter].elem = EL_DUST;
        // Paired with the decrement in sim_release_particle_state; the search for a free record
        // relies on this count.
        figh_count++;
        return i;
    }
    sim_init_element(i, mode, x, y, t, extra, frames);

    if (elem_has(t, prop_energy))
        sim_put_energy(x, y, map_word(i, t));
    else
        particle_map[y][x] = map_word(i, t);

    if (elem_has(t, prop_powder) && sand_effect)
        sim_apply_sand_effect(i, t);
    return i;
}

int sim_create_particle_sized(int mode, int x, int y, int request, int rx, int ry)
{
    int i = sim_create_particle(mode, x, y, request);
    if (request == EL_TESC && i >= 0) {
        // Radii of 5 and 5 give 47, and larger sums stop at 300.
        long size = ((long)rx + ry) * 4 + 7;
        parts[i].tmp = size > 300 ? 300 : (int)size;
    }
    return i;
}
