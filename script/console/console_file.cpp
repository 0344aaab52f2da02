// Legacy command files.
//
// The file is walked one character at a time into a line of at most 500
// characters and a word of at most 30. A word that ends before position
// 400 and looks like "x+1,y-2" is a coordinate token and is rewritten in
// place as the base plus its offsets; position 400 leaves room for the
// longest rewrite, so nothing is ever written past the line's end.
#include "script/console/console_file.h"

#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/util.h"
#include "script/console/console_legacy.h"
#include "script/console/console_parse.h"

static const char console_token_pattern[] = "^x.\\{0,1\\}[0-9]*,y.\\{0,1\\}[0-9]*";

static int console_file_depth = 0;

struct console_file_walk {
    char line[console_file_line_max + 1];
    int line_len;
    char word[console_file_word_max + 1];
    int word_len;
    int base_x, base_y;
    int condition; // nonzero: lines run; 0: lines are skipped until else or endif
};

static int console_clamp_sum(int base, int offset)
{
    int64_t s = (int64_t)base + offset;
    return s > INT_MAX ? INT_MAX : (s < INT_MIN ? INT_MIN : (int)s);
}

// Ends the current word; 1 when it was a coordinate token and was rewritten
// (the rewrite ends with its own blank).
static int console_end_word(console_file_walk *f)
{
    int len = f->word_len;
    f->word[len] = 0;
    f->word_len = 0;
    if (!len || f->line_len >= console_file_token_end ||
        util_match_regex(f->word, console_token_pattern) != 0)
        return 0;
    int dx = 0, dy = 0;
    if (f->word[1] == ',')
        sscanf(f->word, "x,y%d", &dy);
    else
        sscanf(f->word, "x%d,y%d", &dx, &dy);
    int start = f->line_len - len;
    int n = snprintf(f->line + start, sizeof(f->line) - (size_t)start, "%d,%d ",
                     console_clamp_sum(f->base_x, dx), console_clamp_sum(f->base_y, dy));
    f->line_len = start + n;
    return 1;
}

static void console_end_line(console_file_walk *f, uint32_t *frame, char *msg)
{
    f->line[f->line_len] = 0;
    f->line_len = 0;
    int is_else = !strcmp(f->line, "else"), is_endif = !strcmp(f->line, "endif");
    if (!f->condition) {
        if (is_else || is_endif)
            f->condition = 1;
        return;
    }
    if (is_else)
        f->condition = 0;
    else if (!is_endif)
        f->condition = console_execute_legacy(frame, f->line, msg);
}

static void console_walk(console_file_walk *f, const char *data, int size, uint32_t *frame, char *msg)
{
    for (int k = 0; k < size; k++) {
        char c = data[k];
        if (c == '\n') {
            console_end_word(f);
            console_end_line(f, frame, msg);
            continue;
        }
        if (c == ' ') {
            if (!console_end_word(f) && f->line_len < console_file_line_max)
                f->line[f->line_len++] = c;
            continue;
        }
        // The word stays the tail of the line: a character that does not fit
        // the line is not kept in the word either.
        if (f->word_len < console_file_word_max && f->line_len < console_file_line_max) {
            f->word[f->word_len++] = c;
            f->line[f->line_len++] = c;
        }
    }
}

void console_run_file(uint32_t *frame, const char *path, const char *coords, char *msg)
{
    int size = 0;
    char *data = util_read_file(path, &size);
    console_file_walk *f = NULL;
    if (!data) {
        if (msg)
            snprintf(msg, console_message_size, "%s does not exist", path);
        return;
    }
    if (console_file_depth >= console_file_depth_max) {
        if (msg)
            snprintf(msg, console_message_size, "Command files nested too deeply");
        free(data);
        return;
    }
    f = (console_file_walk *)calloc(1, sizeof(*f));
    if (!f) {
        free(data);
        return;
    }
    f->condition = 1;
    if (coords && coords[0] && !console_parse_coords(coords, &f->base_x, &f->base_y, msg)) {
        free(f);
        free(data);
        return;
    }
    console_file_depth++;
    console_walk(f, data, size, frame, msg);
    console_file_depth--;
    free(f);
    free(data);
}
