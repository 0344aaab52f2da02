// Render, display and colour modes: the option lists the user picks, the
// masks made from them, and the named choices the display options offer.
#ifndef GROVIX_RENDER_RENDER_MODES_H
#define GROVIX_RENDER_RENDER_MODES_H

#include <stdint.h>

// display_mode bits.
enum {
    DISP_AIR_MIXED = 0x01,
    DISP_AIR_PRESSURE = 0x02,
    DISP_AIR_VELOCITY = 0x04,
    DISP_AIR_HEAT = 0x08,
    DISP_AIR_ANY = 0x0F,
    DISP_WARP = 0x10,
    DISP_PERSISTENT = 0x20,
    DISP_BLOB = 0x80,
};

// color_mode values.
enum {
    colour_mode_element = 0,
    colour_mode_heat = 1,
    colour_mode_life = 2,
    colour_mode_heat_gradient = 4,
    colour_mode_basic = 8,
};

// Heap lists of mode values ending with a 0 entry (the empty list is {0}).
// render_mode and display_mode (render/render_state.h) are the OR of them.
// Whoever replaces a list frees the old one; render_set_mode_list does both.
extern int32_t *render_mode_list;
extern int32_t *display_mode_list;

struct mode_choice {
    const char *label;
    uint32_t value;
    int glyph; // shown on the option's button
};

enum { render_choice_count = 6, display_choice_count = 8, colour_choice_count = 4 };
extern const mode_choice render_mode_choices[render_choice_count];
extern const mode_choice display_mode_choices[display_choice_count];
extern const mode_choice colour_mode_choices[colour_choice_count];

// Start-up: no display options, render list {"Fire"}, masks recomputed.
void render_init_mode_lists(void);
// display_mode and render_mode = the OR of their lists up to the final 0.
void render_update_modes(void);
// Replaces *list with a new list of the count values (zeros are dropped,
// the final 0 added) and frees the old one. 0 when no memory: the old list
// stays. The masks are not recomputed.
int render_set_mode_list(int32_t **list, const int32_t *values, int count);
// Empties the per-element graphics cache; once at start-up.
void render_alloc_graphics_cache(void);

#endif
