// The save server's requests: its two hosts, the actions the dialogs call
// (vote, favourite, report, comment, delete, upload, tag), and opening web
// pages in the desktop's browser. Every action blocks until its reply and
// shows failures in the standard boxes on the given frame; Escape cancels
// the wait. Main thread only.
#ifndef GROVIX_ONLINE_SAVE_SERVER_H
#define GROVIX_ONLINE_SAVE_SERVER_H

#include <stdint.h>

enum { online_host_size = 256, online_url_size = 1024 };

// host[:port] of the server that answers the ".api" requests, the comment
// lists and the web pages, and of the static host that serves saves, info
// texts and preview images. Defaults lie under a reserved example domain,
// so an unset host never reaches a real one.
extern char online_server_host[online_host_size];
extern char online_static_host[online_host_size];

// "http://", the server host and path into out; 0 when it did not fit.
int online_make_server_url(char *out, int size, const char *path);
// The static address of a save's file: the URL-encoded id, '_' and the
// URL-encoded date when there is one, then suffix (".cgs", ".info",
// "_large.gvi", "_small.gvi"); 0 when it did not fit.
int online_make_static_url(char *out, int size, const char *id, const char *date,
                           const char *suffix);

// How an action's reply reads.
enum online_reply_kind {
    online_reply_success = 0,
    online_reply_info = 1,         // delete only: "INFO: " and a text for the box "Info"
    online_reply_error_text = 2,   // status 200 with another text: shown as it is
    online_reply_error_status = 3, // any other status: its code and reason text
    online_reply_cancelled = 4,    // the player left the wait: nothing to show
};
int online_read_action_reply(int status, const char *reply, int is_delete);
// The upload's reply: 1 when it names an id or the save already had one
// (id is updated, cut to its field), else 0 with the error to show in
// *message (*code the status to show with it, 0 for none).
int online_read_upload_reply(int status, const char *reply, char *id, int id_size,
                             const char **message, int *code);

// The wait hook (online/http_client.h) of a request the player waits for:
// polls the window's events once; 1 (cancel) on Escape, a closed window or
// a quitting program. Keys pressed meanwhile go no further.
int online_wait_poll(void);
// http_post_multipart under that hook: Escape ends it with status 606.
char *online_wait_post(const char *url, const char *const *names, const char *const *values,
                       const int *lengths, const char *user, const char *password_digest,
                       const char *session_key, int *status);

// 1 on success; a wait the player left with Escape ends quietly with 0.
// Vote, report, tag changes and the upload show their busy box themselves
// (over a copy of the frame); the other actions' callers show theirs.
int online_post_vote(uint32_t *frame, const char *id, const char *direction);
int online_post_favourite(uint32_t *frame, const char *id);
int online_post_unfavourite(uint32_t *frame, const char *id);
int online_post_report(uint32_t *frame, const char *id, const char *reason);
int online_post_comment(uint32_t *frame, const char *id, const char *message);
int online_post_delete(uint32_t *frame, const char *id);
// Uploads the whole simulation as the open save (current_save).
void online_upload_save(uint32_t *frame);
// "add", "delete", "vote" or "down" for the open save's tag; 0 on success
// (then the tag list is the server's), 1 on failure.
int online_post_tag_op(uint32_t *frame, const char *operation, const char *tag);

// Opens an http:// or https:// address in the desktop's browser through
// xdg-open, without a shell and without waiting. Any other address is
// refused: 0; 1 when the opener was started.
int online_open_url(const char *address);

#endif
