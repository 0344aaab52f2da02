// Test helper, preloaded into the program: every name lookup is written to
// the file named by GROVIX_LOOKUP_LOG, one name a line. Only numeric
// loopback addresses are then looked up for real; any other name fails
// without leaving the machine.
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef int (*lookup_fn)(const char *, const char *, const addrinfo *, addrinfo **);

static void lookup_log_write(const char *name)
{
    const char *path = getenv("GROVIX_LOOKUP_LOG");
    if (!path)
        return;
    int fd = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0)
        return;
    // One write a line, so that lines of two threads never mix.
    char line[300];
    size_t n = strlen(name);
    if (n > sizeof(line) - 2)
        n = sizeof(line) - 2;
    memcpy(line, name, n);
    line[n] = '\n';
    if (write(fd, line, n + 1) < 0) {
        // nothing to be done in a test helper
    }
    close(fd);
}

extern "C" int getaddrinfo(const char *node, const char *service, const addrinfo *hints,
                           addrinfo **res)
{
    lookup_log_write(node ? node : "(none)");
    if (!node || strncmp(node, "127.", 4) != 0 || strspn(node, "0123456789.") != strlen(node))
        return EAI_NONAME;
    lookup_fn real = (lookup_fn)dlsym(RTLD_NEXT, "getaddrinfo");
    return real ? real(node, service, hints, res) : EAI_FAIL;
}
