// The HTTP/1.1 client.
//
// A request advances one state per poll: resolve (on a resolver thread that
// the poll only looks at), connect, compose, send, receive. Every failure
// ends in state 6 with a client code; a kept record whose request failed
// loses its connection, so that no later request reads the rest of a broken
// reply. Buffers that grow from what the server says are capped.
#include "online/http_client.h"

#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include "save/save_state.h"

// Name resolution shared between the request (or the proxy set-up) and the
// thread running getaddrinfo. Whichever side lets go last frees it: an
// abandoned resolution finishes on its thread and is freed there.
struct http_resolver {
    // Guards done, abandoned, found and address. The name and port need no lock: they are written
    // before the thread starts and only read afterwards.
    pthread_mutex_t lock;
    int done;
    int abandoned;
    int found; // an IPv4 address is in address
    sockaddr_in address;
    char name[256];
    char port[32];
};

// proxy_resolving ends in proxy_in_use or proxy_failed. http_init begins an attempt from
// proxy_none or proxy_failed and leaves the other two states as they are.
enum { proxy_none = 0, proxy_resolving = 1, proxy_in_use = 2, proxy_failed = 3 };

// Seconds a whole request may take, counted from http_start_request. It bounds a server that keeps
// sending a little at a time, which the inactivity timeout alone would let run on.
int http_request_time_limit = 60;
// Taken from the request when it is finished, because the record itself may be freed then.
int http_last_system_error;

// While this is 0, new requests fail at once as network unavailable. A proxy that cannot be
// resolved clears it too, so that requests fail rather than connect directly.
static int http_network;
static http_wait_hook http_hook;
static int http_proxy_state;
static sockaddr_in http_proxy_address;
static http_resolver *http_proxy_resolver;

static int32_t http_now(void)
{
    return (int32_t)time(NULL);
}

// getaddrinfo may block for long, so the thread works on local variables and takes the lock only
// to hand over the result. A poll that looks at the record meanwhile is not held up.
static void *http_resolve_thread(void *arg)
{
    http_resolver *r = (http_resolver *)arg;
    addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    // Only IPv4 is asked for, since the result has to fit the sockaddr_in that requests connect
    // with.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = NULL;
    int found = 0;
    sockaddr_in address;
    memset(&address, 0, sizeof(address));
    if (getaddrinfo(r->name, r->port, &hints, &list) == 0 && list) {
        if (list->ai_family == AF_INET && list->ai_addrlen >= sizeof(address)) {
            memcpy(&address, list->ai_addr, sizeof(address));
            found = 1;
        }
    }
    if (list)
        freeaddrinfo(list);
    pthread_mutex_lock(&r->lock);
    r->found = found;
    r->address = address;
    r->done = 1;
    // Reading abandoned under the same lock that sets done decides who frees the record. If the
    // request let go first, the thread sees 1 and frees it; if done came first, the side that next
    // checks or abandons the resolver frees it.
    int gone = r->abandoned;
    pthread_mutex_unlock(&r->lock);
    if (gone) {
        pthread_mutex_destroy(&r->lock);
        free(r);
    }
    return NULL;
}

// Starts resolving "name[:port]" (port 80 by default); NULL when the name is
// empty or too long, or no thread could be had.
static http_resolver *http_start_resolver(const char *host)
{
    // "host:8080" gives the name "host" and the port "8080"; "host" alone gets port "80". The port
    // stays text, as getaddrinfo wants it.
    const char *colon = strchr(host, ':');
    size_t name_length = colon ? (size_t)(colon - host) : strlen(host);
    const char *port = colon ? colon + 1 : "80";
    http_resolver *r = (http_resolver *)calloc(1, sizeof(http_resolver));
    if (!r)
        return NULL;
    // Both texts must leave room for a terminating zero, so the name may have 255 bytes and the
    // port 31. The zero after the name comes from calloc, as memcpy copies none.
    if (name_length == 0 || name_length >= sizeof(r->name) || strlen(port) >= sizeof(r->port)) {
        free(r);
        return NULL;
    }
    memcpy(r->name, host, name_length);
    strcpy(r->port, port);
    pthread_mutex_init(&r->lock, NULL);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // Nobody joins the thread, so it has to be detached for its stack to be given back when it
    // ends.
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    int failed = pthread_create(&thread, &attr, http_resolve_thread, r);
    pthread_attr_destroy(&attr);
    // Without a thread nobody else holds the record, so it is freed directly. After a successful
    // start it is shared and may even be done before this function returns.
    if (failed) {
        pthread_mutex_destroy(&r->lock);
        free(r);
        return NULL;
    }
    return r;
}

