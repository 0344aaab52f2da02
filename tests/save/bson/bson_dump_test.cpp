// BSON readable dump: the exact text per element type, through the print hooks.
#include "save/bson/bson.h"

#include <gtest/gtest.h>

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

// Feeds BSON documents to the dump functions and compares the printed text exactly. Documents come
// either from the library's writer or, where a test needs full control of the bytes, from
// document, element and le64, which nest into each other. The dump prints through two replaceable
// hooks. The fixture points them at capture functions that append to printed and errors, so
// regular output and complaints can be checked apart, and a test clears both strings before it
// dumps again.
typedef std::vector<unsigned char> bytes_t;

static std::string printed, errors;

static int capture(std::string *out, const char *format, va_list args)
{
    // A piece longer than 511 characters would be cut in the captured text, although vsnprintf
    // still returns its full length.
    char line[512];
    int n = vsnprintf(line, sizeof(line), format, args);
    *out += line;
    return n;
}
static int capture_print(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int n = capture(&printed, format, args);
    va_end(args);
    return n;
}
static int capture_error(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int n = capture(&errors, format, args);
    va_end(args);
    return n;
}

class BsonDump : public ::testing::Test {
protected:
    void SetUp() override
    {
        printed.clear();
        errors.clear();
        // The hooks are global to the library, so the previous ones are kept and put back for
        // other tests.
        saved_print = bson_print_func;
        saved_error = bson_errprint_func;
        bson_print_func = capture_print;
        bson_errprint_func = capture_error;
    }
    void TearDown() override
    {
        bson_print_func = saved_print;
        bson_errprint_func = saved_error;
    }
    int (*saved_print)(const char *, ...);
    int (*saved_error)(const char *, ...);
};

// Wraps elements as a BSON document: a 4 byte little-endian length, the elements and a closing
// zero. The length counts itself and the zero, so it can be filled in only at the end. With no
// elements the result is 5 0 0 0 0.
static bytes_t document(const bytes_t &elements)
{
    bytes_t d(4);
    d.insert(d.end(), elements.begin(), elements.end());
    d.push_back(0);
    uint32_t n = (uint32_t)d.size();
    for (int k = 0; k < 4; k++)
        d[k] = (unsigned char)(n >> (8 * k));
    return d;
}

// Lays out one element as type byte, key with its terminating zero, then the value bytes, which
// the caller must already have encoded for that type.
static bytes_t element(int type, const char *key, const bytes_t &value)
{
    bytes_t e = {(unsigned char)type};
    // Byte by byte: GCC 12 warns (wrongly) of array bounds on a range insert
    // from a char pointer into a one-byte vector.
    for (const char *c = key;; c++) {
        e.push_back((unsigned char)*c);
        if (!*c)
            break;
    }
    e.insert(e.end(), value.begin(), value.end());
    return e;
}

// Lowest byte first, as BSON stores its 8 byte values. A negative number passed as uint64_t keeps
// its two's complement bits, so -5 becomes FB followed by seven FF.
static bytes_t le64(uint64_t v)
{
    bytes_t b(8);
    for (int k = 0; k < 8; k++)
        b[k] = (unsigned char)(v >> (8 * k));
    return b;
}

TEST_F(BsonDump, BuiltDocumentPrintsOneLinePerElement)
{
    bson_doc doc;
    ASSERT_EQ(0, bson_writer_init(&doc));
    const unsigned char raw[2] = {1, 2};
    bson_writer_add_int(&doc, "i", 42);
    // Any non-zero value counts as true, which is why 3 prints as true below.
    bson_writer_add_bool(&doc, "t", 3);
    bson_writer_add_string(&doc, "s", "hi");
    bson_writer_add_binary(&doc, "b", 128, raw, 2);
    bson_writer_open_array(&doc, "a");
    bson_writer_open_object(&doc, "0");
    bson_writer_add_int(&doc, "x", 1);
    bson_writer_close_object(&doc);
    bson_writer_close_array(&doc);
    ASSERT_EQ(0, bson_writer_finish(&doc));
    bson_doc_dump(&doc);
    // A line holds one tab per level, the key, the type number and the value. A nested document
    // starts on the line after its own key and is followed by an empty line, so closing the object
    // and then the array gives the two at the end.
    EXPECT_EQ("\ti : 16 \t 42\n"
              "\tt : 8 \t true\n"
              "\ts : 2 \t hi\n"
              "\tb : 5 \t BSON_BINDATA\n"
              "\ta : 4 \t \n"
              "\t\t0 : 3 \t \n"
              "\t\t\tx : 16 \t 1\n"
              "\n"
              "\n",
              printed);
    printed.clear();
    // The second argument is the starting depth, which adds one tab in front of the top level.
    bson_dump(bson_doc_bytes(&doc), 1);
    EXPECT_EQ(0u, printed.find("\t\ti : 16 \t 42\n"));
    EXPECT_EQ("", errors);
    bson_doc_free(&doc);
}

