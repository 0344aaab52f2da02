// The older text console's commands.
//
// A command word whose arguments are missing falls through to the later
// rules and so ends in "Invalid Command".
#include "script/console/console_legacy.h"

#include <limits.h>
#include <math.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "app/frame_loop.h"
#include "app/sound.h"
#include "app/startup.h"
#include "online/save_view.h"
#include "script/console/console_file.h"
#include "script/console/console_parse.h"
#include "script/script_particles.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

// Runs one text command against the live simulation. console_execute_legacy splits the text into
// four fixed-size words, matches the first one and passes the rest to a helper, which parses them
// with the console_parse functions and then changes the shared particle and field arrays directly.
// The result steers the caller: a command file stores it as its condition, so a 0 from "if" skips
// the lines that follow. The "file" command calls console_run_file, which comes back here for each
// line it runs, so the two recurse. Failures are reported through msg, which the helpers accept as
// null.
enum { bubble_radius = 18, bubble_steps = 30, soap_linked = 7 };

static void console_say(char *msg, const char *text)
{
    if (msg)
        snprintf(msg, console_message_size, "%s", text);
}

void console_split_words(const char *text, char words[console_max_words][console_word_chars + 1])
{
    // The zero fill terminates each word, since only 14 of its 15 characters are ever written, and
    // leaves missing words empty, which the commands test for.
    memset(words, 0, sizeof(char) * console_max_words * (console_word_chars + 1));
    int n = 0, len = 0;
    for (const char *p = text; *p && n < console_max_words; p++) {
        if (*p == ' ') {
            if (len) {
                n++;
                len = 0;
            }
            continue;
        }
        // A run of 20 characters becomes a word of 14 and a word of 6, which pushes later words
        // along. A run of exactly 14 followed by a blank ends in the branch above and adds no
        // empty word.
        if (len == console_word_chars) {
            n++;
            len = 0;
            if (n == console_max_words)
                break;
        }
        words[n][len++] = *p;
    }
}

// A coordinate computed in floating point, truncated toward zero; -1 (off
// the grid) when it would not fit an int.
static int console_truncate(double v)
{
    // Comparisons with NaN are false, so NaN also gives -1, and the cast only sees values an int
    // can hold.
    return v > -1e6 && v < 1e6 ? (int)v : -1;
}

void console_build_bubble(int x, int y)
{
    int first = -1, prev = -1;
    // The angle grows by 0.2 radians a step up to 6.0, just short of a full turn of about 6.28, so
    // the last point does not come back to the first and the ring has to be closed separately.
    for (int k = 0; k <= bubble_steps; k++) {
        double px = x + (double)bubble_radius, py = y;
        if (k > 0) {
            px = x + bubble_radius * cos(0.2 * k);
            py = y + bubble_radius * sin(0.2 * k);
        }
        // When a pixel cannot take a particle, prev stays on the last one created, so the next
        // link bridges the gap.
        int i = sim_create_particle(create_normal, console_truncate(px), console_truncate(py), EL_SOAP);
        if (i < 0)
            continue;
        // Links run both ways: tmp holds the index of the next particle and tmp2 that of the
        // previous one.
        if (prev >= 0) {
            parts[prev].ctype = soap_linked;
            parts[prev].tmp = i;
            parts[i].tmp2 = prev;
        } else {
            first = i;
        }
        prev = i;
    }
    // A lone particle has prev equal to first and stays unlinked instead of pointing at itself.
    if (first >= 0 && prev != first) {
        parts[prev].ctype = soap_linked;
        parts[prev].tmp = first;
        parts[first].tmp2 = prev;
        parts[first].ctype = soap_linked;
    }
}

static int console_read_int(const char *text)
{
    // Text without leading digits reads as 0 and trailing text is ignored, so "12abc" gives 12.
    // Callers that must tell a real 0 from a bad number check the text themselves.
    long v = strtol(text, NULL, 10);
    return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : (int)v);
}

void console_reset_sparks(int life)
{
    for (int i = 0; i < max_parts; i++) {
        if (parts[i].type != EL_SPRK)
            continue;
        int c = parts[i].ctype;
        // A spark standing in for nothing is removed rather than left as a
        // typeless slot the maps still name.
        if (c <= 0 || c >= element_count) {
            sim_kill_particle(i);
            continue;
        }
        sim_set_type(i, c);
        parts[i].life = life;
    }
}

void console_reset_temperatures(void)
{
    // The type test skips empty slots and keeps the index into element_table in range.
    for (int i = 0; i < max_parts; i++)
        if (parts[i].type > 0 && parts[i].type < element_count)
            sim_set_temp(i, element_table[parts[i].type].heat);
}

static void console_reset(const char *what)
{
    // An unknown name changes nothing and leaves no message.
    if (!strcmp(what, "pressure")) {
        memset(pressure_map, 0, sizeof(pressure_map));
    } else if (!strcmp(what, "velocity")) {
        memset(velocity_x_map, 0, sizeof(velocity_x_map));
        memset(velocity_y_map, 0, sizeof(velocity_y_map));
    } else if (!strcmp(what, "sparks")) {
        console_reset_sparks(4);
    } else if (!strcmp(what, "temp")) {
        console_reset_temperatures();
    }
}

