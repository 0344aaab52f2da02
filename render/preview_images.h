// Preview images: the server's "GVi" thumbnails and the older thumbnail of
// element ids painted as a small picture of averaged element colours.
//
// "GVi" layout: the bytes "GVi", a version byte (1, not checked), width and
// height as little-endian uint16, then a bzip2 stream of 3 * w * h bytes: the
// red plane, the green plane and the blue plane, each row-major.
#ifndef GROVIX_RENDER_PREVIEW_IMAGES_H
#define GROVIX_RENDER_PREVIEW_IMAGES_H

#include <stdint.h>

enum {
    gvi_header_size = 8,
    // A preview never holds more pixels than the simulation grid.
    gvi_max_pixels = 612 * 384,
    legacy_thumbnail_size = 612 * 384,
};

// A new picture of w x h words 0x00RRGGBB (the caller frees it), or NULL
// after one diagnostic line on standard output.
uint32_t *gvi_decode(const uint8_t *data, int len, int *w, int *h);
// Paints one pixel per block x block cells of a 612 x 384 map of element ids
// (0 empty, 1..180 elements, 255 wall) at (x, y) of a frame-sized picture.
// 0 drawn; 1 bad data (the pixels drawn so far stay).
int gfx_draw_legacy_thumbnail(const uint8_t *data, int len, uint32_t *buf, int x, int y, int block);

#endif
