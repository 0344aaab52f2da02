// The HUD: layouts, the three texts and their boxes.
//
// Every item is formatted into the scratch text and appended to its box's
// text; both steps cut at the buffer's end. Ids read from particles (the
// PINV link, ctypes, PIPE contents) are range-checked before they index a
// table.
#include "render/hud/hud.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "app/app_state.h"
#include "app/selection.h"
#include "base/util.h"
#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/hud/play_stats.h"
#include "render/primitives.h"
#include "render/render_state.h"
#include "sim/element_table.h"
#include "sim/gravity/gravity.h"
#include "sim/life.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"
#include "ui/bottom_bar.h"
#include "ui/item_descriptions.h"
#include "ui/ui_state.h"

// Builds the HUD's texts from the simulation state and draws them with their boxes over the frame
// buffer. hud_select_layout copies one of four stored layouts into hud_layout, whose slots then
// decide which items the two builders add and with how many decimals. hud_build_top_line fills the
// top text, hud_build_cursor_info the particle and coordinate texts, and hud_draw measures and
// draws whatever they left. A layout must therefore be selected before building, and the texts
// built before drawing.
int hud_layout[hud_slots];
int hud_normal[hud_slots], hud_debug[hud_slots];
int hud_modnormal[hud_slots], hud_moddebug[hud_slots];
// 1 picks the modnormal/moddebug pair, any other value the normal/debug pair.
int hud_style = 1;
char hud_top_text[hud_top_size];
char hud_particle_text[hud_particle_size];
char hud_coords_text[hud_coords_size];
// Ctype of the photon under the cursor, handed from append_particle_items to hud_draw; 0 draws no
// bar.
int hud_wavelength;
// Overwritten by every append, so no argument of append may point into it.
static char hud_scratch_text[hud_scratch_size];

// Slots of the layout.
enum {
    // A slot's position is also its row in hud_defaults and its index in every layout, so a slot
    // inserted in the middle shifts all later ones.
    slot_vers = 0, slot_bld, slot_fps, slot_fps_dec, slot_part, slot_gen, slot_grav, slot_air,
    slot_xtra, slot_grid, slot_name, slot_ctyp, slot_ctp2, slot_molt, slot_pipe, slot_celc,
    slot_farh, slot_kelv, slot_temp_dec, slot_life, slot_tmp, slot_tmp2, slot_cord,
    slot_cord_dec, slot_vel, slot_vel_dec, slot_pres, slot_pres_dec, slot_indx, slot_mcrd,
    slot_grav_cell, slot_grav_dec, slot_pres_cell, slot_pres_cell_dec, slot_amb, slot_amb_dec,
    slot_day, slot_time, slot_year, slot_played, slot_total, slot_afps, slot_afps_dec,
    slot_vel_cell, slot_vel_cell_dec, slot_phot, slot_deco, slot_flag, slot_wall, slot_life_name,
};

enum { name_part_max = 50, version_major = 83, version_minor = 0, version_build = 192 };

