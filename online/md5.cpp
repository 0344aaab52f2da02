// MD5 message digest (RFC 1321).
#include "online/md5.h"

#include <string.h>

// Turns a message given in pieces into a 16-byte digest. md5_init loads the starting state,
// md5_update counts the bits and passes complete 64-byte blocks to md5_transform, and md5_final
// pads the rest, adds the length and writes the state out. The context carries everything between
// these calls, so they must come in that order, and it needs md5_init again after md5_final.
// md5_hash_hex runs the whole sequence for a single buffer.
static uint32_t md5_rotate(uint32_t x, int n)
{
    // n must lie between 1 and 31, since a shift by 32 is undefined; md5_shifts holds 4 to 23.
    return (x << n) | (x >> (32 - n));
}

static uint32_t md5_load_le(const uint8_t *p)
{
    // Shifts make the result independent of the machine's byte order and of p's alignment: 01 02
    // 03 04 gives 0x04030201.
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

void md5_init(md5_context *ctx)
{
    ctx->state[0] = 0x67452301;
    ctx->state[1] = 0xefcdab89;
    ctx->state[2] = 0x98badcfe;
    ctx->state[3] = 0x10325476;
    ctx->bits[0] = ctx->bits[1] = 0;
    memset(ctx->block, 0, sizeof(ctx->block));
}

// Per-step additive constants: floor(abs(sin(i + 1)) * 2^32).
static const uint32_t md5_sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Rotation of each step; the four rounds repeat their four values.
static const uint8_t md5_shifts[4][4] = {
    {7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21},
};

void md5_transform(md5_context *ctx, const uint8_t block[64])
{
    uint32_t x[16];
    for (int i = 0; i < 16; i++)
        x[i] = md5_load_le(block + 4 * i);
    uint32_t a = ctx->state[0], b = ctx->state[1], c = ctx->state[2], d = ctx->state[3];
    for (int i = 0; i < 64; i++) {
        int round = i / 16;
        uint32_t f;
        int k;
        switch (round) {
        case 0: f = (b & c) | (~b & d); k = i; break;
        // Each round reads the sixteen words once in its own order: steps 16, 17 and 18 take words
        // 1, 6 and 11.
        case 1: f = (b & d) | (c & ~d); k = (5 * i + 1) % 16; break;
        case 2: f = b ^ c ^ d; k = (3 * i + 5) % 16; break;
        default: f = c ^ (b | ~d); k = (7 * i) % 16; break;
        }
        uint32_t next = b + md5_rotate(a + f + md5_sines[i] + x[k], md5_shifts[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    ctx->state[0] += a;
    ctx->state[1] += b;
    ctx->state[2] += c;
    ctx->state[3] += d;
}

void md5_update(md5_context *ctx, const void *data, uint32_t length)
{
    const uint8_t *in = (const uint8_t *)data;
    // The byte count modulo 64 is also the fill of block, so no separate counter is kept.
    uint32_t used = (ctx->bits[0] >> 3) & 63;
    uint32_t low = ctx->bits[0] + (length << 3);
    // A smaller sum means the low word wrapped, so one is carried. The top three bits that length
    // << 3 loses are added through length >> 29.
    if (low < ctx->bits[0])
        ctx->bits[1]++;
    ctx->bits[1] += length >> 29;
    ctx->bits[0] = low;
    if (used) {
        uint32_t room = 64 - used;
        if (length < room) {
            memcpy(ctx->block + used, in, length);
            return;
        }
        memcpy(ctx->block + used, in, room);
        md5_transform(ctx, ctx->block);
        in += room;
        length -= room;
    }
    while (length >= 64) {
        md5_transform(ctx, in);
        in += 64;
        length -= 64;
    }
    memcpy(ctx->block, in, length);
}

void md5_final(uint8_t digest[md5_digest_size], md5_context *ctx)
{
    uint8_t count[8];
    // The count is taken before the padding, because md5_update adds the padding to bits as well.
    for (int i = 0; i < 4; i++) {
        count[i] = (uint8_t)(ctx->bits[0] >> (8 * i));
        count[4 + i] = (uint8_t)(ctx->bits[1] >> (8 * i));
    }
    uint32_t used = (ctx->bits[0] >> 3) & 63;
    uint8_t pad[64 + 8];
    memset(pad, 0, sizeof(pad));
    pad[0] = 0x80;
    // Padding stops at byte 56 of a block, leaving 8 for the count: 3 used bytes take 53, while 60
    // used bytes take 60 and run into the next block.
    uint32_t pad_length = used < 56 ? 56 - used : 120 - used;
    md5_update(ctx, pad, pad_length);
    md5_update(ctx, count, 8);
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            digest[4 * i + j] = (uint8_t)(ctx->state[i] >> (8 * j));
    memset(ctx, 0, sizeof(*ctx));
}

void md5_hash_hex(char out[md5_hex_size], const char *text, uint32_t length)
{
    static const char digits[] = "0123456789abcdef";
    if (length == 0)
        length = (uint32_t)strlen(text);
    md5_context ctx;
    uint8_t digest[md5_digest_size];
    md5_init(&ctx);
    md5_update(&ctx, text, length);
    md5_final(digest, &ctx);
    for (int i = 0; i < md5_digest_size; i++) {
        out[2 * i] = digits[digest[i] >> 4];
        out[2 * i + 1] = digits[digest[i] & 15];
    }
    out[32] = 0;
}
