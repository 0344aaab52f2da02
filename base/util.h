// Utilities every subsystem uses, the engine included: clamps and ramps,
// colour conversion, 2 x 2 matrices, tool-code tests, byte masks, text and
// text-list helpers. Free of any subsystem's state; base/util.cpp holds the
// numeric ones, base/util_text.cpp the text ones.
#ifndef GROVIX_BASE_UTIL_H
#define GROVIX_BASE_UTIL_H

#include <stddef.h>
#include <stdint.h>

// Sets the MXCSR flush-to-zero and denormals-are-zero bits for this thread.
void util_enable_flush_denormals(void);

// min when value < min or is not a number, max when value >= max. Inline:
// the particle pass clamps several temperatures per particle.
inline float util_clamp_float(float value, float min, float max)
{
    if (!(value >= min))
        return min;
    if (value >= max)
        return max;
    return value;
}
// A number from outside (a script, the console, a dialog) for a float field
// or map: 0 for NaN, which the caller refuses, leaving the value as it was;
// else 1 with *out = value held inside lo..hi, infinities at the nearer end.
inline int util_take_float(double value, float lo, float hi, float *out)
{
    if (value != value)
        return 0;
    *out = value < lo ? lo : value > hi ? hi : (float)value;
    return 1;
}
// a + b held at the ends of the int range instead of wrapping: a script or a
// save may leave any value in a particle's integer fields.
inline int32_t util_add_saturated(int32_t a, int32_t b)
{
    int64_t s = (int64_t)a + b;
    return s > INT32_MAX ? INT32_MAX : s < INT32_MIN ? INT32_MIN : (int32_t)s;
}
// v truncated toward zero, held at the ends of the int range; 0 for NaN. For
// values a script or a save may have made arbitrarily large.
inline int32_t util_trunc_to_int(float v)
{
    if (v >= 2147483648.0f)
        return INT32_MAX;
    if (v >= -2147483648.0f)
        return (int32_t)v;
    return v < 0.0f ? INT32_MIN : 0;
}
// 1, 0 or -1; -1 also for a value that is not a number.
int util_get_sign(float v);
// 0 below low (or not a number), 255 above high, else the truncated ramp.
int util_ramp_to_byte(float v, float low, float high);
void util_convert_hsv_to_rgb(int h, int s, int v, int *r, int *g, int *b);
// Hue 0..359, saturation and value 0..255.
void util_convert_rgb_to_hsv(int r, int g, int b, int *h, int *s, int *v);
int util_is_brush_tool(int code);
int util_is_deco_tool(int code);
void util_mask_bytes(uint8_t *dest, const uint8_t *mask, int length, int mask_length);

// [[a, b], [c, d]] and (x, y), passed by value.
struct mat2 {
    float a, b, c, d;
};
struct vec2 {
    float x, y;
};
mat2 util_make_mat2(float a, float b, float c, float d);
vec2 util_make_vec2(float x, float y);
mat2 util_mul_mat2(mat2 m, mat2 n);
vec2 util_mul_mat2_vec2(mat2 m, vec2 v);
vec2 util_add_vec2(vec2 v, vec2 w);
vec2 util_sub_vec2(vec2 v, vec2 w);

// Appends text to the NUL-terminated buffer of `capacity` bytes, cutting it
// at the capacity; 1 when all of it fitted, 0 when it was cut.
int util_append_text(char *buffer, size_t capacity, const char *text);
// The same with every byte but A-Z, a-z and 0-9 written as %XX (so text may
// grow to three times its length); an escape is never cut in half.
int util_append_url_encoded(char *buffer, size_t capacity, const char *text);
// Heap copy (caller frees); NULL for NULL or when memory runs out.
char *util_dup_string(const char *text);
// The whole file in a new heap buffer (not terminated) and its size; NULL
// when it cannot be opened or the buffer cannot be had (caller frees).
char *util_read_file(const char *path, int *size);
// POSIX basic regular expression: 0 match, non-zero no match, 1 bad pattern.
int util_match_regex(const char *text, const char *pattern);

// A singly linked list of heap text copies; the list is its first node.
struct text_list {
    char *text; // NULL allowed
    text_list *next;
};
// Puts a copy of text at the front; 0 when memory runs out.
int util_push_text_list(text_list **list, const char *text);
int util_find_in_text_list(const text_list *list, const char *text);
void util_free_text_list(text_list **list);

#endif