// The value of the set command for a property; 0 when there is none to
// write (the message says why, or nothing happens).
static int console_set_value(const char *prop, const char *text, int *offset, int *format,
                             double *value, char *msg)
{
    int t;
    // The lookup has to come first, because offset is compared only once it has succeeded and
    // filled it in.
    if (!script_lookup_particle_property(prop, offset, format) || *offset == prop_offset_id ||
        !strcmp(prop, "dcolour") || !strcmp(prop, "dcolor")) {
        console_say(msg, "Invalid property");
        return 0;
    }
    // A type must be an element name, while ctype below also takes a number. Properties x and y
    // are read as whole numbers even when their format is float, so "12.7" becomes 12.
    if (!strcmp(prop, "type")) {
        if (!console_parse_element(text, &t, msg))
            return 0;
        *value = t;
    } else if (!strcmp(prop, "ctype")) {
        // The name is tried without msg because failing here is not yet an error. "7" then reads
        // as the number 7, while "abc" reads as 0 without being "0" and so writes nothing.
        if (console_parse_element(text, &t, NULL)) {
            *value = t;
        } else {
            int n = console_read_int(text);
            if (n == 0 && strcmp(text, "0") && strcasecmp(text, "NONE"))
                return 0;
            *value = n;
        }
    } else if (*format == prop_format_float && strcmp(prop, "x") && strcmp(prop, "y")) {
        *value = strtod(text, NULL);
    } else {
        *value = console_read_int(text);
    }
    return 1;
}

static void console_set(const char *prop, const char *selector, const char *text, char *msg)
{
    int offset, format, t, i;
    double value;
    // The value is settled before the selector is looked at, so a bad value leaves every particle
    // untouched.
    if (!console_set_value(prop, text, &offset, &format, &value, msg))
        return;
    // The selector is tried as "all", then as an element name, then as a position or index. Only
    // the last attempt gets msg, so a failed name lookup leaves no misleading text. "NONE" parses
    // as an element but matches nothing, as empty slots are skipped.
    if (!strcmp(selector, "all")) {
        for (i = 0; i < max_parts; i++)
            if (parts[i].type)
                script_write_particle_property(i, offset, format, value);
    } else if (console_parse_element(selector, &t, NULL)) {
        // For "type" this turns every particle of one element into the other.
        for (i = 0; i < max_parts; i++)
            if (parts[i].type && parts[i].type == t)
                script_write_particle_property(i, offset, format, value);
    } else if (console_parse_particle(selector, &i, msg)) {
        script_write_particle_property(i, offset, format, value);
    }
}

static void console_create(const char *element, const char *coords, char *msg)
{
    int t, x, y;
    if (!console_parse_element(element, &t, msg) || !console_parse_coords(coords, &x, &y, msg))
        return;
    if (t == EL_NONE) {
        console_say(msg, "Cannot create particle with type NONE");
        return;
    }
    if (sim_create_particle(create_normal, x, y, t) < 0)
        console_say(msg, "Could not create particle");
}

static int console_if(const char *what, const char *particle_text, const char *element, char *msg)
{
    int i, t;
    // A condition on anything but "type" counts as true, so the lines after it run.
    if (strcmp(what, "type"))
        return 1;
    // An operand that cannot be parsed makes the condition false as well as setting the message.
    if (!console_parse_particle(particle_text, &i, msg) || !console_parse_element(element, &t, msg))
        return 0;
    return parts[i].type == t;
}

int console_execute_legacy(uint32_t *frame, const char *text, char *msg)
{
    // Blank input counts as success, so an empty line in a command file keeps its lines running.
    if (!text || !text[0] || text[0] == ' ')
        return 1;
    char w[console_max_words][console_word_chars + 1];
    console_split_words(text, w);
    int x, y, i;
    if (!strcmp(w[0], "quit"))
        return -1;
    // A missing third word is an empty string, which console_run_file takes as base 0,0.
    if (!strcmp(w[0], "file") && w[1][0]) {
        if (!scripts_enabled)
            console_say(msg, "Scripts are not enabled");
        else
            console_run_file(frame, w[1], w[2], msg);
        return 1;
    }
    if (!strcmp(w[0], "sound") && w[1][0]) {
        if (!sound_enabled)
            console_say(msg, "Audio device not available - cannot play sounds");
        else
            sound_play_wav(w[1]);
        return 1;
    }
    if (!strcmp(w[0], "load") && w[1][0]) {
        // An id that reads as 0 is ignored without a message, and the console stays open.
        if (console_read_int(w[1]) != 0) {
            online_show_save_view(frame, w[1], NULL, 0);
            console_open = 0;
        }
        return 1;
    }
    if (!strcmp(w[0], "if") && w[1][0])
        return console_if(w[1], w[2], w[3], msg);
    if (!strcmp(w[0], "create") && w[1][0] && w[2][0]) {
        console_create(w[1], w[2], msg);
        return 1;
    }
    if (!strcmp(w[0], "bubble") && w[1][0]) {
        if (console_parse_coords(w[1], &x, &y, msg))
            console_build_bubble(x, y);
        return 1;
    }
    if ((!strcmp(w[0], "delete") || !strcmp(w[0], "kill")) && w[1][0]) {
        if (console_parse_particle(w[1], &i, msg))
            sim_kill_particle(i);
        return 1;
    }
    if (!strcmp(w[0], "reset") && w[1][0]) {
        console_reset(w[1]);
        return 1;
    }
    if (!strcmp(w[0], "set") && w[1][0] && w[2][0] && w[3][0]) {
        console_set(w[1], w[2], w[3], msg);
        return 1;
    }
    console_say(msg, "Invalid Command");
    return 1;
}
