// Bottom-bar buttons, sign links and tool-tips: the frame loop's steps.
#ifndef GROVIX_APP_BAR_BUTTONS_H
#define GROVIX_APP_BAR_BUTTONS_H

// The bar's tool-tip code (0x100..0x116) and its strength 0..51; the
// selection sets them too while a rectangle is being chosen.
extern int bar_tip;
extern int bar_tip_fade;

// Which bar tool-tip shows, and its fade.
void app_update_bar_tooltips(void);
// A fresh click on a bar button or a sign link.
void app_handle_bar_buttons(void);
// The bar tool-tip text.
void app_draw_bar_tooltip(void);

// A fresh press at simulation pixel (x, y): opens the link of a link sign
// there, if any.
void app_follow_sign_links(int x, int y);

#endif
