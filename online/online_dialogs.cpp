// The online dialogs. Not built yet (they come with the sign-in, upload,
// tags and save browser dialogs): each opens nothing and changes nothing.
#include "online/online_dialogs.h"

int online_show_upload_dialog(uint32_t *frame)
{
    return 0;
}

void online_show_tags_dialog(uint32_t *frame)
{
}

int online_show_save_browser(uint32_t *frame)
{
    return 0;
}

void online_browser_set_search(const char *text)
{
}
