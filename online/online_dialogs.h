// The sign-in, upload, tags and online browser dialogs, and the pending
// start-up session check.
#ifndef GROVIX_ONLINE_ONLINE_DIALOGS_H
#define GROVIX_ONLINE_ONLINE_DIALOGS_H

#include <stdint.h>

void online_show_login_dialog(uint32_t *frame);
// 0 cancelled, 1 update the same save, 2 a new save.
int online_show_upload_dialog(uint32_t *frame);
void online_show_tags_dialog(uint32_t *frame);
// 1 when a save was opened from the browser.
int online_show_save_browser(uint32_t *frame);
// The online browser's last search text becomes text, at page 0.
void online_browser_set_search(const char *text);
// Drops the session check still pending from start-up.
void online_drop_session_check(void);

#endif
