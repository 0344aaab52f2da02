// BSON writer: exact encodings, growth, error bits, nesting and allocation failure.
#include "save/bson/bson.h"

#include <gtest/gtest.h>

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

// Checks the BSON writer by the exact bytes it leaves, its buffer's cursor and capacity, and the
// error bits it gathers in err. A document goes through init, appends and balanced open and close
// calls, then finish, and is freed at the end. Allocation, error reporting and number formatting
// run through global function pointers, which tests swap for failing or recording versions. The
// fixture puts these back, so tests that replace a hook must use it.
typedef std::vector<unsigned char> bytes_t;

// Copies the bytes out, so the result stays comparable after the document is changed or freed.
static bytes_t doc_bytes(const bson_doc &doc)
{
    const unsigned char *p = (const unsigned char *)bson_doc_bytes(&doc);
    return bytes_t(p, p + bson_doc_size(&doc));
}

// Restores the hooks a test replaced.
class BsonWriter : public ::testing::Test {
protected:
    // Runs even when an ASSERT leaves the test body early, so a failing allocator cannot leak into
    // the next test.
    void TearDown() override
    {
        bson_alloc_func = malloc;
        bson_realloc_func = realloc;
        bson_err_handler = NULL;
        bson_errprint_func = saved_errprint;
        bson_format_func = sprintf;
    }
    // Read when the fixture object is built, before the test body can replace the hook. A new
    // fixture is built for each test.
    int (*saved_errprint)(const char *, ...) = bson_errprint_func;
};

TEST_F(BsonWriter, OneIntDocumentIsTwelveExactBytes)
{
    bson_doc doc;
    ASSERT_EQ(0, bson_writer_init(&doc));
    ASSERT_EQ(0, bson_writer_add_int(&doc, "a", 1));
    ASSERT_EQ(0, bson_writer_finish(&doc));
    // Length 12 = 4 for itself, 1 type byte, 2 for the key and its zero, 4 for the value, 1
    // terminator.
    bytes_t want = {0x0C, 0, 0, 0, 0x10, 0x61, 0, 0x01, 0, 0, 0, 0};
    EXPECT_EQ(want, doc_bytes(doc));
    bson_doc_free(&doc);
}

// Each case appends one element to a fresh document; the bytes are the whole result.
struct encoding_case {
    const char *name;
    // Returns 0 when every append worked, as the writer's own functions do.
    int (*append)(bson_doc *);
    bytes_t want;
};

static int add_bool_7(bson_doc *d) { return bson_writer_add_bool(d, "b", 7); }
static int add_bool_0(bson_doc *d) { return bson_writer_add_bool(d, "b", 0); }
static int add_negative_int(bson_doc *d) { return bson_writer_add_int(d, "n", -2); }
static int add_string(bson_doc *d) { return bson_writer_add_string(d, "s", "hi"); }
static int add_empty_string(bson_doc *d) { return bson_writer_add_string(d, "s", ""); }
// Two characters of "xyz" are taken and a zero is added, so the stored text length is 3.
static int add_text_n_code(bson_doc *d) { return bson_writer_add_text_n(d, "c", "xyz", 2, bson_code); }
static int add_binary_128(bson_doc *d)
{
    const unsigned char b[3] = {1, 2, 0xFF};
    return bson_writer_add_binary(d, "p", 128, b, 3);
}
// Subtype 2 gets its inner length in front of the data, so the outer length is 4 + 2 = 6.
static int add_binary_2(bson_doc *d)
{
    const unsigned char b[2] = {9, 8};
    return bson_writer_add_binary(d, "p", 2, b, 2);
}
static int add_array_two_ints(bson_doc *d)
{
    // Twelve bytes hold the longest int32 text, "-2147483648", and its zero.
    char key[12];
    int r = bson_writer_open_array(d, "r");
    for (int i = 0; i < 2; i++) {
        bson_index_key(key, i);
        // Results are 0 or -1, so or-ing them keeps a failure from any step.
        r |= bson_writer_add_int(d, key, i + 5);
    }
    // The array's length is 4 + 7 + 7 + 1 = 19, patched in when it is closed, as the size is
    // unknown at opening.
    return r | bson_writer_close_array(d);
}
// Closing works from the inside out: the inner object is the minimal 5 bytes, the outer one 4 + 3
// + 5 + 1 = 13.
static int add_nested_objects(bson_doc *d)
{
    int r = bson_writer_open_object(d, "o");
    r |= bson_writer_open_object(d, "i");
    r |= bson_writer_close_object(d);
    return r | bson_writer_close_object(d);
}

