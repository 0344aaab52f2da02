// The stored bitmap font, packed at build time from render/font.txt.
//
// font_offsets[code] is the start of the code's glyph in font_glyphs: a width
// byte w, then 10 rows of w two-bit coverage levels (0..3), four per byte,
// lowest bits first, without padding between rows. Codes 231..255 share a
// placeholder glyph, so every offset starts a whole glyph inside the data.
#ifndef GROVIX_RENDER_FONT_DATA_H
#define GROVIX_RENDER_FONT_DATA_H

#include <stdint.h>

enum { font_rows = 10, font_line_height = 12 };

extern const int16_t font_offsets[256];
extern const uint8_t font_glyphs[];
extern const int font_glyphs_size;

#endif