// -1 still resolving, 0 not found, 1 found (*out filled). A finished
// resolver is freed and must not be used again.
static int http_check_resolver(http_resolver *r, sockaddr_in *out)
{
    pthread_mutex_lock(&r->lock);
    int done = r->done, found = r->found;
    // The thread sets found together with done, so *out is never filled from a resolution still
    // running.
    if (found)
        *out = r->address;
    pthread_mutex_unlock(&r->lock);
    if (!done)
        return -1;
    pthread_mutex_destroy(&r->lock);
    free(r);
    return found;
}

static void http_abandon_resolver(http_resolver *r)
{
    if (!r)
        return;
    pthread_mutex_lock(&r->lock);
    // If done is set, the thread has let go of the record and it is freed here. Otherwise the
    // abandoned flag passes the freeing on to the thread, and the caller must forget its pointer
    // either way.
    int done = r->done;
    r->abandoned = 1;
    pthread_mutex_unlock(&r->lock);
    if (done) {
        pthread_mutex_destroy(&r->lock);
        free(r);
    }
}

// Moves a proxy resolution on; requests wait in state 0 until it ends.
static void http_check_proxy(void)
{
    if (http_proxy_state != proxy_resolving)
        return;
    int r = http_check_resolver(http_proxy_resolver, &http_proxy_address);
    if (r < 0)
        return;
    // http_check_resolver has just freed the record, so the pointer must not outlive it.
    http_proxy_resolver = NULL;
    if (r == 1) {
        http_proxy_state = proxy_in_use;
    } else {
        http_proxy_state = proxy_failed;
        http_network = 0;
    }
}

void http_init(const char *proxy)
{
    // Writing to a connection the server has closed raises SIGPIPE, which by default ends the
    // process. With the signal ignored, the write fails with an error that ends just the one
    // request.
    signal(SIGPIPE, SIG_IGN);
    http_network = 1;
    // A repeated call turns the network back on but keeps a proxy that is in use or being
    // resolved, even when another name is passed.
    if (!proxy || !proxy[0] || http_proxy_state == proxy_in_use ||
        http_proxy_state == proxy_resolving)
        return;
    http_proxy_resolver = http_start_resolver(proxy);
    if (http_proxy_resolver) {
        http_proxy_state = proxy_resolving;
    } else {
        http_proxy_state = proxy_failed;
        http_network = 0;
    }
}

void http_shutdown(void)
{
    // This stops new requests and those that have not begun to resolve. A request further on can
    // still be polled to its end.
    http_network = 0;
}

// Leaves the socket and the buffers alone; http_finish_request releases them later and decides
// from the status whether a kept connection may live on.
static void http_fail(http_request *req, int code)
{
    req->status = code;
    req->state = http_state_done;
}

// A socket call failed with error: 600, keeping what the system said.
static int http_fail_system(http_request *req, int error)
{
    req->system_error = error;
    http_fail(req, http_status_internal_error);
    return 1;
}

// connected_host goes together with the socket, since it names the host the socket was opened for.
// -1 marks "no socket", because 0 is a valid descriptor.
static void http_drop_connection(http_request *req)
{
    free(req->connected_host);
    req->connected_host = NULL;
    if (req->socket >= 0)
        close(req->socket);
    req->socket = -1;
}

// Bytes a URL may hold: anything visible. A blank, CR or LF would let the
// caller's text split the request line.
static int http_url_is_clean(const char *url)
{
    // The bytes are compared unsigned. Where char is signed, bytes from 0x80 up would otherwise be
    // negative, count as below the blank and be refused.
    for (const unsigned char *p = (const unsigned char *)url; *p; p++)
        if (*p <= ' ' || *p == 0x7F)
            return 0;
    return 1;
}

// Host and path of url into heap copies; 0 for an empty host or one ending
// with ':' (what any other scheme than http:// splits into).
static int http_split_url(const char *url, char **host, char **path)
{
    if (strncmp(url, "http://", 7) == 0)
        url += 7;
    const char *slash = strchr(url, '/');
    size_t host_length = slash ? (size_t)(slash - url) : strlen(url);
    if (host_length == 0 || url[host_length - 1] == ':')
        return 0;
    *host = (char *)malloc(host_length + 1);
    *path = strdup(slash ? slash : "/");
    if (!*host || !*path) {
        free(*host);
        free(*path);
        return 0;
    }
    memcpy(*host, url, host_length);
    (*host)[host_length] = 0;
    return 1;
}

