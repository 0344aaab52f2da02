// The bottom bar, the quick options and the tab column.
//
// The bar only draws; the frame loop acts on its buttons. The side column
// acts on its own clicks. Lit parts are white when their condition holds,
// grey otherwise.
#include "ui/bottom_bar.h"

#include <stdio.h>
#include <stdlib.h>

#include "app/app_state.h"
#include "app/frame_loop.h"
#include "online/current_save.h"
#include "online/session.h"
#include "render/font.h"
#include "render/frame_passes.h"
#include "render/primitives.h"
#include "render/render_state.h"
#include "save/save_decoder.h"
#include "save/tab_files.h"
#include "sim/gravity/gravity.h"
#include "sim/sim_state.h"
#include "ui/menu_items.h"
#include "ui/ui_state.h"

// Draws the bar from the session, the current save and the pause state, and draws the column at
// the right edge, where clicks take effect at once. ui_draw_quick_options runs the column for a
// frame: it draws the tool-tip left by the frame before, works out whether the button was freshly
// pressed, and hands over to either the quick options or the tabs. Both report the hovered row
// through hover_tip, so tip_alpha, tip_text and tip_y carry the tool-tip from one frame to the
// next. Switching or adding a tab first writes the current one to its file.
int current_tab = 1;
// Tabs count from 1, because row 0 of the column is the switch that shows or hides it.
int tab_count = 1;
int show_tabs;
// Strength of the tool-tip, 0 to tip_alpha_max after each frame. A hovered row adds 2 and drawing
// takes 1, so it gains 1 per frame under the mouse and loses 1 per frame after that.
int tip_alpha;
// Kept after the mouse has left the row, so the text can fade out. It is not owned: the strings
// set here are literals.
const char *tip_text;
int tip_y;

enum {
    grey = 128,
    // At full strength the text gets alpha 20 * 12 = 240 and its outline 15 * 12 = 180, both
    // within a byte.
    tip_alpha_max = 12,
    column_rows = 25,  // rows above the section buttons, less the sections shown
    max_tabs = 9,      // the tab files the shutdown removes
};

// Columns: letter, tool-tip, kind (1: on/off toggle of the int), the int.
// "Newtonian gravity" starts and stops the worker instead of writing its flag.
static const quick_option quick_options[] = {
    {"T", "Show tabs", 1, &show_tabs},
    {"P", "Sand effect", 1, &sand_effect},
    {"G", "Draw gravity grid", 1, &drawgrav_enable},
    {"D", "Show decorations", 1, &decorations_shown},
    {"N", "Newtonian gravity", 1, &gravityEnable},
    {"A", "Ambient heat", 1, &aheat_enable},
    {"C", "Show Console", 1, &console_open},
    {NULL, NULL, 0, NULL},
};

// Glyph codes above 127 are passed as a one-character string. A code of 0 would make that string
// empty.
static void draw_glyph(uint32_t *frame, int x, int y, int code, int r, int g, int b, int a)
{
    char text[2] = {(char)code, 0};
    gfx_draw_text(frame, x, y, text, r, g, b, a);
}

static int lit(int condition)
{
    return condition ? 255 : grey;
}

static void draw_open_and_reload(uint32_t *frame, int ctrl)
{
    if (ctrl) {
        // The filled form is one pixel larger on every side than the outlined one: 18 x 16 at 0,
        // 407 against 16 x 14 at 1, 408.
        gfx_fill_rect(frame, 0, 407, 18, 16, 255, 255, 255, 255);
        draw_glyph(frame, 4, 410, 0x81, 0, 0, 0, 255);
    } else {
        draw_glyph(frame, 4, 410, 0x81, 255, 255, 255, 255);
        gfx_draw_rect(frame, 1, 408, 16, 14, 255, 255, 255, 255);
    }
    int c = lit(current_save.last_data != NULL);
    draw_glyph(frame, 23, 410, 0x91, c, c, c, 255);
    gfx_draw_rect(frame, 19, 408, 16, 14, c, c, c, 255);
}

