// The sign-in dialog and signing out.
//
// The typed password lives only in the dialog's box; the session keeps its
// MD5 digest, which is sent only inside the X-Auth-Hash digest. Every way
// out of a failed sign-in ends signed out.
#include "online/login_dialog.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/prefs.h"
#include "online/current_save.h"
#include "online/http_client.h"
#include "online/md5.h"
#include "online/online_dialogs.h"
#include "online/save_server.h"
#include "online/session.h"
#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/primitives.h"
#include "render/window.h"
#include "ui/dialogs.h"
#include "ui/event_pump.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"

// Runs a modal name and password box and turns the server's one-line answer into the session
// record. online_show_login_dialog loops over drawing, mouse and keys until login_click or
// login_keys yields a choice; login_sign_in then fills the session, posts it and lets
// online_read_login_reply judge the answer. The session is the shared state: it holds the name and
// digest before the request, since the request is signed with them, and gains id, key and rights
// only from an accepted reply.
enum { key_tab = 9, login_box_limit = 255 };

// Zeroing the whole record drops name, digest, id, key and rights together, so nothing of one
// sign-in leaks into the next. The current save also stops counting as the user's own.
void online_sign_out(void)
{
    memset(&session, 0, sizeof(session));
    current_save.is_mine = 0;
}

// Copies the bytes from..to (exclusive) into a session field, cut to fit.
static void login_set_field(char *field, const char *from, const char *to)
{
    size_t n = (size_t)(to - from);
    if (n > session_field_size - 1)
        n = session_field_size - 1;
    memcpy(field, from, n);
    field[n] = 0;
}