http_request *http_start_request(http_request *req, const char *url, const char *body,
                                 int body_length, int keep_alive)
{
    if (!req) {
        req = (http_request *)calloc(1, sizeof(http_request));
        if (!req)
            return NULL;
        // calloc left 0 here, a valid descriptor that http_drop_connection would close.
        req->socket = -1;
    }
    // The buffer is made before any byte arrives, since http_handle_line writes a terminating zero
    // even for an empty line, which appends nothing. A kept record gets a new one for each
    // request, as finishing frees it.
    if (!req->line) {
        req->line = (char *)malloc(256);
        req->line_capacity = req->line ? 256 : 0;
        req->line_length = 0;
    }
    if (!http_network) {
        http_fail(req, http_status_network_unavailable);
        return req;
    }
    // A kept record may be restarted only after http_finish_request, which leaves it in one of
    // these two states; compose means its connection is still open. In any other state a running
    // request's buffers would be overwritten, so the program ends.
    if (req->state != http_state_resolve && req->state != http_state_compose) {
        fputs("HTTP: unclean request restart state.\n", stderr);
        exit(1);
    }
    req->keep_alive = keep_alive;
    // Stands until a status line is read, so a reply that ends without one counts as failed.
    req->status = http_status_internal_error;
    if (!url || !http_url_is_clean(url) || !http_split_url(url, &req->host, &req->path)) {
        http_fail(req, http_status_unsupported_protocol);
        return req;
    }
    // A proxy needs the full address, so the request line carries the whole URL instead of the
    // path. This is settled even while the proxy is still being resolved, because composing waits
    // for it.
    if (http_proxy_state == proxy_in_use || http_proxy_state == proxy_resolving) {
        free(req->path);
        req->path = strdup(url);
    }
    // A kept connection serves only the host it was opened for. For another host it is closed and
    // the request begins again at resolving; for the same host the state stays at compose and both
    // steps are skipped.
    if (req->connected_host && strcmp(req->connected_host, req->host) != 0) {
        http_drop_connection(req);
        req->state = http_state_resolve;
    }
    if (body) {
        // A length of 0 means the body is text to be measured. Data that may hold zero bytes has
        // to come with its length, or it would be cut at the first one.
        if (body_length == 0)
            body_length = (int)strlen(body);
        req->body = (char *)malloc(body_length > 0 ? (size_t)body_length : 1);
        if (req->body)
            memcpy(req->body, body, (size_t)body_length);
        req->body_length = req->body ? body_length : 0;
    } else {
        req->body_length = 0;
    }
    req->content_length = 0;
    req->has_content_length = 0;
    req->chunked = 0;
    req->expect_chunk_size = 0;
    req->bytes_left = 0;
    req->close_flag = 0;
    req->header_ended = 0;
    // Headers have to be added after this call and before the poll that composes the request: a
    // refusal recorded earlier is wiped here.
    req->refused = 0;
    req->bytes_sent = 0;
    req->send_length = 0;
    req->line_length = 0;
    req->system_error = 0;
    // last_activity moves on with progress and serves the inactivity timeout; started stays put
    // for the limit on the whole request.
    req->last_activity = req->started = http_now();
    return req;
}

http_request *http_start_simple_request(const char *url, const char *body, int body_length)
{
    return http_start_request(NULL, url, body, body_length, 0);
}

// The version header's value by the save format being written.
static const char *http_version_value(void)
{
    switch (save_mode % 3) {
    case 0: return "G83B0";
    case 1: return "G80B0";
    default: return "G83S0";
    }
}

// Puts head and body into one buffer, so that http_poll_send has a single run of bytes to push
// out. Returns 0 when memory runs out.
static int http_compose(http_request *req)
{
    static const char close_line[] = "Connection: close\r\n";
    // Body bytes make it a POST. An empty body goes out as GET without a Content-Length line.
    const char *method = req->body_length > 0 ? "POST" : "GET";
    // The 128 covers the fixed text: a POST with the close line, a ten-digit length and the
    // version line needs 98 bytes, plus the terminating zero. A new fixed header line has to be
    // added to this sum.
    size_t size = strlen(req->host) + strlen(req->path) + (size_t)req->extra_headers_length +
                  (size_t)req->body_length + 128;
    char *buf = (char *)malloc(size);
    if (!buf)
        return 0;
    int n = snprintf(buf, size, "%s %s HTTP/1.1\r\nHost: %s\r\n", method, req->path, req->host);
    const char *extra = req->extra_headers ? req->extra_headers : "";
    if (req->body_length > 0) {
        n += snprintf(buf + n, size - n, "%s%s", req->keep_alive ? "" : close_line, extra);
        n += snprintf(buf + n, size - n, "Content-Length: %d\r\n", req->body_length);
    } else {
        n += snprintf(buf + n, size - n, "%s%s", extra, req->keep_alive ? "" : close_line);
    }
    n += snprintf(buf + n, size - n, "X-Grovix-Version: %s\r\n\r\n", http_version_value());
    // The body may hold zero bytes, so it is copied by length. It starts on the terminating zero
    // of the last snprintf, which is not part of the request.
    if (req->body_length > 0)
        memcpy(buf + n, req->body, (size_t)req->body_length);
    n += req->body_length;
    free(req->send_buffer);
    req->send_buffer = buf;
    req->send_length = n;
    return 1;
}