static void draw_save(uint32_t *frame, int ctrl, int online_id)
{
    // With ctrl held the button stands for saving to disk, so it returns before the session or the
    // online save is looked at.
    if (ctrl) {
        gfx_fill_rect(frame, 36, 407, 152, 16, 255, 255, 255, 255);
        draw_glyph(frame, 40, 410, 0x82, 0, 0, 0, 255);
        const char *name = current_save.from_file ? current_save.local_file_name : "[save to disk]";
        gfx_draw_text(frame, 58, 412, name, 0, 0, 0, 255);
        return;
    }
    // Without a sign-in the whole button is grey, even when an online save is open.
    int c = lit(session.signed_in);
    draw_glyph(frame, 40, 410, 0x82, c, c, c, 255);
    // Clipping at 58 + 125 = 183 keeps a long name inside the frame, which ends at 187.
    if (online_id)
        gfx_draw_text_clipped(frame, 58, 412, 125, current_save.name, c, c, c, 255);
    else
        gfx_draw_text(frame, 58, 412, "[untitled simulation]", c, c, c, 255);
    gfx_draw_rect(frame, 37, 408, 150, 14, c, c, c, 255);
    if (online_id && current_save.is_mine)
        gfx_draw_dotted_vline(frame, 55, 409, 12, c, c, c, 255);
}

static void draw_votes_and_tags(uint32_t *frame, int online_id)
{
    // Voting needs both a signed-in user and a save with an id; if either is missing, outlines and
    // tags turn grey and no vote is filled in.
    int on = session.signed_in && online_id;
    int c = lit(on);
    // The fill for the user's own vote goes down first, so that outline and arrow stay visible on
    // top of it.
    if (on && current_save.my_vote == 1)
        gfx_fill_rect(frame, 189, 408, 14, 14, 0, 108, 10, 255);
    if (on && current_save.my_vote == -1)
        gfx_fill_rect(frame, 203, 408, 14, 14, 108, 10, 0, 255);
    gfx_draw_rect(frame, 189, 408, 14, 14, c, c, c, 255);
    gfx_draw_rect(frame, 203, 408, 14, 14, c, c, c, 255);
    // The arrows keep their colours when voting is off and only drop to half alpha.
    draw_glyph(frame, 192, 412, 0xCB, 0, 187, 18, on ? 255 : 128);
    draw_glyph(frame, 205, 410, 0xCA, 187, 40, 0, on ? 255 : 128);

    draw_glyph(frame, 222, 409, 0x83, c, c, c, 255);
    // The tags are shown whether or not the user can vote; only their brightness changes.
    if (current_save.tags[0])
        gfx_draw_text_clipped(frame, 240, 412, 224, current_save.tags, c, c, c, 255);
    else
        gfx_draw_text(frame, 240, 412, "[no tags set]", c, c, c, 255);
    gfx_draw_rect(frame, 219, 408, 249, 14, c, c, c, 255);
}

static void draw_user(uint32_t *frame)
{
    draw_glyph(frame, 507, 411, 0x84, 255, 255, 255, 255);
    if (session.signed_in)
        gfx_draw_text_clipped(frame, 525, 412, 66, session.user_name, 255, 255, 255, 255);
    else
        gfx_draw_text(frame, 525, 412, "[sign in]", 255, 255, 255, 255);
    gfx_draw_rect(frame, 504, 408, 91, 14, 255, 255, 255, 255);
    // Admin is tested first, so a user with both flags gets the admin badge. The badge is built
    // from glyphs laid over each other at one spot, so their order matters.
    if (session.admin) {
        draw_glyph(frame, 584, 410, 0xC9, 232, 127, 35, 255);
        draw_glyph(frame, 584, 410, 0xC7, 255, 255, 255, 255);
        draw_glyph(frame, 584, 410, 0xC8, 255, 255, 255, 255);
    } else if (session.moderator) {
        draw_glyph(frame, 584, 410, 0xC9, 35, 127, 232, 255);
        draw_glyph(frame, 584, 410, 0xC7, 255, 255, 255, 255);
    }
}

