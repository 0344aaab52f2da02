// Bottom-bar buttons, sign links and tool-tips: the frame loop's steps.
#ifndef GROVIX_APP_BAR_BUTTONS_H
#define GROVIX_APP_BAR_BUTTONS_H

// Tool-tip of the bar, 0x100..0x116 (0x10d and 0x116 come from the
// selection), and its strength 0..51; the text is drawn at alpha 5 x fade.
extern int bar_tip;
extern int bar_tip_fade;

// Which bar tool-tip shows, and its fade.
void app_update_bar_tooltips(void);
// The bar's buttons while a button is held at y 404 or below and no stroke
// is in progress.
void app_handle_bar_buttons(void);
// The bar tool-tip text.
void app_draw_bar_tooltip(void);
// The text of a tool-tip code, NULL for an unknown one.
const char *app_bar_tip_text(int code);

// A fresh press at simulation pixel (x, y): opens the link of a link sign
// there, if any.
void app_follow_sign_links(int x, int y);
// The target of a link sign's text ("{c:123|text}" gives "123") into out
// (size bytes); 0 when the text is no link (ui_get_sign_kind), such as a save
// link without digits. The kind letter goes to *kind.
int app_sign_link_target(const char *text, char *kind, char *out, int size);
// Empties the simulation and forgets the open save (the bar's clear button).
void app_clear_simulation(void);

#endif
