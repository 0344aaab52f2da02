// MD5 digests and the authentication lines built from them.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "online/http_client.h"
#include "online/md5.h"

namespace {

// Digest of a text through the one-call function. An empty text passes length 0, which
// md5_hash_hex takes as "measure the zero-terminated text"; data() ends in a zero byte, so that
// still hashes nothing.
std::string hex_of(const std::string &text)
{
    char out[md5_hex_size];
    // 'z' is no hex digit, so a digit left unwritten shows up in the comparison.
    memset(out, 'z', sizeof(out));
    md5_hash_hex(out, text.data(), (uint32_t)text.size());
    return std::string(out);
}

TEST(Md5Test, DigestsOfKnownMessages)
{
    struct {
        std::string text;
        const char *digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890"
         "1234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "8215ef0796a20bcaaae116d3876c664a"},
        // Either side of the length that needs a second padding block.
        {std::string(55, 'x'), "04364420e25c512fd958a70738aa8f72"},
        {std::string(56, 'x'), "668a72d5ba17f08e62dabcafad6db14b"},
        {std::string(64, 'x'), "c1bb4f81d892b2d57947682aeb252456"},
    };
    // The 55 and 56 byte cases sit at the padding edge: 55 + 1 marker byte + 8 length bytes = 64,
    // exactly one block, while 56 gives 65 and spills into a second.
    for (const auto &c : cases)
        EXPECT_EQ(hex_of(c.text), c.digest) << "length " << c.text.size();
    // Length 0 means the whole zero-terminated text.
    char out[md5_hex_size];
    md5_hash_hex(out, "abc", 0);
    EXPECT_STREQ(out, "900150983cd24fb0d6963f7d28e17f72");
    md5_hash_hex(out, "", 0);
    EXPECT_STREQ(out, "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Md5Test, UpdatesInPiecesGiveTheWholeDigest)
{
    std::string text(128, 'y');
    // Each row adds up to 128 bytes, two blocks. The splits fill a started block exactly (1 + 63),
    // pass whole blocks, cross a boundary (7 + 100) and include empty pieces. In md5_update a
    // length of 0 must add nothing, unlike in md5_hash_hex.
    const uint32_t pieces[][3] = {{1, 63, 64}, {64, 64, 0}, {0, 127, 1}, {7, 100, 21}};
    for (const auto &p : pieces) {
        md5_context ctx;
        md5_init(&ctx);
        uint32_t at = 0;
        for (uint32_t n : p) {
            md5_update(&ctx, text.data() + at, n);
            at += n;
        }
        uint8_t digest[md5_digest_size];
        md5_final(digest, &ctx);
        char hex[md5_hex_size];
        // Each write puts two digits and a zero, and the next one overwrites that zero; the last
        // zero ends the string.
        for (int i = 0; i < md5_digest_size; i++)
            snprintf(hex + 2 * i, 3, "%02x", digest[i]);
        EXPECT_STREQ(hex, "d5d675535f98fb8ce337c8fd049cbf69") << p[0] << " " << p[1];
    }
}

// Returns the header text built for one set of values and stores the refusal flag in *refused. The
// request starts zeroed, so no earlier headers are mixed in, and the header block is freed here.
std::string headers_of(const char *user, const char *digest, const char *key, int *refused)
{
    http_request req;
    memset(&req, 0, sizeof(req));
    http_add_auth_headers(&req, user, digest, key);
    std::string text = req.extra_headers ? std::string(req.extra_headers) : "";
    EXPECT_EQ((int)text.size(), req.extra_headers_length);
    *refused = req.refused;
    free(req.extra_headers);
    return text;
}

TEST(Md5Test, AuthenticationLinesByWhatIsGiven)
{
    // md5("hunter2") and md5("alice-" + that)
    const char *digest = "2ab96390c7dbe3439de74d0c9b0b1767";
    // A key decides how the user is sent: with one, as X-Auth-User-Id plus the key; without, as
    // X-Auth-User. A digest adds the hash line in front, and no user means no lines at all.
    struct {
        const char *user, *digest, *key, *lines;
    } cases[] = {
        {"alice", digest, NULL,
         "X-Auth-Hash: 95679a38fb118cbeb42f64fe7bffc523\r\nX-Auth-User: alice\r\n"},
        {"1234", NULL, "sessionkey",
         "X-Auth-User-Id: 1234\r\nX-Auth-Session-Key: sessionkey\r\n"},
        {"alice", digest, "k",
         "X-Auth-Hash: 95679a38fb118cbeb42f64fe7bffc523\r\nX-Auth-User-Id: alice\r\n"
         "X-Auth-Session-Key: k\r\n"},
        {"bob", NULL, NULL, "X-Auth-User: bob\r\n"},
        {NULL, digest, "k", ""},
    };
    for (const auto &c : cases) {
        int refused;
        EXPECT_EQ(headers_of(c.user, c.digest, c.key, &refused), c.lines);
        EXPECT_EQ(refused, 0);
    }
}

TEST(Md5Test, ValuesWithLineBreaksAreRefused)
{
    // A bare \n must be refused as well as \r\n, in the user and in the key. The last row injects
    // no header, so only the refused flag catches it.
    const char *bad[][3] = {
        {"alice\r\nX-Evil: 1", NULL, NULL},
        {"1234", NULL, "key\nX-Evil: 1"},
        {"alice\n", "2ab96390c7dbe3439de74d0c9b0b1767", NULL},
    };
    for (const auto &b : bad) {
        int refused;
        std::string text = headers_of(b[0], b[1], b[2], &refused);
        EXPECT_EQ(refused, 1) << b[0];
        EXPECT_EQ(text.find("X-Evil"), std::string::npos);
    }
}

} // namespace
