// The sign-in, upload, tags and online browser dialogs, and the pending
// start-up session check.
#ifndef GROVIX_ONLINE_ONLINE_DIALOGS_H
#define GROVIX_ONLINE_ONLINE_DIALOGS_H

#include <stdint.h>

void online_show_login_dialog(uint32_t *frame);
// 0 cancelled, 1 update the same save, 2 a new save.
int online_show_upload_dialog(uint32_t *frame);
// The upload dialog's saving step on the open save: 0 for an empty name,
// 1 when the user's own save keeps its name (and id), else 2.
int online_upload_dialog_result(const char *name, const char *description, int publish);
void online_show_tags_dialog(uint32_t *frame);
// 1 when the report about save id was sent.
int online_show_report_dialog(uint32_t *frame, const char *id);
// 1 when a save was opened from the browser.
int online_show_save_browser(uint32_t *frame);
// The online browser's last search text becomes text, at page 0.
void online_browser_set_search(const char *text);
// Drops the session check still pending from start-up.
void online_drop_session_check(void);

#endif
