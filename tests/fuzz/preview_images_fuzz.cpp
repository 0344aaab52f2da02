// libFuzzer target: preview pictures from outside bytes. The first byte
// picks the reader: a "GVi" thumbnail; an older element-id thumbnail (the
// bytes repeated to the map's size, as it must be that big); the thumbnail
// cache holding a download (a key, a line feed, the bytes) and the cached
// bytes decoded as the browser decodes them; a save painted as its preview.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "online/thumbnail_cache.h"
#include "render/frame_buffer.h"
#include "render/preview_images.h"
#include "save/save_preview.h"
#include "tests/fuzz/fuzz_common.h"

// Reads every pixel, so that a picture smaller than its stated size shows
// under the sanitizers.
static void fuzz_touch_picture(const uint32_t *picture, int w, int h, int max_pixels)
{
    if (!picture)
        return;
    if (w <= 0 || h <= 0 || (long long)w * h > max_pixels) {
        fprintf(stderr, "a %d x %d picture\n", w, h);
        abort();
    }
    volatile uint32_t sum = 0;
    for (long long k = 0; k < (long long)w * h; k++)
        sum += picture[k];
    (void)sum;
}

static void fuzz_gvi(const uint8_t *data, size_t size)
{
    int w = 0, h = 0;
    uint32_t *picture = gvi_decode(data, (int)size, &w, &h);
    fuzz_touch_picture(picture, w, h, gvi_max_pixels);
    free(picture);
}

static void fuzz_legacy_thumbnail(const uint8_t *data, size_t size, int param)
{
    static const int blocks[4] = {1, 3, 4, 7};
    static std::vector<uint8_t> map(legacy_thumbnail_size);
    static uint32_t frame[screen_words];
    if (size == 0)
        return;
    for (size_t k = 0; k < map.size(); k++)
        map[k] = data[k % size];
    int x = param & 4 ? 301 : 0, y = param & 4 ? 142 : 0;
    gfx_draw_legacy_thumbnail(map.data(), (int)map.size(), frame, x, y, blocks[param & 3]);
}

// The cache keeps entries from input to input, so it fills and forgets.
static void fuzz_thumbnail_cache(const uint8_t *data, size_t size, int param)
{
    const uint8_t *feed = (const uint8_t *)memchr(data, '\n', size);
    size_t key_length = feed ? (size_t)(feed - data) : size;
    if (key_length > 64)
        key_length = 64;
    char key[65];
    memcpy(key, data, key_length);
    key[key_length] = 0;
    const uint8_t *bytes = feed ? feed + 1 : data + size;
    int length = (int)(data + size - bytes);
    online_store_thumbnail(key, bytes, length);
    uint8_t *found = NULL;
    int found_size = -1;
    if (!online_find_thumbnail(key, &found, &found_size) || found_size != length ||
        (length && memcmp(found, bytes, (size_t)length) != 0)) {
        fprintf(stderr, "the cache lost the entry just stored\n");
        abort();
    }
    fuzz_gvi(found, (size_t)found_size);
    free(found);
    if (param & 1)
        online_drop_thumbnail(key);
}

static void fuzz_save_preview(const uint8_t *data, size_t size)
{
    int w = 0, h = 0;
    uint32_t *picture = save_render_preview(data, (int)size, &w, &h);
    fuzz_touch_picture(picture, w, h, 612 * 384);
    free(picture);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_quiet_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > (1u << 22))
        return 0;
    int reader = data[0] % 4, param = data[0] / 4;
    switch (reader) {
    case 0: fuzz_gvi(data + 1, size - 1); break;
    case 1: fuzz_legacy_thumbnail(data + 1, size - 1, param); break;
    case 2: fuzz_thumbnail_cache(data + 1, size - 1, param); break;
    default: fuzz_save_preview(data + 1, size - 1); break;
    }
    return 0;
}