// Built-in layouts: normal, debug, modnormal, moddebug for each slot.
static const int hud_defaults[hud_slots][4] = {
    {0, 0, 1, 1}, {0, 1, 0, 1}, {1, 1, 1, 1}, {0, 0, 0, 2}, {0, 1, 0, 1}, // 0 VERS .. 4 PART
    {0, 0, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}, {1, 1, 1, 1}, {1, 1, 0, 0}, // 5 GEN .. 9 GRID
    {1, 1, 1, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}, {1, 1, 0, 0}, {1, 1, 0, 0}, // 10 NAME .. 14 PIPE
    {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {2, 2, 2, 4}, {0, 1, 0, 1}, // 15 CELC .. 19 LIFE
    {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {2, 2, 2, 4}, {0, 0, 0, 0}, // 20 TMP .. 24 VEL
    {2, 2, 2, 4}, {1, 1, 1, 1}, {2, 2, 2, 4}, {0, 1, 0, 1}, {0, 1, 0, 1}, // 25 VEL# .. 29 MCRD
    {0, 1, 0, 1}, {2, 2, 2, 4}, {0, 0, 0, 0}, {2, 2, 2, 4}, {0, 0, 0, 0}, // 30 GRAV .. 34 AMB
    {2, 2, 2, 4}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, // 35 AMB# .. 39 TIME
    {0, 0, 0, 0}, {0, 0, 0, 0}, {2, 2, 2, 4}, {0, 0, 0, 0}, {2, 2, 2, 4}, // 40 TTME .. 44 VEL#
    {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 1}, {0, 0, 1, 1}, // 45 PHOT .. 49 LIFE
};

// Only the four stored layouts change; hud_layout keeps its old values until hud_select_layout
// runs again.
void hud_reset_layouts(void)
{
    for (int s = 0; s < hud_slots; s++) {
        hud_normal[s] = hud_defaults[s][0];
        hud_debug[s] = hud_defaults[s][1];
        hud_modnormal[s] = hud_defaults[s][2];
        hud_moddebug[s] = hud_defaults[s][3];
    }
}

// The returned array is the working copy: changes made to it do not reach the stored layouts and
// are lost at the next call.
int *hud_select_layout(void)
{
    const int *from = hud_style == 1 ? (debug_mode ? hud_moddebug : hud_modnormal)
                                     : (debug_mode ? hud_debug : hud_normal);
    memcpy(hud_layout, from, sizeof(hud_layout));
    return hud_layout;
}

static int on(int slot)
{
    return hud_layout[slot] != 0;
}

// Decimal slots hold a digit count rather than a switch. It is clamped to 0..hud_max_decimals
// because a negative precision would make printf fall back to six digits.
static int decimals(int slot)
{
    int d = hud_layout[slot];
    return d < 0 ? 0 : d > hud_max_decimals ? hud_max_decimals : d;
}

// Formats into the scratch text and appends it to buf.
__attribute__((format(printf, 3, 4))) static void append(char *buf, size_t size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(hud_scratch_text, sizeof(hud_scratch_text), format, args);
    va_end(args);
    util_append_text(buf, size, hud_scratch_text);
}

// Cuts one whole match of tail at most; a shorter or different ending leaves the text alone, so an
// empty text is fine.
static void remove_trailing(char *text, const char *tail)
{
    size_t n = strlen(text), k = strlen(tail);
    if (n >= k && strcmp(text + n - k, tail) == 0)
        text[n - k] = 0;
}

// A date whose parts all stay hidden (slots of 2 show a date only when it
// is not today's) adds nothing, not an empty ", " item.
static void append_date(char *line, size_t size)
{
    char now[32];
    // The formatter takes the time as decimal text, not as a number.
    snprintf(now, sizeof(now), "%i", (int)time(NULL));
    char *date = NULL;
    // The string handed back through date is owned here and freed below; if it stays NULL, free
    // does nothing.
    ui_format_date_time(now, &date, hud_layout[slot_day], hud_layout[slot_year],
                        hud_layout[slot_time]);
    if (date && date[0]) {
        size_t n = strlen(line);
        if (n > 0) {
            // The last byte is the blank ending the version item, so "Version 83.0 " becomes
            // "Version 83.0, " before the date follows.
            line[n - 1] = ',';
            util_append_text(line, size, " ");
        }
        append(line, size, "%s, ", date);
    }
    free(date);
}

// Each item brings its own trailing blank, so any set of slots joins up without separator logic,
// and the last blank is removed at the end.
void hud_build_top_line(float fps)
{
    char *t = hud_top_text;
    const size_t n = sizeof(hud_top_text);
    t[0] = 0;
    if (on(slot_vers) && on(slot_bld))
        append(t, n, "Version %d.%d (%d) ", version_major, version_minor, version_build);
    else if (on(slot_vers))
        append(t, n, "Version %d.%d ", version_major, version_minor);
    else if (on(slot_bld))
        append(t, n, "Build %d ", version_build);
    if (on(slot_day) || on(slot_time) || on(slot_year))
        append_date(t, n);
    if (on(slot_fps))
        append(t, n, "FPS:%0.*f ", decimals(slot_fps_dec), fps);
    if (on(slot_part))
        append(t, n, "Parts:%d ", part_count);
    if (on(slot_gen))
        append(t, n, "Generation:%d ", life_generation);
    if (on(slot_grav))
        append(t, n, "Gravity:%d ", gravityMode);
    if (on(slot_air))
        append(t, n, "Air:%d ", airMode);
    if (on(slot_played)) {
        // Both duration items read stats_duration_text, so each must be appended before the next
        // one is formatted.
        stats_format_duration_static(stats_session_time(), 2);
        append(t, n, "Time Played: %s ", stats_duration_text);
    }
    if (on(slot_total)) {
        stats_format_duration_static(stats_total_time(), 1);
        append(t, n, "Total Time Played: %s ", stats_duration_text);
    }
    // Without the play_frames test the average would divide by zero before the first counted
    // frame.
    if (on(slot_afps) && play_frames)
        append(t, n, "Average FPS: %0.*f ", decimals(slot_afps_dec), play_fps_sum / play_frames);
    if (on(slot_xtra)) {
        if (replace_mode)
            append(t, n, "[REPLACE MODE] ");
        if (input_state.modifiers & mod_caps)
            append(t, n, "[CAPS LOCK] ");
        // Exactly 8 is left out: that bit alone only makes render_scene draw the find overlay.
        if (find_mode != 0 && find_mode != 8)
            append(t, n, "[FIND] ");
    }
    if (on(slot_grid) && grid_size)
        append(t, n, "[GRID: %d] ", grid_size);
    remove_trailing(t, " ");
}

// Taking the id as unsigned turns a negative ctype into a huge number, so one comparison rejects
// both ends. Unknown ids and missing names give an empty string, never NULL.
static const char *element_name(unsigned id)
{
    return id < (unsigned)element_count && element_table[id].name ? element_table[id].name : "";
}

// Needs a point inside the grid. NULL means no name to show: no wall, the slot switched off, or a
// code outside the wall table.
static const char *wall_name_at(int x, int y)
{
    int code = wall_map[y / cell_size][x / cell_size];
    if (!code || !on(slot_wall) || code < wall_first || code > wall_last)
        return NULL;
    return wall_table[code - wall_first].name;
}

// The map word of what the renderer showed at the pixel, 0 for nothing.
static int32_t particle_word_at(int x, int y)
{
    // Energy particles come first, so a photon passing over a solid is the one reported.
    int32_t w = energy_map[y][x];
    if (!w)
        w = particle_map[y][x];
    // PINV keeps the map word of another particle in tmp2. That one is reported instead, but only
    // if its index and element are valid; otherwise the PINV itself stays.
    if (w && map_elem(w) == EL_PINV) {
        int32_t under = parts[map_index(w) % max_parts].tmp2;
        if (under && map_index(under) < max_parts && elem_valid(map_elem(under)))
            w = under;
    }
    // The caller indexes parts and the element table with this word, so one with a bad index or
    // element counts as nothing.
    if (w && (map_index(w) >= max_parts || !elem_valid(map_elem(w))))
        return 0;
    return w;
}

// Writes the name item, which the other items follow. The first matching branch wins, so the
// special forms for LIFE, molten LAVA and PIPE must stand before the general "name (ctype)" form.
static void build_name_part(char *out, size_t size, const particle *p, int x, int y)
{
    int t = p->type & 0xFF;
    unsigned c = (unsigned)p->ctype;
    int is_pipe = t == EL_PIPE || t == EL_PPIP;
    // Pipes carry the element they hold in the low byte of tmp.
    unsigned pipe_content = (unsigned)(p->tmp & 0xFF);
    out[0] = 0;
    if (!on(slot_name)) {
        const char *wall = wall_name_at(x, y);
        if (!on(slot_ctyp)) {
            if (wall)
                snprintf(out, size, "%s, ", wall);
        } else if (c >= 1 && c <= 180) {
            snprintf(out, size, "Ctype: %s ", element_name(c));
        } else if (on(slot_ctp2)) {
            snprintf(out, size, "Ctype: %d ", p->ctype);
        }
    } else if (t == EL_LIFE && c <= 23) {
        // The c <= 23 test above keeps this index inside life_rule_names.
        if (on(slot_life_name) || !on(slot_ctyp))
            snprintf(out, size, "%s, ", life_rule_names[c]);
        else
            snprintf(out, size, "%s (%s), ", "LIFE", life_rule_names[c]);
    } else if (on(slot_molt) && t == EL_LAVA && c >= 1 && c <= 180) {
        snprintf(out, size, "Molten %s, ", element_name(c));
    } else if (!on(slot_ctyp)) {
        snprintf(out, size, "%s, ", element_name(t));
    } else if (on(slot_pipe) && is_pipe && pipe_content >= 1 && pipe_content <= 180) {
        snprintf(out, size, "PIPE (%s), ", element_name(pipe_content));
    } else {
        // With the raw-ctype slot on, a pipe shows its content in place of its ctype.
        unsigned v = is_pipe && on(slot_ctp2) ? pipe_content : c;
        if (!on(slot_ctp2)) {
            // Without that slot, numbers that are no element, and a photon's wavelength bits, are
            // shown as element 0. With it, a ctype of 500 prints as "(500)".
            if (v > 180 || t == EL_PHOT)
                v = 0;
            snprintf(out, size, "%s (%s), ", element_name(t), element_name(v));
        } else if (v > 180) {
            snprintf(out, size, "%s (%d), ", element_name(t), (int)v);
        } else {
            snprintf(out, size, "%s (%s), ", element_name(t), element_name(v));
        }
    }
    // Keeps long names from crowding out the items appended next. The length test also proves that
    // byte 50 lies inside the buffer.
    if (strlen(out) > name_part_max)
        out[name_part_max] = 0;
}

static void append_particle_items(char *t, size_t n, const particle *p)
{
    // One digit count serves all three scales; 300 K at two decimals reads 26.85 C and 80.33 F.
    int d = decimals(slot_temp_dec);
    if (on(slot_celc))
        append(t, n, "Temp: %0.*f C, ", d, p->temp - 273.15f);
    if (on(slot_farh))
        append(t, n, "Temp: %0.*f F, ", d, (p->temp - 273.15f) * 1.8f + 32.0f);
    if (on(slot_kelv))
        append(t, n, "Temp: %0.*f K, ", d, p->temp);
    if (on(slot_life))
        append(t, n, "Life: %d, ", p->life);
    if (on(slot_tmp))
        append(t, n, "Tmp: %d, ", p->tmp);
    if (on(slot_tmp2))
        append(t, n, "Tmp2: %d, ", p->tmp2);
    if (on(slot_deco))
        append(t, n, "Dcolor: 0x%.8X, ", p->dcolour);
    if (on(slot_flag))
        append(t, n, "Flags: 0x%.8X, ", p->flags);
    if (on(slot_cord))
        append(t, n, "X: %0.*f, Y: %0.*f, ", decimals(slot_cord_dec), p->x, decimals(slot_cord_dec),
               p->y);
    if (on(slot_vel))
        append(t, n, "Vx: %0.*f, Vy: %0.*f, ", decimals(slot_vel_dec), p->vx, decimals(slot_vel_dec),
               p->vy);
    // The wavelength is drawn as a bar, not text, so it is only noted here for hud_draw.
    if ((p->type & 0xFF) == EL_PHOT && on(slot_phot))
        hud_wavelength = p->ctype;
}

// Expects an emptied text and a point inside the grid, since x and y index the cell maps
// unchecked. found_index is -1 when no particle was found.
static void build_coords(int x, int y, int found_index)
{
    char *t = hud_coords_text;
    const size_t n = sizeof(hud_coords_text);
    int cx = x / cell_size, cy = y / cell_size, cell = cy * cell_cols + cx;
    if (on(slot_indx) && found_index >= 0) {
        // The comma is wanted only when coordinates or gravity values may follow the index.
        if (on(slot_mcrd) || (on(slot_grav_cell) && gravityEnable))
            append(t, n, "#%d, ", found_index);
        else
            append(t, n, "#%d ", found_index);
    }
    if (on(slot_mcrd))
        append(t, n, "X:%d Y:%d ", x, y);
    if (on(slot_grav_cell) && gravityEnable && grav_x_map && grav_y_map)
        append(t, n, "GX: %0.*f GY: %0.*f ", decimals(slot_grav_dec), grav_x_map[cell],
               decimals(slot_grav_dec), grav_y_map[cell]);
    if (on(slot_amb) && aheat_enable)
        append(t, n, "A.Heat: %0.*f K ", decimals(slot_amb_dec), aheat_map[cy][cx]);
    if (on(slot_pres_cell))
        append(t, n, on(slot_vel_cell) ? "Pressure: %0.*f " : "Pressure: %0.*f",
               decimals(slot_pres_cell_dec), pressure_map[cy][cx]);
    if (on(slot_vel_cell))
        append(t, n, "VX: %0.*f VY: %0.*f", decimals(slot_vel_cell_dec), velocity_x_map[cy][cx],
               decimals(slot_vel_cell_dec), velocity_y_map[cy][cx]);
    remove_trailing(t, " ");
}

// Rewrites both cursor texts from scratch, so nothing of the last position remains.
void hud_build_cursor_info(int x, int y)
{
    char *t = hud_particle_text;
    const size_t n = sizeof(hud_particle_text);
    t[0] = 0;
    hud_coords_text[0] = 0;
    // Outside the grid there is no cell or particle to read, so this returns before any map is
    // indexed.
    if (!sim_in_grid(x, y)) {
        if (on(slot_name))
            util_append_text(t, n, "Empty");
        if (on(slot_mcrd))
            snprintf(hud_coords_text, sizeof(hud_coords_text), "X:%d Y:%d", x, y);
        return;
    }
    int32_t w = particle_word_at(x, y);
    int found = -1;
    if (!w) {
        const char *wall = wall_name_at(x, y);
        if (wall)
            append(t, n, "%s, ", wall);
        else if (on(slot_name))
            util_append_text(t, n, "Empty, ");
    } else {
        found = map_index(w);
        const particle *p = &parts[found];
        build_name_part(t, n, p, x, y);
        append_particle_items(t, n, p);
    }
    if (on(slot_pres))
        append(t, n, "Pressure: %0.*f, ", decimals(slot_pres_dec),
               pressure_map[y / cell_size][x / cell_size]);
    // Every item above ends in ", ", and only the last separator has to go.
    remove_trailing(t, ", ");
    build_coords(x, y, found);
}

// v & (v - 1) clears the lowest set bit, so the loop runs once per set bit.
static int popcount(uint32_t v)
{
    int n = 0;
    for (; v; v &= v - 1)
        n++;
    return n;
}

// Draws a grey strip 30 pixels wide, then colours one column for each set bit among the low 30 of
// word.
void gfx_draw_wavelength_bar(uint32_t *buf, int x, int y, int h, int word)
{
    for (int j = 0; j < h; j++)
        for (int i = 0; i < 30; i++)
            gfx_draw_pixel(buf, x + i, y + j, 0x40, 0x40, 0x40, 255);
    for (int i = 0; i < 30; i++) {
        if (!((uint32_t)word >> i & 1))
            continue;
        // A window of up to five bits centred on bit i; the right shift cuts it off below bit 0,
        // so i = 0 gives 7.
        uint32_t c = i < 3 ? 31u >> (2 - i) : 31u << (i - 2);
        // The three bit ranges overlap, which blends neighbouring colours. Bit 20 has window bits
        // 18..22, so r = 5, g = 4, b = 0, s = 62 and the colour is 255, 248, 0.
        int r = popcount(c & 0x3FFC0000u), g = popcount(c & 0x3FFE00u), b = popcount(c & 0xFFFu);
        int s = 624 / (r + g + b + 1);
        int cr = r * s > 255 ? 255 : r * s, cg = g * s > 255 ? 255 : g * s,
            cb = b * s > 255 ? 255 : b * s;
        // Columns are mirrored: bit 0 lies at the right end, bit 29 at the left.
        for (int j = 0; j < h; j++)
            gfx_draw_pixel(buf, x + 29 - i, y + j, cr, cg, cb, 255);
    }
}

// Draws the coordinate line below the particle text, with w1 and w2 the widths of the particle and
// coordinate texts. rows holds the tops of the side piece, the lower box and the text.
static void draw_coords_box(int w1, int w2, int a, int right, const int rows[3])
{
    if (right) {
        // A coordinate line wider than the particle box gets two pieces: one beside that box,
        // starting higher, and one beneath it. With w1 = 100 and w2 = 150 they start at x 442 and
        // 492, 51 and 108 wide.
        if (w1 < w2) {
            gfx_fill_rect(video_buffer, 592 - w2, rows[0], w2 + 1 - w1, 15, 0, 0, 0, a);
            gfx_fill_rect(video_buffer, 592 - w1, rows[1], w1 + 8, 12, 0, 0, 0, a);
        } else {
            gfx_fill_rect(video_buffer, 592 - w2, rows[1], w2 + 8, 12, 0, 0, 0, a);
        }
        gfx_draw_text(video_buffer, 596 - w2, rows[2], hud_coords_text, 255, 255, 255,
                      (int)(a * 1.5));
        return;
    }
    // On the left both texts start at x 16, so the extra piece lies to the right. The fixed rows
    // equal rows_zoomed, as hud_draw uses this side only while zooming.
    if (w1 < w2)
        gfx_fill_rect(video_buffer, w1 + 19, 277, w2 - w1, 15, 0, 0, 0, a);
    gfx_fill_rect(video_buffer, 12, 280, (w1 < w2 ? w1 : w2) + 8, 12, 0, 0, 0, a);
    gfx_draw_text(video_buffer, 16, 281, hud_coords_text, 255, 255, 255, (int)(a * 1.5));
}

void hud_draw(int intro_timer)
{
    // Fades the top line in as the intro timer runs out: at 50 or more it is invisible, at 30 the
    // text alpha is 80, at 0 it reaches 200.
    int f = 50 - intro_timer;
    f = f < 0 ? 0 : f > 50 ? 50 : f;
    // An empty text measures -1, so each box is drawn only after its text is tested.
    int w0 = gfx_measure_text(hud_top_text), w1 = gfx_measure_text(hud_particle_text),
        w2 = gfx_measure_text(hud_coords_text);
    if (hud_top_text[0]) {
        gfx_fill_rect(video_buffer, 12, 12, w0 + 8, 15, 0, 0, 0, (int)(f * 2.5));
        gfx_draw_text(video_buffer, 16, 16, hud_top_text, 32, 216, 255, f * 4);
    }
    int zoomed = zoom_state != 0 || zoom_select != 0;
    // While zooming, the texts go to the side away from the zoom source: a source left of x 306
    // puts them on the right.
    int right = !zoomed || zoom_source_x < 306;
    // On the right, the start depends on the width so that the text ends at x 596.
    int x = right ? 596 - w1 : 16;
    int box_y = zoomed ? 266 : 12, text_y = zoomed ? 270 : 16, bar_y = zoomed ? 265 : 11;
    // The box fades as the tip appears: tip_alpha 0 gives 127, 12 gives 7. Zooming ignores the
    // tip.
    int a = zoomed ? 127 : (int)((255 - 20 * tip_alpha) * 0.5);
    static const int rows_plain[3] = {23, 26, 27}, rows_zoomed[3] = {277, 280, 281};
    if (hud_particle_text[0]) {
        gfx_fill_rect(video_buffer, x - 4, box_y, w1 + 8, 15, 0, 0, 0, a);
        gfx_draw_text(video_buffer, x, text_y, hud_particle_text, 255, 255, 255, (int)(a * 1.5));
        if (hud_wavelength)
            gfx_draw_wavelength_bar(video_buffer, x - 4, bar_y, 2, hud_wavelength);
    }
    if (debug_mode && hud_coords_text[0])
        draw_coords_box(w1, w2, a, right, zoomed ? rows_zoomed : rows_plain);
    // Cleared after each draw, so the bar vanishes unless the next build finds a photon again.
    hud_wavelength = 0;
}
