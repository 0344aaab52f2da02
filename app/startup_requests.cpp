// Start-up requests, pending loads and update finalisation.
//
// Both checks are polled only at phase 0 of a 16-frame cycle, so a slow
// server costs the frame loop one poll per sixteen frames. A reply other
// than status 200 with a body leaves the session as the preferences gave it.
#include "app/startup_requests.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/frame_loop.h"
#include "app/mouse_input.h"
#include "app/prefs.h"
#include "app/startup.h"
#include "online/current_save.h"
#include "online/http_client.h"
#include "online/login_dialog.h"
#include "online/online_dialogs.h"
#include "online/save_server.h"
#include "online/save_view.h"
#include "online/session.h"
#include "online/update.h"
#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/primitives.h"
#include "save/save_decoder.h"
#include "sim/sim_state.h"
#include "ui/deco_editor.h"
#include "ui/dialogs.h"
#include "ui/ui_state.h"

// Both phase counters run from 0 to poll_cycle - 1; this_build is what app_finalise_update
// compares with the build number held in the preferences.
enum { poll_cycle = 16, this_build = 192 };

http_request *version_request;
http_request *session_request;
static int version_poll_phase, session_poll_phase;
// The pulse climbs to 31, restarts at 29 going down, falls to -1 and restarts at 1 going up. With
// 175 - 5 * pulse, the name's alpha swings between 20 and 180.
static int session_pulse, session_pulse_step = 1;
// Text width from the last drawn notice, kept so that the click test covers the same box.
static int notice_width;
// The version the server names. Read and kept; nothing announces it.
static int server_version[4];

// Both checks go through here, so the version check also carries the user id and session key when
// someone is signed in.
static http_request *start_check(const char *path)
{
    char url[online_url_size];
    if (!online_make_server_url(url, sizeof(url), path))
        url[0] = 0; // an unusable host: the request ends at once with 601
    http_request *req = http_start_request(NULL, url, NULL, 0, 0);
    if (session.signed_in)
        http_add_auth_headers(req, session.user_id, NULL, session.session_key);
    return req;
}

void app_start_startup_requests(void)
{
    version_request = start_check("/Update.api?Action=CheckVersion");
    // Without a session check, poll_session_check goes straight to the pending save on its first
    // call.
    session_request = session.signed_in ? start_check("/Login.api?Action=CheckSession") : NULL;
}

// Once the pointer is NULL, no late reply can sign out or change the new session, and a waiting
// save opens at the next poll.
void online_drop_session_check(void)
{
    http_cancel_request(session_request);
    session_request = NULL;
}

static void poll_version_check(void)
{
    if (!version_request)
        return;
    // The phase is tested first, so the request is polled only at phase 0. Finishing it gives up
    // the request, hence the pointer is cleared at once.
    if (version_poll_phase == 0 && http_poll_request(version_request)) {
        int status = 0;
        char *body = http_finish_request(version_request, &status, NULL);
        version_request = NULL;
        if (body && status == 200)
            sscanf(body, "%d.%d.%d.%d", &server_version[0], &server_version[1],
                   &server_version[2], &server_version[3]);
        free(body);
    }
    version_poll_phase = (version_poll_phase + 1) % poll_cycle;
}

// The "open" file replaces the simulation and becomes the save the bar's
// reload button reloads, unless it fails to load.
static void load_pending_file(void)
{
    if (!pending_open_data)
        return;
    sim_reset();
    // These are reset before the load, so that a value save_load sets is not overwritten.
    legacyEnable = 0;
    current_save_forget();
    gravityMode = 0;
    airMode = 0;
    free(current_save.last_data);
    // The buffer changes owner here without a copy. That is why pending_open_data is only set to
    // NULL below and not freed: after a failed load it would already be dangling.
    current_save.last_data = (uint8_t *)pending_open_data;
    current_save.last_size = pending_open_size;
    if (save_load(current_save.last_data, current_save.last_size, load_open, 0, 0, wall_map,
                  velocity_x_map, velocity_y_map, pressure_map, fan_vx_map, fan_vy_map, signs,
                  parts, particle_map) != load_ok) {
        free(current_save.last_data);
        current_save.last_data = NULL;
        current_save.last_size = 0;
    }
    pending_open_data = NULL;
    pending_open_size = 0;
    intro_timer = 0;
}

static void open_pending_save(void)
{
    if (!pending_save_id)
        return;
    char id[16];
    snprintf(id, sizeof(id), "%d", pending_save_id);
    // Cleared before the view opens, so one request opens one view.
    pending_save_id = 0;
    online_show_save_view(video_buffer, id, NULL, 0);
}

// The decimal number at text[at], 0 when the text ends before it.
static int read_count_at(const char *text, size_t at)
{
    // An offset equal to the length is allowed: it points at the terminator, where strtol gives 0.
    if (strlen(text) < at)
        return 0;
    long v = strtol(text + at, NULL, 10);
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v;
}

