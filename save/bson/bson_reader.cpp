// BSON reader: walking a document element by element with typed getters.
//
// Nothing read is trusted: an element is returned only after its type byte,
// key and value have been checked to lie before the terminating zero of the
// document being walked, so the getters may read the current value freely.
#include "save/bson/bson.h"

#include <math.h>
#include <string.h>

static int32_t bson_get_i32(const char *p)
{
    const unsigned char *u = (const unsigned char *)p;
    return (int32_t)((uint32_t)u[0] | (uint32_t)u[1] << 8 | (uint32_t)u[2] << 16 | (uint32_t)u[3] << 24);
}

static double bson_get_double(const char *p)
{
    uint64_t bits = 0;
    for (int k = 7; k >= 0; k--)
        bits = bits << 8 | (unsigned char)p[k];
    double v;
    memcpy(&v, &bits, sizeof(v));
    return v;
}

// Sets up a walk over the document at start of at most limit bytes.
static int bson_reader_open(bson_reader *reader, const char *start, int64_t limit)
{
    reader->first = 1;
    reader->failed = 0;
    if (!start || limit < 5) {
        reader->cur = reader->end = start;
        reader->failed = 1;
        return -1;
    }
    int32_t total = bson_get_i32(start);
    if (total < 5 || total > limit || start[total - 1] != 0) {
        reader->cur = reader->end = start;
        reader->failed = 1;
        return -1;
    }
    reader->cur = start + 4;
    reader->end = start + total - 1;
    return 0;
}

int bson_reader_begin(bson_reader *reader, const bson_doc *doc)
{
    if (!doc)
        return bson_reader_open(reader, NULL, 0);
    return bson_reader_open(reader, doc->data, doc->size);
}

// Length of a zero-terminated text at p lying before end, with its zero; -1 when none.
static int64_t bson_cstring_size(const char *p, const char *end)
{
    if (p >= end)
        return -1;
    const void *zero = memchr(p, 0, (size_t)(end - p));
    if (!zero)
        return -1;
    return (const char *)zero - p + 1;
}

// A stored int32 length at p followed by that many bytes ending in a zero.
static int64_t bson_string_value_size(const char *p, const char *end)
{
    if (end - p < 4)
        return -1;
    int32_t n = bson_get_i32(p);
    if (n < 1 || n > end - p - 4 || p[4 + n - 1] != 0)
        return -1;
    return 4 + (int64_t)n;
}

// A stored int32 total at p of an embedded document ending in a zero.
static int64_t bson_document_value_size(const char *p, const char *end, int32_t minimum)
{
    if (end - p < 4)
        return -1;
    int32_t n = bson_get_i32(p);
    if (n < minimum || n > end - p || p[n - 1] != 0)
        return -1;
    return n;
}

static int64_t bson_code_w_scope_size(const char *p, const char *end)
{
    int64_t total = bson_document_value_size(p, end, 14);
    if (total < 0)
        return -1;
    const char *limit = p + total;
    int64_t text = bson_string_value_size(p + 4, limit);
    if (text < 0)
        return -1;
    if (bson_document_value_size(p + 4 + text, limit, 5) != total - 4 - text)
        return -1;
    return total;
}

// Size of the value at p of an element of the given type, -1 when it is malformed.
static int64_t bson_value_size(int type, const char *p, const char *end)
{
    int64_t left = end - p;
    int64_t n;
    switch (type) {
    case bson_double: case bson_date: case bson_timestamp: case bson_long:
        n = 8;
        break;
    case bson_string: case bson_code: case bson_symbol:
        return bson_string_value_size(p, end);
    case bson_object: case bson_array:
        return bson_document_value_size(p, end, 5);
    case bson_codewscope:
        return bson_code_w_scope_size(p, end);
    case bson_bindata:
        if (left < 5)
            return -1;
        n = bson_get_i32(p);
        if (n < 0 || (p[4] == 2 && n < 4))
            return -1;
        n += 5;
        break;
    case bson_undefined: case bson_null:
        n = 0;
        break;
    case bson_oid:
        n = 12;
        break;
    case bson_bool:
        n = 1;
        break;
    case bson_regex: {
        int64_t pattern = bson_cstring_size(p, end);
        if (pattern < 0)
            return -1;
        int64_t options = bson_cstring_size(p + pattern, end);
        if (options < 0)
            return -1;
        return pattern + options;
    }
    case bson_dbref: {
        int64_t text = bson_string_value_size(p, end);
        if (text < 0)
            return -1;
        n = text + 12;
        break;
    }
    case bson_int:
        n = 4;
        break;
    default:
        return -1;
    }
    return n <= left ? n : -1;
}

