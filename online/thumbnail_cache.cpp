// The save-thumbnail cache.
#include "online/thumbnail_cache.h"

#include <stdlib.h>
#include <string.h>

// Keeps copies of preview bytes in parallel arrays, found by a linear search on the key. A hit
// hands out a fresh copy and moves its slot to age 0, while a store evicts only when no slot is
// free. Each removal, hit and store shifts the other ages, so they stay distinct and without gaps.
char *thumbnail_ids[thumbnail_cache_size];
uint8_t *thumbnail_data[thumbnail_cache_size];
int thumbnail_sizes[thumbnail_cache_size];
int thumbnail_ages[thumbnail_cache_size];

static int online_find_thumbnail_slot(const char *key)
{
    for (int i = 0; i < thumbnail_cache_size; i++)
        if (thumbnail_ids[i] && strcmp(thumbnail_ids[i], key) == 0)
            return i;
    return -1;
}

// Closes the gap in the ages: removing age 1 from 0, 1, 2, 3 turns 2 and 3 into 1 and 2.
static void online_remove_thumbnail(int slot)
{
    free(thumbnail_ids[slot]);
    free(thumbnail_data[slot]);
    thumbnail_ids[slot] = NULL;
    thumbnail_data[slot] = NULL;
    thumbnail_sizes[slot] = 0;
    for (int i = 0; i < thumbnail_cache_size; i++)
        if (thumbnail_ids[i] && thumbnail_ages[i] > thumbnail_ages[slot])
            thumbnail_ages[i]--;
}

static uint8_t *online_copy_bytes(const uint8_t *data, int size)
{
    // At least one byte is requested, so NULL can only mean failure, not an empty image.
    uint8_t *copy = (uint8_t *)malloc(size > 0 ? (size_t)size : 1);
    if (copy && size > 0)
        memcpy(copy, data, (size_t)size);
    return copy;
}

int online_find_thumbnail(const char *key, uint8_t **data, int *size)
{
    int slot = online_find_thumbnail_slot(key);
    if (slot < 0)
        return 0;
    uint8_t *copy = online_copy_bytes(thumbnail_data[slot], thumbnail_sizes[slot]);
    if (!copy)
        return 0;
    for (int i = 0; i < thumbnail_cache_size; i++)
        if (thumbnail_ids[i] && thumbnail_ages[i] < thumbnail_ages[slot])
            thumbnail_ages[i]++;
    thumbnail_ages[slot] = 0;
    *data = copy;
    *size = thumbnail_sizes[slot];
    return 1;
}

void online_store_thumbnail(const char *key, const uint8_t *data, int size)
{
    if (size < 0)
        size = 0;
    // Both copies are made before the old entry goes, so a failed allocation leaves the cache as
    // it was.
    char *key_copy = strdup(key);
    uint8_t *data_copy = online_copy_bytes(data, size);
    if (!key_copy || !data_copy) {
        free(key_copy);
        free(data_copy);
        return;
    }
    int slot = online_find_thumbnail_slot(key);
    if (slot >= 0)
        online_remove_thumbnail(slot);
    slot = -1;
    for (int i = 0; i < thumbnail_cache_size && slot < 0; i++)
        if (!thumbnail_ids[i])
            slot = i;
    // With all slots taken, the greatest age marks the victim.
    if (slot < 0) {
        slot = 0;
        for (int i = 1; i < thumbnail_cache_size; i++)
            if (thumbnail_ages[i] > thumbnail_ages[slot])
                slot = i;
        online_remove_thumbnail(slot);
    }
    for (int i = 0; i < thumbnail_cache_size; i++)
        thumbnail_ages[i]++;
    thumbnail_ids[slot] = key_copy;
    thumbnail_data[slot] = data_copy;
    thumbnail_sizes[slot] = size;
    thumbnail_ages[slot] = 0;
}

void online_drop_thumbnail(const char *key)
{
    int slot = online_find_thumbnail_slot(key);
    if (slot >= 0)
        online_remove_thumbnail(slot);
}
