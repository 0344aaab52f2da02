// BSON reader: walking built documents, converting getters, and crafted bad input.
#include "save/bson/bson.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

// Checks the BSON reader from two sides: documents made by the writer, and raw bytes that are
// valid or broken in one chosen way. Small encoders assemble an element, document() frames it, and
// exact_buffer moves the result to its own heap block before bson_doc_wrap and bson_reader_begin
// see it. A test then steps with bson_reader_next, reads the current element through the getters
// and enters sub-documents with a second reader. A normal end and a fault both give bson_eoo, so
// bson_reader_failed is asked afterwards to tell them apart.
typedef std::vector<unsigned char> bytes_t;

// A document around the given elements, its length field filled in.
static bytes_t document(const bytes_t &elements)
{
    // Room for the length comes first but is filled in last, when the total is known.
    bytes_t d(4);
    d.insert(d.end(), elements.begin(), elements.end());
    d.push_back(0);
    // The total counts the length field and the closing zero as well: no elements give 5, a
    // seven-byte int32 element gives 12.
    uint32_t n = (uint32_t)d.size();
    for (int k = 0; k < 4; k++)
        d[k] = (unsigned char)(n >> (8 * k));
    return d;
}

// Little-endian by shifting, whatever the host's byte order: 0x100000005 becomes 5, 0, 0, 0, 1, 0,
// 0, 0.
static bytes_t le64(uint64_t v)
{
    bytes_t b(8);
    for (int k = 0; k < 8; k++)
        b[k] = (unsigned char)(v >> (8 * k));
    return b;
}

// The value must already be encoded, since its bytes are appended unchecked; that lets callers
// pass malformed ones too.
static bytes_t element(int type, const char *key, const bytes_t &value)
{
    bytes_t e = {(unsigned char)type};
    // Byte by byte: GCC 12 warns (wrongly) of array bounds on a range insert
    // from a char pointer into a one-byte vector.
    for (const char *c = key;; c++) {
        // Pushed before the test for zero, so that the key's terminator goes in as well: "v" adds
        // two bytes.
        e.push_back((unsigned char)*c);
        if (!*c)
            break;
    }
    e.insert(e.end(), value.begin(), value.end());
    return e;
}

static bytes_t double_value(double d)
{
    uint64_t bits;
    // Copying the bits avoids reading a double through an integer pointer, which the aliasing
    // rules forbid.
    memcpy(&bits, &d, sizeof(bits));
    return le64(bits);
}

// Copies the bytes into a heap block of exactly their size, so that the
// sanitizer sees any read past them.
struct exact_buffer {
    explicit exact_buffer(const bytes_t &b) : size((int)b.size())
    {
        // malloc(0) may return NULL; asking for one byte keeps the empty case a real pointer with
        // size 0.
        data = (char *)malloc(b.size() ? b.size() : 1);
        // An empty vector may hand out a null data pointer, which memcpy must not be given even
        // for zero bytes.
        if (!b.empty())
            memcpy(data, b.data(), b.size());
    }
    // The struct owns its block and must not be copied, or both copies would free it.
    ~exact_buffer() { free(data); }
    char *data;
    int size;
};

// Walks a reader touching every getter, entering sub-documents; returns the
// number of elements seen at all levels and whether any walk failed.
static int walk_all(bson_reader *r, int *failed, int depth = 0)
{
    int seen = 0;
    // Being volatile, the sum keeps the compiler from dropping the reads that the sanitizer is
    // meant to watch.
    volatile unsigned sink = 0;
    // bson_eoo is zero, so the loop ends both at the end of the document and at a fault.
    while (int type = bson_reader_next(r)) {
        seen++;
        sink += (unsigned)strlen(bson_reader_key(r));
        // These getters are called on whatever type is current, so they have to cope with a
        // mismatch without reading past the element.
        sink += (unsigned)bson_reader_int(r) + (unsigned)bson_reader_bool(r);
        sink += (unsigned)strlen(bson_reader_string(r));
        if (type == bson_bindata) {
            const char *p = bson_reader_binary_data(r);
            for (int k = 0; k < bson_reader_binary_length(r); k++)
                sink += (unsigned char)p[k];
        }
        bson_reader sub;
        // Entering is tried on every element, and a nonzero result just means there is nothing to
        // descend into. The depth limit of 64 bounds this function's own recursion, so elements
        // nested deeper are not counted.
        if (depth < 64 && bson_reader_enter(r, &sub) == 0)
            seen += walk_all(&sub, failed, depth + 1);
    }
    // The flag is set but not cleared here, so a fault in a sub-document survives the return to
    // its parent. The caller has to start it at 0.
    if (bson_reader_failed(r))
        *failed = 1;
    return seen;
}

