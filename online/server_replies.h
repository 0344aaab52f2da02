// The save server's reply texts as the dialogs read them: a save's ".info"
// text, search result lines, and message-of-the-day lines with link tokens.
// The parsers never fail on malformed text: they skip what they do not know
// and stop at the first row that lacks a field. Texts copied into fixed
// fields are cut to the field. Main thread only.
#ifndef GROVIX_ONLINE_SERVER_REPLIES_H
#define GROVIX_ONLINE_SERVER_REPLIES_H

#include <stdint.h>

enum {
    save_info_comment_limit = 100,
    search_row_limit = 20,
    search_tag_limit = 256,
    search_motd_size = 512,
    link_limit = 6,
    link_text_size = 256,
    link_line_size = 512,
};

// One save's details. Every text is a heap copy owned by the record, NULL
// when absent; online_parse_save_info frees the old ones first.
struct save_info {
    char *title;
    char *name;
    char *author;
    char *date;
    char *description;
    int publish;
    int votes_up;
    int votes_down;
    int vote_score;
    int my_vote;
    int downloads;
    int my_favourite;
    char *tags; // blank-separated
    int comment_count;
    char *comments[save_info_comment_limit];
    char *comment_users[save_info_comment_limit];
    char *comment_user_ids[save_info_comment_limit]; // filled by the comment lists
    char *comment_dates[save_info_comment_limit];    // filled by the comment lists
};

// One result row. Texts are heap copies (date only for older versions);
// the thumbnail is a copy of the cached preview image, NULL when none.
struct search_row {
    char *id;
    char *name;
    char *user;
    char *date;
    uint8_t *thumbnail;
    int thumbnail_size;
    int published; // 0: not published
    int votes_up;
    int votes_down;
    int score;     // only when scores were asked for
};

// Filled by online_parse_search_results.
extern search_row search_rows[search_row_limit];
extern int search_row_count;
extern char *search_tags[search_tag_limit];
extern int search_tag_counts[search_tag_limit];
extern int search_tag_count;
extern char search_motd[search_motd_size];
// A row came as "OPEN ": the browser opens it at once. Also cleared when an
// info text is parsed.
extern int search_open_at_once;

// A message line with up to link_limit links; indices are byte indices into
// visible, where each link's shown text stands at [start, end).
struct link_line {
    int x, y;
    char raw[link_line_size];
    char visible[link_line_size];
    int link_count;
    int starts[link_limit];
    int ends[link_limit];
    char types[link_limit];
    char addresses[link_limit][link_text_size];
    char shown[link_limit][link_text_size];
};

// Frees the record's texts and clears it.
void online_free_save_info(save_info *info);
// Splits text at line feeds in place. 1 when at least 8 lines were stored,
// -1 when fewer, 0 for a NULL or empty text.
int online_parse_save_info(char *text, save_info *info);
// Splits text in place. The number of rows stored, 21 when more came than
// fit; 0 for a NULL or empty text.
int online_parse_search_results(char *text, int with_scores);
// Frees every row, tag and the message of the day.
void online_clear_search_results(void);
void online_parse_motd_links(const char *text, link_line *line);
// For a text beginning with "{a:address|shown}": the type letter, address
// and shown text (each cut to link_text_size - 1) and the token's length;
// else 0.
int online_split_link_token(const char *text, char *type, char address[link_text_size],
                            char shown[link_text_size]);
// On a fresh click not yet handled, opens the 'a' link under the mouse;
// 1 when one was opened.
int online_click_motd_link(int mouse_x, int mouse_y, int clicked, int handled,
                           const link_line *line);

#endif
