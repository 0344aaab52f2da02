// Mode lists and masks.
#include "render/render_modes.h"

#include <stdlib.h>

#include "render/render_state.h"

// Keeps the zero-terminated lists of chosen modes and folds each into a bit mask. Replacing a list
// does not touch the masks, so render_update_modes has to follow before the change takes effect;
// start-up does both in that order.
int32_t *render_mode_list;
int32_t *display_mode_list;

const mode_choice render_mode_choices[render_choice_count] = {
    {"Effects", 0xFF00F270u, 0xE1}, {"Glow", 0xF389u, 0xDF}, {"Fire", 0xFFF381u, 0x9B},
    {"Blur", 0xF385u, 0xC4},        {"Basic", 0xF381u, 0xDB}, {"None", 0xF201u, 0xDB},
};

const mode_choice display_mode_choices[display_choice_count] = {
    {"Air: Tallow", 0x01, 0xD4},   {"Air: Pressure", 0x02, 0x99}, {"Air: Velocity", 0x04, 0x98},
    {"Air: Heat", 0x08, 0xBE},     {"Warp effect", 0x10, 0xDE},   {"Persistent", 0x20, 0x9A},
    {"Blob", 0x80, 0xBF},          {"Effects", 0xF0, 0xE1},
};

const mode_choice colour_mode_choices[colour_choice_count] = {
    {"Basic", colour_mode_basic, 0xDB},
    {"Life", colour_mode_life, 0xE0},
    {"Heat", colour_mode_heat, 0xBE},
    {"Heat Gradient", colour_mode_heat_gradient, 0xD3},
};

static int32_t render_or_list(const int32_t *list)
{
    uint32_t mask = 0;
    // A null list gives mask 0, just like an empty one.
    for (const int32_t *v = list; v && *v; v++)
        mask |= (uint32_t)*v;
    return (int32_t)mask;
}

void render_update_modes(void)
{
    display_mode = render_or_list(display_mode_list);
    render_mode = render_or_list(render_mode_list);
}

int render_set_mode_list(int32_t **list, const int32_t *values, int count)
{
    if (count < 0)
        count = 0;
    // One extra slot holds the final 0, so a count of 0 still yields a valid list.
    int32_t *fresh = (int32_t *)malloc(sizeof(int32_t) * (size_t)(count + 1));
    if (!fresh)
        return 0;
    int n = 0;
    // A zero inside would end the list early: {4, 0, 8} is stored as {4, 8, 0}.
    for (int k = 0; k < count; k++)
        if (values[k])
            fresh[n++] = values[k];
    fresh[n] = 0;
    // Freed only after copying, so values may point into the old list.
    free(*list);
    *list = fresh;
    return 1;
}

void render_init_mode_lists(void)
{
    const int32_t fire = (int32_t)0xFFF381;
    render_set_mode_list(&display_mode_list, NULL, 0);
    render_set_mode_list(&render_mode_list, &fire, 1);
    render_update_modes();
}

void render_alloc_graphics_cache(void)
{
    // Nothing is allocated here: the cache is a fixed array that only gets zeroed.
    render_clear_graphics_cache();
}
