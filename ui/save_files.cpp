// Listing the save and stamp files of a directory.
#include "ui/save_files.h"

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/util.h"

int ui_save_name_matches(const char *name, const char *pattern)
{
    return !pattern || !pattern[0] || strstr(name, pattern) != NULL;
}

// Needs at least one character before the extension: "a.cgs" passes, ".cgs" does not. The length
// test also keeps name + n - 4 inside the string.
static int listed_name(const char *name, const char *pattern)
{
    size_t n = strlen(name);
    if (n < 5)
        return 0;
    const char *ext = name + n - 4;
    if (strcmp(ext, ".cgs") != 0 && strcmp(ext, ".stm") != 0)
        return 0;
    return ui_save_name_matches(name, pattern);
}

// Adds no separator, so dir must already end in "/". The extra byte is for the terminating zero;
// the caller frees the result.
static char *join_path(const char *dir, const char *name)
{
    size_t n = strlen(dir) + strlen(name) + 1;
    char *path = (char *)malloc(n);
    if (path)
        snprintf(path, n, "%s%s", dir, name);
    return path;
}

file_entry *ui_list_save_files_in_dir(const char *dir, const char *pattern, int *count)
{
    *count = 0;
    DIR *d = opendir(dir);
    if (!d) {
        printf("Unable to open directory\n");
        return NULL;
    }
    file_entry *first = NULL, *last = NULL;
    int n = 0;
    struct dirent *e;
    while ((e = readdir(d)) != NULL) {
        if (!listed_name(e->d_name, pattern))
            continue;
        // Zeroed memory leaves next and thumb NULL, which ends the list and lets ui_free_file_list
        // free a node that has no picture.
        file_entry *node = (file_entry *)calloc(1, sizeof(file_entry));
        if (!node)
            break;
        node->path = join_path(dir, e->d_name);
        node->name = util_dup_string(e->d_name);
        // When memory runs out, the half-built node is dropped and the files read so far are still
        // returned with a matching count.
        if (!node->path || !node->name) {
            free(node->path);
            free(node->name);
            free(node);
            break;
        }
        node->prev = last;
        if (last)
            last->next = node;
        else
            first = node;
        last = node;
        n++;
    }
    closedir(d);
    *count = n;
    return first;
}

file_entry *ui_list_local_saves(const char *pattern, int *count)
{
    return ui_list_save_files_in_dir("Saves/", pattern, count);
}

void ui_free_file_list(file_entry *first)
{
    while (first) {
        // Read before the node is freed, since its memory is gone afterwards.
        file_entry *next = first->next;
        free(first->path);
        free(first->name);
        free(first->thumb);
        free(first);
        first = next;
    }
}
