// The save transform.
//
// The decoders write more than the arrays they are handed: figure records,
// spawn flags, the ball tables and count, some settings, the Life map and
// last_index. Those are copied aside, zeroed for the scratch decode and put
// back after the encode, so the encoder sees the stamp's own ball tables
// while the live simulation ends as it began. The scratch arrays (about 15 MB)
// are allocated per call: a transform is a key press, not a frame's work.
#include "save/save_transform.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "app/app_state.h"
#include "elements/side_tables.h"
#include "elements/stickman.h"
#include "render/render_state.h"
#include "save/save_decoder.h"
#include "save/save_encoder.h"
#include "save/save_fixups.h"
#include "save/save_state.h"
#include "sim/balls.h"
#include "sim/life.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"
#include "ui/ui_state.h"

// A save is decoded into one heap block of scratch arrays, moved by a matrix and a translation,
// and encoded again from that block. The simulation's globals sit in a single static record
// meanwhile, so calls cannot nest. Once transform_swap_out has run, the settings go back before
// the encoder or after a failed decode, and the tables go back last. In between, transform_bounds
// fixes the new box and the shift that the sign, particle and cell steps share.
struct transform_cells {
    uint8_t walls[cell_rows][cell_cols];
    float vx[cell_rows][cell_cols];
    float vy[cell_rows][cell_cols];
    float pressure[cell_rows][cell_cols];
    float fan_x[cell_rows][cell_cols];
    float fan_y[cell_rows][cell_cols];
};

// Allocated zeroed, so slots the decoder leaves alone read as type 0, empty text and no wall.
// Cells need separate source and dest grids because a turned cell can land on one not yet read;
// signs and particles move in place, as each slot depends only on itself.
struct transform_scratch {
    particle parts[max_parts];
    int32_t pmap[grid_height][grid_width];
    sign signs[max_signs];
    transform_cells source, dest;
};

// The live state a decode writes besides its target arrays.
struct transform_live {
    stickman_record stkm, stk2, figh[max_fighters];
    uint8_t figh_count;
    int32_t spwn, spwn2;
    int32_t ball_first[max_balls], ball_members[max_balls];
    float ball_vx[max_balls], ball_vy[max_balls], ball_rotation[max_balls], ball_angle[max_balls];
    int32_t numballs, last_index;
    int32_t paused, legacy, gravity_mode, air_mode, msrotation, aheat, water;
    int decorations, hud, active_menu, mod_version;
    uint8_t life[grid_height][grid_width];
};

static transform_live transform_saved;

static void transform_swap_out(void)
{
    transform_live *s = &transform_saved;
    s->stkm = stkm_figure;
    s->stk2 = stk2_figure;
    memcpy(s->figh, figh_figures, sizeof(s->figh));
    s->figh_count = figh_count;
    s->spwn = spwn_present;
    s->spwn2 = spwn2_present;
    memcpy(s->ball_first, ball_first, sizeof(s->ball_first));
    memcpy(s->ball_members, ball_members, sizeof(s->ball_members));
    memcpy(s->ball_vx, ball_vx, sizeof(s->ball_vx));
    memcpy(s->ball_vy, ball_vy, sizeof(s->ball_vy));
    memcpy(s->ball_rotation, ball_rotation, sizeof(s->ball_rotation));
    memcpy(s->ball_angle, ball_angle, sizeof(s->ball_angle));
    s->numballs = numballs;
    s->last_index = last_index;
    s->paused = paused;
    s->legacy = legacyEnable;
    s->gravity_mode = gravityMode;
    s->air_mode = airMode;
    s->msrotation = msrotation;
    s->aheat = aheat_enable;
    s->water = waterEEnabled;
    s->decorations = decorations_shown;
    s->hud = hud_enable;
    s->active_menu = active_menu;
    s->mod_version = loaded_mod_version;
    memcpy(s->life, life_map, sizeof(s->life));

    // The decode starts with no figures, spawn flags or balls, so what it registers belongs to the
    // stamp alone.
    memset(&stkm_figure, 0, sizeof(stkm_figure));
    memset(&stk2_figure, 0, sizeof(stk2_figure));
    memset(figh_figures, 0, sizeof(figh_figures));
    figh_count = 0;
    spwn_present = spwn2_present = 0;
    memset(ball_first, 0, sizeof(ball_first));
    memset(ball_members, 0, sizeof(ball_members));
    memset(ball_rotation, 0, sizeof(ball_rotation));
    numballs = 0;
}

// The settings go back before the encode, which writes the live ones.
static void transform_restore_settings(void)
{
    const transform_live *s = &transform_saved;
    numballs = s->numballs;
    last_index = s->last_index;
    paused = s->paused;
    legacyEnable = s->legacy;
    gravityMode = s->gravity_mode;
    airMode = s->air_mode;
    msrotation = s->msrotation;
    aheat_enable = s->aheat;
    waterEEnabled = s->water;
    decorations_shown = s->decorations;
    hud_enable = s->hud;
    active_menu = s->active_menu;
    loaded_mod_version = s->mod_version;
    memcpy(life_map, s->life, sizeof(life_map));
}