// Decimal or hexadecimal digits at text (after blanks) into *value. Text
// without a digit, a sign, a number past limit, or anything but blanks after
// the digits is refused with 0: a length or size the client cannot read
// must not stand for 0, which would end the body early. With words_after
// a blank may be followed by more text (the reason after a status code).
static int http_read_number(const char *text, int base, int limit, int words_after, int *value)
{
    while (*text == ' ' || *text == '\t')
        text++;
    long long v = 0;
    const char *digits = text;
    for (;; text++) {
        int d;
        if (*text >= '0' && *text <= '9')
            d = *text - '0';
        else if (base == 16 && *text >= 'a' && *text <= 'f')
            d = *text - 'a' + 10;
        else if (base == 16 && *text >= 'A' && *text <= 'F')
            d = *text - 'A' + 10;
        else
            break;
        // "1A" in base 16 gives 1, then 1 * 16 + 10 = 26. The limit is checked after each digit,
        // and since it is an int, v cannot overflow however many digits follow.
        v = v * base + d;
        if (v > limit)
            return 0;
    }
    if (text == digits)
        return 0;
    // With words_after "200 OK" reads as 200, while "200OK" is refused. Blanks at the very end are
    // accepted either way.
    int ends_well = words_after && (*text == ' ' || *text == '\t');
    while (*text == ' ' || *text == '\t')
        text++;
    if (*text && !ends_well)
        return 0;
    *value = (int)v;
    return 1;
}

// Grows *buf (doubling from 256, never past limit + 1 bytes) to hold
// needed bytes; 0 when memory runs out.
static int http_reserve(char **buf, int *capacity, int needed, int limit)
{
    // needed includes the byte for a terminating zero. With 256 bytes held and 600 needed the size
    // goes to 512, then 1024. Callers must keep needed within limit + 1, or the cap below would
    // leave the buffer too small.
    if (needed <= *capacity)
        return 1;
    int grown_capacity = *capacity ? *capacity : 256;
    while (grown_capacity < needed)
        grown_capacity *= 2;
    if (grown_capacity > limit + 1)
        grown_capacity = limit + 1;
    char *grown = (char *)realloc(*buf, (size_t)grown_capacity);
    if (!grown)
        return 0;
    *buf = grown;
    *capacity = grown_capacity;
    return 1;
}

// The caps on lengths are checked where the lengths come from the server,
// so these only fail when memory runs out.
static int http_append_reply(http_request *req, const char *bytes, int count)
{
    // The extra byte is for the zero that http_finish_request puts after the reply.
    if (!http_reserve(&req->reply, &req->reply_capacity, req->reply_length + count + 1,
                      http_body_limit))
        return 0;
    memcpy(req->reply + req->reply_length, bytes, (size_t)count);
    req->reply_length += count;
    return 1;
}

static int http_append_line(http_request *req, const char *bytes, int count)
{
    if (!http_reserve(&req->line, &req->line_capacity, req->line_length + count + 1,
                      http_line_limit))
        return 0;
    memcpy(req->line + req->line_length, bytes, (size_t)count);
    req->line_length += count;
    return 1;
}

// An interim (1xx) reply has no body, whatever its header lines say; its
// lengths and codings are not those of the reply that follows it.
static int http_is_interim(const http_request *req)
{
    return req->status >= 100 && req->status <= 199;
}

// The end of a header block, or the line break after a chunk's data.
static void http_handle_empty_line(http_request *req)
{
    // header_ended stays 0, so the lines that follow are read as a new header block. After a 100,
    // the status line of the final reply simply replaces the status.
    if (!req->header_ended && http_is_interim(req)) {
        req->content_length = 0;
        req->has_content_length = 0;
        req->chunked = 0;
        return;
    }
    if (!req->header_ended) {
        req->header_ended = 1;
        // Chunked coding overrides a length; a reply with neither framing
        // has no body we can delimit, so its connection cannot be reused.
        if (req->chunked)
            req->content_length = 0;
        else if (!req->has_content_length && req->status != 204 && req->status != 304)
            req->close_flag = 1;
    }
    // For a chunked reply content_length is 0, so the next line is read as a chunk size, both
    // after the header and after each chunk's data. Once the chunk of size 0 has cleared chunked,
    // the next empty line comes here and ends the reply.
    req->bytes_left = req->content_length;
    req->expect_chunk_size = req->chunked;
    if (req->bytes_left == 0 && !req->chunked)
        req->state = http_state_done;
}

