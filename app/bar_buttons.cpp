// Bottom-bar buttons and tool-tips. Not built yet: the bar has no actions.
#include "app/bar_buttons.h"

int bar_tip;
int bar_tip_fade;

void app_update_bar_tooltips(void)
{
}

void app_handle_bar_buttons(void)
{
}

void app_draw_bar_tooltip(void)
{
}

void app_follow_sign_links(int x, int y)
{
}