// Size of the whole element at cur, -1 when malformed.
static int64_t bson_element_size(const char *cur, const char *end)
{
    int type = (unsigned char)cur[0];
    int64_t key = bson_cstring_size(cur + 1, end);
    if (key < 0)
        return -1;
    int64_t value = bson_value_size(type, cur + 1 + key, end);
    if (value < 0)
        return -1;
    return 1 + key + value;
}

// Checks the element at cur; ends the walk when it is the end or malformed.
static int bson_reader_settle(bson_reader *reader)
{
    if (reader->failed || reader->cur >= reader->end) {
        reader->cur = reader->end;
        return bson_eoo;
    }
    if (reader->cur[0] == 0 || bson_element_size(reader->cur, reader->end) < 0) {
        reader->failed = 1;
        reader->cur = reader->end;
        return bson_eoo;
    }
    return (unsigned char)reader->cur[0];
}

int bson_reader_next(bson_reader *reader)
{
    if (reader->first) {
        reader->first = 0;
        return bson_reader_settle(reader);
    }
    if (reader->cur >= reader->end)
        return bson_eoo;
    reader->cur += bson_element_size(reader->cur, reader->end);
    return bson_reader_settle(reader);
}

// Nothing is current before the first step: the element is checked only then.
int bson_reader_kind(const bson_reader *reader)
{
    if (reader->first || reader->cur >= reader->end)
        return bson_eoo;
    return (unsigned char)reader->cur[0];
}

int bson_reader_failed(const bson_reader *reader)
{
    return reader->failed;
}

const char *bson_reader_key(const bson_reader *reader)
{
    if (bson_reader_kind(reader) == bson_eoo)
        return "";
    return reader->cur + 1;
}

const char *bson_reader_value_ptr(const bson_reader *reader)
{
    const char *key = bson_reader_key(reader);
    return key + strlen(key) + 1;
}

const char *bson_reader_string(const bson_reader *reader)
{
    switch (bson_reader_kind(reader)) {
    case bson_string: case bson_code: case bson_symbol:
        return bson_reader_value_ptr(reader) + 4;
    default:
        return "";
    }
}

int bson_reader_binary_subtype(const bson_reader *reader)
{
    if (bson_reader_kind(reader) != bson_bindata)
        return 0;
    return (unsigned char)bson_reader_value_ptr(reader)[4];
}

int bson_reader_binary_length(const bson_reader *reader)
{
    if (bson_reader_kind(reader) != bson_bindata)
        return 0;
    const char *v = bson_reader_value_ptr(reader);
    int32_t n = bson_get_i32(v);
    return v[4] == 2 ? n - 4 : n;
}

const char *bson_reader_binary_data(const bson_reader *reader)
{
    if (bson_reader_kind(reader) != bson_bindata)
        return NULL;
    const char *v = bson_reader_value_ptr(reader);
    return v[4] == 2 ? v + 9 : v + 5;
}

int bson_reader_enter(const bson_reader *reader, bson_reader *sub)
{
    int type = bson_reader_kind(reader);
    if (type != bson_object && type != bson_array)
        return bson_reader_open(sub, NULL, 0);
    const char *v = bson_reader_value_ptr(reader);
    return bson_reader_open(sub, v, reader->end - v);
}

// Saturating truncation: out-of-range doubles have no defined int value.
static int bson_double_to_int(double d)
{
    if (isnan(d))
        return 0;
    if (d >= 2147483647.0)
        return INT32_MAX;
    if (d <= -2147483648.0)
        return INT32_MIN;
    return (int)d;
}

int bson_reader_int(const bson_reader *reader)
{
    const char *v;
    switch (bson_reader_kind(reader)) {
    case bson_double:
        return bson_double_to_int(bson_get_double(bson_reader_value_ptr(reader)));
    case bson_int: case bson_long:
        v = bson_reader_value_ptr(reader);
        return bson_get_i32(v);
    default:
        return 0;
    }
}

int bson_reader_bool(const bson_reader *reader)
{
    const char *v;
    switch (bson_reader_kind(reader)) {
    case bson_eoo: case bson_null:
        return 0;
    case bson_double:
        return bson_get_double(bson_reader_value_ptr(reader)) != 0.0;
    case bson_bool:
        return bson_reader_value_ptr(reader)[0] != 0;
    case bson_int:
        return bson_get_i32(bson_reader_value_ptr(reader)) != 0;
    case bson_long:
        v = bson_reader_value_ptr(reader);
        return bson_get_i32(v) != 0 || bson_get_i32(v + 4) != 0;
    default:
        return 1;
    }
}
