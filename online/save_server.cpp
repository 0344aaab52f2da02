// The save server's requests and the actions the dialogs call.
#include "online/save_server.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/util.h"
#include "online/current_save.h"
#include "online/http_client.h"
#include "online/session.h"
#include "online/thumbnail_cache.h"
#include "render/frame_buffer.h"
#include "save/save_encoder.h"
#include "save/save_preview.h"
#include "save/save_state.h"
#include "sim/sim_state.h"
#include "ui/dialogs.h"
#include "ui/event_pump.h"
#include "ui/ui_state.h"

// Turns the dialogs' actions into blocking multipart POSTs and their replies into result codes and
// message boxes. An action lists its fields and goes through online_run_action, which posts with
// the signed-in user's id and key, classifies the reply and shows a failure on the caller's frame.
// The upload shares the posting step but has its own reply reader, because its answer carries the
// save's id. It picks a save mode, builds the data and thumbnail, then restores the mode before
// sending. While a POST waits, a hook polls the window's events so that the player can leave. The
// shared state is current_save, session and save_mode.
char online_server_host[online_host_size] = "save.grovix.example";
char online_static_host[online_host_size] = "static.grovix.example";

static int online_make_url(char *out, int size, const char *host, const char *path)
{
    // snprintf returns the length the whole text needs, without the ending zero, so a result equal
    // to size already means that the last character was cut.
    return snprintf(out, (size_t)size, "http://%s%s", host, path) < size;
}

int online_make_server_url(char *out, int size, const char *path)
{
    return online_make_url(out, size, online_server_host, path);
}

int online_make_static_url(char *out, int size, const char *id, const char *date,
                           const char *suffix)
{
    if (!online_make_url(out, size, online_static_host, "/"))
        return 0;
    int fits = util_append_url_encoded(out, (size_t)size, id);
    if (date && date[0]) {
        fits &= util_append_text(out, (size_t)size, "_");
        fits &= util_append_url_encoded(out, (size_t)size, date);
    }
    // The appends run on after one has failed; fits remembers the failure, so out may hold a
    // partial address whenever 0 is returned.
    fits &= util_append_text(out, (size_t)size, suffix);
    return fits;
}

int online_wait_poll(void)
{
    // Events are polled before the flags are read, so a quit that arrives in this very poll ends
    // the wait at once. The quit test also stands before the unattended one, so a quitting program
    // leaves an unattended wait as well.
    int ending = ui_poll_events();
    if (input_state.quit_requested)
        return 1;
    // Unattended nobody can press Escape; the request runs to its bounds.
    if (ui_dialogs_unattended)
        return 0;
    return ending || input_state.key_down == key_escape;
}

char *online_wait_post(const char *url, const char *const *names, const char *const *values,
                       const int *lengths, const char *user, const char *password_digest,
                       const char *session_key, int *status)
{
    // The hook is a global setting of the HTTP client, so the previous one is put back after the
    // POST; otherwise later requests would also poll events and end on Escape.
    http_wait_hook old = http_set_wait_hook(online_wait_poll);
    char *reply = http_post_multipart(url, names, values, lengths, user, password_digest,
                                      session_key, status, NULL);
    http_set_wait_hook(old);
    return reply;
}

// The busy box over a copy of the frame: the player sees the wait, and the
// caller's frame holds only what the caller drew.
static void online_show_waiting(const uint32_t *frame, const char *text)
{
    // The copy is static, so the text from one call is overwritten by the next. The frame passed
    // in must hold at least screen_words pixels.
    static uint32_t shown[screen_words];
    memcpy(shown, frame, sizeof(shown));
    ui_show_busy_box(shown, text);
}

