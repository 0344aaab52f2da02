// The list of save and stamp files in a directory, as the local save browser
// shows it.
#ifndef GROVIX_UI_SAVE_FILES_H
#define GROVIX_UI_SAVE_FILES_H

#include <stdint.h>

struct file_entry {
    char *path;      // directory followed by the file name
    char *name;      // the file name with its extension
    uint32_t *thumb; // 102 x 64 picture, made lazily by the browser; NULL until then
    file_entry *next, *prev;
};

// The ".cgs" and ".stm" files of dir (ending in "/") whose names contain
// pattern (case-sensitive; NULL or "" lists all), in directory order. NULL
// and *count 0 when there are none or the directory cannot be opened.
file_entry *ui_list_save_files_in_dir(const char *dir, const char *pattern, int *count);
// The same for "Saves/".
file_entry *ui_list_local_saves(const char *pattern, int *count);
// 1 when the file name holds pattern (case-sensitive; NULL or "" always):
// the listing's rule, for a list already read.
int ui_save_name_matches(const char *name, const char *pattern);
// Frees every node with its texts and thumbnail.
void ui_free_file_list(file_entry *first);

#endif
