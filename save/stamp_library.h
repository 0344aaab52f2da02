// The stamp library: saved rectangles of the simulation, most recent first.
//
// Each stamp is the file "stamps/<name>.stm" in the save format; the list of
// names lives in stamp_list with a small thumbnail each, and on disk as
// "stamps/stamps.def": the names of the used entries in list order, 10 bytes
// each, back to back. Paths are relative to the working directory.
#ifndef GROVIX_SAVE_STAMP_LIBRARY_H
#define GROVIX_SAVE_STAMP_LIBRARY_H

#include <stdint.h>
#include <time.h>

enum {
    stamp_list_size = 240,
    stamp_name_length = 10, // "%08x%02x": seconds since 1970, then a counter
    stamp_thumb_width = 102,
    stamp_thumb_height = 64,
};

struct stamp_entry {
    char name[12];       // empty = unused; the first unused entry ends the list
    uint32_t *thumbnail; // 0x00RRGGBB words, NULL when it could not be made
    int thumb_w, thumb_h;
    int delete_mark;     // 1: removed with its file at the next list save
};

extern stamp_entry stamp_list[stamp_list_size];
extern int stamp_count;
// The clock of the name rule; tests put a fixed one in its place.
extern time_t (*stamp_clock)(time_t *);
// The name rule's last second and its counter there, -1 before the first name.
extern uint32_t stamp_last_second;
extern int stamp_counter;

// Rebuilds the list from "stamps/stamps.def" with thumbnails. A record that
// is not 10 lower-case hexadecimal digits is skipped.
void stamp_list_load(void);
// Rewrites "stamps/stamps.def" (through a temporary renamed over it) without
// the marked entries, then removes their files. The list is not changed.
void stamp_list_save(void);
// (Re)makes the thumbnail of entry i, shrunk to fit 102 x 64.
void stamp_make_thumbnail(int i);
// Saves the rectangle as a new stamp at the front of the list (with the
// pressure when Shift is held). A heap copy of its name (the caller frees
// it), or NULL when nothing was saved. Never overwrites an existing file.
char *stamp_write_new(int x, int y, int w, int h);
// The bytes of stamp i's file (the caller frees them) and their size, or
// NULL; with to_front the stamp moves to the front of the list.
uint8_t *stamp_read(int i, int *size, int to_front);
// Removes stamp i from the list and its file from disk.
void stamp_delete(int i);
// The next name by the name rule into buffer (at least 11 bytes).
void stamp_make_name(char *buffer);

#endif
