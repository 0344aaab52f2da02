// "GVi" decoding and legacy thumbnail painting.
#include "render/preview_images.h"

#include <bzlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "render/primitives.h"
#include "sim/element_table.h"

// Turns a compressed preview into packed 0x00RRGGBB words, and separately paints a shrunken
// picture from a map of element ids. The decoder checks the header, unpacks three colour planes
// into a temporary buffer and interleaves them into the picture it returns, writing *w and *h only
// on success. The thumbnail painter needs no allocation: it averages each block of cells and draws
// the result straight into the caller's picture. The two share no state.
uint32_t *gvi_decode(const uint8_t *data, int len, int *w, int *h)
{
    if (!data || len < 16) {
        printf("Image empty\n");
        return NULL;
    }
    if (memcmp(data, "GVi", 3) != 0) {
        printf("Image header invalid\n");
        return NULL;
    }
    // Low byte first: bytes 0x64, 0x02 give 100 + 512 = 612.
    int width = data[4] | data[5] << 8, height = data[6] | data[7] << 8;
    // Checked before anything is allocated, so no size wraps.
    int64_t pixels = (int64_t)width * height;
    if (pixels > gvi_max_pixels) {
        printf("Image header invalid\n");
        return NULL;
    }
    int expected = (int)(3 * pixels);
    // The extra byte keeps the request above zero when width or height is 0, so a NULL here means
    // that memory ran out.
    uint8_t *planes = (uint8_t *)malloc((size_t)expected + 1);
    uint32_t *image = (uint32_t *)malloc((size_t)pixels * sizeof(uint32_t) + 1);
    if (!planes || !image) {
        printf("Decompression failure, %d\n", BZ_MEM_ERROR);
        free(planes);
        free(image);
        return NULL;
    }
    unsigned int produced = (unsigned int)expected;
    int r = BZ2_bzBuffToBuffDecompress((char *)planes, &produced, (char *)data + gvi_header_size,
                                       (unsigned int)(len - gvi_header_size), 0, 0);
    if (r != BZ_OK) {
        printf("Decompression failure, %d\n", r);
    } else if ((int)produced != expected) {
        // A stream that is too long already fails inside bzip2 because the buffer is full, so this
        // catches one that ends early. Setting r sends it through the same cleanup.
        printf("Result buffer size mismatch, %d != %d\n", (int)produced, expected);
        r = -1;
    }
    if (r != BZ_OK) {
        free(planes);
        free(image);
        return NULL;
    }
    int n = (int)pixels;
    for (int k = 0; k < n; k++)
        image[k] = (uint32_t)planes[k] << 16 | (uint32_t)planes[n + k] << 8 | planes[2 * n + k];
    free(planes);
    *w = width;
    *h = height;
    return image;
}

int gfx_draw_legacy_thumbnail(const uint8_t *data, int len, uint32_t *buf, int x, int y, int block)
{
    if (!data || len < legacy_thumbnail_size || block < 1)
        return 1;
    // Only whole blocks are painted: block 5 gives 122 x 76 pixels, and the last 2 columns and 4
    // rows of cells are ignored. A block of 0 would never end this loop.
    for (int by = 0; (by + 1) * block <= 384; by++) {
        for (int bx = 0; (bx + 1) * block <= 612; bx++) {
            int n = 0, r = 0, g = 0, b = 0;
            for (int cy = by * block; cy < (by + 1) * block; cy++) {
                for (int cx = bx * block; cx < (bx + 1) * block; cx++) {
                    int t = data[cy * 612 + cx];
                    // A wall adds 256 per channel but counts as two cells, so a block of walls
                    // alone comes out as 128, a mid grey.
                    if (t == 255) {
                        r += 256;
                        g += 256;
                        b += 256;
                        n += 2;
                    } else if (t >= 1 && t < element_count) {
                        uint32_t c = element_table[t].colour;
                        r += (c >> 16) & 0xFF;
                        g += (c >> 8) & 0xFF;
                        b += c & 0xFF;
                        n += 1;
                    } else if (t != 0) {
                        return 1;
                    }
                }
            }
            if (n > 0) {
                // 256 / n is a truncated reciprocal, so averages can fall slightly short: nine
                // cells of 255 give 2295 * 28 >> 8 = 251.
                r = r * (256 / n) >> 8;
                g = g * (256 / n) >> 8;
                b = b * (256 / n) >> 8;
            }
            gfx_draw_pixel(buf, x + bx, y + by, r, g, b, 255);
        }
    }
    return 0;
}
