// Simulation tab files "tabs/%d.stm" and frame dumps "frame%04d.ppm".
#ifndef GROVIX_SAVE_TAB_FILES_H
#define GROVIX_SAVE_TAB_FILES_H

#include <stdint.h>

// Dumps written so far in this run; names the next one.
extern int frame_dump_count;

// Encodes the whole simulation, pressure included, into tab file n. The
// file is replaced through a rename, so a crash never leaves half a tab for
// the next start to restore.
void tab_write(int n);
// The bytes of tab file n (the caller frees them) and their size; NULL
// when it cannot be read.
char *tab_read(int n, int *size);
// Writes a width x height region of a picture whose rows are pitch words
// apart as a binary PPM; 1 when written. A file that cannot be created
// writes nothing and keeps its number for the next dump.
int save_dump_frame(const uint32_t *pixels, int width, int height, int pitch);

#endif