// Takes back what transform_restore_settings leaves. Called before the encode, it would pair the
// stamp's particles with the live simulation's ball data.
static void transform_restore_tables(void)
{
    const transform_live *s = &transform_saved;
    stkm_figure = s->stkm;
    stk2_figure = s->stk2;
    memcpy(figh_figures, s->figh, sizeof(s->figh));
    figh_count = s->figh_count;
    spwn_present = s->spwn;
    spwn2_present = s->spwn2;
    memcpy(ball_first, s->ball_first, sizeof(s->ball_first));
    memcpy(ball_members, s->ball_members, sizeof(s->ball_members));
    memcpy(ball_vx, s->ball_vx, sizeof(s->ball_vx));
    memcpy(ball_vy, s->ball_vy, sizeof(s->ball_vy));
    memcpy(ball_rotation, s->ball_rotation, sizeof(s->ball_rotation));
    memcpy(ball_angle, s->ball_angle, sizeof(s->ball_angle));
}

// Halves go up on both sides of zero: 2.5 gives 3 and -0.5 gives 0. The floor matters below zero,
// where -0.6 gives -1 and fails the box test; a bare cast would give 0 and keep the point.
static int transform_round(float v)
{
    return (int)floorf(v + 0.5f);
}

static vec2 transform_point(mat2 m, vec2 t, float x, float y)
{
    return util_add_vec2(util_mul_mat2_vec2(m, util_make_vec2(x, y)), t);
}

// Step 3: the transformed bounding box's size and the translation that
// brings it to the origin.
static void transform_bounds(mat2 m, vec2 t, int w, int h, int *out_w, int *out_h, vec2 *out_t)
{
    // The corners are the outermost pixels, hence w - 1 and h - 1. For an 8 by 4 area and a matrix
    // taking (x, y) to (-y, x), x runs from -3 to 0 and y from 0 to 7, which gives a box of 4 by 8
    // and a shift of +3 in x.
    const float cx[4] = {0, (float)(w - 1), 0, (float)(w - 1)};
    const float cy[4] = {0, 0, (float)(h - 1), (float)(h - 1)};
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (int k = 0; k < 4; k++) {
        vec2 p = util_mul_mat2_vec2(m, util_make_vec2(cx[k], cy[k]));
        if (k == 0 || p.x < x0) x0 = p.x;
        if (k == 0 || p.x > x1) x1 = p.x;
        if (k == 0 || p.y < y0) y0 = p.y;
        if (k == 0 || p.y > y1) y1 = p.y;
    }
    // The box is measured without t, which then stays in the shift. A nudge therefore moves the
    // contents inside a box of unchanged size, and what crosses its edge is dropped by the later
    // steps.
    float mx = floorf(x0 + 0.5f), my = floorf(y0 + 0.5f);
    *out_t = util_make_vec2(t.x - mx, t.y - my);
    // Both ends belong to the box, hence the 1: 0 + 1 - (-3) = 4. Clamping to the grid cuts a
    // larger box at its right and bottom.
    int nw = (int)(floorf(x1 + 0.5f) + 1 - mx), nh = (int)(floorf(y1 + 0.5f) + 1 - my);
    *out_w = nw > grid_width ? grid_width : nw;
    *out_h = nh > grid_height ? grid_height : nh;
}

// Steps 4 and 5: signs and particles outside the new box are dropped.
static void transform_signs_and_parts(transform_scratch *s, mat2 m, vec2 t, int w, int h)
{
    for (int k = 0; k < max_signs; k++) {
        sign *g = &s->signs[k];
        if (!g->text[0])
            continue;
        vec2 p = transform_point(m, t, (float)g->x, (float)g->y);
        int x = transform_round(p.x), y = transform_round(p.y);
        if (x < 0 || x >= w || y < 0 || y >= h) {
            // An empty text marks an unused sign, so clearing the first character is enough to
            // drop it.
            g->text[0] = 0;
            continue;
        }
        g->x = x;
        g->y = y;
    }
    for (int i = 0; i < max_parts; i++) {
        particle *q = &s->parts[i];
        if (!q->type)
            continue;
        vec2 p = transform_point(m, t, q->x, q->y);
        int x = transform_round(p.x), y = transform_round(p.y);
        if (x < 0 || x >= w || y < 0 || y >= h) {
            save_remove_particle(q);
            continue;
        }
        q->x = (float)x;
        q->y = (float)y;
        // Velocity is a direction, so it gets the matrix without the shift; a pure nudge leaves it
        // unchanged.
        vec2 v = util_mul_mat2_vec2(m, util_make_vec2(q->vx, q->vy));
        q->vx = v.x;
        q->vy = v.y;
    }
}

