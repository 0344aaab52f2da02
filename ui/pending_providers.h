// Functions and records this branch calls whose owners are built in other
// branches: the stamp library, save previews and image resampling, and the
// online dialogs. The declarations follow those owners' interfaces; at the
// merge each block gives way to the owner's own header, and the stand-ins in
// ui/pending_providers.cpp are deleted.
#ifndef GROVIX_UI_PENDING_PROVIDERS_H
#define GROVIX_UI_PENDING_PROVIDERS_H

#include <stdint.h>

// --- Stamp library (save/stamp_library.h) ---
enum { stamp_list_size = 240, stamp_name_size = 12 };
struct stamp_entry {
    char name[stamp_name_size]; // 10 characters; "" ends the list
    uint32_t *thumb;            // NULL when it could not be made
    int thumb_w, thumb_h;
    int delete_mark;            // 1: removed at the next save of the list
};
extern stamp_entry stamp_list[stamp_list_size];
extern int stamp_count;
// Marks entry i, saves the list (removing the files of all marked entries)
// and loads it again.
void stamp_delete(int i);

// --- Save previews and resampling ---
// One pixel per simulation pixel; *w, *h get the size. NULL when the data
// is no save it can paint. The caller frees the picture.
uint32_t *save_render_preview(const uint8_t *data, int length, int *w, int *h);
// A new dw x dh picture (caller frees), NULL when none could be made.
uint32_t *gfx_resize_image_bilinear(const uint32_t *src, int sw, int sh, int dw, int dh);

// --- Online save server and dialogs ---
// 1 when the vote was accepted.
int online_post_vote(uint32_t *frame, const char *id, const char *direction);
void online_show_tags_dialog(uint32_t *frame);
void online_show_login_dialog(uint32_t *frame);
// 0 cancelled, 1 update the same save, 2 a new save.
int online_show_upload_dialog(uint32_t *frame);
void online_upload_save(uint32_t *frame);
int online_show_save_browser(uint32_t *frame);
// The online browser's last search text becomes text and its page 0.
void online_browser_set_search(const char *text);
// Opens the address in the desktop's browser.
void online_open_url(const char *address);
// The save server's host, for the thread links.
const char *online_server_host(void);
// Drops the session check still pending from start-up.
void online_drop_session_check(void);

#endif
