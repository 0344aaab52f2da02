// Sign boxes and the special sign texts: the live values "{p}" and "{t}"
// and the link signs, recognised with POSIX basic regular expressions.
#ifndef GROVIX_UI_SIGN_GEOMETRY_H
#define GROVIX_UI_SIGN_GEOMETRY_H

enum {
    sign_kind_plain = 0,
    sign_kind_pressure = 1,    // "{p}"
    sign_kind_temperature = 2, // "{t}"
    sign_kind_link = 3,        // "{c:id|label}", "{t:id|label}" or "{s:search|label}"
};

// Kind of a NUL-terminated sign text.
int ui_get_sign_kind(const char *text);
// Label of a link text: after the first "|" at index 3 or later, up to the
// next "}"; at most size - 1 bytes, always terminated (size >= 1).
void ui_get_sign_label(const char *text, char *out, int size);
// Copies sign i's text terminated at 255 bytes, whatever the record holds.
void ui_copy_sign_text(int i, char out[256]);
// Sign coordinates come from saves and scripts: they are kept within
// -sign_coordinate_limit .. sign_coordinate_limit wherever arithmetic is
// done on them, which changes nothing on or near the screen.
enum { sign_coordinate_limit = 1 << 20 };
int ui_clamp_sign_coordinate(int v);
// Box of sign i (0..15) in simulation-area pixels; all zero for another i.
void ui_get_sign_box(int i, int *x, int *y, int *w, int *h);

#endif
