// Extra header lines of a request and the authentication lines.
//
// A value from outside (a user name, a key) that holds CR or LF would end
// its line and start a header of the sender's choosing: it is refused, and
// the request fails before anything is sent.
#include "online/http_client.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "online/md5.h"

static int http_header_text_is_clean(const char *text)
{
    return strpbrk(text, "\r\n") == NULL;
}

int http_add_header(http_request *req, const char *name, const char *value)
{
    if (!http_header_text_is_clean(name) || !http_header_text_is_clean(value)) {
        req->refused = 1;
        return 0;
    }
    size_t line_length = strlen(name) + strlen(value) + 4;
    size_t size = (size_t)req->extra_headers_length + line_length + 1;
    char *grown = (char *)realloc(req->extra_headers, size);
    if (!grown) {
        req->refused = 1;
        return 0;
    }
    snprintf(grown + req->extra_headers_length, line_length + 1, "%s: %s\r\n", name, value);
    req->extra_headers = grown;
    req->extra_headers_length += (int)line_length;
    return 1;
}

void http_add_auth_headers(http_request *req, const char *user, const char *password_digest,
                           const char *session_key)
{
    if (!user)
        return;
    if (password_digest) {
        size_t size = strlen(user) + strlen(password_digest) + 2;
        char *text = (char *)malloc(size);
        if (!text) {
            req->refused = 1;
            return;
        }
        snprintf(text, size, "%s-%s", user, password_digest);
        char hash[md5_hex_size];
        md5_hash_hex(hash, text, (uint32_t)(size - 1));
        free(text);
        // The hash is clean hex; the user name is checked with its own line.
        if (!http_header_text_is_clean(user) || !http_header_text_is_clean(password_digest)) {
            req->refused = 1;
            return;
        }
        http_add_header(req, "X-Auth-Hash", hash);
    }
    if (session_key) {
        http_add_header(req, "X-Auth-User-Id", user);
        http_add_header(req, "X-Auth-Session-Key", session_key);
    } else {
        http_add_header(req, "X-Auth-User", user);
    }
}
