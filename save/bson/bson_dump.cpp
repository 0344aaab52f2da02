// BSON readable dump: one line per element through the print hook.
#include "save/bson/bson.h"

#include <string.h>

// Prints a document as indented text by walking it with the bounds-checked reader. Both entry
// points start a reader and hand it to bson_dump_reader, which prints one key and type per element
// and passes the value to bson_dump_value; objects, arrays and code scopes lead back into
// bson_dump_reader. Two counters travel along: depth sets the indentation, while nesting counts
// the levels entered and bounds the recursion.
static int32_t bson_dump_i32(const char *p)
{
    const unsigned char *u = (const unsigned char *)p;
    // Going through unsigned bytes avoids sign extension and makes the result independent of host
    // byte order and alignment: 2C 01 00 00 gives 44 + 256 = 300.
    return (int32_t)((uint32_t)u[0] | (uint32_t)u[1] << 8 | (uint32_t)u[2] << 16 | (uint32_t)u[3] << 24);
}

static void bson_dump_reader(const bson_reader *start, int depth, int nesting);

// Sub-documents deeper than the writer can build are not descended into, so a
// crafted document cannot exhaust the stack.
static void bson_dump_sub(const bson_reader *parent, int depth, int nesting)
{
    // The top level has nesting 0, so level 31 is the last one printed; for anything deeper only
    // the parent's key line appears.
    if (nesting + 1 >= bson_max_depth)
        return;
    bson_reader sub;
    if (bson_reader_enter(parent, &sub) == 0)
        bson_dump_reader(&sub, depth, nesting + 1);
}

static void bson_dump_code_w_scope(const bson_reader *r, int nesting)
{
    const char *v = bson_reader_value_ptr(r);
    // The value holds a total length, a text length that counts the terminating zero, the text,
    // then the scope document. With the text "x" the length is 2 and the scope starts at v + 10.
    int32_t text = bson_dump_i32(v + 4);
    bson_print_func("BSON_CODE_W_SCOPE: %s", v + 8);
    bson_print_func("\n\t SCOPE: ");
    if (nesting + 1 >= bson_max_depth)
        return;
    // The reader checked that the scope document fills the rest of the value.
    const char *scope = v + 8 + text;
    bson_doc doc;
    // The wrapped doc only borrows the bytes, so it is not freed.
    bson_doc_wrap(&doc, scope, bson_dump_i32(scope));
    bson_reader sub;
    if (bson_reader_begin(&sub, &doc) == 0)
        bson_dump_reader(&sub, 0, nesting + 1);
}

static void bson_dump_value(const bson_reader *r, int type, int depth, int nesting)
{
    const char *v = bson_reader_value_ptr(r);
    switch (type) {
    case bson_double: {
        uint64_t bits = 0;
        // Starts at the last byte because the value is stored little-endian: six zero bytes, then
        // F0 3F, build 0x3FF0000000000000, which is 1.0.
        for (int k = 7; k >= 0; k--)
            bits = bits << 8 | (unsigned char)v[k];
        double d;
        memcpy(&d, &bits, sizeof(d));
        bson_print_func("%f", d);
        break;
    }
    case bson_string:
        bson_print_func("%s", bson_reader_string(r));
        break;
    case bson_object: case bson_array:
        bson_print_func("\n");
        bson_dump_sub(r, depth + 1, nesting);
        break;
    case bson_bindata:
        bson_print_func("BSON_BINDATA");
        break;
    case bson_undefined:
        bson_print_func("BSON_UNDEFINED");
        break;
    case bson_oid:
        for (int k = 0; k < 12; k++)
            bson_print_func("%02x", (unsigned char)v[k]);
        break;
    case bson_bool:
        bson_print_func("%s", bson_reader_bool(r) ? "true" : "false");
        break;
    case bson_date:
        bson_print_func("%ld", (long)bson_dump_i32(v));
        break;
    case bson_null:
        bson_print_func("BSON_NULL");
        break;
    case bson_regex:
        bson_print_func("BSON_REGEX: %s", v);
        break;
    case bson_code:
        bson_print_func("BSON_CODE: %s", bson_reader_string(r));
        break;
    case bson_symbol:
        bson_print_func("SYMBOL: %s", bson_reader_string(r));
        break;
    case bson_codewscope:
        bson_dump_code_w_scope(r, nesting);
        break;
    case bson_int:
        bson_print_func("%d", bson_dump_i32(v));
        break;
    case bson_timestamp:
        bson_print_func("i: %d, t: %d", bson_dump_i32(v), bson_dump_i32(v + 4));
        break;
    case bson_long: {
        uint64_t bits = 0;
        for (int k = 7; k >= 0; k--)
            bits = bits << 8 | (unsigned char)v[k];
        bson_print_func("%lld", (long long)bits);
        break;
    }
    default:
        bson_errprint_func("can't print type : %d\n", type);
        break;
    }
}

static void bson_dump_reader(const bson_reader *start, int depth, int nesting)
{
    // Walks a copy, leaving the caller's reader where it was.
    bson_reader r = *start;
    int type;
    while ((type = bson_reader_next(&r)) != bson_eoo) {
        // One tab more than depth, so top-level elements are indented once.
        for (int k = 0; k <= depth; k++)
            bson_print_func("\t");
        bson_print_func("%s : %d \t ", bson_reader_key(&r), type);
        bson_dump_value(&r, type, depth, nesting);
        bson_print_func("\n");
    }
}

void bson_dump(const char *bytes, int depth)
{
    if (!bytes)
        return;
    bson_doc doc;
    // The limit is the document's own stored length, so at least that many bytes must be readable.
    bson_doc_wrap(&doc, bytes, bson_dump_i32(bytes));
    bson_reader r;
    if (bson_reader_begin(&r, &doc) == 0)
        bson_dump_reader(&r, depth, 0);
}

void bson_doc_dump(const bson_doc *doc)
{
    bson_reader r;
    if (bson_reader_begin(&r, doc) == 0)
        bson_dump_reader(&r, 0, 0);
}
