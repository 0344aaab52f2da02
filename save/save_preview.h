// Save previews and the upload thumbnail: a simulation as a picture without
// loading it. Main thread only.
//
// A preview is a heap array (the caller frees it) of width x height words
// 0x00RRGGBB, row-major, one pixel per simulation pixel of the save's area;
// black where nothing is drawn.
#ifndef GROVIX_SAVE_SAVE_PREVIEW_H
#define GROVIX_SAVE_SAVE_PREVIEW_H

#include <stdint.h>

enum {
    thumbnail_map_size = 612 * 384,
    thumbnail_header_size = 8,
    thumbnail_buffer_size = 237967,
};

// Save data of either format; NULL when it cannot be painted.
uint32_t *save_render_preview(const uint8_t *data, int length, int *width, int *height);
uint32_t *save_render_preview_bson(const uint8_t *data, int length, int *width, int *height);
uint32_t *save_render_preview_legacy(const uint8_t *data, int length, int *width, int *height);

// The upload thumbnail of the live simulation: a 612 x 384 map of element ids
// (255 on wall cells), bzip2-compressed behind the header "ShIt", 181, 4,
// 153, 96; with compress 0 the plain map. A new buffer (the caller frees it)
// of *size bytes, or NULL.
uint8_t *save_build_thumbnail(int *size, int compress);

#endif
