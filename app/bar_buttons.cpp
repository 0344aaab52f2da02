// Bottom-bar buttons, sign links and tool-tips.
#include "app/bar_buttons.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/mouse_input.h"
#include "app/prefs.h"
#include "base/util.h"
#include "online/current_save.h"
#include "online/save_view.h"
#include "online/session.h"
#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/render_state.h"
#include "save/save_decoder.h"
#include "sim/sim_state.h"
#include "ui/display_options.h"
#include "ui/event_pump.h"
#include "ui/local_saves.h"
#include "online/online_dialogs.h"
#include "online/save_server.h"
#include "render/image_resample.h"
#include "save/save_preview.h"
#include "ui/sign_geometry.h"
#include "ui/sim_options.h"
#include "ui/text_input.h"
#include "ui/ui_state.h"

// Runs the bar along the bottom of the screen: the mouse position is turned into a tool-tip code,
// a fade counter moves by one step per update, and a press is passed to the dialog or action under
// it. Tips and presses use parallel chains of x ranges, so a button that moves has to be changed
// in both. Sign links take a separate path: a press is matched against the sign boxes, and the
// link's kind letter picks what opens.
int bar_tip;
int bar_tip_fade;

// The fade limit gives full strength when drawn: 5 x 51 = 255.
enum { bar_top = 404, tip_fade_max = 51 };

// One tool-tip; a nonzero yellow draws it in yellow instead of white.
struct tip_text {
    int code;
    const char *text;
    int yellow;
};

static const tip_text tip_texts[] = {
    {0x100, "Add simulation tags.", 0},
    {0x101, "Add and remove simulation tags.", 0},
    {0x102, "Save the simulation under the current name.", 0},
    {0x103, "Save the simulation under a new name.", 0},
    {0x104, "Sign into the Simulation Server.", 0},
    {0x105, "Sign into the Simulation Server under a new name.", 0},
    {0x106, "Find & open a simulation", 0},
    {0x107, "Pause the simulation", 0},
    {0x108, "Resume the simulation", 0},
    {0x109, "Reload the simulation", 0},
    {0x10a, "Erase all particles and walls", 0},
    {0x10b, "Change display mode", 0},
    {0x10c, "Annuit C\xA5ptis", 0},
    {0x10d, "Click-and-drag to specify a rectangle to copy (right click = cancel).", 1},
    {0x10e, "Simulation options", 0},
    {0x10f, "You're a moderator", 0},
    {0x110, "Like/Dislike this save.", 0},
    {0x111, "You like this.", 0},
    {0x112, "You dislike this.", 0},
    {0x113, "You cannot vote on your own save.", 0},
    {0x114, "Open a simulation from your hard drive.", 0},
    {0x115, "Save the simulation to your hard drive.", 0},
    {0x116,
     "Click-and-drag to specify a rectangle to copy and then cut (right click = cancel).", 1},
};

static const tip_text *find_tip(int code)
{
    for (size_t k = 0; k < sizeof(tip_texts) / sizeof(tip_texts[0]); k++)
        if (tip_texts[k].code == code)
            return &tip_texts[k];
    return NULL;
}

const char *app_bar_tip_text(int code)
{
    const tip_text *t = find_tip(code);
    return t ? t->text : NULL;
}

// Both ends count as inside, so neighbouring ranges must not share a pixel unless the order of the
// tests settles it.
static int in(int x, int lo, int hi)
{
    return x >= lo && x <= hi;
}

static int has_online_id(void)
{
    return current_save.id[0] != 0;
}

static int ctrl_held(void)
{
    return (input_state.modifiers & mod_ctrl) != 0;
}

