// Keyboard shortcuts of the main screen.
#ifndef GROVIX_APP_SHORTCUTS_H
#define GROVIX_APP_SHORTCUTS_H

// Acts on this frame's key; 1 when a quit was confirmed.
int app_handle_shortcuts(void);

#endif
