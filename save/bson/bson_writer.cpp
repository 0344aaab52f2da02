// BSON writer: building a document in a growing heap buffer, and the hooks.
//
// Invariant while building: data holds the length slot and complete elements
// up to cur; every open sub-document's length slot offset is on stack and
// holds 0 until it is closed. A refused append leaves data unchanged.
#include "save/bson/bson.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Builds a BSON document by appending to one heap buffer that grows on demand, with replaceable
// hooks for memory, printing and errors. An append reserves room, checks the key, writes type and
// key, then the value, moving cur along. Sub-documents nest through a stack of offsets and get
// their length on closing. The order is init, appends with matched opens and closes, finish, then
// free. Existing bytes can also be wrapped as a finished document for reading.
static int bson_default_errprint(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int n = vfprintf(stderr, format, args);
    va_end(args);
    return n;
}

// Blocks from the first hook are later passed to the next two, so replace the three as a matching
// set while no document owns a buffer.
void *(*bson_alloc_func)(size_t) = malloc;
void *(*bson_realloc_func)(void *, size_t) = realloc;
void (*bson_free_func)(void *) = free;
int (*bson_print_func)(const char *, ...) = printf;
int (*bson_format_func)(char *, const char *, ...) = sprintf;
int (*bson_errprint_func)(const char *, ...) = bson_default_errprint;
void (*bson_err_handler)(const char *) = NULL;

// Bits that make bson_writer_finish fail: the document is not what was built.
static const int bson_finish_blockers = bson_err_not_utf8 | bson_err_no_memory | bson_err_nesting;

// Shifting an unsigned copy stores the low byte first on any host: 300 becomes 44, 1, 0, 0.
static void bson_put_i32(char *p, int32_t v)
{
    uint32_t u = (uint32_t)v;
    p[0] = (char)(u & 0xFF);
    p[1] = (char)((u >> 8) & 0xFF);
    p[2] = (char)((u >> 16) & 0xFF);
    p[3] = (char)((u >> 24) & 0xFF);
}

static int bson_used(const bson_doc *doc)
{
    return (int)(doc->cur - doc->data);
}

// An earlier buffer is overwritten, not freed, so release it first. The length slot stays 0 until
// bson_writer_finish fills it.
int bson_writer_init(bson_doc *doc)
{
    memset(doc, 0, sizeof(*doc));
    doc->data = (char *)bson_alloc_func(128);
    if (!doc->data) {
        bson_errprint_func("error: %s\n", "malloc() failed");
        doc->err = bson_err_no_memory;
        return -1;
    }
    doc->size = 128;
    bson_put_i32(doc->data, 0);
    doc->cur = doc->data + 4;
    return 0;
}

int bson_writer_reserve(bson_doc *doc, int n)
{
    if (!doc->data || n < 0)
        return -1;
    int64_t used = bson_used(doc);
    if (used + n <= doc->size)
        return 0;
    // Growth starts from the capacity, not the bytes used: size 128 with 120 used and n of 10
    // gives wanted 138 and grown 207. Near the top, grown is cut to INT32_MAX.
    int64_t wanted = (int64_t)doc->size + n;
    if (wanted > INT32_MAX) {
        doc->err |= bson_err_size_overflow;
        return -1;
    }
    int64_t grown = wanted * 3 / 2;
    if (grown > INT32_MAX) {
        if (wanted == INT32_MAX) {
            doc->err |= bson_err_size_overflow;
            return -1;
        }
        grown = INT32_MAX;
    }
    char *data = (char *)bson_realloc_func(doc->data, (size_t)grown);
    if (!data) {
        bson_errprint_func("error: %s\n", "realloc() failed");
        doc->err |= bson_err_no_memory;
        return -1;
    }
    // realloc may have moved the block, so cur is rebuilt from its offset. The stack holds offsets
    // and needs no repair.
    doc->cur = data + used;
    doc->data = data;
    doc->size = (int)grown;
    return 0;
}

// Length of the UTF-8 sequence starting at s[0] with at most left bytes, 0 when malformed.
static int bson_utf8_sequence(const unsigned char *s, int left)
{
    unsigned c = s[0];
    if (c < 0x80)
        return 1;
    int n;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4;
    else
        return 0;
    if (n > left)
        return 0;
    for (int k = 1; k < n; k++) {
        if (s[k] < 0x80 || s[k] > 0xBF)
            return 0;
    }
    // A second byte below A0 after E0, or below 90 after F0, would spell a code point that fits a
    // shorter form; one above 8F after F4 would pass U+10FFFF.
    if (c == 0xE0 && s[1] < 0xA0)
        return 0;
    if (c == 0xF0 && s[1] < 0x90)
        return 0;
    if (c == 0xF4 && s[1] > 0x8F)
        return 0;
    return n;
}