int online_read_action_reply(int status, const char *reply, int is_delete)
{
    // The cancelled status is tested first, since it also differs from 200 and would otherwise be
    // reported as a server error.
    if (status == http_status_cancelled)
        return online_reply_cancelled;
    if (status != 200)
        return online_reply_error_status;
    // With status 200 a missing reply counts as success, and so does any text that begins with
    // "OK". Hence the kinds that show the reply's text have a reply to show.
    if (!reply || strncmp(reply, "OK", 2) == 0)
        return online_reply_success;
    // The same "INFO: " text sent in answer to a vote or a comment falls through and is shown as
    // an error.
    if (is_delete && strncmp(reply, "INFO: ", 6) == 0)
        return online_reply_info;
    return online_reply_error_text;
}

// Shows what a failed action's reply says; 1 when it succeeded.
static int online_show_action_reply(uint32_t *frame, int status, const char *reply,
                                    int is_delete)
{
    switch (online_read_action_reply(status, reply, is_delete)) {
    case online_reply_success:
        return 1;
    case online_reply_info:
        // The 6 skips "INFO: ". The result is 0, so a delete answered this way does not count as
        // done for the caller.
        ui_show_info_dialog(frame, "Info", reply + 6);
        return 0;
    case online_reply_error_text:
        ui_show_error_dialog(frame, 0, reply);
        return 0;
    case online_reply_cancelled:
        return 0;
    default:
        ui_show_error_dialog(frame, status, http_get_failure_text(status, http_last_system_error));
        return 0;
    }
}

// POSTs the fields to the server path with the signed-in user's lines.
static char *online_post_form(const char *path, const char *const *names,
                              const char *const *values, const int *lengths, int *status)
{
    char url[online_url_size];
    if (!online_make_server_url(url, sizeof(url), path)) {
        *status = http_status_internal_error;
        return NULL;
    }
    // Without a sign-in both pointers are NULL and the form goes out anonymously; whether that is
    // acceptable is left to the server's reply.
    const char *user = session.signed_in ? session.user_id : NULL;
    const char *key = session.signed_in ? session.session_key : NULL;
    return online_wait_post(url, names, values, lengths, user, NULL, key, status);
}

// One action: the fields, the reply read and shown; 1 on success. With
// reply_out the reply of a success is handed over (caller frees).
static int online_run_action(uint32_t *frame, const char *path, const char *const *names,
                             const char *const *values, int is_delete, char **reply_out)
{
    int status = 0;
    char *reply = online_post_form(path, names, values, NULL, &status);
    int ok = online_show_action_reply(frame, status, reply, is_delete);
    // On failure *reply_out is left untouched and the reply is freed here, so callers set their
    // pointer to NULL first. A success can still hand over NULL, when the server sent no body.
    if (ok && reply_out) {
        *reply_out = reply;
        return ok;
    }
    free(reply);
    return ok;
}

int online_post_vote(uint32_t *frame, const char *id, const char *direction)
{
    // The NULL ends the field list; values needs no end mark, because it is read in step with
    // names.
    const char *names[] = {"ID", "Action", NULL};
    const char *values[] = {id, direction};
    online_show_waiting(frame, "Voting...");
    return online_run_action(frame, "/Vote.api", names, values, 0, NULL);
}

int online_post_favourite(uint32_t *frame, const char *id)
{
    const char *names[] = {"ID", NULL};
    const char *values[] = {id};
    return online_run_action(frame, "/Favourite.api", names, values, 0, NULL);
}

int online_post_unfavourite(uint32_t *frame, const char *id)
{
    const char *names[] = {"ID", NULL};
    const char *values[] = {id};
    // Removing uses the same server path as adding; the query part tells them apart.
    return online_run_action(frame, "/Favourite.api?Action=Remove", names, values, 0, NULL);
}

int online_post_report(uint32_t *frame, const char *id, const char *reason)
{
    const char *names[] = {"ID", "Reason", NULL};
    const char *values[] = {id, reason};
    online_show_waiting(frame, "Reporting...");
    return online_run_action(frame, "/Report.api", names, values, 0, NULL);
}

int online_post_comment(uint32_t *frame, const char *id, const char *message)
{
    const char *names[] = {"ID", "Message", NULL};
    const char *values[] = {id, message};
    return online_run_action(frame, "/Comment.api", names, values, 0, NULL);
}

