// Replacing a whole file so that a crash never leaves it half written.
#ifndef GROVIX_BASE_UTIL_FILE_H
#define GROVIX_BASE_UTIL_FILE_H

#include <sys/types.h>

// Writes the bytes to "<path>.tmp" created with `mode` (and set to it, so a
// stale temporary of another mode cannot widen it), flushes them to disk and
// renames the temporary over path. 1 on success; on any failure the old
// file is left as it was, the temporary is removed and 0 is returned.
int util_write_file_replacing(const char *path, const void *data, size_t size, mode_t mode);

// The rename the writer uses; tests put a failing one in its place.
extern int (*util_rename_file)(const char *from, const char *to);

#endif
