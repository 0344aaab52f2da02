// The HTTP/1.1 client: plain TCP over IPv4, one step per poll on a
// non-blocking socket, an optional proxy, keep-alive, length-framed and
// chunked replies. Main thread only; names are resolved on short-lived
// resolver threads so that no poll ever waits for them.
//
// Calling order: start; add header lines (before the first poll); poll each
// frame until 1, or finish at once; finish exactly once per start. With
// keep-alive the record survives its finish and carries the next request to
// the same host; close it when it is no longer wanted.
#ifndef GROVIX_ONLINE_HTTP_CLIENT_H
#define GROVIX_ONLINE_HTTP_CLIENT_H

#include <netinet/in.h>
#include <stdint.h>

enum http_state {
    http_state_resolve = 0,
    http_state_address_known = 1,
    http_state_connecting = 2,
    http_state_compose = 3, // also: idle kept connection
    http_state_sending = 4,
    http_state_receiving = 5,
    http_state_done = 6,
};

// Codes of failures where no HTTP status applies.
enum http_client_status {
    http_status_internal_error = 600,
    http_status_unsupported_protocol = 601,
    http_status_server_not_found = 602,
    http_status_malformed_response = 603,
    http_status_network_unavailable = 604,
    http_status_timed_out = 605,
    // The player left the wait; never shown, so it has no reason text.
    http_status_cancelled = 606,
};

enum {
    // No progress for this long ends a request with 605.
    http_timeout_seconds = 15,
    // Caps on what a reply may make the client hold; a reply past one ends
    // with 603 and never makes the client allocate what the server asked for.
    http_line_limit = 16384,
    http_body_limit = 32 * 1024 * 1024,
};

struct http_resolver;

struct http_request {
    int state;             // http_state
    int32_t last_activity; // wall-clock seconds of the last progress
    int keep_alive;
    int status;            // HTTP status, or 600..605
    char *host;            // name[:port], also the Host: value
    char *path;            // request target (the whole URL through a proxy)
    char *extra_headers;   // "Name: value\r\n" lines added after the start
    int extra_headers_length;
    char *body;            // copy of the body to POST
    int body_length;       // 0: GET
    sockaddr_in server_address; // the server's, or the proxy's
    char *send_buffer;
    int send_length;
    int bytes_sent;
    char *line;            // reply line being assembled
    int line_capacity;
    int line_length;
    char *reply;           // reply body
    int reply_capacity;
    int reply_length;
    int chunked;
    int expect_chunk_size;
    int bytes_left;        // body bytes still due in this body or chunk
    int content_length;
    int close_flag;        // the server closes (or cannot keep) the connection
    int socket;            // -1 none
    char *connected_host;  // host the socket was opened for, NULL none
    // Client-side bookkeeping.
    http_resolver *resolver; // name resolution in flight, NULL none
    int refused;             // a header value held CR or LF: never sent
    int has_content_length;
    int header_ended;        // the final header block is over
    int32_t started;         // wall-clock seconds of the start, for the whole-request bound
    int system_error;        // errno of a socket failure (600), 0 none
};

// No request runs longer than this many seconds from its start, however
// often bytes trickle in; it then ends with 605. A variable so that tests
// can shorten it.
extern int http_request_time_limit;
// errno of the socket failure that ended the last finished request, 0 when
// it did not end by one.
extern int http_last_system_error;

// Called between the polls of a blocking finish, about once a frame;
// returning 1 cancels the request there (status 606, nothing more read).
typedef int (*http_wait_hook)(void);
// Sets the hook (NULL: none) and returns the one it replaces.
http_wait_hook http_set_wait_hook(http_wait_hook hook);

// Starts the client, through the proxy host[:port] when one is given. The
// proxy's name is resolved in the background; requests wait for it and end
// with 604 when it cannot be resolved.
void http_init(const char *proxy);
// Stops it; requests started afterwards end at once with 604.
void http_shutdown(void);

// Starts a request on req (NULL: a new record). body_length 0 with a body
// means its text length. Always returns the record, done at once with 601
// or 604 when it cannot start. A record that is busy ends the process: it
// is a fault of the caller.
http_request *http_start_request(http_request *req, const char *url, const char *body,
                                 int body_length, int keep_alive);
http_request *http_start_simple_request(const char *url, const char *body, int body_length);
// At most one step; 1 when the request is done.
int http_poll_request(http_request *req);
// Reply length (0 while unknown or chunked) and body bytes so far.
void http_get_progress(http_request *req, int *total, int *received);
// Polls until done and returns the body (zero-terminated heap text, caller
// frees) or NULL when no body byte arrived. Frees the record unless it keeps
// its connection. Either out pointer may be NULL.
char *http_finish_request(http_request *req, int *status, int *length);
// Ends a kept record: finishes a request still on it, closes and frees.
void http_close_request(http_request *req);
// Ends a request at once, whatever its state, without waiting for its reply;
// frees the record.
void http_cancel_request(http_request *req);
// Blocking GET on a fresh record. The authentication arguments are not used.
char *http_get_with_auth(const char *url, const char *user, const char *password,
                         const char *session_key, int *status, int *length);
// Reason text of an HTTP status or client code.
const char *http_get_status_text(int code);
// The reason text of status, followed for a socket failure by what the
// system said (e.g. "Internal Client Error: Connection refused"); the text
// lives until the next call.
const char *http_get_failure_text(int status, int system_error);

// Appends "name: value\r\n" to the extra headers. A name or value holding CR
// or LF is refused: nothing is added and the request will fail with 600
// without sending anything. Returns 1 when added.
int http_add_header(http_request *req, const char *name, const char *value);
// The authentication lines for user (no user: none), by password digest
// and/or session key.
void http_add_auth_headers(http_request *req, const char *user, const char *password_digest,
                           const char *session_key);
// Blocking multipart/form-data POST of the named fields ("name" or
// "name:file"); names NULL: a GET with only the authentication lines;
// lengths NULL: text lengths. Never keeps the connection. Returns the body
// (caller frees) or NULL.
char *http_post_multipart(const char *url, const char *const *names, const char *const *values,
                          const int *lengths, const char *user, const char *password_digest,
                          const char *session_key, int *status, int *length);
// The boundary for these values into out (32 bytes); 0 when none of at most
// 31 characters occurs in no value.
int http_make_boundary(char out[32], const char *const *values, const int *lengths, int count);

#endif
