// libFuzzer target: sign texts as saves and scripts leave them. The bytes
// fill the sign records (x, y and justification from a 9-byte head, then
// the text up to a line feed); each is classified, its label and link
// target read and its box measured, then all are drawn.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/bar_buttons.h"
#include "render/frame_buffer.h"
#include "render/sign_overlay.h"
#include "sim/gravity/gravity.h"
#include "sim/sim_state.h"
#include "ui/sign_geometry.h"
#include "ui/ui_state.h"

static uint32_t fuzz_frame[screen_words];

// Reads one record from data at *at; 0 when the bytes ran out.
static int fuzz_read_sign(const uint8_t *data, size_t size, size_t *at, sign *s)
{
    if (*at + 9 > size)
        return 0;
    const uint8_t *h = data + *at;
    // Saves place signs anywhere in the int range; the high bit of the last
    // head byte brings them near the screen.
    memcpy(&s->x, h, 4);
    memcpy(&s->y, h + 4, 4);
    if (h[8] & 0x80) {
        s->x %= 700;
        s->y %= 450;
    }
    s->justification = (int8_t)h[8] % 4;
    *at += 9;
    const uint8_t *end = (const uint8_t *)memchr(data + *at, '\n', size - *at);
    size_t n = end ? (size_t)(end - data) - *at : size - *at;
    size_t kept = n < sign_text_size - 1 ? n : sign_text_size - 1;
    memset(s->text, 0, sizeof(s->text));
    memcpy(s->text, data + *at, kept);
    // A record as a save may leave it: unterminated when the bytes filled it.
    if (n >= sign_text_size)
        memcpy(s->text, data + *at, sign_text_size);
    *at += n + 1;
    return 1;
}

static void fuzz_check_sign(int i)
{
    char text[sign_text_size];
    ui_copy_sign_text(i, text);
    int kind = ui_get_sign_kind(text);
    if (kind < sign_kind_plain || kind > sign_kind_link)
        abort();
    char label[sign_text_size], target[sign_text_size], small[4];
    ui_get_sign_label(text, label, sizeof(label));
    ui_get_sign_label(text, small, sizeof(small));
    if (!memchr(label, 0, sizeof(label)) || !memchr(small, 0, sizeof(small)))
        abort();
    char link_kind = 0;
    if (app_sign_link_target(text, &link_kind, target, sizeof(target)) &&
        !memchr(target, 0, sizeof(target)))
        abort();
    int x, y, w, h;
    ui_get_sign_box(i, &x, &y, &w, &h);
    if (w < 0 || h < 0) {
        fprintf(stderr, "sign box %d x %d\n", w, h);
        abort();
    }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The value signs read the pressure and temperature under them.
    grav_alloc_maps();
    sim_reset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    memset(signs, 0, sizeof(signs));
    size_t at = 0;
    for (int i = 0; i < max_signs && fuzz_read_sign(data, size, &at, &signs[i]); i++)
        fuzz_check_sign(i);
    render_signs(fuzz_frame);
    return 0;
}
