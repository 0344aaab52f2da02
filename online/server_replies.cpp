// Parsers of the save server's reply texts.
#include "online/server_replies.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "base/util.h"
#include "online/save_server.h"
#include "online/thumbnail_cache.h"
#include "render/font.h"

// Turns the save server's plain-text replies into a save_info, the global search tables and
// link_line records. Replies are cut up in place: one helper ends each line at its feed, another
// ends fields at blanks, and what is kept is copied, so the caller's text must be writable and is
// altered afterwards. Both reply parsers empty their target before reading, and both set
// search_open_at_once. Message links work in two steps: parsing records byte ranges in the visible
// text, and a later click is mapped back to such a byte.
search_row search_rows[search_row_limit];
int search_row_count;
char *search_tags[search_tag_limit];
int search_tag_counts[search_tag_limit];
int search_tag_count;
char search_motd[search_motd_size];
int search_open_at_once;

// Decimal number at text, saturated to int.
static int online_read_int(const char *text)
{
    // Text without digits gives 0. Where long is no wider than int, strtol already saturates and
    // the two tests below never hold.
    long v = strtol(text, NULL, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return (int)v;
}

// Stores a copy of text into *slot, freeing the old one.
static void online_replace_text(char **slot, const char *text)
{
    // A line that occurs twice in a reply therefore keeps its last value without leaking the
    // first. The text must not point into the old slot, which is gone before the copy is made.
    free(*slot);
    *slot = util_dup_string(text);
}

// Expects a record that is zeroed or was filled earlier, because every pointer in it is freed. The
// final memset makes a second call harmless.
void online_free_save_info(save_info *info)
{
    free(info->title);
    free(info->name);
    free(info->author);
    free(info->date);
    free(info->description);
    free(info->tags);
    // Walks the whole table instead of stopping at comment_count; unused slots are NULL, which
    // free ignores.
    for (int i = 0; i < save_info_comment_limit; i++) {
        free(info->comments[i]);
        free(info->comment_users[i]);
        free(info->comment_user_ids[i]);
        free(info->comment_dates[i]);
    }
    memset(info, 0, sizeof(*info));
}

// The next line of *cursor, cut in place at its line feed; NULL at the end.
static char *online_next_line(char **cursor)
{
    // At the end the cursor rests on the terminating zero, so further calls keep returning NULL.
    // "A\n\nB\n" yields "A", "" and "B": empty lines are delivered, but a closing feed adds none.
    char *line = *cursor;
    if (!line || !*line)
        return NULL;
    char *feed = strchr(line, '\n');
    if (feed) {
        *feed = 0;
        *cursor = feed + 1;
    } else {
        *cursor = line + strlen(line);
    }
    return line;
}

// Ties a line prefix to the text member it fills. The prefix includes its closing blank, and
// whatever follows it is the value.
struct online_info_text {
    const char *prefix;
    char *save_info::*field;
};

struct online_info_number {
    const char *prefix;
    int save_info::*field;
};

static const online_info_text online_info_texts[] = {
    {"TITLE ", &save_info::title},
    {"NAME ", &save_info::name},
    {"AUTHOR ", &save_info::author},
    {"DATE ", &save_info::date},
    {"DESCRIPTION ", &save_info::description},
    {"TAGS ", &save_info::tags},
};

// The closing blank keeps "VOTE " from matching "VOTEUP 5", so the order of the entries does not
// matter.
static const online_info_number online_info_numbers[] = {
    {"VOTEUP ", &save_info::votes_up},
    {"VOTEDOWN ", &save_info::votes_down},
    {"VOTE ", &save_info::vote_score},
    {"MYVOTE ", &save_info::my_vote},
    {"DOWNLOADS ", &save_info::downloads},
    {"MYFAV ", &save_info::my_favourite},
    {"PUBLISH ", &save_info::publish},
};

// 1 when the line was stored.
static int online_store_info_line(const char *line, save_info *info)
{
    for (const online_info_text &t : online_info_texts) {
        size_t n = strlen(t.prefix);
        if (strncmp(line, t.prefix, n) == 0) {
            online_replace_text(&(info->*t.field), line + n);
            return 1;
        }
    }
    for (const online_info_number &t : online_info_numbers) {
        size_t n = strlen(t.prefix);
        if (strncmp(line, t.prefix, n) == 0) {
            info->*t.field = online_read_int(line + n);
            return 1;
        }
    }
    if (strncmp(line, "COMMENT ", 8) == 0) {
        const char *user = line + 8;
        const char *blank = strchr(user, ' ');
        // A comment that has no blank after the user, or finds the table full, is dropped and does
        // not count as stored.
        if (!blank || info->comment_count >= save_info_comment_limit)
            return 0;
        int i = info->comment_count++;
        // For "COMMENT bob hi there" the length is 3, so the user is "bob" and the comment is "hi
        // there". The slot is already counted here, so a failed allocation leaves a counted
        // comment with a NULL user.
        size_t user_length = (size_t)(blank - user);
        info->comment_users[i] = (char *)malloc(user_length + 1);
        if (info->comment_users[i]) {
            memcpy(info->comment_users[i], user, user_length);
            info->comment_users[i][user_length] = 0;
        }
        info->comments[i] = util_dup_string(blank + 1);
        return 1;
    }
    return 0;
}

// Returns 0 for an empty reply, 1 when at least eight lines were stored, else -1. Comments and
// repeated lines count towards the eight. After -1 the info still holds whatever was stored, and
// its old contents are gone in all cases.
int online_parse_save_info(char *text, save_info *info)
{
    online_free_save_info(info);
    search_open_at_once = 0;
    if (!text || !text[0])
        return 0;
    int stored = 0;
    char *cursor = text;
    for (char *line; (line = online_next_line(&cursor));)
        stored += online_store_info_line(line, info);
    return stored >= 8 ? 1 : -1;
}

// The row owns its thumbnail as well as its texts. Zeroing it afterwards lets the clearing loop
// run over unused rows too.
static void online_free_search_row(search_row *row)
{
    free(row->id);
    free(row->name);
    free(row->user);
    free(row->date);
    free(row->thumbnail);
    memset(row, 0, sizeof(*row));
}

void online_clear_search_results(void)
{
    for (int i = 0; i < search_row_limit; i++)
        online_free_search_row(&search_rows[i]);
    search_row_count = 0;
    for (int i = 0; i < search_tag_limit; i++) {
        free(search_tags[i]);
        search_tags[i] = NULL;
        search_tag_counts[i] = 0;
    }
    search_tag_count = 0;
    search_motd[0] = 0;
}

// The next blank-ended field of *cursor, cut in place; NULL without a blank.
static char *online_next_field(char **cursor)
{
    // Text after the last blank is never returned but stays at *cursor, which is how a save name
    // with blanks survives. On NULL the cursor has not moved.
    char *field = *cursor;
    char *blank = strchr(field, ' ');
    if (!blank)
        return NULL;
    *blank = 0;
    *cursor = blank + 1;
    return field;
}

// Reads "published [score] up down user name..." after the id (and date)
// into the next row; 0 when a field is missing.
static int online_store_search_row(const char *id, const char *date, char *rest,
                                   int with_scores)
{
    // A missing field turns all later ones into NULL, so testing user alone covers the chain. With
    // scores, "1 5 7 2 bob My save" gives published 1, score 5, up 7, down 2, user "bob" and name
    // "My save". Without scores, score merely borrows the published pointer to keep the chain
    // going.
    char *published = online_next_field(&rest);
    char *score = published && with_scores ? online_next_field(&rest) : published;
    char *up = score ? online_next_field(&rest) : NULL;
    char *down = up ? online_next_field(&rest) : NULL;
    char *user = down ? online_next_field(&rest) : NULL;
    if (!user)
        return 0;
    // The row is claimed only once all fields are found, so a bad line leaves no half-filled row.
    // There is no limit test here: the caller must have made sure a row is free.
    search_row *row = &search_rows[search_row_count++];
    row->id = util_dup_string(id);
    row->date = date ? util_dup_string(date) : NULL;
    row->user = util_dup_string(user);
    row->name = util_dup_string(rest);
    row->published = online_read_int(published);
    row->score = with_scores ? online_read_int(score) : 0;
    row->votes_up = online_read_int(up);
    row->votes_down = online_read_int(down);
    char key[256];
    // Id "12" with date "99" looks up "12_99", so an older version does not share the key of the
    // plain id. The key must start empty because the helper appends.
    key[0] = 0;
    util_append_text(key, sizeof(key), id);
    if (date) {
        util_append_text(key, sizeof(key), "_");
        util_append_text(key, sizeof(key), date);
    }
    online_find_thumbnail(key, &row->thumbnail, &row->thumbnail_size);
    return 1;
}

// Takes "name count". Tags beyond the limit, or without a count, are skipped and parsing goes on.
static void online_store_search_tag(char *rest)
{
    char *blank = strchr(rest, ' ');
    if (!blank || search_tag_count >= search_tag_limit)
        return;
    *blank = 0;
    search_tags[search_tag_count] = util_dup_string(rest);
    search_tag_counts[search_tag_count] = online_read_int(blank + 1);
    search_tag_count++;
}

// Returns the number of rows, or search_row_limit + 1 when the reply holds a further row line than
// the table can take, which tells "more to come" from "exactly full". A malformed row line ends
// the parse but keeps the rows before it.
int online_parse_search_results(char *text, int with_scores)
{
    online_clear_search_results();
    if (!text || !text[0])
        return 0;
    search_open_at_once = 0;
    char *cursor = text;
    for (char *line; (line = online_next_line(&cursor));) {
        if (!line[0])
            continue;
        if (strncmp(line, "MOTD ", 5) == 0) {
            search_motd[0] = 0;
            util_append_text(search_motd, sizeof(search_motd), line + 5);
            continue;
        }
        if (strncmp(line, "TAG ", 4) == 0) {
            online_store_search_tag(line + 4);
            continue;
        }
        // Tested after the MOTD and TAG cases, so those lines are still accepted while the table
        // is full; the first surplus row line ends the parse.
        if (search_row_count >= search_row_limit)
            return search_row_limit + 1;
        int history = strncmp(line, "HISTORY ", 8) == 0;
        char *rest = line;
        if (strncmp(line, "OPEN ", 5) == 0) {
            search_open_at_once = 1;
            rest = line + 5;
        } else if (history) {
            rest = line + 8;
        }
        char *id = online_next_field(&rest);
        // Only history lines carry a date between the id and the published field.
        char *date = id && history ? online_next_field(&rest) : NULL;
        if (!id || (history && !date) || !online_store_search_row(id, date, rest, with_scores))
            break;
    }
    return search_row_count;
}

// Copies at most size - 1 bytes and always terminates; size must be at least 1 and length not
// negative.
static void online_copy_cut(char *out, int size, const char *text, int length)
{
    if (length > size - 1)
        length = size - 1;
    memcpy(out, text, (size_t)length);
    out[length] = 0;
}

// Returns the bytes the token takes up, or 0 when text does not start with one. For "{a:foo|bar}"
// the bar is at 6 and the brace at 10, giving "foo", "bar" and 11. The result counts the uncut
// token, so a caller skips all of it even when a part was shortened to fit.
int online_split_link_token(const char *text, char *type, char address[link_text_size],
                            char shown[link_text_size])
{
    if (util_match_regex(text, "^{a:.*|.*}") != 0)
        return 0;
    const char *start = text + 3;
    const char *bar = strchr(start, '|');
    const char *close = bar ? strchr(bar + 1, '}') : NULL;
    if (!close)
        return 0;
    *type = text[1];
    online_copy_cut(address, link_text_size, start, (int)(bar - start));
    online_copy_cut(shown, link_text_size, bar + 1, (int)(close - bar - 1));
    return (int)(close - text) + 1;
}

// Index in visible text is the byte index the font's locators use, so a
// link's range lines up with its glyphs also after colour escapes.
void online_parse_motd_links(const char *text, link_line *line)
{
    line->raw[0] = 0;
    util_append_text(line->raw, sizeof(line->raw), text ? text : "");
    memset(line->visible, 0, sizeof(line->visible));
    memset(line->starts, 0, sizeof(line->starts));
    memset(line->ends, 0, sizeof(line->ends));
    memset(line->types, 0, sizeof(line->types));
    memset(line->addresses, 0, sizeof(line->addresses));
    memset(line->shown, 0, sizeof(line->shown));
    line->link_count = 0;
    int visible_length = 0;
    const char *raw = line->raw;
    for (int i = 0; i < link_line_size && raw[i];) {
        if (raw[i] != '{') {
            if (visible_length < link_line_size - 1)
                line->visible[visible_length++] = raw[i];
            i++;
            continue;
        }
        char type;
        char address[link_text_size], shown[link_text_size];
        int n = online_split_link_token(raw + i, &type, address, shown);
        if (n == 0) {
            i++; // a brace that opens no link is dropped
            continue;
        }
        if (line->link_count < link_limit) {
            int k = line->link_count++;
            line->types[k] = type;
            strcpy(line->addresses[k], address);
            strcpy(line->shown[k], shown);
            // The range is taken before the shown text is appended, and its end is exclusive: "See
            // {a:x|here} now" becomes "See here now" with start 4 and end 8.
            line->starts[k] = visible_length;
            line->ends[k] = visible_length + (int)strlen(shown);
        }
        // Past the sixth link the shown text stays as plain text.
        for (const char *p = shown; *p && visible_length < link_line_size - 1; p++)
            line->visible[visible_length++] = *p;
        i += n;
    }
    line->visible[visible_length] = 0;
}

// Returns what online_open_url returns when the click hits a link of type 'a', else 0. It relies
// on line->x and line->y, which the parser does not set.
int online_click_motd_link(int mouse_x, int mouse_y, int clicked, int handled,
                           const link_line *line)
{
    if (!clicked || handled)
        return 0;
    int width = gfx_measure_text(line->visible);
    if (mouse_x < line->x || mouse_x > line->x + width || mouse_y <= line->y ||
        mouse_y > line->y + 9)
        return 0;
    // The byte whose glyph holds the click.
    int px = mouse_x - line->x, index = -1;
    // Finds the shortest prefix at least px wide. With glyphs 6 pixels wide and px 14, the
    // prefixes measure 6, 12 and 18, so the index is 2.
    int length = (int)strlen(line->visible);
    for (int i = 0; i < length && index < 0; i++)
        if (gfx_measure_text_prefix(line->visible, i + 1) >= px)
            index = i;
    if (index < 0)
        return 0;
    for (int k = 0; k < line->link_count; k++) {
        if (index >= line->starts[k] && index < line->ends[k]) {
            if (line->types[k] == 'a')
                return online_open_url(line->addresses[k]);
            return 0;
        }
    }
    return 0;
}