int online_post_delete(uint32_t *frame, const char *id)
{
    const char *names[] = {"ID", NULL};
    const char *values[] = {id};
    // The 1 marks a delete, which lets an "INFO: " reply appear in the plain information box.
    return online_run_action(frame, "/Delete.api", names, values, 1, NULL);
}

int online_post_tag_op(uint32_t *frame, const char *operation, const char *tag)
{
    char path[128] = "/Tag.api?Op=";
    // The operation travels in the path and the tag as a form field. An operation that does not
    // fit fails before a request is made and without a box. Note that 1 means failure here, the
    // reverse of the other actions.
    if (!util_append_url_encoded(path, sizeof(path), operation))
        return 1;
    const char *names[] = {"ID", "Tag", NULL};
    const char *values[] = {current_save.id, tag};
    char *reply = NULL;
    online_show_waiting(frame, "Changing tags...");
    if (!online_run_action(frame, path, names, values, 0, &reply))
        return 1;
    // After "OK" and one separator the reply carries the new tag list: "OK fire water" stores
    // "fire water". A bare "OK" has no list, so the current tags stay.
    if (reply && strncmp(reply, "OK", 2) == 0 && strlen(reply) > 3)
        snprintf(current_save.tags, sizeof(current_save.tags), "%s", reply + 3);
    free(reply);
    return 0;
}

int online_read_upload_reply(int status, const char *reply, char *id, int id_size,
                             const char **message, int *code)
{
    *code = 0;
    if (status != 200) {
        *code = status;
        *message = http_get_failure_text(status, http_last_system_error);
        return 0;
    }
    if (!reply) {
        *message = "Could not save - no reply from server";
        return 0;
    }
    // The reply's own text becomes the message, so *message can point into reply, which must not
    // be freed until the message has been shown.
    if (strncmp(reply, "OK", 2) != 0) {
        *message = reply;
        return 0;
    }
    // "OK 1234" and a line end give the id "1234". A bare "OK" leaves id as the caller passed it,
    // which is how re-uploading an existing save keeps its id.
    if (strlen(reply) > 3) {
        // The id ends at the field or at the end of its line.
        int n = 0;
        for (const char *p = reply + 3; *p && *p != '\r' && *p != '\n' && n < id_size - 1; p++)
            id[n++] = *p;
        id[n] = 0;
    }
    // Reached with an empty id when a new save gets a bare "OK", or when a line end follows
    // directly after the separator.
    if (!id[0]) {
        *message = "No ID supplied by server";
        return 0;
    }
    return 1;
}

static const char online_official_text[] =
    "This save doesn't use any mod elements, and could be opened by everyone and have a correct "
    "thumbnail if it was saved as the official version. Click cancel to save like this anyway, "
    "incase you used some mod features";

// The checks and the save mode of this upload; 0 when it must not go out.
static int online_choose_upload_mode(uint32_t *frame)
{
    if (current_save.published) {
        // A published save goes out in mode 5 or not at all. The remainder 5 % 3 gives 2, the same
        // value that the unpublished branch below checks against.
        if (save_mode != 5) {
            ui_show_error_dialog(frame, 0, "You must save this as the non beta version");
            return 0;
        }
        return !save_check_compatible(save_mode % 3, 0, 0, grid_width, grid_height, 1);
    }
    // The question appears only if the check for 2 finds no obstacle (it returns 0). Agreeing
    // changes the global save_mode, which online_upload_save puts back.
    if (save_mode == 3 && !save_check_compatible(2, 0, 0, grid_width, grid_height, 0) &&
        ui_show_confirm_dialog(frame, "Save as official version?", online_official_text, "OK"))
        save_mode = 5;
    return 1;
}

