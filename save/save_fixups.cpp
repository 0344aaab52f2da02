// Conversions and bookkeeping shared by the save readers.
#include "save/save_fixups.h"

#include <string.h>

#include "elements/stickman.h"
#include "save/save_host.h"
#include "sim/element_table.h"
#include "sim/particles.h"

// Repairs particles that a save reader has just placed and keeps the records tied to them in step.
// The conversions work on one particle in place and may change its element, while a figure claim
// also writes the shared figure records and the fighter count. A claim can refuse, and the caller
// must then remove the particle, as the legacy reader does through save_remove_particle.
void save_clear_border_walls(uint8_t walls[cell_rows][cell_cols])
{
    for (int x = 0; x < cell_cols; x++) {
        walls[0][x] = 0;
        walls[cell_rows - 1][x] = 0;
    }
    for (int y = 0; y < cell_rows; y++) {
        walls[y][0] = 0;
        walls[y][cell_cols - 1] = 0;
    }
}

void save_remove_particle(particle *p)
{
    // Freed first, because the memset wipes the pointer to the buffer.
    sim_free_frames(p->frames);
    memset(p, 0, sizeof(*p));
}

static void save_take_figure(stickman_record *r, int slot)
{
    stickman_init_legs(r, slot);
    // Once present is set, the next claim of this record fails, or a fighter moves on to the next
    // record.
    r->present = 1;
    r->elem = EL_DUST;
}

int save_claim_figure(particle *parts, int slot)
{
    particle *p = &parts[slot];
    stickman_record *r;
    switch (p->type) {
    case EL_STKM:
        r = &stkm_figure;
        break;
    case EL_STK2:
        r = &stk2_figure;
        break;
    case EL_FIGH:
        for (int k = 0; k < max_fighters; k++) {
            if (figh_figures[k].present)
                continue;
            // The fighter keeps its record number in tmp: with records 0 and 1 taken it gets tmp
            // 2.
            p->tmp = k;
            figh_count++;
            save_take_figure(&figh_figures[k], slot);
            return 0;
        }
        return -1;
    default:
        return 0;
    }
    if (r->present)
        return -1;
    save_take_figure(r, slot);
    return 0;
}

void save_set_powered(particle *p)
{
    if (!elem_has(p->type, prop_powered))
        return;
    int on;
    switch (p->type) {
    case EL_PCLN:
        on = p->tmp2 == 1 || p->tmp == 1;
        break;
    case EL_PBCN:
        on = 0;
        break;
    case EL_ANIM:
        on = 1;
        break;
    default:
        on = p->tmp == 1;
        break;
    }
    if (on)
        p->flags |= pflag_powered;
}

static uint32_t save_firework_colour(int tmp)
{
    if (!save_firework_colours)
        return 0;
    int t = tmp - 4;
    // tmp 14 gives entry 10, bytes 30 to 32. tmp 2 is raised to entry 0, and from tmp 203 on the
    // last entry, bytes 597 to 599, is used.
    t = t < 0 ? 0 : t > 200 ? 200 : t;
    int k = t * 3 > 597 ? 597 : t * 3;
    const uint8_t *c = save_firework_colours + k;
    return (uint32_t)c[0] << 16 | (uint32_t)c[1] << 8 | c[2];
}

void save_convert_old_embers(particle *p)
{
    switch (p->type) {
    case EL_BOMB:
        if (p->tmp != 0) {
            p->type = EL_EMBR;
            p->ctype = 0;
            if (p->tmp == 1)
                p->tmp = 0;
        }
        break;
    case EL_DUST:
        if (p->life > 0) {
            p->type = EL_EMBR;
            // ctype 0x10, tmp 0x20 and tmp2 0x30 combine to 0x302010. tmp is overwritten next, so
            // it has to be read here.
            p->ctype |= (int32_t)((uint32_t)p->tmp2 << 16 | (uint32_t)p->tmp << 8);
            p->tmp = 1;
        }
        break;
    case EL_FIRW:
        if (p->tmp > 1) {
            p->type = EL_EMBR;
            p->ctype = (int32_t)save_firework_colour(p->tmp);
            p->tmp = 1;
        }
        break;
    default:
        break;
    }
}