void ui_draw_bottom_bar(uint32_t *frame, int ctrl)
{
    // An empty id string means the simulation has no online save.
    int online_id = current_save.id[0] != 0;
    draw_open_and_reload(frame, ctrl);
    draw_save(frame, ctrl, online_id);
    draw_votes_and_tags(frame, online_id);

    draw_glyph(frame, 473, 411, 0xCF, 255, 255, 255, 255);
    gfx_draw_rect(frame, 470, 408, 14, 14, 255, 255, 255, 255);
    draw_glyph(frame, 490, 410, 0x92, 255, 255, 255, 255);
    gfx_draw_rect(frame, 486, 408, 16, 14, 255, 255, 255, 255);
    draw_user(frame);

    gfx_add_glyph(frame, 600, 411, 216, 255, 0, 0, 255);
    gfx_add_glyph(frame, 600, 411, 217, 0, 255, 0, 255);
    gfx_add_glyph(frame, 600, 411, 218, 0, 0, 255, 255);
    gfx_draw_rect(frame, 597, 408, 14, 14, 255, 255, 255, 255);

    if (paused) {
        gfx_fill_rect(frame, 612, 407, 16, 16, 255, 255, 255, 255);
        draw_glyph(frame, 615, 410, 0x90, 0, 0, 0, 255);
    } else {
        draw_glyph(frame, 615, 410, 0x90, 255, 255, 255, 255);
        gfx_draw_rect(frame, 613, 408, 14, 14, 255, 255, 255, 255);
    }
}

// A square of the column: outline, white or black fill, text in the other colour.
static void draw_square(uint32_t *frame, int y, int white, int x, int ty, const char *text)
{
    // Text always takes the opposite of the fill. Its position is passed separately from the
    // square's, since the add sign sits at 616, y - 2 and the letters at 618, y.
    int fill = white ? 255 : 0, ink = white ? 0 : 255;
    gfx_draw_rect(frame, 613, y - 4, 14, 14, 255, 255, 255, 255);
    gfx_fill_rect(frame, 613, y - 4, 14, 14, fill, fill, fill, 255);
    gfx_draw_text(frame, x, ty, text, ink, ink, ink, 255);
}

// Keeps only the pointer, so text must outlive the call by as many frames as the tool-tip needs to
// fade.
static void hover_tip(const char *text, int y)
{
    tip_alpha += 2;
    tip_text = text;
    tip_y = y;
}

static void toggle_option(const quick_option *q)
{
    // The row is recognised by the address of its setting. The early return keeps the plain flip
    // below from writing the flag as well.
    if (q->setting == &gravityEnable) {
        if (gravityEnable)
            grav_stop();
        else
            grav_start();
        return;
    }
    *q->setting = *q->setting == 0 ? 1 : 0;
}

static void draw_quick_options(uint32_t *frame, int fresh, int mx, int my)
{
    for (int k = 0; quick_options[k].letter; k++) {
        const quick_option *q = &quick_options[k];
        // Row k has its text at 16 * k + 5, so row 2 is at 37.
        int y = 16 * k + 5;
        // Drawn before the click is handled, so a toggled option changes its look in the next
        // frame.
        draw_square(frame, y, *q->setting != 0, 618, y, q->letter);
        // Row 2 takes my from 33 to 47 and row 3 starts at 49, so a click never hits two rows; 48
        // belongs to neither.
        int hovered = mx - 613 >= 0 && mx - 613 <= 14 && y - 5 < my && my <= y + 10;
        if (!hovered)
            continue;
        hover_tip(q->tooltip, y);
        if (fresh)
            toggle_option(q);
    }
}

