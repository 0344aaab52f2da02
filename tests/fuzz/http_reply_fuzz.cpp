// libFuzzer target: the HTTP client reading a server's replies from its
// socket. The first byte picks how the bytes arrive (the size of the pieces
// the server sends between two polls) and whether the connection is kept;
// the rest is everything the server sends on the connection. With
// keep-alive, requests follow on the same connection for as long as the
// client keeps it, each reading what the last one left.
#include <stdint.h>

#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    http_init(NULL);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const size_t pieces[8] = {1, 2, 3, 7, 64, 509, 4096, 1 << 20};
    if (size < 1 || size > (1u << 20))
        return 0;
    uint8_t mode = data[0];
    fuzz_http_feed feed = {-1, data + 1, size - 1, 0, pieces[mode & 7], 0};
    int keep_alive = (mode & 8) != 0;
    http_request *req = NULL;
    for (int k = 0; k < (keep_alive ? 4 : 1); k++) {
        req = fuzz_http_start(req, keep_alive, &feed);
        fuzz_http_run(req, &feed);
        int status = 0, length = 0;
        char *body = http_finish_request(req, &status, &length);
        fuzz_http_check_reply(body, status, length);
        free(body);
        // A record that lost its connection would have to connect again.
        if (!keep_alive || req->state != http_state_compose || req->socket < 0)
            break;
    }
    if (keep_alive)
        http_close_request(req);
    fuzz_http_close_feed(&feed);
    return 0;
}