// Parsing stops at the first non-digit, so "12 MOD" gives 12, and text without a number gives 0.
// The clamp matters where long is wider than int.
static int login_read_count(const char *text)
{
    long v = strtol(text, NULL, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return (int)v;
}

// The id and the key go into header lines and the preferences file: only
// visible ASCII, which both carry as it is. A CR or LF would make every
// later signed request refuse to be sent.
static int login_token_is_clean(const char *from, const char *to)
{
    // Read as unsigned so that bytes from 0x80 up compare as large values and fail the upper test.
    for (const unsigned char *p = (const unsigned char *)from; p < (const unsigned char *)to; p++)
        if (*p < 0x21 || *p > 0x7E)
            return 0;
    return 1;
}

// Expects "OK id key count rank". "OK 42 k9 3 MOD" gives id 42, key k9, 3 unread messages and
// moderator rights. The blank after the key is required; the rank may be absent and then grants
// nothing. On success the name and digest already in the session are left alone; each failure
// clears them too.
int online_read_login_reply(int status, const char *reply)
{
    int result = online_login_ok;
    if (status != 200)
        result = online_login_failed;
    else if (!reply)
        result = online_login_no_reply;
    else if (strncmp(reply, "OK ", 3) != 0)
        result = online_login_refused;
    if (result != online_login_ok) {
        online_sign_out();
        return result;
    }
    const char *id = reply + 3;
    const char *id_end = strchr(id, ' ');
    const char *key_end = id_end ? strchr(id_end + 1, ' ') : NULL;
    if (!key_end) {
        online_sign_out();
        return online_login_incomplete;
    }
    // Both tokens are checked before either is stored, so a rejected reply leaves no half-filled
    // session.
    if (!login_token_is_clean(id, id_end) || !login_token_is_clean(id_end + 1, key_end)) {
        online_sign_out();
        return online_login_refused;
    }
    login_set_field(session.user_id, id, id_end);
    login_set_field(session.session_key, id_end + 1, key_end);
    const char *count = key_end + 1;
    session.unread_messages = login_read_count(count);
    const char *rank_blank = strchr(count, ' ');
    const char *rank = rank_blank ? rank_blank + 1 : "";
    // Only the start of the rank is compared, and an admin is never also flagged as moderator.
    session.admin = strncmp(rank, "ADMIN", 5) == 0;
    session.moderator = !session.admin && strncmp(rank, "MOD", 3) == 0;
    session.signed_in = 1;
    return online_login_ok;
}

static void login_show_failure(uint32_t *frame, int result, int status, const char *reply)
{
    if (result == online_login_no_reply)
        ui_show_error_dialog(frame, 0, "Unspecified Error");
    else if (result == online_login_refused)
        ui_show_error_dialog(frame, 0, reply);
    else if (result == online_login_failed)
        ui_show_error_dialog(frame, status, http_get_failure_text(status, http_last_system_error));
}

// Sends the typed name and the digest of the typed password; 1 when signed
// in. A failure has shown its message and signed out; Escape during the
// wait cancels it quietly (signed out too).
static int login_sign_in(uint32_t *frame, const char *name, const char *password)
{
    char typed[session_field_size];
    // Copied before the sign-out wipes the session, so name may point into the session itself.
    login_set_field(typed, name, name + strlen(name));
    online_sign_out();
    memcpy(session.user_name, typed, sizeof(typed));
    md5_hash_hex(session.password_digest, password, 0);
    char url[online_url_size];
    // This value stands when no URL can be made: nothing is sent, and the reply reader treats 600
    // like any failed request.
    int status = http_status_internal_error;
    char *reply = NULL;
    if (online_make_server_url(url, sizeof(url), "/Login.api")) {
        ui_show_busy_box(frame, "Signing in...");
        reply = online_wait_post(url, NULL, NULL, NULL, session.user_name,
                                 session.password_digest, NULL, &status);
    }
    int result = online_read_login_reply(status, reply);
    if (status != http_status_cancelled)
        login_show_failure(frame, result, status, reply);
    // Freed only now because the failure dialog may display it.
    free(reply);
    return result == online_login_ok;
}

static void login_init_box(text_box *box, int y, const char *placeholder)
{
    // The boxes are static, so this also removes text left from an earlier showing.
    memset(box, 0, sizeof(*box));
    box->x = 243;
    box->y = y;
    box->w = 158;
    box->limit = login_box_limit;
    box->placeholder = placeholder;
}

static void login_draw(uint32_t *frame, text_box *name, text_box *password)
{
    gfx_clear_rect(frame, 218, 172, 192, 80);
    gfx_draw_rect(frame, 218, 172, 192, 80, 192, 192, 192, 255);
    gfx_draw_text(frame, 226, 180, "Server login:", 255, 255, 255, 255);
    gfx_draw_text(frame, 230, 195, "\x8B", 32, 64, 128, 255);
    gfx_draw_text(frame, 230, 195, "\x8A", 255, 255, 255, 255);
    gfx_draw_rect(frame, 226, 192, 176, 16, 192, 192, 192, 255);
    gfx_draw_text(frame, 229, 216, "\x8C", 160, 144, 32, 255);
    gfx_draw_text(frame, 229, 216, "\x84", 255, 255, 255, 255);
    gfx_draw_rect(frame, 226, 212, 176, 16, 192, 192, 192, 255);
    ui_draw_textbox(frame, name);
    ui_draw_textbox(frame, password);
    gfx_draw_text(frame, 223, 241, "Sign out", 255, 255, 255, 255);
    gfx_draw_text(frame, 405 - gfx_measure_text("Sign in"), 241, "Sign in", 255, 255, 55, 255);
    gfx_draw_rect(frame, 218, 236, 192, 16, 192, 192, 192, 255);
    // The left cell covers x 218 to 313, the range login_click takes as sign out; the two must
    // move together.
    gfx_draw_rect(frame, 218, 236, 96, 16, 192, 192, 192, 255);
}

enum { login_pending, login_sign_in_chosen, login_sign_out_chosen, login_left };

static int login_click(int mx, int my)
{
    int on_glyphs = mx >= 227 && mx <= 240 && ((my >= 194 && my <= 207) || (my >= 214 && my <= 217));
    if (on_glyphs || (mx >= 315 && mx <= 409 && my >= 236 && my <= 252))
        return login_sign_in_chosen;
    if (mx >= 218 && mx <= 313 && my >= 236 && my <= 252)
        return login_sign_out_chosen;
    return login_pending;
}

// Enter or Tab moves from name to password, and signs in from anywhere else. The first Escape only
// drops the focus; a second one leaves the dialog.
static int login_keys(text_box *name, text_box *password)
{
    int key = input_state.key_down;
    if (key == key_tab || key == key_enter) {
        if (!name->focused)
            return login_sign_in_chosen;
        name->focused = 0;
        password->focused = 1;
        password->cursor = password->anchor = (int)strlen(password->text);
    } else if (key == key_escape) {
        if (!name->focused && !password->focused)
            return login_left;
        name->focused = password->focused = 0;
    }
    return login_pending;
}

void online_show_login_dialog(uint32_t *frame)
{
    int mb_prev = 0;
    if (ui_wait_for_release(&mb_prev))
        return;
    // Static: the boxes are large, and one dialog runs at a time.
    static text_box name, password;
    login_init_box(&name, 197, "[user name]");
    snprintf(name.text, sizeof(name.text), "%s", session.user_name);
    name.cursor = name.anchor = (int)strlen(name.text);
    name.focused = 1;
    login_init_box(&password, 217, "[password]");
    password.hidden = 1;

    // Painted once, outside the loop: login_draw repaints just its own panel on each pass.
    gfx_fill_rect(frame, -1, -1, screen_width + 1, screen_height + 1, 0, 0, 0, 192);
    int choice = login_pending;
    // When ui_poll_events ends the loop the choice is still pending, and the session stays as it
    // was.
    while (choice == login_pending && !ui_poll_events()) {
        int mx, my;
        int mb = ui_get_mouse(&mx, &my);
        login_draw(frame, &name, &password);
        gfx_blit_screen(0, 0, screen_width, screen_height, frame, screen_width);
        ui_handle_textbox(mx, my, mb, mb_prev, &name);
        ui_handle_textbox(mx, my, mb, mb_prev, &password);
        // Acts on the press alone, so a held button does not choose again on later passes.
        if (mb && !mb_prev)
            choice = login_click(mx, my);
        if (choice == login_pending)
            choice = login_keys(&name, &password);
        mb_prev = mb;
    }
    // Success becomes login_left and skips the block below. A failed sign-in and a chosen sign-out
    // both enter it, so the preferences are written with the session cleared. Leaving by Escape
    // changes neither.
    if (choice == login_sign_in_chosen && login_sign_in(frame, name.text, password.text))
        choice = login_left;
    if (choice != login_left && choice != login_pending) {
        online_sign_out();
        prefs_write(0);
    }
    // The static box outlives the dialog, so the typed password has to be wiped here.
    memset(password.text, 0, sizeof(password.text));
    ui_wait_for_release(&mb_prev);
}
