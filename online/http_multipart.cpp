// Multipart form POST.
//
// The boundary is grown from the field data itself, one character at a
// time, until it occurs in no value: the same fields always give the same
// body, and no random source is needed.
#include "online/http_client.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Sends named fields as one blocking multipart request. http_post_multipart settles the field
// lengths, has http_make_boundary choose a separator, passes it to http_build_multipart_body, then
// starts, signs and finishes the request. The boundary must exist before the body is built, and
// the same text goes into the Content-type header. Failures before there is a request end in
// http_fail_post, which reports status 600 and no body.
static const char http_boundary_alphabet[] =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Inverse of the alphabet above: '0' gives 0, 'A' 10, 'a' 36, 'z' 61. Other bytes give -1 and go
// uncounted, since no boundary can contain them.
static int http_alphabet_index(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return 10 + c - 'A';
    if (c >= 'a' && c <= 'z')
        return 36 + c - 'a';
    return -1;
}

// Each round counts the characters that follow the boundary so far and appends the rarest, so the
// matches fall at least 62-fold per round. For 1,000,000 data bytes the best count is at most
// 16129, then 260, 4 and 0: four characters are enough.
int http_make_boundary(char out[32], const char *const *values, const int *lengths, int count)
{
    int k = 0;
    out[0] = 0;
    for (;;) {
        int counts[62] = {0};
        for (int v = 0; v < count; v++) {
            const unsigned char *data = (const unsigned char *)values[v];
            int length = lengths[v];
            if (k == 0) {
                for (int j = 0; j < length; j++) {
                    int i = http_alphabet_index(data[j]);
                    if (i >= 0)
                        counts[i]++;
                }
                continue;
            }
            // A match at the very end of a value has no following byte to count, hence j + k <
            // length.
            for (int j = 0; j + k < length; j++) {
                if (memcmp(data + j, out, (size_t)k) != 0)
                    continue;
                int i = http_alphabet_index(data[j + k]);
                if (i >= 0)
                    counts[i]++;
            }
        }
        int best = 0;
        // Ties keep the lowest index. For the single value "0011" both digits count 2 and '2'
        // counts 0, so the boundary is "2".
        for (int i = 1; i < 62; i++)
            if (counts[i] < counts[best])
                best = i;
        out[k++] = http_boundary_alphabet[best];
        out[k] = 0;
        if (counts[best] == 0)
            return 1;
        if (k == 31)
            return 0;
    }
}

static const char http_part_encoding[] = "Content-transfer-encoding: binary\r\n";
static const char http_part_name[] = "content-disposition: form-data; name=\"%.*s\"";

// The body of the fields into a new buffer; NULL when memory runs out.
static char *http_build_multipart_body(const char *const *names, const char *const *values,
                                       const int *lengths, int count, const char *boundary,
                                       int *size_out)
{
    // An upper bound, so that no snprintf below is cut short and n stays inside the buffer.
    // strlen(names[i]) covers field and file name together; the 32 spare bytes take the filename
    // wrapper and the line ends.
    size_t size = strlen(boundary) + 8;
    for (int i = 0; i < count; i++)
        size += strlen(boundary) + 4 + sizeof(http_part_encoding) + sizeof(http_part_name) +
                strlen(names[i]) + 32 + (size_t)lengths[i];
    char *body = (char *)malloc(size);
    if (!body)
        return NULL;
    size_t n = 0;
    for (int i = 0; i < count; i++) {
        // Only the first colon splits: "a:b:c" is field a with file name b:c.
        const char *colon = strchr(names[i], ':');
        int name_length = colon ? (int)(colon - names[i]) : (int)strlen(names[i]);
        n += (size_t)snprintf(body + n, size - n, "--%s\r\n%s", boundary, http_part_encoding);
        n += (size_t)snprintf(body + n, size - n, http_part_name, name_length, names[i]);
        if (colon)
            n += (size_t)snprintf(body + n, size - n, "; filename=\"%s\"\r\n\r\n", colon + 1);
        else
            n += (size_t)snprintf(body + n, size - n, "\r\n\r\n");
        memcpy(body + n, values[i], (size_t)lengths[i]);
        n += (size_t)lengths[i];
        memcpy(body + n, "\r\n", 2);
        n += 2;
    }
    n += (size_t)snprintf(body + n, size - n, "--%s--\r\n", boundary);
    *size_out = (int)n;
    return body;
}

static char *http_fail_post(int *status, int *length)
{
    if (status)
        *status = http_status_internal_error;
    if (length)
        *length = 0;
    return NULL;
}

char *http_post_multipart(const char *url, const char *const *names, const char *const *values,
                          const int *lengths, const char *user, const char *password_digest,
                          const char *session_key, int *status, int *length)
{
    int count = 0;
    while (names && names[count])
        count++;
    char boundary[32] = "";
    char *body = NULL;
    int body_length = 0;
    if (count) {
        int *text_lengths = NULL;
        if (!lengths) {
            text_lengths = (int *)calloc((size_t)count, sizeof(int));
            if (!text_lengths)
                return http_fail_post(status, length);
            for (int i = 0; i < count; i++)
                text_lengths[i] = (int)strlen(values[i]);
            lengths = text_lengths;
        }
        if (http_make_boundary(boundary, values, lengths, count))
            body = http_build_multipart_body(names, values, lengths, count, boundary, &body_length);
        free(text_lengths);
        if (!body)
            return http_fail_post(status, length);
    }
    http_request *req = http_start_simple_request(url, body, body_length);
    // The request holds its own copy of the body, so this one can go before the first poll.
    free(body);
    if (!req)
        return http_fail_post(status, length);
    if (user)
        http_add_auth_headers(req, user, password_digest, session_key);
    if (count) {
        // The fixed text is 30 characters and the boundary at most 31, so 64 bytes hold both and
        // the terminator.
        char value[64];
        snprintf(value, sizeof(value), "multipart/form-data, boundary=%s", boundary);
        http_add_header(req, "Content-type", value);
    }
    return http_finish_request(req, status, length);
}