// The code of the first matching row; 0 none, -1 for the save button
// without Ctrl and without a user, which changes nothing.
static int tip_for(int x)
{
    int signed_in = session.signed_in, online = has_online_id(), ctrl = ctrl_held();
    int mine = current_save.is_mine, vote = current_save.my_vote;
    if ((in(x, 189, 202) || in(x, 204, 217)) && signed_in && online && vote == 0)
        return mine ? 0x113 : 0x110;
    // Once a vote is cast the two buttons act as one range, so the gap at x 203 shows the tip too.
    if (in(x, 189, 217) && signed_in && online && vote != 0)
        return vote == 1 ? 0x111 : 0x112;
    if (in(x, 219, 468) && signed_in && online)
        return mine ? 0x101 : 0x100;
    if (in(x, 470, 484))
        return 0x10e;
    if (in(x, 486, 501))
        return 0x10a;
    // Must come before the signed-in row, which covers the same range and would hide the disk tip
    // from signed-in users.
    if (in(x, 37, 187) && ctrl)
        return 0x115;
    // Only the left part, up to x 55, of the user's own online save keeps the current name; the
    // rest of the range means a new name.
    if (in(x, 37, 187) && signed_in)
        return online && mine && x <= 55 ? 0x102 : 0x103;
    // The highest role wins, admin before moderator before a plain user. x 595 is also in the
    // display button's range below, but this row takes it.
    if (in(x, 504, 595))
        return session.admin ? 0x10c : session.moderator ? 0x10f : signed_in ? 0x105 : 0x104;
    if (in(x, 1, 17))
        return ctrl ? 0x114 : 0x106;
    if (in(x, 613, 628))
        return paused ? 0x108 : 0x107;
    if (in(x, 595, 610))
        return 0x10b;
    if (in(x, 19, 35) && online)
        return 0x109;
    if (in(x, 37, 187))
        return -1;
    return 0;
}

void app_update_bar_tooltips(void)
{
    int code = mouse_y < bar_top ? 0 : tip_for(mouse_x);
    if (code < 0)
        return;
    // The code stays set while the fade runs down, so the old text remains until it is gone.
    // Moving straight to another button swaps the text without restarting the fade.
    if (code > 0) {
        bar_tip = code;
        if (bar_tip_fade < tip_fade_max)
            bar_tip_fade++;
    } else if (bar_tip_fade > 0) {
        bar_tip_fade--;
    }
}

void app_draw_bar_tooltip(void)
{
    if (bar_tip_fade <= 0)
        return;
    const tip_text *t = find_tip(bar_tip);
    if (!t)
        return;
    // The fade is a global, so the limit is applied again here to keep alpha within 255. A fade of
    // 10 gives alpha 50.
    int a = 5 * (bar_tip_fade > tip_fade_max ? tip_fade_max : bar_tip_fade);
    if (t->yellow)
        gfx_draw_text(video_buffer, 16, 360, t->text, 255, 216, 32, a);
    else
        gfx_draw_text(video_buffer, 16, 360, t->text, 255, 255, 255, a);
}

void app_clear_simulation(void)
{
    sim_reset();
    // Chains all the particle slots into the free list, each life holding the index of the next
    // free slot: slot 0 points to 1, slot 1 to 2, and -1 in the last slot ends the chain that
    // free_head starts.
    for (int i = 0; i < max_parts - 1; i++)
        parts[i].life = i + 1;
    parts[max_parts - 1].life = -1;
    free_head = 0;
    legacyEnable = 0;
    current_save_forget();
    gravityMode = 0;
    airMode = 0;
    // The pointer is cleared along with the data because the reload button tests it; a stale one
    // would be handed to the loader.
    free(current_save.last_data);
    current_save.last_data = NULL;
    current_save.last_size = 0;
}

// Waits, polling, until no button is held; a quit ends the wait.
static void wait_for_release(void)
{
    ui_wait_for_release(NULL);
}

// The left part of the user's own save uploads at once, without a dialog. Otherwise the dialog
// must return nonzero first, and the ID is shown only if the save has one after the upload.
static void save_button(int x)
{
    if (has_online_id() && current_save.is_mine && x <= 55) {
        online_upload_save(video_buffer);
    } else if (online_show_upload_dialog(video_buffer)) {
        online_upload_save(video_buffer);
        if (has_online_id())
            ui_show_copy_text_dialog(video_buffer, "Save ID", "Saved successfully!", current_save.id);
    }
    wait_for_release();
}

static void reload_button(int buttons)
{
    // A left press, or a save without an online ID, reloads the bytes kept in memory. Another
    // button on an online save opens its save view instead.
    if ((buttons & mouse_left) || !has_online_id()) {
        save_load(current_save.last_data, current_save.last_size, load_open, 0, 0, wall_map,
                  velocity_x_map, velocity_y_map, pressure_map, fan_vx_map, fan_vy_map, signs,
                  parts, particle_map);
        return;
    }
    online_show_save_view(video_buffer, current_save.id, NULL, 0);
}

