// The HUD: the top line, the particle box and the coordinates box.
#ifndef GROVIX_RENDER_HUD_HUD_H
#define GROVIX_RENDER_HUD_HUD_H

enum { hud_slots = 50 };

// The current layout, read by the text builders, and the four stored ones.
extern int hud_layout[hud_slots];
extern int hud_normal[hud_slots], hud_debug[hud_slots];
extern int hud_modnormal[hud_slots], hud_moddebug[hud_slots];
extern int hud_style; // 1 selects the alternate layouts

void hud_reset_layouts(void);
// Copies the layout of hud_style and debug_mode into the current one.
int *hud_select_layout(void);
void hud_build_top_line(float fps);
void hud_build_cursor_info(int x, int y);
void hud_draw(int intro_timer);

#endif