TEST_F(BsonWriter, EncodesEachElementKindExactly)
{
    const encoding_case cases[] = {
        {"bool 7 stored as 1", add_bool_7, {0x09, 0, 0, 0, 0x08, 'b', 0, 0x01, 0}},
        {"bool 0", add_bool_0, {0x09, 0, 0, 0, 0x08, 'b', 0, 0x00, 0}},
        {"negative int", add_negative_int, {0x0C, 0, 0, 0, 0x10, 'n', 0, 0xFE, 0xFF, 0xFF, 0xFF, 0}},
        {"string", add_string, {0x0F, 0, 0, 0, 0x02, 's', 0, 3, 0, 0, 0, 'h', 'i', 0, 0}},
        {"empty string", add_empty_string, {0x0D, 0, 0, 0, 0x02, 's', 0, 1, 0, 0, 0, 0, 0}},
        {"text_n cuts and types", add_text_n_code, {0x0F, 0, 0, 0, 0x0D, 'c', 0, 3, 0, 0, 0, 'x', 'y', 0, 0}},
        {"binary subtype 128", add_binary_128,
         {0x10, 0, 0, 0, 0x05, 'p', 0, 3, 0, 0, 0, 0x80, 1, 2, 0xFF, 0}},
        {"binary subtype 2 has an inner length", add_binary_2,
         {0x13, 0, 0, 0, 0x05, 'p', 0, 6, 0, 0, 0, 0x02, 2, 0, 0, 0, 9, 8, 0}},
        {"array of two ints has length 19", add_array_two_ints,
         {0x1B, 0, 0, 0, 0x04, 'r', 0, 19, 0, 0, 0, 0x10, '0', 0, 5, 0, 0, 0, 0x10, '1', 0, 6, 0, 0, 0, 0, 0}},
        {"nested objects", add_nested_objects,
         {0x15, 0, 0, 0, 0x03, 'o', 0, 13, 0, 0, 0, 0x03, 'i', 0, 5, 0, 0, 0, 0, 0, 0}},
    };
    for (const encoding_case &c : cases) {
        SCOPED_TRACE(c.name);
        bson_doc doc;
        ASSERT_EQ(0, bson_writer_init(&doc));
        EXPECT_EQ(0, c.append(&doc));
        ASSERT_EQ(0, bson_writer_finish(&doc));
        EXPECT_EQ(c.want, doc_bytes(doc));
        EXPECT_EQ(0, doc.err);
        bson_doc_free(&doc);
    }
}

TEST_F(BsonWriter, GrowsByHalfAgainOfSizePlusRequest)
{
    bson_doc doc;
    ASSERT_EQ(0, bson_writer_init(&doc));
    EXPECT_EQ(128, doc.size);
    std::vector<unsigned char> payload(200, 0xAB);
    // The element needs 1 + 2 + 4 + 1 + 200 = 208 bytes, which do not fit behind the 4 used of
    // 128. The new capacity is (128 + 208) * 3 / 2 = 504.
    ASSERT_EQ(0, bson_writer_add_binary(&doc, "x", 128, payload.data(), 200));
    EXPECT_EQ(504, doc.size);
    EXPECT_EQ(4 + 208, (int)(doc.cur - doc.data));
    ASSERT_EQ(0, bson_writer_finish(&doc));
    // Finishing adds the terminator: 212 + 1.
    EXPECT_EQ(213, bson_doc_size(&doc));
    // The payload starts at 12: document length 4, type 1, key 2, data length 4, subtype 1.
    EXPECT_EQ(0, memcmp(doc.data + 12, payload.data(), 200));
    bson_doc_free(&doc);
}

