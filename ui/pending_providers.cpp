// Stand-ins for functions whose owners live in other branches (see
// ui/pending_providers.h); deleted at the merge. Each does nothing, so the
// buttons that call them act as they will once the owner is in.
#include "ui/pending_providers.h"

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

stamp_entry stamp_list[stamp_list_size];
int stamp_count;

// Takes the entry out of the list in memory; the library itself also
// removes the files of all marked entries.
void stamp_delete(int i)
{
    if (i < 0 || i >= stamp_list_size)
        return;
    stamp_list[i].delete_mark = 1;
    int n = 0;
    for (int k = 0; k < stamp_list_size && stamp_list[k].name[0]; k++) {
        if (stamp_list[k].delete_mark) {
            free(stamp_list[k].thumb);
            continue;
        }
        stamp_list[n++] = stamp_list[k];
    }
    for (int k = n; k < stamp_list_size; k++)
        memset(&stamp_list[k], 0, sizeof(stamp_list[k]));
    stamp_count = n;
}

uint32_t *save_render_preview(const uint8_t *data, int length, int *w, int *h)
{
    (void)data;
    (void)length;
    *w = *h = 0;
    return NULL;
}

uint32_t *gfx_resize_image_bilinear(const uint32_t *src, int sw, int sh, int dw, int dh)
{
    (void)src;
    (void)sw;
    (void)sh;
    (void)dw;
    (void)dh;
    return NULL;
}

int online_post_vote(uint32_t *frame, const char *id, const char *direction)
{
    (void)frame;
    (void)id;
    (void)direction;
    return 0;
}

void online_show_tags_dialog(uint32_t *frame)
{
    (void)frame;
}

void online_show_login_dialog(uint32_t *frame)
{
    (void)frame;
}

int online_show_upload_dialog(uint32_t *frame)
{
    (void)frame;
    return 0;
}

void online_upload_save(uint32_t *frame)
{
    (void)frame;
}

int online_show_save_browser(uint32_t *frame)
{
    (void)frame;
    return 0;
}

void online_browser_set_search(const char *text)
{
    (void)text;
}

void online_open_url(const char *address)
{
    (void)address;
}

const char *online_server_host(void)
{
    return "";
}

void online_drop_session_check(void)
{
}
