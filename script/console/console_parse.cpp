// The legacy console's coordinate, element and particle parsers.
#include "script/console/console_parse.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "sim/element_table.h"
#include "sim/sim_state.h"
#include "ui/ui_state.h"

// Turns words typed by the user into grid positions, element ids and particle indices, checking
// each against the live tables so that callers can index with the result directly. The element and
// particle parsers also empty msg on success, while the coordinate parser leaves it as it was.
static void console_set_message(char *msg, const char *text)
{
    if (msg)
        snprintf(msg, console_message_size, "%s", text);
}

int console_parse_coords(const char *text, int *x, int *y, char *msg)
{
    int px, py;
    // Text after the second number is ignored, so "10,20abc" parses as 10,20. The outputs are
    // stored only once both values are inside the grid.
    if (text && sscanf(text, "%d,%d", &px, &py) == 2 && px >= 0 && px < grid_width && py >= 0 &&
        py < grid_height) {
        *x = px;
        *y = py;
        return 1;
    }
    console_set_message(msg, "Invalid coordinates");
    return 0;
}

static int console_shorthand_element(const char *text)
{
    if (!strcasecmp(text, "C4"))
        return EL_C4;
    if (!strcasecmp(text, "C5"))
        return EL_C5;
    if (!strcasecmp(text, "NONE"))
        return EL_NONE;
    return -1;
}

int console_parse_element(const char *text, int *id, char *msg)
{
    int found = -1;
    if (text) {
        int s = console_shorthand_element(text);
        // A shorthand must be enabled, even with show_hidden set; otherwise the search by table
        // name still gets its turn.
        if (s >= 0 && element_table[s].enabled)
            found = s;
        for (int t = 1; found < 0 && t < element_count; t++) {
            const char *name = element_table[t].name;
            if (name && !strcasecmp(text, name) && (element_table[t].enabled || show_hidden))
                found = t;
        }
    }
    if (found < 0) {
        console_set_message(msg, "Particle type not recognised");
        return 0;
    }
    if (id)
        *id = found;
    if (msg)
        msg[0] = 0;
    return 1;
}

int console_parse_particle(const char *text, int *index, char *msg)
{
    int candidate = -1;
    // Emptied first because the end of the function uses an empty msg to tell that no more
    // specific error was set.
    if (msg)
        msg[0] = 0;
    if (!text)
        text = "";
    if (strchr(text, ',')) {
        int x, y;
        if (sscanf(text, "%d,%d", &x, &y) == 2 && sim_in_grid(x, y)) {
            if (particle_map[y][x])
                candidate = map_index(particle_map[y][x]);
        } else {
            console_set_message(msg, "Invalid coordinates");
        }
    } else {
        int n;
        char back[16];
        if (sscanf(text, "%d", &n) == 1) {
            // Printing the number back and comparing accepts "12" but refuses "012", "+12" and
            // "12abc".
            snprintf(back, sizeof(back), "%d", n);
            if (!strcmp(back, text))
                candidate = n;
        }
    }
    // The range is tested before the slot is read, since a typed index can be any int.
    if (candidate >= 0 && candidate < max_parts && parts[candidate].type) {
        *index = candidate;
        return 1;
    }
    if (msg && !msg[0])
        console_set_message(msg, "Particle does not exist");
    return 0;
}
