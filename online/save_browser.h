// The online save browser's addresses and layout helpers (the dialog itself
// is declared in online/online_dialogs.h).
#ifndef GROVIX_ONLINE_SAVE_BROWSER_H
#define GROVIX_ONLINE_SAVE_BROWSER_H

// The search address for these filters and page into out; *page_size gets
// the number of saves the page shows (15 on the front page with the tags,
// else 20). 0 when it did not fit.
int online_search_address(char *out, int size, const char *text, int mine, int favs, int sort,
                          int page, int front_full, const char *user, int show_votes,
                          int *page_size);
// The length in pixels (0..33) of a grid cell's vote bar for count.
int online_vote_length(int count, int up, int down);
// Bytes of text that stay narrower than width pixels.
int online_browser_cut_length(const char *text, int width);

#endif
