// Shared utilities: clamps, colour conversion, byte masks, border walls, FPU mode.
#ifndef GROVIX_APP_UTIL_H
#define GROVIX_APP_UTIL_H

#include <stdint.h>

// Sets the MXCSR flush-to-zero and denormals-are-zero bits for this thread.
void util_enable_flush_denormals(void);

float util_clamp_float(float value, float min, float max);
int util_get_sign(float v);
void util_convert_hsv_to_rgb(int h, int s, int v, int *r, int *g, int *b);
int util_is_brush_tool(int code);
int util_is_deco_tool(int code);
void util_mask_bytes(uint8_t *dest, const uint8_t *mask, int length, int mask_length);
void util_set_border_walls(void);

#endif