static void http_handle_line(http_request *req)
{
    char *line = req->line;
    line[req->line_length] = 0;
    if (req->expect_chunk_size) {
        // An extension may follow the chunk size: "1a;name" is cut to "1a" and read as 26.
        char *semicolon = strchr(line, ';');
        if (semicolon)
            *semicolon = 0;
        int size;
        // The limit is the room left under the cap, so that many small chunks cannot together pass
        // it.
        if (!http_read_number(line, 16, http_body_limit - req->reply_length, 0, &size)) {
            http_fail(req, http_status_malformed_response);
            return;
        }
        req->bytes_left = size;
        req->expect_chunk_size = 0;
        // The reply is not over yet: trailer lines and an empty line still follow, and they must
        // be read before the connection can serve another request.
        if (size == 0)
            req->chunked = 0;
    } else if (req->line_length == 0) {
        http_handle_empty_line(req);
    } else if (req->header_ended) {
        // trailers after the last chunk
    } else if (strncmp(line, "HTTP/", 5) == 0) {
        // In "HTTP/1.1 200 OK" the number after the first blank is 200, and the words behind it
        // are ignored.
        char *blank = strchr(line, ' ');
        if (!blank) {
            http_fail(req, http_status_malformed_response);
            return;
        }
        int status = 0;
        if (!http_read_number(blank + 1, 10, 999999, 1, &status)) {
            http_fail(req, http_status_malformed_response);
            return;
        }
        req->status = status;
    } else if (strncmp(line, "Content-Length: ", 16) == 0) {
        int length;
        if (!http_read_number(line + 16, 10, http_body_limit, 0, &length)) {
            http_fail(req, http_status_malformed_response);
            return;
        }
        req->content_length = length;
        req->has_content_length = 1;
    } else if (strcmp(line, "Transfer-Encoding: chunked") == 0) {
        req->chunked = 1;
    } else if (strcmp(line, "Connection: close") == 0) {
        req->close_flag = 1;
    }
}

// Feeds received bytes to the reply parser until they run out or the
// request is done; bytes after the end of the reply are dropped. Runs of
// body or line bytes are copied at once.
static void http_parse_bytes(http_request *req, const char *bytes, int count)
{
    int i = 0;
    while (i < count && req->state != http_state_done) {
        // Body bytes are taken by count alone, so line breaks among them mean nothing. Everything
        // else is gathered into lines.
        if (req->bytes_left > 0) {
            int run = count - i < req->bytes_left ? count - i : req->bytes_left;
            if (!http_append_reply(req, bytes + i, run)) {
                http_fail(req, http_status_internal_error);
                return;
            }
            req->bytes_left -= run;
            i += run;
            // The end of a chunk is not the end of the reply; its line break and the next size
            // line come next.
            if (req->bytes_left == 0 && !req->chunked)
                req->state = http_state_done;
            continue;
        }
        // Outside the body a carriage return is skipped and the line feed ends the line. This also
        // works when the two arrive in different receives.
        if (bytes[i] == '\r') {
            i++;
            continue;
        }
        if (bytes[i] == '\n') {
            http_handle_line(req);
            req->line_length = 0;
            i++;
            continue;
        }
        // A line may arrive in pieces. Each piece is appended to req->line, and line_length
        // carries over between calls until the line feed comes.
        int end = i;
        while (end < count && bytes[end] != '\n' && bytes[end] != '\r')
            end++;
        // Checked before appending, because http_reserve relies on its callers to stay within the
        // limit.
        if (req->line_length + (end - i) > http_line_limit) {
            http_fail(req, http_status_malformed_response);
            return;
        }
        if (!http_append_line(req, bytes + i, end - i)) {
            http_fail(req, http_status_internal_error);
            return;
        }
        i = end;
    }
}

// Try-again waits until the timeout; any other error fails with 600.
static int http_socket_error(http_request *req, int32_t now)
{
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
        // last_activity is the time bytes last moved or a new step began, so a slow but steady
        // transfer does not time out here.
        if (now - req->last_activity <= http_timeout_seconds)
            return 0;
        http_fail(req, http_status_timed_out);
        return 1;
    }
    return http_fail_system(req, errno);
}