static void switch_tab(int i)
{
    // Must come before the load, which overwrites the running simulation and would lose the
    // current tab's work.
    tab_write(current_tab);
    int size = 0;
    char *data = tab_read(i, &size);
    // If the tab's file gives no data, the running simulation stays as it is and simply goes on as
    // tab i.
    if (data) {
        save_load((const uint8_t *)data, size, load_restore, 0, 0, wall_map, velocity_x_map,
                  velocity_y_map, pressure_map, fan_vx_map, fan_vy_map, signs, parts, particle_map);
        // The buffer from tab_read is owned here and is freed once the load has used it.
        free(data);
    }
    current_tab = i;
}

static void click_tab_row(int i)
{
    if (i == 0) {
        show_tabs = !show_tabs;
    } else if (i == tab_count + 1) {
        // The new tab starts as a copy: the old one is written out, nothing is loaded, and the
        // running simulation continues under the new number. With 3 tabs, row 4 makes both
        // current_tab and tab_count 4.
        tab_write(current_tab);
        current_tab = i;
        tab_count += 1;
    } else if (i != current_tab) {
        switch_tab(i);
    }
}

static void draw_tab_column(uint32_t *frame, int fresh, int mx, int my)
{
    // Held between 1 and menu_section_count, so an odd setting cannot stretch the column over the
    // section buttons.
    int sections = visible_sections < 1 ? 1 : visible_sections > menu_section_count ? menu_section_count
                                                                                   : visible_sections;
    int rows = column_rows - sections;
    // No add row once every tab number the shutdown cleans up is in use.
    int last = tab_count < max_tabs ? tab_count + 1 : tab_count;
    // Stops at whichever comes first, the last tab row or the free space; with many sections shown
    // the lower tabs get no row.
    for (int i = 0; i <= last && i < rows; i++) {
        int y = 16 * i + 5;
        // Twelve bytes hold any 32-bit int with its sign and terminator.
        char number[12];
        snprintf(number, sizeof(number), "%d", i);
        const char *tip = "";
        if (i == 0) {
            draw_square(frame, y, 1, 618, y, "T");
            tip = "Show tabs";
        } else if (i == tab_count + 1) {
            draw_square(frame, y, 0, 616, y - 2, "\x89");
            tip = "Add tab";
        } else {
            draw_square(frame, y, i == current_tab, 618, y, number);
        }
        int hovered = mx - 613 >= 0 && mx - 613 <= 14 && 16 * i < my && my <= 16 * i + 15;
        if (!hovered)
            continue;
        hover_tip(tip, y);
        // A tab added here raises tab_count, but last was fixed before the loop, so its numbered
        // row appears in the next frame.
        if (fresh)
            click_tab_row(i);
    }
}

void ui_draw_quick_options(uint32_t *frame, int mb, int mb_prev, int mx, int my)
{
    if (tip_alpha > 0 && tip_text) {
        // Right-aligned to end at 607, just left of the column, whatever the length of the text.
        gfx_draw_text_outlined(frame, 607 - gfx_measure_text(tip_text), tip_y, tip_text, 255, 255,
                               255, 20 * tip_alpha, 0, 0, 0, 15 * tip_alpha);
        tip_alpha--;
    }
    // Only the frame in which the button goes down counts; otherwise a held button would flip an
    // option every frame.
    int fresh = mb != 0 && mb_prev == 0;
    int ctrl = (input_state.modifiers & mod_ctrl) != 0;
    // Holding ctrl shows the tabs without changing show_tabs. If the sections leave no rows, no
    // tab column is drawn.
    if (!show_tabs && !ctrl)
        draw_quick_options(frame, fresh, mx, my);
    else if (column_rows - visible_sections > 0)
        draw_tab_column(frame, fresh, mx, my);
    if (tip_alpha < 0)
        tip_alpha = 0;
    // Limits the fade-out as well: however long a row was hovered, the tool-tip is gone 12 frames
    // after the mouse leaves.
    if (tip_alpha > tip_alpha_max)
        tip_alpha = tip_alpha_max;
}