TEST_F(BsonDump, EveryOtherTypeHasItsOwnText)
{
    double d = 1.5;
    uint64_t bits;
    // Copies the bit pattern of the double, since a cast would convert 1.5 to the integer 1.
    memcpy(&bits, &d, sizeof(bits));
    bytes_t oid;
    for (int k = 0; k < 12; k++)
        oid.push_back((unsigned char)k);
    // Some values show which part is printed. The date 0x1FFFFFFFF prints its low 32 bits as
    // signed, -1. The timestamp splits into a low half i = 3 and a high half t = 4. The dbref
    // prints its key and type as usual, while the complaint goes to the error hook. In the code
    // with scope, 22 covers its own 4 bytes, the 6 byte string and the 12 byte scope document,
    // which is dumped as a document of its own.
    struct { bytes_t elem; const char *text; const char *error; } cases[] = {
        {element(bson_double, "d", le64(bits)), "\td : 1 \t 1.500000\n", ""},
        {element(bson_undefined, "u", {}), "\tu : 6 \t BSON_UNDEFINED\n", ""},
        {element(bson_oid, "o", oid), "\to : 7 \t 000102030405060708090a0b\n", ""},
        {element(bson_bool, "f", {0}), "\tf : 8 \t false\n", ""},
        {element(bson_date, "w", le64(0x1FFFFFFFFull)), "\tw : 9 \t -1\n", ""},
        {element(bson_null, "n", {}), "\tn : 10 \t BSON_NULL\n", ""},
        {element(bson_regex, "r", {'a', 'b', 0, 'i', 0}), "\tr : 11 \t BSON_REGEX: ab\n", ""},
        {element(bson_dbref, "e", {2, 0, 0, 0, 'x', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         "\te : 12 \t \n", "can't print type : 12\n"},
        {element(bson_code, "c", {2, 0, 0, 0, 'x', 0}), "\tc : 13 \t BSON_CODE: x\n", ""},
        {element(bson_symbol, "y", {2, 0, 0, 0, 'x', 0}), "\ty : 14 \t SYMBOL: x\n", ""},
        {element(bson_codewscope, "z",
                 {22, 0, 0, 0, 2, 0, 0, 0, 'f', 0, 12, 0, 0, 0, 0x10, 'k', 0, 2, 0, 0, 0, 0}),
         "\tz : 15 \t BSON_CODE_W_SCOPE: f\n\t SCOPE: \tk : 16 \t 2\n\n", ""},
        {element(bson_timestamp, "m", le64(0x400000003ull)), "\tm : 17 \t i: 3, t: 4\n", ""},
        {element(bson_long, "l", le64((uint64_t)-5)), "\tl : 18 \t -5\n", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        printed.clear();
        errors.clear();
        bytes_t b = document(c.elem);
        bson_dump((const char *)b.data(), 0);
        EXPECT_EQ(c.text, printed);
        EXPECT_EQ(c.error, errors);
    }
}

TEST_F(BsonDump, StopsDescendingAtTheWriterDepth)
{
    bytes_t d = document({});
    // Each pass wraps the document in another object, giving 100 levels, and each level that is
    // printed yields one line with the text searched for. The count must equal bson_max_depth
    // exactly, so stopping a level early fails as well.
    for (int i = 0; i < 100; i++)
        d = document(element(bson_object, "o", d));
    bson_dump((const char *)d.data(), 0);
    size_t lines = 0;
    for (size_t at = printed.find("o : 3"); at != std::string::npos; at = printed.find("o : 3", at + 1))
        lines++;
    EXPECT_EQ((size_t)bson_max_depth, lines);
}

TEST_F(BsonDump, UnfinishedOrMissingDocumentPrintsNothing)
{
    bson_doc doc;
    ASSERT_EQ(0, bson_writer_init(&doc));
    bson_writer_add_int(&doc, "i", 1);
    // The writer was not finished, so the document is not complete yet. Neither this nor the null
    // pointer below may print or crash.
    bson_doc_dump(&doc);
    bson_dump(NULL, 0);
    EXPECT_EQ("", printed);
    bson_doc_free(&doc);
}
