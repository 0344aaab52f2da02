// The stamp browser: pages of 5 x 4 stamp thumbnails to pick one stamp or
// delete stamps singly or (Ctrl-marked) in groups.
#ifndef GROVIX_UI_STAMP_BROWSER_H
#define GROVIX_UI_STAMP_BROWSER_H

#include <stdint.h>

// Modal; the index of the chosen stamp in stamp_list, or -1.
int ui_show_stamp_browser(uint32_t *frame);

#endif
