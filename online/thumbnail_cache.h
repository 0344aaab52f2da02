// Downloaded preview images, kept for the whole run so that paging through
// search results or reopening a save does not fetch them again. At most 256;
// the least recently used is forgotten when a new one needs the room.
// Main thread only.
#ifndef GROVIX_ONLINE_THUMBNAIL_CACHE_H
#define GROVIX_ONLINE_THUMBNAIL_CACHE_H

#include <stdint.h>

enum { thumbnail_cache_size = 256 };

// Indexed together. Keys are a save id, or the id, '_' and a version date.
// The occupied slots hold the distinct ages 0 .. n - 1 in order of last use
// (0 the most recent). A failed download is stored as 4 zero bytes, so that
// it is not asked for again.
extern char *thumbnail_ids[thumbnail_cache_size];     // NULL: free slot
extern uint8_t *thumbnail_data[thumbnail_cache_size]; // the file's bytes, not decoded
extern int thumbnail_sizes[thumbnail_cache_size];
extern int thumbnail_ages[thumbnail_cache_size];

// 1 and a new heap copy of the bytes (caller frees) when the key is cached,
// which makes it the most recent; else 0 with the outputs untouched.
int online_find_thumbnail(const char *key, uint8_t **data, int *size);
// Stores copies of key and bytes as the most recent entry, replacing the
// key's old entry or, when full, the least recently used one.
void online_store_thumbnail(const char *key, const uint8_t *data, int size);
void online_drop_thumbnail(const char *key);

#endif
