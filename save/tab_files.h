// Simulation tab files "tabs/%d.stm".
#ifndef GROVIX_SAVE_TAB_FILES_H
#define GROVIX_SAVE_TAB_FILES_H

// Encodes the whole simulation into tab file n.
void tab_write(int n);

#endif