TEST_F(BsonWriter, KeyBitsAreRecordedAndBadKeysRefused)
{
    int reported = 0;
    // A lambda without captures is needed for a plain function pointer, and a static local can be
    // used in it without capturing.
    static int *counter;
    counter = &reported;
    bson_err_handler = [](const char *m) {
        EXPECT_STREQ("BSON error.", m);
        (*counter)++;
    };
    bson_doc doc;
    ASSERT_EQ(0, bson_writer_init(&doc));
    // A dollar sign or a dot is merely noted in err; the element is still written.
    EXPECT_EQ(0, bson_writer_add_int(&doc, "$a.b", 1));
    EXPECT_EQ(bson_err_key_has_dollar | bson_err_key_has_dot, doc.err);
    int used = (int)(doc.cur - doc.data);
    // 0xC3 starts a two-byte sequence and 0x28 does not continue it. This key is refused before
    // anything is written.
    EXPECT_EQ(-1, bson_writer_add_int(&doc, "\xC3\x28", 2));
    EXPECT_TRUE(doc.err & bson_err_not_utf8);
    EXPECT_EQ(used, (int)(doc.cur - doc.data));
    EXPECT_EQ(1, reported);
    // The UTF-8 bit stays set, so the document can no longer be finished, although its bytes are
    // intact.
    EXPECT_EQ(-1, bson_writer_finish(&doc));
    bson_doc_free(&doc);
}

TEST_F(BsonWriter, BadTextValueFailsTheAppendAndTheFinish)
{
    bson_doc doc;
    ASSERT_EQ(0, bson_writer_init(&doc));
    ASSERT_EQ(0, bson_writer_add_int(&doc, "k", 1));
    int used = (int)(doc.cur - doc.data);
    EXPECT_EQ(-1, bson_writer_add_string(&doc, "t", "ok\xFFno"));
    EXPECT_EQ(bson_err_not_utf8, doc.err);
    // The key was fine and the value was not, yet the cursor is where it was: no half-written
    // element remains.
    EXPECT_EQ(used, (int)(doc.cur - doc.data));
    EXPECT_EQ(-1, bson_writer_finish(&doc));
    EXPECT_EQ(0, doc.finished);
    bson_doc_free(&doc);
}

TEST_F(BsonWriter, AppendAfterFinishIsRefusedAndFinishIsIdempotent)
{
    bson_doc doc;
    ASSERT_EQ(0, bson_writer_init(&doc));
    ASSERT_EQ(0, bson_writer_finish(&doc));
    bytes_t before = doc_bytes(doc);
    EXPECT_EQ((bytes_t{5, 0, 0, 0, 0}), before);
    EXPECT_EQ(-1, bson_writer_add_int(&doc, "a", 1));
    EXPECT_EQ(-1, bson_writer_close_object(&doc));
    // Closing an object after the finish reports the finished state, not a nesting error, though
    // nothing is open.
    EXPECT_EQ(bson_err_finished, doc.err);
    // A second finish succeeds despite the error bit and leaves the bytes alone.
    EXPECT_EQ(0, bson_writer_finish(&doc));
    EXPECT_EQ(before, doc_bytes(doc));
    bson_doc_free(&doc);
    // Freeing clears the pointer, so the size can still be asked for and is 0.
    EXPECT_TRUE(doc.data == NULL);
    EXPECT_EQ(0, bson_doc_size(&doc));
    EXPECT_EQ(0, bson_doc_size(NULL));
}

