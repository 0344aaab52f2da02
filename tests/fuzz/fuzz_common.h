// Helpers shared by the fuzz targets: a scratch working directory for the
// targets whose parsers read files by relative path, and a server's reply
// fed to the HTTP client through a socketpair, so that the client's own
// receive path (recv, line assembly, framing, keep-alive) reads it.
#ifndef GROVIX_TESTS_FUZZ_FUZZ_COMMON_H
#define GROVIX_TESTS_FUZZ_FUZZ_COMMON_H

#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "online/http_client.h"
#include "sim/sim_state.h"

// A reset of the whole store costs far more than most inputs. Particles are
// created in the free slots in ascending order, so a target that only
// creates, changes and removes them (no frame steps) wrote just the first
// slots, and the reset before its next input covers those.

// Slot i as a reset leaves it.
static inline int fuzz_slot_fresh(int i)
{
    particle fresh;
    memset(&fresh, 0, sizeof(fresh));
    fresh.life = i + 1 < max_parts ? i + 1 : -1;
    return memcmp(&parts[i], &fresh, sizeof(fresh)) == 0;
}

// How many slots from 0 may differ from a reset store: up to the end of the
// last written one before 4096 fresh slots in a row. Loaders write the
// first slots; a few records they drop leave fresh ones between.
static inline int fuzz_written_slots(void)
{
    int n = 0;
    for (;;) {
        while (n < max_parts && !fuzz_slot_fresh(n))
            n++;
        int k = n;
        while (k < max_parts && k < n + 4096 && fuzz_slot_fresh(k))
            k++;
        if (k >= max_parts || k >= n + 4096)
            return n;
        n = k;
    }
}

// The parsers report what they refuse on standard output; a campaign would
// spend its time printing.
static inline void fuzz_quiet_stdout(void)
{
    if (!freopen("/dev/null", "w", stdout))
        perror("fuzz: /dev/null");
}

static char fuzz_scratch_dir[] = "/tmp/grovix_fuzz_XXXXXX";

static inline int fuzz_remove_entry(const char *path, const struct stat *, int, struct FTW *)
{
    remove(path);
    return 0;
}

static inline void fuzz_remove_scratch_dir(void)
{
    nftw(fuzz_scratch_dir, fuzz_remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

// Moves into a fresh directory under /tmp, removed when the process exits.
static inline void fuzz_enter_scratch_dir(void)
{
    if (!mkdtemp(fuzz_scratch_dir) || chdir(fuzz_scratch_dir) != 0) {
        perror("fuzz scratch directory");
        abort();
    }
    atexit(fuzz_remove_scratch_dir);
}

// Writes bytes to path, replacing it; aborts when it cannot (the target
// would test nothing).
static inline void fuzz_write_file(const char *path, const uint8_t *data, size_t size)
{
    FILE *f = fopen(path, "wb");
    if (!f || (size && fwrite(data, 1, size, f) != size) || fclose(f) != 0) {
        perror(path);
        abort();
    }
}

// The server side of one connection: the reply bytes still to send, in
// pieces of `piece` bytes, one piece per client poll.
struct fuzz_http_feed {
    int peer; // -1 once closed
    const uint8_t *data;
    size_t size;
    size_t sent;
    size_t piece;
    int write_shut;
};

// Starts a request on req (NULL: a new record) whose connection is already
// open: a new socketpair for a new record, the kept one otherwise. The
// host is a closed port on loopback, so a record that ever tried to connect
// on its own would reach nothing.
static inline http_request *fuzz_http_start(http_request *req, int keep_alive, fuzz_http_feed *feed)
{
    int fresh = req == NULL;
    req = http_start_request(req, "http://127.0.0.1:9/fuzz", NULL, 0, keep_alive);
    if (!req || req->state == http_state_done)
        abort(); // http_init was not called
    if (!fresh)
        return req;
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0)
        abort();
    int flags = fcntl(sv[0], F_GETFL, 0);
    fcntl(sv[0], F_SETFL, flags | O_NONBLOCK);
    req->socket = sv[0];
    req->connected_host = strdup(req->host);
    req->state = http_state_compose;
    feed->peer = sv[1];
    return req;
}

// Reads and drops what the client sent.
static inline void fuzz_http_drain(fuzz_http_feed *f)
{
    char buf[4096];
    while (f->peer >= 0 && recv(f->peer, buf, sizeof(buf), MSG_DONTWAIT) > 0) {
    }
}

// Sends the next piece; after the last, shuts the server's sending side, so
// that the client reads the end of the connection.
static inline void fuzz_http_send_piece(fuzz_http_feed *f)
{
    if (f->peer < 0 || f->write_shut)
        return;
    if (f->sent < f->size) {
        size_t n = f->size - f->sent < f->piece ? f->size - f->sent : f->piece;
        ssize_t w = send(f->peer, f->data + f->sent, n, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (w > 0)
            f->sent += (size_t)w;
    }
    if (f->sent >= f->size) {
        shutdown(f->peer, SHUT_WR);
        f->write_shut = 1;
    }
}

// Polls req until it is done, feeding the reply meanwhile. Once everything
// is sent, every poll either reads bytes or sees the end of the
// connection, so a request still busy long after that has hung: abort.
static inline void fuzz_http_run(http_request *req, fuzz_http_feed *f)
{
    long idle_polls = 0;
    for (;;) {
        fuzz_http_drain(f);
        fuzz_http_send_piece(f);
        if (http_poll_request(req))
            return;
        int total = 0, received = 0;
        http_get_progress(req, &total, &received);
        if (received < 0 || received > http_body_limit) {
            fprintf(stderr, "progress reports %d bytes received\n", received);
            abort();
        }
        if (f->write_shut && ++idle_polls > (long)f->size + 10000) {
            fprintf(stderr, "the request never ended on a closed connection\n");
            abort();
        }
    }
}

static inline void fuzz_http_close_feed(fuzz_http_feed *f)
{
    if (f->peer >= 0)
        close(f->peer);
    f->peer = -1;
}

// What every finished request must give its caller: a status with a reason
// text and, with a body, one of at most the body limit, terminated after its
// length.
static inline void fuzz_http_check_reply(const char *body, int status, int length)
{
    if (!http_get_status_text(status))
        abort();
    if (length < 0 || length > http_body_limit || (!body && length != 0)) {
        fprintf(stderr, "body length %d\n", length);
        abort();
    }
    if (body && body[length] != 0)
        abort();
}

#endif
