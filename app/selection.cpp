// Selection, paste and zoom placement. Not built yet: the mouse always draws.
#include "app/selection.h"

int zoom_select;
int select_state;
int paste_active;

void app_update_zoom_state(void)
{
}

int app_handle_area_actions(void)
{
    return 0;
}

void app_draw_zoom_window(void)
{
}