TEST(BsonUtf8, FollowsTheSequenceRules)
{
    // Checking the lead byte alone is not enough. E0 9F 80 would decode to U+07C0, which fits in
    // two bytes, and F4 90 80 80 to U+110000; the second byte decides both.
    struct { const char *text; int valid; } cases[] = {
        {"plain ascii", 1},
        {"\x7F", 1},
        {"\xC2\x80", 1},
        {"\xDF\xBF", 1},
        {"\xE0\xA0\x80", 1},
        {"\xED\xA0\x80", 1},      // surrogates are accepted
        {"\xEF\xBF\xBF", 1},
        {"\xF0\x90\x80\x80", 1},
        {"\xF4\x8F\xBF\xBF", 1},
        {"\x80", 0},              // lone continuation
        {"\xC0\x80", 0},          // overlong lead bytes
        {"\xC1\xBF", 0},
        {"\xC3\x28", 0},          // bad continuation
        {"\xE0\x9F\x80", 0},      // overlong three-byte form
        {"\xF0\x8F\x80\x80", 0},  // overlong four-byte form
        {"\xF4\x90\x80\x80", 0},  // above U+10FFFF
        {"\xF5\x80\x80\x80", 0},
        {"\xFF", 0},
        {"ab\xE2\x82", 0},        // runs past the end
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The length is passed in, so a sequence cut off at the end must be judged by it.
        EXPECT_EQ(c.valid, bson_utf8_valid(c.text, (int)strlen(c.text)));
    }
}

TEST_F(BsonWriter, NestingBeyondTheStackIsRefusedNotOverrun)
{
    bson_doc doc;
    ASSERT_EQ(0, bson_writer_init(&doc));
    for (int i = 0; i < bson_max_depth; i++)
        ASSERT_EQ(0, bson_writer_open_object(&doc, "o"));
    int used = (int)(doc.cur - doc.data);
    // At the limit, both kinds of opening fail before writing, so depth and cursor stay put.
    EXPECT_EQ(-1, bson_writer_open_object(&doc, "deep"));
    EXPECT_EQ(-1, bson_writer_open_array(&doc, "deep"));
    EXPECT_EQ(bson_max_depth, doc.depth);
    EXPECT_EQ(used, (int)(doc.cur - doc.data));
    EXPECT_TRUE(doc.err & bson_err_nesting);
    // The nesting error does not block closing, so the levels already open can be unwound; one
    // close more is refused.
    for (int i = 0; i < bson_max_depth; i++)
        ASSERT_EQ(0, bson_writer_close_object(&doc));
    EXPECT_EQ(-1, bson_writer_close_object(&doc));
    EXPECT_EQ(0, doc.depth);
    // Everything is closed again, but the recorded nesting error still keeps the document from
    // being finished.
    EXPECT_EQ(-1, bson_writer_finish(&doc));
    bson_doc_free(&doc);
}

TEST_F(BsonWriter, CloseWithNothingOpenIsRefused)
{
    bson_doc doc;
    ASSERT_EQ(0, bson_writer_init(&doc));
    EXPECT_EQ(-1, bson_writer_close_array(&doc));
    EXPECT_EQ(bson_err_nesting, doc.err);
    // The cursor stays behind the 4 bytes kept for the document length.
    EXPECT_EQ(4, (int)(doc.cur - doc.data));
    bson_doc_free(&doc);
}

static std::string errors_seen;
// A stand-alone function, since the hook is a plain pointer, so the text goes to a global. Text
// beyond 255 characters is cut, while the return value is the full length.
static int capture_errors(const char *format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    errors_seen += line;
    return n;
}

