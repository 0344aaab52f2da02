// MD5 message digest (RFC 1321) and its lower-case hexadecimal form.
#ifndef GROVIX_ONLINE_MD5_H
#define GROVIX_ONLINE_MD5_H

#include <stdint.h>

enum { md5_digest_size = 16, md5_hex_size = 33 };

struct md5_context {
    uint32_t state[4];  // the running digest
    uint32_t bits[2];   // message length in bits, low word first
    uint8_t block[64];  // bytes of the current, incomplete block
};

void md5_init(md5_context *ctx);
void md5_update(md5_context *ctx, const void *data, uint32_t length);
// Pads, appends the bit count and writes the digest; ctx is spent.
void md5_final(uint8_t digest[md5_digest_size], md5_context *ctx);
void md5_transform(md5_context *ctx, const uint8_t block[64]);
// 32 lower-case hex digits and a zero into out (33 bytes) for the first
// length bytes of text, or for all of the zero-terminated text when length
// is 0.
void md5_hash_hex(char out[md5_hex_size], const char *text, uint32_t length);

#endif
