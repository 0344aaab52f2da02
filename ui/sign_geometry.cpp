// Sign boxes and sign-text kinds.
//
// Link texts are recognised by the two basic regular expressions below, in
// which "{", "|" and "}" are ordinary characters. A save or thread link needs
// at least one digit of id: "{c:|label}" would open nothing, so it is text. Compiling and matching
// allocate, and every sign is measured and drawn each frame, so the kinds of
// recently seen texts are remembered; a text is matched again only when it
// is new.
#include "ui/sign_geometry.h"

#include <string.h>

#include "base/util.h"
#include "render/font.h"
#include "ui/ui_state.h"

static const char *const sign_link_patterns[2] = {
    "^{[c|t]:[0-9][0-9]*|.*}$",
    "^{s:.*|.*}$",
};

enum { sign_kind_cache_size = 32 };

struct sign_kind_entry {
    char text[sign_text_size];
    int kind;
    int used;
};

static sign_kind_entry sign_kind_cache[sign_kind_cache_size];
static int sign_kind_cache_next;

static int sign_match_link(const char *text)
{
    for (int k = 0; k < 2; k++)
        if (util_match_regex(text, sign_link_patterns[k]) == 0)
            return 1;
    return 0;
}

int ui_get_sign_kind(const char *text)
{
    if (!strcmp(text, "{p}"))
        return sign_kind_pressure;
    if (!strcmp(text, "{t}"))
        return sign_kind_temperature;
    if (text[0] != '{')
        return sign_kind_plain; // both link patterns start with a brace
    size_t length = strlen(text);
    if (length >= sign_text_size)
        return sign_match_link(text) ? sign_kind_link : sign_kind_plain;
    for (int k = 0; k < sign_kind_cache_size; k++)
        if (sign_kind_cache[k].used && !strcmp(sign_kind_cache[k].text, text))
            return sign_kind_cache[k].kind;
    sign_kind_entry *e = &sign_kind_cache[sign_kind_cache_next];
    sign_kind_cache_next = (sign_kind_cache_next + 1) % sign_kind_cache_size;
    memcpy(e->text, text, length + 1);
    e->kind = sign_match_link(text) ? sign_kind_link : sign_kind_plain;
    e->used = 1;
    return e->kind;
}

void ui_get_sign_label(const char *text, char *out, int size)
{
    int n = 0;
    size_t length = strlen(text);
    const char *bar = length > 3 ? strchr(text + 3, '|') : NULL;
    if (bar) {
        for (const char *s = bar + 1; *s && *s != '}' && n < size - 1; s++)
            out[n++] = *s;
    }
    out[n] = 0;
}

void ui_copy_sign_text(int i, char out[sign_text_size])
{
    out[0] = 0;
    if (i < 0 || i >= max_signs)
        return;
    memcpy(out, signs[i].text, sign_text_size - 1);
    out[sign_text_size - 1] = 0;
}

int ui_clamp_sign_coordinate(int v)
{
    if (v < -sign_coordinate_limit)
        return -sign_coordinate_limit;
    if (v > sign_coordinate_limit)
        return sign_coordinate_limit;
    return v;
}

static int sign_width(const char *text)
{
    char label[sign_text_size];
    switch (ui_get_sign_kind(text)) {
    case sign_kind_pressure:
        return gfx_measure_text("Pressure: -000.00");
    case sign_kind_temperature:
        return gfx_measure_text("Temp: 0000.00");
    case sign_kind_link:
        ui_get_sign_label(text, label, sizeof(label));
        return gfx_measure_text(label) + 5;
    default:
        return gfx_measure_text(text) + 5;
    }
}

void ui_get_sign_box(int i, int *x, int *y, int *w, int *h)
{
    *x = *y = *w = *h = 0;
    if (i < 0 || i >= max_signs)
        return;
    char text[sign_text_size];
    ui_copy_sign_text(i, text);
    int sx = ui_clamp_sign_coordinate(signs[i].x), sy = ui_clamp_sign_coordinate(signs[i].y);
    *w = sign_width(text);
    *h = 14;
    switch (signs[i].justification) {
    case 1:
        *x = sx - *w / 2;
        break;
    case 2:
        *x = sx - *w;
        break;
    default:
        *x = sx;
        break;
    }
    *y = sy < 19 ? sy + 4 : sy - 18;
}