static int http_poll_resolve(http_request *req, int32_t now)
{
    http_check_proxy();
    // Two waits share this branch and its timeout: the one for the proxy's address and the one for
    // the request's own host.
    if (http_proxy_state == proxy_resolving || req->resolver) {
        // While the proxy is pending the request may have no resolver of its own, so there is
        // nothing to check.
        if (http_proxy_state != proxy_resolving) {
            int found = http_check_resolver(req->resolver, &req->server_address);
            if (found >= 0) {
                req->resolver = NULL;
                if (!found) {
                    http_fail(req, http_status_server_not_found);
                    return 1;
                }
                req->state = http_state_address_known;
                return 0;
            }
        }
        if (now - req->last_activity > http_timeout_seconds) {
            http_abandon_resolver(req->resolver);
            req->resolver = NULL;
            http_fail(req, http_status_timed_out);
            return 1;
        }
        return 0;
    }
    // Looked at after the wait for the proxy, because a failed proxy turns the network off and the
    // requests that waited for it must end here.
    if (!http_network) {
        http_fail(req, http_status_network_unavailable);
        return 1;
    }
    if (http_proxy_state == proxy_in_use) {
        req->server_address = http_proxy_address;
        req->state = http_state_address_known;
        return 0;
    }
    // This only starts the thread; later polls find req->resolver set and look at its result.
    req->resolver = http_start_resolver(req->host);
    if (!req->resolver) {
        http_fail(req, http_status_server_not_found);
        return 1;
    }
    return 0;
}