TEST(BsonReader, WalksWhatTheWriterBuilt)
{
    bson_doc doc;
    ASSERT_EQ(0, bson_writer_init(&doc));
    const unsigned char raw[3] = {1, 2, 3};
    bson_writer_add_int(&doc, "i", 42);
    bson_writer_add_bool(&doc, "t", 1);
    bson_writer_add_string(&doc, "s", "text");
    bson_writer_add_binary(&doc, "b", 128, raw, 3);
    // Subtype 2 carries a second length inside its data; the checks below expect the reader to
    // hide it and report 2 bytes, not 6.
    bson_writer_add_binary(&doc, "old", 2, raw, 2);
    bson_writer_open_array(&doc, "a");
    bson_writer_add_int(&doc, "0", 7);
    bson_writer_open_object(&doc, "1");
    bson_writer_add_int(&doc, "x", -1);
    bson_writer_close_object(&doc);
    bson_writer_close_array(&doc);
    ASSERT_EQ(0, bson_writer_finish(&doc));

    bson_reader r;
    ASSERT_EQ(0, bson_reader_begin(&r, &doc));
    EXPECT_EQ(bson_eoo, bson_reader_kind(&r)); // nothing current before the first step
    ASSERT_EQ(bson_int, bson_reader_next(&r));
    EXPECT_STREQ("i", bson_reader_key(&r));
    EXPECT_EQ(42, bson_reader_int(&r));
    ASSERT_EQ(bson_bool, bson_reader_next(&r));
    EXPECT_EQ(1, bson_reader_bool(&r));
    ASSERT_EQ(bson_string, bson_reader_next(&r));
    EXPECT_STREQ("text", bson_reader_string(&r));
    // The int getter does not parse text: on a string it gives 0.
    EXPECT_EQ(0, bson_reader_int(&r));
    ASSERT_EQ(bson_bindata, bson_reader_next(&r));
    EXPECT_EQ(128, bson_reader_binary_subtype(&r));
    ASSERT_EQ(3, bson_reader_binary_length(&r));
    EXPECT_EQ(0, memcmp(raw, bson_reader_binary_data(&r), 3));
    ASSERT_EQ(bson_bindata, bson_reader_next(&r));
    EXPECT_EQ(2, bson_reader_binary_subtype(&r));
    ASSERT_EQ(2, bson_reader_binary_length(&r));
    EXPECT_EQ(0, memcmp(raw, bson_reader_binary_data(&r), 2));
    ASSERT_EQ(bson_array, bson_reader_next(&r));
    // On an element that is not binary the length is 0 and the data pointer NULL, so a loop over
    // the length does nothing.
    EXPECT_EQ(0, bson_reader_binary_length(&r));
    EXPECT_TRUE(bson_reader_binary_data(&r) == NULL);

    bson_reader a, o;
    // Entering leaves r on the array. The sub-readers walk on their own, and the later step of r
    // passes over the whole array.
    ASSERT_EQ(0, bson_reader_enter(&r, &a));
    ASSERT_EQ(bson_int, bson_reader_next(&a));
    EXPECT_EQ(7, bson_reader_int(&a));
    ASSERT_EQ(bson_object, bson_reader_next(&a));
    EXPECT_STREQ("1", bson_reader_key(&a));
    ASSERT_EQ(0, bson_reader_enter(&a, &o));
    ASSERT_EQ(bson_int, bson_reader_next(&o));
    EXPECT_EQ(-1, bson_reader_int(&o));
    EXPECT_EQ(bson_eoo, bson_reader_next(&o));
    EXPECT_EQ(bson_eoo, bson_reader_next(&a));
    EXPECT_EQ(bson_eoo, bson_reader_next(&r));
    // Stepping again after the end gives bson_eoo once more and does not count as a failure.
    EXPECT_EQ(bson_eoo, bson_reader_next(&r));
    EXPECT_EQ(0, bson_reader_failed(&r));
    // With no current element there is nothing to enter.
    EXPECT_EQ(-1, bson_reader_enter(&r, &a));
    bson_doc_free(&doc);
}