// Step 6. A cell centre that lands left of or above the box is skipped
// before truncation: truncating toward zero would fold it onto cell 0 and
// overwrite that cell's pressure.
static void transform_cells_map(transform_scratch *s, mat2 m, vec2 t, int w, int h)
{
    const transform_cells *a = &s->source;
    transform_cells *b = &s->dest;
    for (int cy = 0; cy < cell_rows; cy++) {
        for (int cx = 0; cx < cell_cols; cx++) {
            vec2 p = transform_point(m, t, cell_size * cx + 1.6f, cell_size * cy + 1.6f);
            if (p.x < 0 || p.y < 0)
                continue;
            // A landing point of (10.4, 3.2) goes to cell (2, 0).
            int nx = (int)(p.x * 0.25f), ny = (int)(p.y * 0.25f);
            if (nx >= w / cell_size || ny >= h / cell_size)
                continue;
            // Several source cells can land on one target. An empty cell then does not erase a
            // wall already put there, while air velocity and pressure take the values written
            // last.
            if (a->walls[cy][cx])
                b->walls[ny][nx] = a->walls[cy][cx];
            // A fan's direction has to turn with its wall, or it would blow the old way in the
            // turned stamp.
            if (a->walls[cy][cx] == WL_FAN) {
                vec2 f = util_mul_mat2_vec2(m, util_make_vec2(a->fan_x[cy][cx], a->fan_y[cy][cx]));
                b->fan_x[ny][nx] = f.x;
                b->fan_y[ny][nx] = f.y;
            }
            vec2 v = util_mul_mat2_vec2(m, util_make_vec2(a->vx[cy][cx], a->vy[cy][cx]));
            b->vx[ny][nx] = v.x;
            b->vy[ny][nx] = v.y;
            b->pressure[ny][nx] = a->pressure[cy][cx];
        }
    }
}

// The frames buffers hang off the particles, so they go before the block that holds their
// pointers.
static void transform_free_scratch(transform_scratch *s)
{
    for (int i = 0; i < max_parts; i++)
        sim_free_frames(s->parts[i].frames);
    free(s);
}

// Steps 3 to 7 on a decoded scratch state.
static uint8_t *transform_encode(transform_scratch *s, save_transform_args *args, int w, int h)
{
    int nw, nh;
    vec2 t;
    transform_bounds(args->matrix, args->translate, w, h, &nw, &nh, &t);
    transform_signs_and_parts(s, args->matrix, t, nw, nh);
    transform_cells_map(s, args->matrix, t, nw, nh);
    // Must stay above the early returns below: after this function the caller puts only the tables
    // back, whatever the result.
    transform_restore_settings();
    if (save_mode <= 2)
        return NULL;
    if (save_check_compatible_parts(s->parts, save_mode % 3, 0, 0, nw, nh, 1))
        return NULL;
    save_version = save_mode % 3 == 1 ? 80 : 83;
    transform_cells *d = &s->dest;
    int with_pressure = (input_state.modifiers & 0x80) != 0;
    return save_encode_bson(args->length, 0, 0, nw, nh, d->walls, d->vx, d->vy, d->pressure,
                            d->fan_x, d->fan_y, s->signs, s->parts, with_pressure);
}

uint8_t *save_transform(save_transform_args args)
{
    const uint8_t *data = args.data;
    int length = args.length ? *args.length : 0;
    // A NULL length pointer counts as length 0 and ends here too. Longer data surely has the bytes
    // 6 and 7 read further down.
    if (!data || length <= 15)
        return (uint8_t *)data;
    stack_check_request = 1;
    ppip_changed = 1;
    int bson = memcmp(data, "OGS", 3) == 0 || memcmp(data, "OGM", 3) == 0;
    if (!bson && memcmp(data, "GSv", 3) != 0 && memcmp(data, "fuC", 3) != 0)
        return (uint8_t *)data;
    transform_scratch *s = (transform_scratch *)calloc(1, sizeof(transform_scratch));
    // Nothing has been swapped yet, so this return needs no restore.
    if (!s)
        return (uint8_t *)data;
    transform_swap_out();
    transform_cells *c = &s->source;
    // Loading at 0, 0 puts the area's corner at the origin, which transform_bounds takes as given.
    int r = save_load(data, length, load_paste, 0, 0, c->walls, c->vx, c->vy, c->pressure, c->fan_x,
                      c->fan_y, s->signs, s->parts, s->pmap);
    uint8_t *result = (uint8_t *)data;
    if (r == load_ok) {
        // Both formats carry the area in cells at bytes 6 and 7.
        int saved_length = *args.length;
        // The encoder is handed the caller's own length to write to. When NULL comes back the old
        // value is put back, so it still fits the data the caller holds.
        result = transform_encode(s, &args, data[6] * cell_size, data[7] * cell_size);
        if (!result)
            *args.length = saved_length;
    } else {
        // Without an encode nothing else has put the settings back, and a failed decode may
        // already have changed some.
        transform_restore_settings();
    }
    transform_restore_tables();
    transform_free_scratch(s);
    return result;
}
