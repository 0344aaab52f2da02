// The HUD. Only the layout selection is built yet; nothing is drawn.
#include "render/hud/hud.h"

#include <string.h>

#include "app/app_state.h"

int hud_layout[hud_slots];
int hud_normal[hud_slots], hud_debug[hud_slots];
int hud_modnormal[hud_slots], hud_moddebug[hud_slots];
int hud_style = 1;

void hud_reset_layouts(void)
{
}

int *hud_select_layout(void)
{
    const int *from = hud_style == 1 ? (debug_mode ? hud_moddebug : hud_modnormal)
                                     : (debug_mode ? hud_debug : hud_normal);
    memcpy(hud_layout, from, sizeof(hud_layout));
    return hud_layout;
}

void hud_build_top_line(float fps)
{
}

void hud_build_cursor_info(int x, int y)
{
}

void hud_draw(int intro_timer)
{
}