void online_upload_save(uint32_t *frame)
{
    // The chosen mode applies to this upload alone, so every way out restores the player's own
    // mode.
    int kept_mode = save_mode;
    if (!online_choose_upload_mode(frame)) {
        save_mode = kept_mode;
        return;
    }
    // Read after the mode is chosen: once the player has agreed to mode 5, holding Shift no longer
    // adds pressure.
    int with_pressure = save_mode == 3 && (input_state.modifiers & mod_shift);
    int size = 0;
    uint8_t *data = save_build(&size, 0, 0, grid_width, grid_height, wall_map, velocity_x_map,
                               velocity_y_map, pressure_map, fan_vx_map, fan_vy_map, signs, parts,
                               with_pressure);
    if (!data) {
        save_mode = kept_mode;
        ui_show_error_dialog(frame, 0, "Error creating save");
        return;
    }
    int thumb_size = 0;
    uint8_t *thumb = save_build_thumbnail(&thumb_size, 1);
    // The mode is restored after both builders have run, so the data and the thumbnail are made
    // under the same mode.
    save_mode = kept_mode;

    const char *names[] = {"Name", "Description", "Data:save.bin", "Thumb:thumb.bin",
                           "Publish", "ID", NULL};
    const char *values[] = {current_save.name, current_save.description, (const char *)data,
                            thumb ? (const char *)thumb : "",
                            current_save.published ? "Public" : "Private", current_save.id};
    // Lengths are given because the data and thumbnail are binary and may contain zero bytes. The
    // order must match names and values; 6 and 7 are the lengths of "Public" and "Private".
    int lengths[] = {(int)strlen(current_save.name), (int)strlen(current_save.description),
                     size, thumb_size, current_save.published ? 6 : 7,
                     (int)strlen(current_save.id)};
    // A new save has no id, so the list is cut short before that field. This works because ID is
    // the last name.
    if (!current_save.id[0])
        names[5] = NULL;
    int status = 0;
    online_show_waiting(frame, "Uploading save...");
    char *reply = online_post_form("/Save.api", names, values, lengths, &status);

    // The built bytes become the save's last data whatever the server answered. They change owner
    // here, after the POST has finished reading them, and must not be freed below.
    free(current_save.last_data);
    current_save.last_data = data;
    current_save.last_size = size;
    free(thumb);

    const char *message = NULL;
    int code = 0;
    if (online_read_upload_reply(status, reply, current_save.id, sizeof(current_save.id),
                                 &message, &code)) {
        // A picture cached under this id may show the previous upload, so it is dropped.
        online_drop_thumbnail(current_save.id);
        current_save.is_mine = 1;
    } else if (status != http_status_cancelled) {
        ui_show_error_dialog(frame, code, message);
    }
    // Freed after the dialog, since message may point into it.
    free(reply);
}

// Only web addresses: never a file, a program's option or another scheme.
static int online_url_is_web(const char *address)
{
    if (!address)
        return 0;
    const char *rest = NULL;
    if (strncasecmp(address, "http://", 7) == 0)
        rest = address + 7;
    else if (strncasecmp(address, "https://", 8) == 0)
        rest = address + 8;
    if (!rest || !rest[0] || rest[0] == '/')
        return 0;
    // Bytes are compared as unsigned, so UTF-8 bytes above 0x7F pass; as signed characters they
    // would be negative and count as control characters.
    for (const unsigned char *p = (const unsigned char *)address; *p; p++)
        if (*p < ' ' || *p == 0x7F)
            return 0;
    return 1;
}

int online_open_url(const char *address)
{
    if (!online_url_is_web(address))
        return 0;
    // The child starts the opener in a grandchild and ends at once, so the
    // opener never waits as a zombie and the program never waits for it.
    fflush(NULL);
    pid_t child = fork();
    if (child < 0)
        return 0;
    if (child == 0) {
        if (fork() == 0) {
            // The address is one argument of its own, so spaces, quotes and '&' reach the opener
            // unchanged.
            char *const argv[] = {(char *)"xdg-open", (char *)address, NULL};
            execvp("xdg-open", argv);
            // Reached only if the opener could not be started. _exit leaves without running the
            // exit handlers inherited from the program.
            _exit(127);
        }
        _exit(0);
    }
    // Collects the child, which ends at once, so this wait is short and leaves no zombie.
    waitpid(child, NULL, 0);
    return 1;
}