int bson_utf8_valid(const char *text, int length)
{
    const unsigned char *s = (const unsigned char *)text;
    int k = 0;
    while (k < length) {
        int n = bson_utf8_sequence(s + k, length - k);
        if (n == 0)
            return 0;
        k += n;
    }
    return 1;
}

// Checks the key, records its bits and reports a malformed one.
static int bson_check_key(bson_doc *doc, const char *key, int length)
{
    const unsigned char *s = (const unsigned char *)key;
    // The dollar and dot bits are only recorded: such a key is still written and does not block
    // bson_writer_finish.
    if (length > 0 && s[0] == '$')
        doc->err |= bson_err_key_has_dollar;
    int k = 0;
    while (k < length) {
        int n = bson_utf8_sequence(s + k, length - k);
        if (n == 0) {
            doc->err |= bson_err_not_utf8;
            bson_report_error(doc);
            return -1;
        }
        if (s[k] == '.')
            doc->err |= bson_err_key_has_dot;
        k += n;
    }
    return 0;
}

// Writes type and key of a new element with room for value_size more bytes.
static int bson_begin_element(bson_doc *doc, int type, const char *key, int value_size)
{
    if (doc->finished) {
        doc->err |= bson_err_finished;
        return -1;
    }
    int key_length = (int)strlen(key);
    if (value_size < 0 || key_length > INT32_MAX - 2 - value_size)
        return -1;
    if (bson_writer_reserve(doc, 1 + key_length + 1 + value_size) != 0)
        return -1;
    if (bson_check_key(doc, key, key_length) != 0)
        return -1;
    doc->cur[0] = (char)type;
    memcpy(doc->cur + 1, key, (size_t)key_length + 1);
    // This steps over type, key and zero, 4 bytes for the key "ab". The caller writes the value
    // and moves cur past it.
    doc->cur += key_length + 2;
    return 0;
}

int bson_writer_add_int(bson_doc *doc, const char *key, int32_t value)
{
    if (bson_begin_element(doc, bson_int, key, 4) != 0)
        return -1;
    bson_put_i32(doc->cur, value);
    doc->cur += 4;
    return 0;
}

int bson_writer_add_bool(bson_doc *doc, const char *key, int value)
{
    if (bson_begin_element(doc, bson_bool, key, 1) != 0)
        return -1;
    doc->cur[0] = value ? 1 : 0;
    doc->cur += 1;
    return 0;
}

int bson_writer_add_text_n(bson_doc *doc, const char *key, const char *bytes, int length, int type)
{
    if (length < 0 || length > INT32_MAX - 5)
        return -1;
    if (!bson_utf8_valid(bytes, length)) {
        doc->err |= bson_err_not_utf8;
        bson_report_error(doc);
        return -1;
    }
    if (bson_begin_element(doc, type, key, 4 + length + 1) != 0)
        return -1;
    // The stored length counts the closing zero: "abc" stores 4 and the whole value takes 8 bytes.
    bson_put_i32(doc->cur, length + 1);
    memcpy(doc->cur + 4, bytes, (size_t)length);
    doc->cur[4 + length] = 0;
    doc->cur += 4 + length + 1;
    return 0;
}

int bson_writer_add_string(bson_doc *doc, const char *key, const char *value)
{
    return bson_writer_add_text_n(doc, key, value, (int)strlen(value), bson_string);
}

int bson_writer_add_binary(bson_doc *doc, const char *key, int subtype, const void *bytes, int length)
{
    // Subtype 2 repeats the length inside the data: 10 bytes store 14, the subtype, then 10, for a
    // value of 19 bytes. The reader's binary getters undo this.
    int inner = subtype == 2 ? 4 : 0;
    if (length < 0 || length > INT32_MAX - 5 - inner)
        return -1;
    if (bson_begin_element(doc, bson_bindata, key, 5 + inner + length) != 0)
        return -1;
    bson_put_i32(doc->cur, length + inner);
    doc->cur[4] = (char)subtype;
    doc->cur += 5;
    if (inner) {
        bson_put_i32(doc->cur, length);
        doc->cur += 4;
    }
    if (length > 0)
        memcpy(doc->cur, bytes, (size_t)length);
    doc->cur += length;
    return 0;
}

