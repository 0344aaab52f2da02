// The modal view of one online save.
#ifndef GROVIX_ONLINE_SAVE_VIEW_H
#define GROVIX_ONLINE_SAVE_VIEW_H

#include <stdint.h>

#include "online/server_replies.h"

enum { online_comment_page_size = 20 };

// 1 when a save was opened (or the view handed over to the save browser),
// else 0. date: an older version of the save, or NULL; quick: open at once.
int online_show_save_view(uint32_t *frame, const char *id, const char *date, int quick);

// One comment page (a JSON array) into the info's comment slots from start
// on, never past the comment table; the count grows by the page (the first
// page sets it). 0 when the reply is no array or start lies outside.
int online_read_comment_page(save_info *info, int start, const char *json);
// A vote bar's length in pixels (0..50) for count of up and down votes.
int online_vote_bar_length(int count, int up, int down);

#endif