TEST(BsonReader, ConvertingGetters)
{
    // The int getter takes the low 32 bits of an int64, so 0x100000005 gives 5, while the bool
    // getter looks at all 64. Doubles are cut toward zero and clamped to the int32 range, with NaN
    // giving 0. Types without a conversion give int 0 and bool 1, except null, which is false.
    struct { const char *name; bytes_t elem; int as_int; int as_bool; } cases[] = {
        {"int64 low word 5 high word 1", element(bson_long, "v", le64(0x100000005ull)), 5, 1},
        {"int64 high word only", element(bson_long, "v", le64(0x100000000ull)), 0, 1},
        {"int64 zero", element(bson_long, "v", le64(0)), 0, 0},
        {"double 2.9", element(bson_double, "v", double_value(2.9)), 2, 1},
        {"double -2.9", element(bson_double, "v", double_value(-2.9)), -2, 1},
        {"double 0", element(bson_double, "v", double_value(0.0)), 0, 0},
        {"double 0.25", element(bson_double, "v", double_value(0.25)), 0, 1},
        {"huge double saturates", element(bson_double, "v", double_value(1e20)), INT32_MAX, 1},
        {"negative huge double saturates", element(bson_double, "v", double_value(-1e20)), INT32_MIN, 1},
        {"NaN", element(bson_double, "v", double_value(NAN)), 0, 1},
        {"int32 0", element(bson_int, "v", {0, 0, 0, 0}), 0, 0},
        {"int32 -3", element(bson_int, "v", {0xFD, 0xFF, 0xFF, 0xFF}), -3, 1},
        {"bool byte 0", element(bson_bool, "v", {0}), 0, 0},
        {"bool byte 2", element(bson_bool, "v", {2}), 0, 1},
        {"null", element(bson_null, "v", {}), 0, 0},
        {"undefined", element(bson_undefined, "v", {}), 0, 1},
        {"string", element(bson_string, "v", {2, 0, 0, 0, '7', 0}), 0, 1},
        {"date", element(bson_date, "v", le64(9)), 0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exact_buffer b(document(c.elem));
        bson_doc doc;
        ASSERT_EQ(0, bson_doc_wrap(&doc, b.data, b.size));
        bson_reader r;
        ASSERT_EQ(0, bson_reader_begin(&r, &doc));
        ASSERT_NE(bson_eoo, bson_reader_next(&r));
        EXPECT_EQ(c.as_int, bson_reader_int(&r));
        EXPECT_EQ(c.as_bool, bson_reader_bool(&r));
        EXPECT_EQ(bson_eoo, bson_reader_next(&r));
        // With no current element the bool getter gives 0, unlike an element of an unconverted
        // type, which gives 1.
        EXPECT_EQ(0, bson_reader_bool(&r));
        EXPECT_EQ(0, bson_reader_failed(&r));
    }
}

// Documents whose header is unusable: wrapping and beginning both refuse them.
TEST(BsonReader, RefusesBadDocumentHeaders)
{
    // The smallest document is 5 bytes: a length and a zero. The fifth case claims 0x20, or 32
    // bytes, in a buffer of 12; the last has a matching length of 6 but ends in 1.
    struct { const char *name; bytes_t bytes; } cases[] = {
        {"empty buffer", {}},
        {"shorter than a document", {5, 0, 0, 0}},
        {"total below five", {4, 0, 0, 0, 0}},
        {"negative total", {0xFF, 0xFF, 0xFF, 0xFF, 0}},
        {"total past the buffer", {0x20, 0, 0, 0, 0x10, 'a', 0, 1, 0, 0, 0, 0}},
        {"no terminating zero", {6, 0, 0, 0, 8, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exact_buffer b(c.bytes);
        bson_doc doc;
        EXPECT_EQ(-1, bson_doc_wrap(&doc, b.data, b.size));
        bson_reader r;
        // A refused document must leave both doc and r in a defined state: the reader can still be
        // stepped, yields nothing and says it failed.
        EXPECT_EQ(-1, bson_reader_begin(&r, &doc));
        EXPECT_EQ(bson_eoo, bson_reader_next(&r));
        EXPECT_EQ(1, bson_reader_failed(&r));
    }
    bson_reader r;
    EXPECT_EQ(-1, bson_reader_begin(&r, NULL));
}

// Each body is wrapped in a well-formed outer length and terminator; `good`
// elements (at any level) come before the fault, and the walk must then stop.
TEST(BsonReader, StopsAtMalformedElementsWithoutReadingPastThem)
{
    // In the overrunning object, the length 9 and the last zero are right, so the object itself
    // counts as good; the int32 inside has one value byte left. Code with scope needs at least 14
    // bytes: total 4, text length 4, text zero 1, scope 5. A total of 16 around a 2-byte text and
    // a 5-byte scope is one more than the 15 they fill.
    struct { const char *name; bytes_t body; int good; } cases[] = {
        {"type 19", {19, 'a', 0, 1, 0, 0, 0}, 0},
        {"type 0x80", {0x80, 'a', 0}, 0},
        {"key runs into the terminator", {0x10, 'a', 'b'}, 0},
        {"int32 cut short", {0x10, 'a', 0, 1, 0}, 0},
        {"double cut short", {0x01, 'a', 0, 1, 2, 3, 4, 5, 6, 7}, 0},
        {"oid cut short", {0x07, 'a', 0, 1, 2, 3}, 0},
        {"bool without its byte", {0x08, 'a', 0}, 0},
        {"string length negative", {2, 's', 0, 0xFF, 0xFF, 0xFF, 0xFF, 'x', 0}, 0},
        {"string length zero", {2, 's', 0, 0, 0, 0, 0}, 0},
        {"string length past the end", {2, 's', 0, 100, 0, 0, 0, 'x', 0}, 0},
        {"string without its zero", {2, 's', 0, 2, 0, 0, 0, 'x', 'y'}, 0},
        {"binary length huge", {5, 'b', 0, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 1, 2}, 0},
        {"binary length negative", {5, 'b', 0, 0xFE, 0xFF, 0xFF, 0xFF, 0x80, 1}, 0},
        {"binary header cut short", {5, 'b', 0, 0, 0, 0}, 0},
        {"binary subtype 2 below its inner length", {5, 'b', 0, 2, 0, 0, 0, 2, 1, 2}, 0},
        {"object past its parent", {3, 'o', 0, 50, 0, 0, 0, 0}, 0},
        {"object length below five", {3, 'o', 0, 4, 0, 0, 0, 0}, 0},
        {"object without its zero", {3, 'o', 0, 6, 0, 0, 0, 'x', 'y'}, 0},
        {"element inside an object overruns it",
         {3, 'o', 0, 9, 0, 0, 0, 0x10, 'a', 0, 1, 0}, 1},
        {"regex pattern unterminated", {11, 'r', 0, 'a', 'b'}, 0},
        {"regex options unterminated", {11, 'r', 0, 'a', 0, 'i'}, 0},
        {"dbref without its id", {12, 'd', 0, 2, 0, 0, 0, 'x', 0, 1, 2, 3}, 0},
        {"code with scope, text past the total",
         {15, 'c', 0, 14, 0, 0, 0, 100, 0, 0, 0, 'x', 0, 5, 0, 0, 0, 0}, 0},
        {"code with scope, scope of the wrong size",
         {15, 'c', 0, 16, 0, 0, 0, 2, 0, 0, 0, 'x', 0, 5, 0, 0, 0, 0, 0}, 0},
        {"code with scope below its minimum", {15, 'c', 0, 13, 0, 0, 0, 1, 0, 0, 0, 0, 0}, 0},
        {"zero type byte before the end", {0x10, 'a', 0, 1, 0, 0, 0, 0, 0x10, 'b', 0, 2, 0, 0, 0}, 1},
        {"good element then garbage", {0x10, 'a', 0, 1, 0, 0, 0, 0x10, 'b'}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exact_buffer b(document(c.body));
        bson_doc doc;
        // Wrapping looks at the outer frame alone, so it succeeds here and the fault shows up when
        // the walk reaches it.
        ASSERT_EQ(0, bson_doc_wrap(&doc, b.data, b.size));
        bson_reader r;
        ASSERT_EQ(0, bson_reader_begin(&r, &doc));
        int failed = 0;
        EXPECT_EQ(c.good, walk_all(&r, &failed));
        EXPECT_EQ(1, failed);
        // A failed reader stays stopped: another step must not resume behind the bad element.
        EXPECT_EQ(bson_eoo, bson_reader_next(&r));
        EXPECT_EQ(bson_eoo, bson_reader_kind(&r));
    }
}

TEST(BsonReader, EveryTypeWellFormedWalksCleanly)
{
    bytes_t body;
    // One element for each type number from 1 to 18, in that order; 19 is the first one refused
    // above. The dbref value is a 6-byte string plus a 12-byte id, and the code with scope fills 4
    // + 4 + 2 + 5 = 15 bytes.
    const bytes_t parts[] = {
        element(bson_double, "d", double_value(1.5)),
        element(bson_string, "s", {2, 0, 0, 0, 'x', 0}),
        element(bson_object, "o", {5, 0, 0, 0, 0}),
        element(bson_array, "a", {5, 0, 0, 0, 0}),
        element(bson_bindata, "b", {0, 0, 0, 0, 0x80}),
        element(bson_undefined, "u", {}),
        element(bson_oid, "i", bytes_t(12, 0xAB)),
        element(bson_bool, "t", {1}),
        element(bson_date, "w", le64(1)),
        element(bson_null, "n", {}),
        element(bson_regex, "r", {'a', 0, 'i', 0}),
        element(bson_dbref, "f", {2, 0, 0, 0, 'x', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
        element(bson_code, "c", {2, 0, 0, 0, 'x', 0}),
        element(bson_symbol, "y", {2, 0, 0, 0, 'x', 0}),
        element(bson_codewscope, "z", {15, 0, 0, 0, 2, 0, 0, 0, 'x', 0, 5, 0, 0, 0, 0}),
        element(bson_int, "k", {1, 0, 0, 0}),
        element(bson_timestamp, "m", le64(2)),
        element(bson_long, "l", le64(3)),
    };
    for (const bytes_t &p : parts)
        body.insert(body.end(), p.begin(), p.end());
    exact_buffer b(document(body));
    bson_doc doc;
    ASSERT_EQ(0, bson_doc_wrap(&doc, b.data, b.size));
    bson_reader r;
    ASSERT_EQ(0, bson_reader_begin(&r, &doc));
    int failed = 0;
    // The empty object and array are entered too but add no elements, so the count equals the
    // number of parts.
    EXPECT_EQ(18, walk_all(&r, &failed));
    EXPECT_EQ(0, failed);
}

// The reader keeps no stack, so arbitrarily deep crafted nesting is just walked.
TEST(BsonReader, DeepNestingIsWalkedIteratively)
{
    bytes_t d = document({});
    const int levels = 3000;
    // Each level adds 8 bytes: type, two key bytes, length and terminator. 3000 levels around the
    // 5-byte core make 24005 bytes.
    for (int i = 0; i < levels; i++)
        d = document(element(bson_object, "o", d));
    exact_buffer b(d);
    bson_doc doc;
    ASSERT_EQ(0, bson_doc_wrap(&doc, b.data, b.size));
    bson_reader r;
    ASSERT_EQ(0, bson_reader_begin(&r, &doc));
    int depth = 0;
    while (bson_reader_next(&r) == bson_object) {
        bson_reader sub;
        ASSERT_EQ(0, bson_reader_enter(&r, &sub));
        // The parent is overwritten by its child, so an entered reader must not depend on the one
        // it came from. walk_all would stop descending at 64 levels and recurse on the way.
        r = sub;
        depth++;
    }
    EXPECT_EQ(levels, depth);
    EXPECT_EQ(0, bson_reader_failed(&r));
}
