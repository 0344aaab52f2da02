// The stamp library.
#ifndef GROVIX_SAVE_STAMP_LIBRARY_H
#define GROVIX_SAVE_STAMP_LIBRARY_H

// Rebuilds the list from "stamps/stamps.def" with thumbnails.
void stamp_list_load(void);

#endif