static int http_poll_connect(http_request *req, int32_t now)
{
    // The first poll opens the socket and begins to connect. Later polls find the socket set and
    // only ask how the attempt went.
    if (req->socket < 0) {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        if (s < 0) {
            http_fail(req, http_status_internal_error);
            return 1;
        }
        req->socket = s;
        free(req->connected_host);
        req->connected_host = strdup(req->host);
        int flags = fcntl(s, F_GETFL, 0);
        // The socket has to be non-blocking before connect, or connecting would hold up the
        // caller. Sending and receiving rely on it as well.
        if (flags < 0 || fcntl(s, F_SETFL, flags | O_NONBLOCK) < 0 || !req->connected_host) {
            http_fail(req, http_status_internal_error);
            return 1;
        }
        if (connect(s, (const sockaddr *)&req->server_address, sizeof(req->server_address)) == 0) {
            req->state = http_state_compose;
            return 0;
        }
        if (errno != EINPROGRESS && errno != EALREADY && errno != EINTR)
            return http_fail_system(req, errno);
    } else {
        pollfd p = {req->socket, POLLOUT, 0};
        // A socket becomes writable when it is connected and also when the attempt failed.
        // SO_ERROR tells the two apart: 0 means connected.
        if (poll(&p, 1, 0) > 0) {
            int error = 0;
            socklen_t size = sizeof(error);
            if (getsockopt(req->socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
                return http_fail_system(req, errno);
            if (error != 0)
                return http_fail_system(req, error);
            req->state = http_state_compose;
            return 0;
        }
    }
    if (now - req->last_activity > http_timeout_seconds) {
        http_fail(req, http_status_timed_out);
        return 1;
    }
    return 0;
}

static int http_poll_send(http_request *req, int32_t now)
{
    // send may take only part of the data, so bytes_sent remembers where the next poll goes on.
    ssize_t n = send(req->socket, req->send_buffer + req->bytes_sent,
                     (size_t)(req->send_length - req->bytes_sent), MSG_NOSIGNAL);
    if (n < 0)
        return http_socket_error(req, now);
    req->bytes_sent += (int)n;
    if (req->bytes_sent >= req->send_length) {
        free(req->send_buffer);
        req->send_buffer = NULL;
        req->state = http_state_receiving;
    }
    req->last_activity = now;
    return 0;
}

static int http_poll_receive(http_request *req, int32_t now)
{
    char buf[4096];
    ssize_t n = recv(req->socket, buf, sizeof(buf), 0);
    if (n < 0)
        return http_socket_error(req, now);
    // The server closed the connection before the parser saw the end of the reply. A reply without
    // a length does not get here, as it already ended with its header block.
    if (n == 0) {
        http_fail(req, http_status_internal_error);
        return 1;
    }
    http_parse_bytes(req, buf, (int)n);
    if (req->state == http_state_done)
        return 1;
    req->last_activity = now;
    return 0;
}

// Ends a running request where it stands: the resolution let go, the
// connection closed, nothing more read.
static void http_stop(http_request *req, int code)
{
    http_abandon_resolver(req->resolver);
    req->resolver = NULL;
    http_drop_connection(req);
    http_fail(req, code);
}

// Does one step and returns 1 once the request is done, else 0, so a caller can poll it from its
// own loop without blocking. The order is resolve, address known, connecting, compose, sending,
// receiving; a reused connection starts at compose.
int http_poll_request(http_request *req)
{
    int32_t now = http_now();
    // An idle kept record (state 3 without a host) has no request to bound.
    if (req->state != http_state_done && req->host &&
        now - req->started > http_request_time_limit) {
        http_stop(req, http_status_timed_out);
        return 1;
    }
    switch (req->state) {
    case http_state_resolve:
        return http_poll_resolve(req, now);
    case http_state_address_known:
        // A step of its own, so that connecting gets a full timeout not shortened by the time
        // spent resolving.
        req->state = http_state_connecting;
        req->last_activity = now;
        return 0;
    case http_state_connecting:
        return http_poll_connect(req, now);
    case http_state_compose:
        // Headers refused by http_add_header are noticed here, before a byte of the request is
        // sent.
        if (req->refused || !http_compose(req)) {
            http_fail(req, http_status_internal_error);
            return 1;
        }
        // Headers and body are now copied into send_buffer. Dropping the headers also keeps them
        // out of the next request on a kept record.
        free(req->extra_headers);
        req->extra_headers = NULL;
        req->extra_headers_length = 0;
        free(req->body);
        req->body = NULL;
        req->bytes_sent = 0;
        req->state = http_state_sending;
        req->last_activity = now;
        return 0;
    case http_state_sending:
        return http_poll_send(req, now);
    case http_state_receiving:
        return http_poll_receive(req, now);
    default:
        return 1;
    }
}

void http_get_progress(http_request *req, int *total, int *received)
{
    // The total is 0 when it is not known: for a chunked reply, and until a length line has been
    // read.
    if (total)
        *total = req->chunked ? 0 : req->content_length;
    if (received)
        *received = req->reply_length;
}

// Waits a little for the socket (or the resolver) between blocking polls.
static void http_wait(http_request *req)
{
    short events = 0;
    if (req->state == http_state_connecting || req->state == http_state_sending)
        events = POLLOUT;
    else if (req->state == http_state_receiving)
        events = POLLIN;
    // Waits at most 10 ms for the socket, or sleeps 1 ms while a name is resolved, which gives no
    // descriptor to wait on. The other states have work to do at once and are not delayed.
    if (events && req->socket >= 0) {
        pollfd p = {req->socket, events, 0};
        poll(&p, 1, 10);
    } else if (req->state == http_state_resolve) {
        struct timespec t = {0, 1000000};
        nanosleep(&t, NULL);
    }
}

// Returns the former hook, so that a caller can put it back afterwards.
http_wait_hook http_set_wait_hook(http_wait_hook hook)
{
    http_wait_hook old = http_hook;
    http_hook = hook;
    return old;
}

static uint32_t http_milliseconds(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint32_t)t.tv_sec * 1000u + (uint32_t)(t.tv_nsec / 1000000);
}

// Polls until done; the hook is asked about once a frame whether to go on.
static void http_wait_until_done(http_request *req)
{
    uint32_t asked = http_milliseconds();
    while (!http_poll_request(req)) {
        http_wait(req);
        // The unsigned difference stays right when the millisecond counter wraps round.
        if (!http_hook || http_milliseconds() - asked < 15)
            continue;
        if (http_hook()) {
            http_stop(req, http_status_cancelled);
            return;
        }
        asked = http_milliseconds();
    }
}

// Blocks until the request is done, then hands the reply to the caller, who frees it; it is NULL
// when no body bytes came. Without keep_alive req is freed and must not be used again. With it,
// the record is emptied for the next http_start_request.
char *http_finish_request(http_request *req, int *status, int *length)
{
    http_wait_until_done(req);
    http_last_system_error = req->system_error;
    free(req->host);
    free(req->path);
    free(req->body);
    free(req->line);
    free(req->extra_headers);
    free(req->send_buffer);
    req->host = req->path = req->body = req->line = req->extra_headers = req->send_buffer = NULL;
    req->line_capacity = req->line_length = req->extra_headers_length = 0;
    req->body_length = req->send_length = req->bytes_sent = 0;
    http_abandon_resolver(req->resolver);
    req->resolver = NULL;
    if (status)
        *status = req->status;
    if (length)
        *length = req->reply ? req->reply_length : 0;
    char *reply = req->reply;
    if (reply)
        reply[req->reply_length] = 0;
    req->reply = NULL;
    req->reply_capacity = req->reply_length = 0;
    req->content_length = 0;
    // A 404 with a proper length leaves the connection usable, and the next request starts at
    // compose. A timeout or a reply that asked to close drops it, and the next request resolves
    // again.
    if (req->keep_alive) {
        // A failed request may have left part of its reply on the connection.
        if (req->close_flag || req->status >= http_status_internal_error) {
            http_drop_connection(req);
            req->state = http_state_resolve;
        } else {
            req->state = http_state_compose;
        }
    } else {
        http_drop_connection(req);
        free(req);
    }
    return reply;
}

void http_close_request(http_request *req)
{
    if (!req)
        return;
    // A host means a request is still unfinished, so closing waits for its end and throws the
    // reply away.
    if (req->host) {
        // Keeps http_finish_request from freeing the record, which is still used and freed below.
        req->keep_alive = 1;
        free(http_finish_request(req, NULL, NULL));
    }
    http_abandon_resolver(req->resolver);
    http_drop_connection(req);
    free(req->line);
    free(req->host);
    free(req->path);
    free(req->body);
    free(req->extra_headers);
    free(req->send_buffer);
    free(req->reply);
    free(req);
}

void http_cancel_request(http_request *req)
{
    if (!req)
        return;
    // Without a host the close skips finishing the request.
    free(req->host);
    // Must be NULL, as http_close_request tests it and later frees it again. Without the wait, a
    // resolution still running is abandoned and its thread frees it.
    req->host = NULL;
    http_close_request(req);
}

char *http_get_with_auth(const char *url, const char *user, const char *password,
                         const char *session_key, int *status, int *length)
{
    http_request *req = http_start_simple_request(url, NULL, 0);
    // A record comes back even when the URL or the network is refused; NULL means there was no
    // memory for one.
    if (!req) {
        if (status)
            *status = http_status_internal_error;
        if (length)
            *length = 0;
        return NULL;
    }
    return http_finish_request(req, status, length);
}

struct http_status_name {
    int code;
    const char *text;
};

// Codes from 600 up are the client's own and stand for failures on this side, not for something
// the server sent.
static const http_status_name http_status_names[] = {
    {100, "Continue"}, {101, "Switching Protocols"}, {102, "Processing"},
    {200, "OK"}, {201, "Created"}, {202, "Accepted"}, {203, "Non-Authoritative Information"},
    {204, "No Content"}, {205, "Reset Content"}, {206, "Partial Content"}, {207, "Multi-Status"},
    {300, "Multiple Choices"}, {301, "Moved Permanently"}, {302, "Found"}, {303, "See Other"},
    {304, "Not Modified"}, {305, "Use Proxy"}, {306, "Switch Proxy"},
    {307, "Temporary Redirect"},
    {400, "Bad Request"}, {401, "Unauthorized"}, {402, "Payment Required"}, {403, "Forbidden"},
    {404, "Not Found"}, {405, "Method Not Allowed"}, {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"}, {408, "Request Timeout"}, {409, "Conflict"},
    {410, "Gone"}, {411, "Length Required"}, {412, "Precondition Failed"},
    {413, "Request Entity Too Large"}, {414, "Request URI Too Long"},
    {415, "Unsupported Media Type"}, {416, "Requested Range Not Satisfiable"},
    {417, "Expectation Failed"}, {418, "I'm a teapot"}, {422, "Unprocessable Entity"},
    {423, "Locked"}, {424, "Failed Dependency"}, {425, "Unordered Collection"},
    {426, "Upgrade Required"}, {444, "No Response"},
    {450, "Blocked by Windows Parental Controls"}, {499, "Client Closed Request"},
    {500, "Internal Server Error"}, {501, "Not Implemented"}, {502, "Bad Gateway"},
    {503, "Service Unavailable"}, {504, "Gateway Timeout"}, {505, "HTTP Version Not Supported"},
    {506, "Variant Also Negotiates"}, {507, "Insufficient Storage"},
    {509, "Bandwidth Limit Exceeded"}, {510, "Not Extended"},
    {600, "Internal Client Error"}, {601, "Unsupported Protocol"}, {602, "Server Not Found"},
    {603, "Malformed Response"}, {604, "Network Not Available"}, {605, "Request Timed Out"},
};

const char *http_get_status_text(int code)
{
    for (const http_status_name &s : http_status_names)
        if (s.code == code)
            return s.text;
    return "Unknown Status Code";
}

const char *http_get_failure_text(int status, int system_error)
{
    // The text is overwritten by the next call, so a caller that keeps it must copy it. Longer
    // messages are cut to 159 characters.
    static char text[160];
    const char *reason = http_get_status_text(status);
    if (status == http_status_internal_error && system_error)
        snprintf(text, sizeof(text), "%s: %s", reason, strerror(system_error));
    else
        snprintf(text, sizeof(text), "%s", reason);
    return text;
}