void app_handle_bar_buttons(void)
{
    int buttons = mouse_buttons, x = mouse_x;
    if (!buttons || mouse_y < bar_top || stroke_button != 0)
        return;
    // True only in the first frame of a press. Without it a held button would flip the pause state
    // or reopen a dialog in each frame.
    int fresh = mouse_buttons_prev == 0;
    int signed_in = session.signed_in, ctrl = ctrl_held();
    int can_vote = signed_in && has_online_id() && current_save.my_vote == 0 && !current_save.is_mine;
    // A posted vote is recorded locally, which makes can_vote 0 in the next frame, so holding the
    // button does not post it twice.
    if (in(x, 189, 202) && can_vote && online_post_vote(video_buffer, current_save.id, "Up"))
        current_save.my_vote = 1;
    if (in(x, 204, 217) && can_vote && online_post_vote(video_buffer, current_save.id, "Down"))
        current_save.my_vote = -1;
    if (in(x, 219, 468) && signed_in && has_online_id())
        online_show_tags_dialog(video_buffer);
    if (in(x, 470, 484) && fresh)
        ui_show_simulation_options(video_buffer);
    if (in(x, 486, 502) && fresh)
        app_clear_simulation();
    if (in(x, 504, 595)) {
        online_show_login_dialog(video_buffer);
        // The session is read again because the local signed_in was taken before the dialog ran.
        if (session.signed_in) {
            prefs_write(0);
            online_drop_session_check();
        }
    }
    if (in(x, 37, 187) && !ctrl && session.signed_in) {
        save_button(x);
        // The buttons count as up for the rest of the frame.
        buttons = 0;
        mouse_buttons = 0;
        return;
    }
    if (in(x, 1, 17) && !ctrl) {
        online_show_save_browser(video_buffer);
        // Clears the trails and fire of the earlier scene after the browser closes, whether or not
        // a save was opened.
        memset(persistence_buffer, 0, sizeof(persistence_buffer));
        memset(fire_maps, 0, sizeof(fire_maps));
    }
    if (in(x, 37, 187) && ctrl)
        ui_show_save_to_disk_dialog(video_buffer);
    if (in(x, 1, 17) && ctrl)
        ui_show_local_save_browser(video_buffer);
    if (in(x, 19, 35) && fresh && current_save.last_data)
        reload_button(buttons);
    if (in(x, 595, 610) && fresh)
        ui_show_display_options(video_buffer, 611, 406);
    // Relies on paused being exactly 0 or 1.
    if (in(x, 613, 628) && fresh)
        paused = 1 - paused;
}

int app_sign_link_target(const char *text, char *kind, char *out, int size)
{
    // Clicks follow only what is drawn as a link: "{c:|label}" shows as its
    // plain text, so a press on it goes on to the signs below.
    if (ui_get_sign_kind(text) != sign_kind_link)
        return 0;
    // Skips the three characters "{c:". In "{c:123|text}" the bar lies 3 characters after start,
    // so n is 3; without a bar the rest of the text is taken. Longer targets are cut to leave room
    // for the closing zero, so size must be at least 1.
    const char *start = text + 3;
    const char *bar = strchr(start, '|');
    int n = bar ? (int)(bar - start) : (int)strlen(start);
    if (n > size - 1)
        n = size - 1;
    memcpy(out, start, (size_t)n);
    out[n] = 0;
    *kind = text[1];
    return 1;
}

// Kind 'c' opens a save by its ID and 's' searches the save browser; any other letter is treated
// as a discussion thread.
static void open_link(char kind, const char *target)
{
    if (kind == 'c') {
        online_show_save_view(video_buffer, target, NULL, 0);
    } else if (kind == 's') {
        online_browser_set_search(target);
        online_show_save_browser(video_buffer);
    } else {
        char address[640]; // the host and a sign-long id always fit
        snprintf(address, sizeof(address), "http://%s/Discussions/Thread/View.html?Thread=%s",
                 online_server_host, target);
        online_open_url(address);
    }
}

// Signs are tried in index order and the first link whose box holds the point ends the search,
// even when its target is empty. Signs that are no links are passed over, so they do not block a
// link beneath them. Box edges count as hits: bx 10 with bw 20 covers 10 to 30.
void app_follow_sign_links(int x, int y)
{
    for (int i = 0; i < max_signs; i++) {
        char kind, target[sign_text_size];
        if (!signs[i].text[0] || !app_sign_link_target(signs[i].text, &kind, target, sizeof(target)))
            continue;
        int bx, by, bw, bh;
        ui_get_sign_box(i, &bx, &by, &bw, &bh);
        if (x < bx || x > bx + bw || y < by || y > by + bh)
            continue;
        if (target[0])
            open_link(kind, target);
        return;
    }
}
