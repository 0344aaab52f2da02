// Post-update steps and the executable path.
#include "online/update.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// The link is read into a buffer that doubles until the path fits with room
// to spare, since readlink does not say whether it cut the path.
char *update_read_link(const char *link)
{
    size_t size = 64;
    char *buf = (char *)calloc(size, 1);
    if (!buf)
        return NULL;
    for (;;) {
        ssize_t n = readlink(link, buf, size - 1);
        if (n <= 0) {
            free(buf);
            return NULL;
        }
        if ((size_t)n < size - 1) {
            buf[n] = 0;
            return buf;
        }
        size *= 2;
        char *grown = (char *)realloc(buf, size);
        if (!grown) {
            free(buf);
            return NULL;
        }
        buf = grown;
        memset(buf, 0, size);
    }
}

char *update_get_executable_path(void)
{
    return update_read_link("/proc/self/exe");
}

int update_finish(void)
{
    return 0;
}

void update_clean_up(void)
{
}
