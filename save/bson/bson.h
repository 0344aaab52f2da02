// BSON documents: a growing writer, a bounds-checked reader and a readable dump.
//
// A document is a little-endian int32 total length, elements (type byte,
// zero-terminated key, value) and a final zero byte. The writer never exits
// the process: a failed allocation or a refused append sets a bit of `err`
// and returns -1, so a caller can give up without losing its own state.
// The reader checks every type byte and stored length against the document
// it walks; a malformed element ends the walk and marks the reader failed.
// Main thread only: the hooks are process-wide.
#ifndef GROVIX_SAVE_BSON_BSON_H
#define GROVIX_SAVE_BSON_BSON_H

#include <stddef.h>
#include <stdint.h>

enum { bson_max_depth = 32 };

// Bits of bson_doc.err.
enum {
    bson_err_size_overflow = 0x01, // the buffer cannot grow further
    bson_err_not_utf8 = 0x02,      // a key or text value is not well-formed UTF-8
    bson_err_key_has_dot = 0x04,
    bson_err_key_has_dollar = 0x08, // the key begins with "$"
    bson_err_finished = 0x10,       // append after the document was finished
    bson_err_no_memory = 0x20,      // allocation or growth failed
    bson_err_nesting = 0x40,        // deeper than bson_max_depth, or a close with none open
};

enum bson_type {
    bson_eoo = 0,
    bson_double = 1,
    bson_string = 2,
    bson_object = 3,
    bson_array = 4,
    bson_bindata = 5,
    bson_undefined = 6,
    bson_oid = 7,
    bson_bool = 8,
    bson_date = 9,
    bson_null = 10,
    bson_regex = 11,
    bson_dbref = 12,
    bson_code = 13,
    bson_symbol = 14,
    bson_codewscope = 15,
    bson_int = 16,
    bson_timestamp = 17,
    bson_long = 18,
};

struct bson_doc {
    char *data;       // owned, except after bson_doc_wrap
    char *cur;        // write position inside data
    int size;         // bytes allocated (or wrapped)
    int finished;
    int stack[bson_max_depth]; // offsets of the open sub-documents' length fields
    int depth;
    int err;
    const char *errstr; // always NULL
};

struct bson_reader {
    const char *cur;  // type byte of the current element
    int first;        // the next step returns the current element
    const char *end;  // the document's terminating zero byte
    int failed;       // the walk stopped at a malformed element
};

// Hooks, defaulting to the C library; print writes the dump to stdout,
// errprint writes to stderr, format builds array keys from 1000 on.
extern void *(*bson_alloc_func)(size_t);
extern void *(*bson_realloc_func)(void *, size_t);
extern void (*bson_free_func)(void *);
extern int (*bson_print_func)(const char *, ...);
extern int (*bson_format_func)(char *, const char *, ...);
extern int (*bson_errprint_func)(const char *, ...);
extern void (*bson_err_handler)(const char *);

// Writer. Every call returns 0, or -1 when the append was refused.
int bson_writer_init(bson_doc *doc);
int bson_writer_reserve(bson_doc *doc, int n);
int bson_writer_add_int(bson_doc *doc, const char *key, int32_t value);
int bson_writer_add_bool(bson_doc *doc, const char *key, int value);
int bson_writer_add_string(bson_doc *doc, const char *key, const char *value);
int bson_writer_add_text_n(bson_doc *doc, const char *key, const char *bytes, int length, int type);
int bson_writer_add_binary(bson_doc *doc, const char *key, int subtype, const void *bytes, int length);
int bson_writer_open_object(bson_doc *doc, const char *key);
int bson_writer_open_array(bson_doc *doc, const char *key);
int bson_writer_close_object(bson_doc *doc);
int bson_writer_close_array(bson_doc *doc);
// Writes the decimal text of i into buffer (room for 12 bytes).
void bson_index_key(char *buffer, int i);
// Fails while a key or text was not UTF-8, memory ran out or nesting was refused.
int bson_writer_finish(bson_doc *doc);

// 1 when text[0..length) is well-formed UTF-8.
int bson_utf8_valid(const char *text, int length);

// Document.
int bson_doc_size(const bson_doc *doc);
const char *bson_doc_bytes(const bson_doc *doc);
// Points doc at bytes for reading; 0 when they hold one complete document
// of at most length bytes, else -1 (a reader over it then sees no elements).
int bson_doc_wrap(bson_doc *doc, const char *bytes, int length);
void bson_doc_free(bson_doc *doc);
void bson_doc_dump(const bson_doc *doc);
// Dumps the document at bytes, whose leading length the caller vouches for.
void bson_dump(const char *bytes, int depth);

// Reader. begin returns -1 (and an empty, failed walk) for a bad document.
int bson_reader_begin(bson_reader *reader, const bson_doc *doc);
int bson_reader_next(bson_reader *reader);
int bson_reader_kind(const bson_reader *reader);
int bson_reader_failed(const bson_reader *reader);
const char *bson_reader_key(const bson_reader *reader);
const char *bson_reader_value_ptr(const bson_reader *reader);
// The text of a string, code or symbol element; "" for other types.
const char *bson_reader_string(const bson_reader *reader);
int bson_reader_binary_subtype(const bson_reader *reader);
int bson_reader_binary_length(const bson_reader *reader);
const char *bson_reader_binary_data(const bson_reader *reader);
// A reader over the current object or array; -1 for other types.
int bson_reader_enter(const bson_reader *reader, bson_reader *sub);
int bson_reader_int(const bson_reader *reader);
int bson_reader_bool(const bson_reader *reader);

// Errors.
void bson_report_error(bson_doc *doc);
// Prints "error: <message>" and exits with status -5 when ok is 0.
void bson_fatal_if(int ok, const char *message);

#endif
