// Resampling of pictures of 0x00RRGGBB words without row padding (pitch =
// width). Every operation returns a new heap picture that the caller frees,
// or NULL when a size is not positive or memory runs out.
#ifndef GROVIX_RENDER_IMAGE_RESAMPLE_H
#define GROVIX_RENDER_IMAGE_RESAMPLE_H

#include <stdint.h>

// ceil(w / n) x ceil(h / n): each output pixel is the rounded average of the
// non-black pixels of its n x n block (black counts as transparent).
uint32_t *gfx_shrink_image(const uint32_t *src, int w, int h, int *out_w, int *out_h, int n);
// dw x dh by nearest neighbour.
uint32_t *gfx_resize_image_nearest(const uint32_t *src, int sw, int sh, int dw, int dh);
// dw x dh, bilinear; shrinks in steps of 0.7 so that big reductions average.
uint32_t *gfx_resize_image_bilinear(const uint32_t *src, int sw, int sh, int dw, int dh);

#endif
