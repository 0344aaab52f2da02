// Text, text-list, file and pattern helpers.
#include "base/util.h"

#include <regex.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>


// The length of the text in buffer; 0 when nothing can be appended (no
// buffer, or no terminator within capacity: then the last byte becomes one).
static int util_text_length(char *buffer, size_t capacity, size_t *len)
{
    if (!buffer || capacity == 0)
        return 0;
    *len = strnlen(buffer, capacity);
    if (*len >= capacity) {
        buffer[capacity - 1] = 0;
        return 0;
    }
    return 1;
}

int util_append_text(char *buffer, size_t capacity, const char *text)
{
    size_t len;
    if (!util_text_length(buffer, capacity, &len))
        return 0;
    for (; *text; text++) {
        // One byte stays reserved for the terminator: with capacity 4 and "ab" held, "cd" adds
        // only "c" and 0 is returned.
        if (len + 1 >= capacity) {
            buffer[len] = 0;
            return 0;
        }
        buffer[len++] = *text;
    }
    buffer[len] = 0;
    return 1;
}

static int is_url_safe(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

int util_append_url_encoded(char *buffer, size_t capacity, const char *text)
{
    static const char hex[] = "0123456789ABCDEF";
    size_t len;
    if (!util_text_length(buffer, capacity, &len))
        return 0;
    // Read as unsigned, so bytes from 0x80 up give a hex index of 8 to 15 rather than a negative
    // one.
    for (const unsigned char *s = (const unsigned char *)text; *s; s++) {
        size_t need = is_url_safe(*s) ? 1 : 3;
        // The whole escape must fit along with the terminator. At len 3 and capacity 6 a space
        // needs 3 bytes, 3 + 3 >= 6, so the text ends before it.
        if (len + need >= capacity) {
            buffer[len] = 0;
            return 0;
        }
        if (need == 1) {
            buffer[len++] = (char)*s;
        } else {
            buffer[len++] = '%';
            buffer[len++] = hex[*s >> 4];
            buffer[len++] = hex[*s & 0xF];
        }
    }
    buffer[len] = 0;
    return 1;
}

char *util_dup_string(const char *text)
{
    if (!text)
        return NULL;
    size_t n = strlen(text) + 1;
    char *copy = (char *)malloc(n);
    if (copy)
        memcpy(copy, text, n);
    return copy;
}

char *util_read_file(const char *path, int *size)
{
    FILE *f = fopen(path, "rb");
    if (!f)
        return NULL;
    long length = -1;
    if (fseek(f, 0, SEEK_END) == 0)
        length = ftell(f);
    // length is still -1 if the seek to the end failed. The upper bound keeps the byte count
    // within the int that *size holds.
    if (length < 0 || length > 0x7FFFFFFF || fseek(f, 0, SEEK_SET) != 0) {
        fclose(f);
        return NULL;
    }
    // malloc(0) may return NULL, which would make an empty file look like a failure.
    char *data = (char *)malloc(length > 0 ? (size_t)length : 1);
    if (!data) {
        fclose(f);
        return NULL;
    }
    // A short read is not an error; *size reports the bytes that arrived.
    size_t got = fread(data, 1, (size_t)length, f);
    fclose(f);
    if (size)
        *size = (int)got;
    return data;
}

int util_match_regex(const char *text, const char *pattern)
{
    regex_t re;
    // Flags 0 select basic, case-sensitive syntax, and the pattern may match anywhere in text
    // unless it is anchored.
    if (regcomp(&re, pattern, 0) != 0)
        return 1;
    int result = regexec(&re, text, 0, NULL, 0);
    regfree(&re);
    return result;
}

int util_push_text_list(text_list **list, const char *text)
{
    text_list *node = (text_list *)malloc(sizeof(text_list));
    if (!node)
        return 0;
    node->text = NULL;
    // A NULL text is stored as NULL; only a failed copy of real text ends the push.
    if (text && !(node->text = util_dup_string(text))) {
        free(node);
        return 0;
    }
    // Linking comes last, so a failed push leaves the list unchanged.
    node->next = *list;
    *list = node;
    return 1;
}

int util_find_in_text_list(const text_list *list, const char *text)
{
    for (; list; list = list->next) {
        // strcmp cannot take NULL, so a NULL entry is matched only by a NULL search.
        if (!list->text || !text) {
            if (list->text == text)
                return 1;
            continue;
        }
        if (strcmp(list->text, text) == 0)
            return 1;
    }
    return 0;
}

void util_free_text_list(text_list **list)
{
    text_list *node = *list;
    while (node) {
        // next is read before its node is freed.
        text_list *next = node->next;
        free(node->text);
        free(node);
        node = next;
    }
    *list = NULL;
}