TEST_F(BsonWriter, AllocationFailureIsReportedNotFatal)
{
    errors_seen.clear();
    bson_errprint_func = capture_errors;
    bson_alloc_func = [](size_t) -> void * { return NULL; };
    bson_doc doc;
    EXPECT_EQ(-1, bson_writer_init(&doc));
    EXPECT_EQ(bson_err_no_memory, doc.err);
    // After a failed init there is no buffer, so later calls have to give up without touching it,
    // and without a second message.
    EXPECT_EQ(-1, bson_writer_add_int(&doc, "a", 1));
    EXPECT_EQ(-1, bson_writer_finish(&doc));
    EXPECT_EQ(0, bson_doc_size(&doc));
    EXPECT_EQ("error: malloc() failed\n", errors_seen);
    bson_doc_free(&doc);

    errors_seen.clear();
    bson_alloc_func = malloc;
    bson_realloc_func = [](void *, size_t) -> void * { return NULL; };
    ASSERT_EQ(0, bson_writer_init(&doc));
    ASSERT_EQ(0, bson_writer_add_int(&doc, "a", 1));
    std::vector<unsigned char> big(300, 1);
    EXPECT_EQ(-1, bson_writer_add_binary(&doc, "b", 128, big.data(), 300));
    EXPECT_EQ(bson_err_no_memory, doc.err);
    // A failed realloc leaves the old block valid. Capacity and cursor must keep describing it: 4
    // + 7 = 11 bytes used of 128.
    EXPECT_EQ(128, doc.size);
    EXPECT_EQ(11, (int)(doc.cur - doc.data));
    EXPECT_EQ(-1, bson_writer_finish(&doc));
    EXPECT_EQ("error: realloc() failed\n", errors_seen);
    bson_doc_free(&doc);
}

static size_t requested_size;
TEST_F(BsonWriter, GrowthNearTheInt32LimitSaturatesOrOverflows)
{
    // Notes the size asked for and then fails, so a request of about 2 GB is never really made.
    bson_realloc_func = [](void *, size_t n) -> void * {
        requested_size = n;
        return NULL;
    };
    bson_errprint_func = capture_errors;
    bson_doc doc;
    ASSERT_EQ(0, bson_writer_init(&doc));
    EXPECT_EQ(-1, bson_writer_reserve(&doc, INT32_MAX));
    EXPECT_EQ(bson_err_size_overflow, doc.err);
    // Error bits persist, so they are reset for the next exact comparison.
    doc.err = 0;
    // Added to the capacity of 128 this gives exactly INT32_MAX, which already counts as overflow.
    EXPECT_EQ(-1, bson_writer_reserve(&doc, INT32_MAX - 128));
    EXPECT_EQ(bson_err_size_overflow, doc.err);
    doc.err = 0;
    requested_size = 0;
    // 128 + INT32_MAX - 200 still fits, but half as much again does not, so the request is clamped
    // to INT32_MAX.
    EXPECT_EQ(-1, bson_writer_reserve(&doc, INT32_MAX - 200));
    EXPECT_EQ((size_t)INT32_MAX, requested_size);
    EXPECT_EQ(bson_err_no_memory, doc.err);
    // 128 - 4 = 124 bytes are free, so this fits exactly and needs no realloc, which would fail
    // here.
    EXPECT_EQ(0, bson_writer_reserve(&doc, 124));
    EXPECT_EQ(-1, bson_writer_reserve(&doc, -1));
    bson_doc_free(&doc);
}

static std::string formatted_with;
static int record_format(char *buffer, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int n = vsprintf(buffer, format, args);
    va_end(args);
    formatted_with += buffer;
    formatted_with += ";";
    return n;
}

TEST_F(BsonWriter, IndexKeysUseTheFormatHookFromOneThousand)
{
    formatted_with.clear();
    bson_format_func = record_format;
    struct { int i; const char *want; } cases[] = {
        {0, "0"}, {7, "7"}, {10, "10"}, {99, "99"}, {100, "100"}, {305, "305"}, {999, "999"},
        {1000, "1000"}, {123456, "123456"},
    };
    for (const auto &c : cases) {
        char key[12];
        bson_index_key(key, c.i);
        EXPECT_STREQ(c.want, key);
    }
    // Keys below 1000 are made without the hook and therefore leave no trace in the record.
    EXPECT_EQ("1000;123456;", formatted_with);
}

TEST(BsonFatal, ExitsWithStatusMinusFive)
{
    // The argument is the condition that must hold: nonzero returns, zero exits.
    bson_fatal_if(1, "not taken");
    // Runs in a child process. The exit status keeps 8 bits, so -5 arrives as 251.
    EXPECT_EXIT(bson_fatal_if(0, "boom"), ::testing::ExitedWithCode(-5 & 0xFF), "error: boom");
}