// The reply is matched by prefix. EXPIRED, BANNED and any unknown text, an empty body included,
// sign the user out; only OK keeps the session.
static void apply_session_reply(const char *body)
{
    if (strncmp(body, "EXPIRED", 7) == 0) {
        fputs("EXPIRED", stdout);
        online_sign_out();
    } else if (strncmp(body, "BANNED", 6) == 0) {
        fputs("BANNED", stdout);
        online_sign_out();
        ui_show_error_dialog(video_buffer, 0,
                             "Unable to log in\nYour account has been suspended, consider "
                             "reading the rules.");
    } else if (strncmp(body, "OK", 2) == 0) {
        // A bare "OK" leaves rank and message count as they were. The offsets skip the rank word:
        // "OK ADMIN 12" has its count at 9, "OK MOD 5" at 7 and "OK 4" at 3. That last form leaves
        // both rank flags unchanged.
        if (strlen(body) > 2) {
            const char *rank = body + 3;
            if (strncmp(rank, "ADMIN", 5) == 0) {
                session.unread_messages = read_count_at(body, 9);
                session.admin = 1;
                session.moderator = 0;
            } else if (strncmp(rank, "MOD", 3) == 0) {
                session.unread_messages = read_count_at(body, 7);
                session.admin = 0;
                session.moderator = 1;
            } else {
                session.unread_messages = read_count_at(body, 3);
            }
        }
    } else {
        online_sign_out();
    }
    // The words printed above have no newline, so they are flushed explicitly.
    fflush(stdout);
    prefs_write(0);
}

static void read_session_reply(void)
{
    int status = 0;
    char *body = http_finish_request(session_request, &status, NULL);
    // Cleared before the reply is applied, because a BANNED reply opens a dialog.
    session_request = NULL;
    if (body && status == 200)
        apply_session_reply(body);
    free(body);
}

static void draw_session_status(void)
{
    if (pending_save_id)
        ui_draw_busy_box(video_buffer, "Waiting for login...");
    gfx_clear_rect(video_buffer, 504, 408, 91, 14);
    gfx_draw_rect(video_buffer, 504, 408, 91, 14, 255, 255, 255, 255);
    gfx_draw_text(video_buffer, 507, 411, "\x84", 255, 255, 255, 255);
    if (session_pulse > 30) {
        session_pulse = 29;
        session_pulse_step = -1;
    } else if (session_pulse < 0) {
        session_pulse = 1;
        session_pulse_step = 1;
    } else {
        session_pulse += session_pulse_step;
    }
    if (!session.signed_in)
        gfx_draw_text(video_buffer, 525, 412, "[checking]", 255, 255, 255, 255);
    else
        gfx_draw_text_clipped(video_buffer, 525, 412, 66, session.user_name, 255, 255, 255,
                              175 - 5 * session_pulse);
}

// The status box is drawn in every frame until the answer arrives, including the fifteen of each
// cycle that do not poll. The frame that reads the answer skips it and opens the waiting save
// instead.
static void poll_session_check(void)
{
    if (!session_request) {
        open_pending_save();
        return;
    }
    if (session_poll_phase == 0 && http_poll_request(session_request)) {
        read_session_reply();
        open_pending_save();
    } else {
        draw_session_status();
    }
    session_poll_phase = (session_poll_phase + 1) % poll_cycle;
}

// The order matters when the command line gives both a file and an online save: the file replaces
// the simulation first, and the save view opens after it.
void app_poll_startup_requests(void)
{
    poll_version_check();
    load_pending_file();
    poll_session_check();
}

void app_handle_messages_link(void)
{
    if (ui_deco_textbox_focused() || session.unread_messages <= 0)
        return;
    // Only the frame in which the button goes down counts, so holding it does not open the page
    // again and again.
    if (!mouse_buttons || mouse_buttons_prev)
        return;
    // The same box that app_draw_new_messages_notice frames: with a text width of 200 it spans x
    // 393 to 598 and y 347 to 360.
    if (mouse_x < 593 - notice_width || mouse_x > 598 || mouse_y < 347 || mouse_y > 360)
        return;
    char url[online_url_size];
    if (online_make_server_url(url, sizeof(url), "/Conversations.html"))
        online_open_url(url);
}

void app_finalise_update(void)
{
    if (!update_installed)
        return;
    ui_show_busy_box(video_buffer, "Finalizing update...");
    // update_finish runs only if the remembered build is not above this one. A remembered 193
    // skips it and leads to update_clean_up; a failing update_finish shows the same error without
    // that clean-up.
    if (prefs_last_build <= this_build && update_finish() == 0) {
        ui_show_info_dialog(video_buffer, "Update success",
                            "You have successfully updated the Grovix!");
    } else {
        if (prefs_last_build > this_build)
            update_clean_up();
        ui_show_error_dialog(video_buffer, 0, "Update failed - try downloading a new version.");
    }
    // Cleared on success and failure alike, so the outcome is reported once.
    update_installed = 0;
}

void app_draw_new_messages_notice(void)
{
    int n = session.unread_messages;
    if (n <= 0)
        return;
    char text[64];
    snprintf(text, sizeof(text), "You have %d new message%s, Click to view", n, n > 1 ? "s" : "");
    notice_width = gfx_measure_text(text);
    int w = notice_width;
    // The cleared area reaches two pixels beyond the frame on each side, which keeps the notice
    // readable over the picture.
    gfx_clear_rect(video_buffer, 591 - w, 345, w + 9, 17);
    gfx_draw_text(video_buffer, 596 - w, 350, text, 255, 186, 32, 255);
    gfx_draw_rect(video_buffer, 593 - w, 347, w + 5, 13, 255, 186, 32, 255);
}
