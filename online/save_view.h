// The modal view of one online save.
#ifndef GROVIX_ONLINE_SAVE_VIEW_H
#define GROVIX_ONLINE_SAVE_VIEW_H

#include <stdint.h>

// 1 when a save was opened (or the view handed over to the save browser),
// else 0. date: an older version of the save, or NULL; quick: open at once.
int online_show_save_view(uint32_t *frame, const char *id, const char *date, int quick);

#endif