static int bson_open(bson_doc *doc, const char *key, int type)
{
    if (doc->depth >= bson_max_depth) {
        doc->err |= bson_err_nesting;
        return -1;
    }
    // Five bytes cover the slot and a closing zero, though four are used here. bson_close reserves
    // again, since elements added in between may have taken the fifth.
    if (bson_begin_element(doc, type, key, 5) != 0)
        return -1;
    doc->stack[doc->depth++] = bson_used(doc);
    bson_put_i32(doc->cur, 0);
    doc->cur += 4;
    return 0;
}

int bson_writer_open_object(bson_doc *doc, const char *key)
{
    return bson_open(doc, key, bson_object);
}

int bson_writer_open_array(bson_doc *doc, const char *key)
{
    return bson_open(doc, key, bson_array);
}

static int bson_close(bson_doc *doc)
{
    if (doc->finished) {
        doc->err |= bson_err_finished;
        return -1;
    }
    if (doc->depth <= 0) {
        doc->err |= bson_err_nesting;
        return -1;
    }
    // Reserving before the pop leaves the sub-document open when memory runs out.
    if (bson_writer_reserve(doc, 1) != 0)
        return -1;
    *doc->cur++ = 0;
    // The closing zero is already counted: an empty sub-document with its slot at offset 20 ends
    // at 25 and gets length 5.
    int start = doc->stack[--doc->depth];
    bson_put_i32(doc->data + start, bson_used(doc) - start);
    return 0;
}

int bson_writer_close_object(bson_doc *doc)
{
    return bson_close(doc);
}

int bson_writer_close_array(bson_doc *doc)
{
    return bson_close(doc);
}

// The buffer needs 12 bytes for the longest int. From 0 to 999 the digits are written directly,
// without leading zeros: 507 gives 5, then 50 % 10 = 0, then 7.
void bson_index_key(char *buffer, int i)
{
    if (i < 0 || i > 999) {
        bson_format_func(buffer, "%d", i);
        return;
    }
    int n = 0;
    if (i >= 100)
        buffer[n++] = (char)('0' + i / 100);
    if (i >= 10)
        buffer[n++] = (char)('0' + i / 10 % 10);
    buffer[n++] = (char)('0' + i % 10);
    buffer[n] = 0;
}

int bson_writer_finish(bson_doc *doc)
{
    if (doc->err & bson_finish_blockers)
        return -1;
    if (doc->finished)
        return 0;
    if (bson_writer_reserve(doc, 1) != 0)
        return -1;
    *doc->cur++ = 0;
    bson_put_i32(doc->data, bson_used(doc));
    doc->finished = 1;
    return 0;
}

// Reads the stored length, not the capacity in size, so a document still being built gives 0.
int bson_doc_size(const bson_doc *doc)
{
    if (!doc || !doc->data)
        return 0;
    const unsigned char *p = (const unsigned char *)doc->data;
    return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

const char *bson_doc_bytes(const bson_doc *doc)
{
    return doc->data;
}

// The bytes are borrowed and must outlive doc. bson_doc_free would pass them to bson_free_func, so
// their owner releases them instead. Being finished, the document refuses appends.
int bson_doc_wrap(bson_doc *doc, const char *bytes, int length)
{
    memset(doc, 0, sizeof(*doc));
    // The reader never writes through data.
    doc->data = (char *)bytes;
    doc->size = bytes && length > 0 ? length : 0;
    doc->finished = 1;
    if (doc->size < 5)
        return -1;
    int total = bson_doc_size(doc);
    if (total < 5 || total > doc->size || bytes[total - 1] != 0)
        return -1;
    return 0;
}

// Setting finished makes appends fail until bson_writer_init runs again.
void bson_doc_free(bson_doc *doc)
{
    if (doc->data)
        bson_free_func(doc->data);
    doc->data = NULL;
    doc->cur = NULL;
    doc->err = 0;
    doc->finished = 1;
}

void bson_report_error(bson_doc *doc)
{
    if (bson_err_handler)
        bson_err_handler("BSON error.");
}

// A nonzero ok returns; zero prints the message and ends the process.
void bson_fatal_if(int ok, const char *message)
{
    if (ok)
        return;
    bson_errprint_func("error: %s\n", message);
    exit(-5);
}
