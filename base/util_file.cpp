// Whole-file replacement through a temporary and a rename.
#include "base/util_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

// Replaces a file by filling a temporary beside it and renaming that over the target, through a
// pointer that can be swapped.
int (*util_rename_file)(const char *from, const char *to) = rename;

enum { temp_path_size = 512 };

static int write_all(int fd, const void *data, size_t size)
{
    const char *p = (const char *)data;
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        p += n;
        size -= (size_t)n;
    }
    return 1;
}

int util_write_file_replacing(const char *path, const void *data, size_t size, mode_t mode)
{
    char temp[temp_path_size];
    // A name that would be cut is refused, since it would denote another file.
    if (snprintf(temp, sizeof(temp), "%s.tmp", path) >= (int)sizeof(temp))
        return 0;
    // O_NOFOLLOW: a link planted under the temporary's name must not redirect the write.
    int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, mode);
    if (fd < 0)
        return 0;
    // open applies the umask and ignores mode for an existing file, hence fchmod. fsync must come
    // before the rename, or a crash could leave the new name on missing data.
    int ok = fchmod(fd, mode) == 0 && write_all(fd, data, size) && fsync(fd) == 0;
    if (close(fd) != 0)
        ok = 0;
    if (ok && util_rename_file(temp, path) == 0)
        return 1;
    unlink(temp);
    return 0;
}
