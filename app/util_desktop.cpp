// Desktop integration through the xdg tools.
//
// The tools are started without a shell, each with its own argument vector,
// so nothing in a file name or the program's path is ever read as a command.
// Their input files live in a mkdtemp directory only this user can enter,
// never under fixed names in the working directory.
#include "app/util_desktop.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "online/update.h"

extern char **environ;

static const char mime_package[] =
    "<?xml version=\"1.0\"?>\n"
    "\t<mime-info xmlns='http://www.freedesktop.org/standards/shared-mime-info'>\n"
    "\t<mime-type type=\"application/vnd.grovix.save\">\n"
    "\t\t<comment>Grovix save</comment>\n"
    "\t\t<glob pattern=\"*.cgs\"/>\n"
    "\t\t<glob pattern=\"*.stm\"/>\n"
    "\t</mime-type>\n"
    "</mime-info>\n";

static const char entry_head[] = "[Desktop Entry]\nType=Application\nName=Grovix\n"
                                 "Comment=Physics sandbox game\n"
                                 "MimeType=application/vnd.grovix.save;\nNoDisplay=true\nExec=";
static const char entry_tail[] = " open %f\n";

// --- The desktop entry ------------------------------------------------------

// The Exec value is read in two steps: first the string escapes of every
// entry value (\\ \n \t \r), then the quoting of arguments, where inside
// double quotes " ` $ and \ take a backslash; % starts a field code
// everywhere and is written %%. The path is always quoted whole.
char *util_build_desktop_entry(const char *program_path)
{
    size_t n = strlen(program_path);
    // At most 4 bytes per path byte, the quotes and the fixed texts.
    size_t cap = sizeof(entry_head) + sizeof(entry_tail) + 4 * n + 3;
    char *out = (char *)malloc(cap);
    if (!out)
        return NULL;
    char *w = out;
    memcpy(w, entry_head, sizeof(entry_head) - 1);
    w += sizeof(entry_head) - 1;
    *w++ = '"';
    for (size_t k = 0; k < n; k++) {
        unsigned char c = (unsigned char)program_path[k];
        switch (c) {
        case '"':
        case '`':
        case '$':
            // Quote level \c; the backslash doubled by the string level.
            *w++ = '\\';
            *w++ = '\\';
            *w++ = (char)c;
            break;
        case '\\':
            memcpy(w, "\\\\\\\\", 4);
            w += 4;
            break;
        case '%':
            *w++ = '%';
            *w++ = '%';
            break;
        case '\n':
            *w++ = '\\';
            *w++ = 'n';
            break;
        case '\t':
            *w++ = '\\';
            *w++ = 't';
            break;
        case '\r':
            *w++ = '\\';
            *w++ = 'r';
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                free(out);
                return NULL;
            }
            *w++ = (char)c;
        }
    }
    *w++ = '"';
    memcpy(w, entry_tail, sizeof(entry_tail));
    return out;
}

// --- The icon ---------------------------------------------------------------

// A page with a folded corner and a layer of sand under water, drawn on a
// 16 x 16 grid and scaled up whole.
static uint32_t icon_pixel(int x, int y)
{
    if (x < 2 || x > 13 || y < 1 || y > 14 || x - 10 > y - 1)
        return 0x00000000u;
    int fold = x >= 10 && y <= 4;
    if (x == 2 || x == 13 || y == 1 || y == 14 || x - 10 == y - 1 || (fold && (x == 10 || y == 4)))
        return 0xFF483830u;
    if (fold)
        return 0xFFD0C8C0u;
    if (y >= 10)
        return (x * 7 + y * 3) % 5 < 3 ? 0xFFA0E0FFu : 0xFF60B0E0u;
    if (y >= 8)
        return 0xFFD03020u;
    return 0xFFF0F0F0u;
}

static uint32_t crc_table[256];

static uint32_t png_crc(const uint8_t *p, size_t n)
{
    if (!crc_table[1]) {
        for (uint32_t k = 0; k < 256; k++) {
            uint32_t c = k;
            for (int b = 0; b < 8; b++)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            crc_table[k] = c;
        }
    }
    uint32_t c = 0xFFFFFFFFu;
    for (size_t k = 0; k < n; k++)
        c = crc_table[(c ^ p[k]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

static uint8_t *put_u32(uint8_t *w, uint32_t v)
{
    w[0] = (uint8_t)(v >> 24);
    w[1] = (uint8_t)(v >> 16);
    w[2] = (uint8_t)(v >> 8);
    w[3] = (uint8_t)v;
    return w + 4;
}

// One chunk: length, type, data, CRC of type and data.
static uint8_t *put_chunk(uint8_t *w, const char *type, const uint8_t *data, size_t n)
{
    w = put_u32(w, (uint32_t)n);
    memcpy(w, type, 4);
    if (n)
        memcpy(w + 4, data, n);
    uint32_t crc = png_crc(w, n + 4);
    return put_u32(w + 4 + n, crc);
}

// The rows, each after filter byte 0, as one zlib stream of stored blocks:
// no compressor is linked for so small a picture.
uint8_t *util_build_save_icon(int side, size_t *size)
{
    if (side != 16 && side != 32)
        return NULL;
    int scale = side / 16;
    size_t raw_n = (size_t)side * (1 + 4 * side);
    uint8_t *raw = (uint8_t *)malloc(raw_n);
    if (!raw)
        return NULL;
    uint8_t *r = raw;
    for (int y = 0; y < side; y++) {
        *r++ = 0;
        for (int x = 0; x < side; x++) {
            uint32_t p = icon_pixel(x / scale, y / scale); // 0xAABBGGRR
            *r++ = (uint8_t)p;
            *r++ = (uint8_t)(p >> 8);
            *r++ = (uint8_t)(p >> 16);
            *r++ = (uint8_t)(p >> 24);
        }
    }
    // raw_n is below 65536: one stored block.
    size_t zn = 2 + 5 + raw_n + 4;
    uint8_t *z = (uint8_t *)malloc(zn);
    size_t total = 8 + (12 + 13) + (12 + zn) + 12;
    uint8_t *png = (uint8_t *)malloc(total);
    if (!z || !png) {
        free(raw);
        free(z);
        free(png);
        return NULL;
    }
    uint32_t a = 1, b = 0;
    for (size_t k = 0; k < raw_n; k++) {
        a = (a + raw[k]) % 65521u;
        b = (b + a) % 65521u;
    }
    uint8_t *w = z;
    *w++ = 0x78;
    *w++ = 0x01;
    *w++ = 1; // final block, stored
    *w++ = (uint8_t)raw_n;
    *w++ = (uint8_t)(raw_n >> 8);
    *w++ = (uint8_t)~raw_n;
    *w++ = (uint8_t)(~raw_n >> 8);
    memcpy(w, raw, raw_n);
    put_u32(w + raw_n, (b << 16) | a);
    free(raw);

    uint8_t ihdr[13];
    put_u32(ihdr, (uint32_t)side);
    put_u32(ihdr + 4, (uint32_t)side);
    ihdr[8] = 8;  // bits per channel
    ihdr[9] = 6;  // RGBA
    ihdr[10] = 0; // deflate
    ihdr[11] = 0; // adaptive filters
    ihdr[12] = 0; // not interlaced
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    memcpy(png, signature, 8);
    w = put_chunk(png + 8, "IHDR", ihdr, sizeof(ihdr));
    w = put_chunk(w, "IDAT", z, zn);
    w = put_chunk(w, "IEND", NULL, 0);
    free(z);
    *size = (size_t)(w - png);
    return png;
}

// --- Files and tools ----------------------------------------------------------

static int write_new_file(const char *path, const void *data, size_t n)
{
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        fprintf(stderr, "desktop integration: cannot create %s: %s\n", path, strerror(errno));
        return 0;
    }
    const char *p = (const char *)data;
    while (n > 0) {
        ssize_t k = write(fd, p, n);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0) {
            fprintf(stderr, "desktop integration: cannot write %s: %s\n", path, strerror(errno));
            close(fd);
            return 0;
        }
        p += k;
        n -= (size_t)k;
    }
    if (close(fd) != 0) {
        fprintf(stderr, "desktop integration: cannot write %s: %s\n", path, strerror(errno));
        return 0;
    }
    return 1;
}

static void report_command(const char *const *argv, const char *why)
{
    fprintf(stderr, "desktop integration:");
    for (int k = 0; argv[k]; k++)
        fprintf(stderr, " %s", argv[k]);
    fprintf(stderr, ": %s\n", why);
}

// Runs the tool found on PATH with the arguments; 1 when it exited with 0.
static int run_tool(const char *const *argv)
{
    pid_t pid;
    int err = posix_spawnp(&pid, argv[0], NULL, NULL, (char *const *)argv, environ);
    if (err != 0) {
        report_command(argv, strerror(err));
        return 0;
    }
    int status;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            report_command(argv, strerror(errno));
            return 0;
        }
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return 1;
    char why[64];
    if (WIFEXITED(status))
        snprintf(why, sizeof(why), "exit status %d", WEXITSTATUS(status));
    else
        snprintf(why, sizeof(why), "ended by signal %d", WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    report_command(argv, why);
    return 0;
}

enum { file_xml, file_desktop, file_icon32, file_icon16, file_count };
static const char *const file_names[file_count] = {"grovix-save.xml", "grovix-gvx.desktop",
                                                   "grovix-save-32.png", "grovix-save-16.png"};

struct install_files {
    char dir[PATH_MAX];
    char path[file_count][PATH_MAX + 32];
};

static int make_private_dir(install_files *f)
{
    const char *base = getenv("TMPDIR");
    if (!base || !*base)
        base = "/tmp";
    int n = snprintf(f->dir, sizeof(f->dir), "%s/grovix-desktop-XXXXXX", base);
    if (n <= 0 || (size_t)n >= sizeof(f->dir) || !mkdtemp(f->dir)) {
        fprintf(stderr, "desktop integration: cannot make a temporary directory in %s\n", base);
        return 0;
    }
    for (int k = 0; k < file_count; k++)
        snprintf(f->path[k], sizeof(f->path[k]), "%s/%s", f->dir, file_names[k]);
    return 1;
}

static void remove_private_dir(const install_files *f)
{
    for (int k = 0; k < file_count; k++)
        unlink(f->path[k]);
    rmdir(f->dir);
}

static int write_icon(const char *path, int side)
{
    size_t n = 0;
    uint8_t *png = util_build_save_icon(side, &n);
    int ok = png && write_new_file(path, png, n);
    free(png);
    return ok;
}

// The tools in order; 1 when all succeeded.
static int run_tools(const install_files *f, int first, int last)
{
    const char *const mime_install[] = {"xdg-mime", "install", f->path[file_xml], NULL};
    const char *const menu_install[] = {"xdg-desktop-menu", "install", f->path[file_desktop], NULL};
    const char *const icon32[] = {"xdg-icon-resource", "install", "--noupdate", "--context",
                                  "mimetypes", "--size", "32", f->path[file_icon32],
                                  "application-vnd.grovix.save", NULL};
    const char *const icon16[] = {"xdg-icon-resource", "install", "--noupdate", "--context",
                                  "mimetypes", "--size", "16", f->path[file_icon16],
                                  "application-vnd.grovix.save", NULL};
    const char *const icon_update[] = {"xdg-icon-resource", "forceupdate", NULL};
    const char *const mime_default[] = {"xdg-mime", "default", file_names[file_desktop],
                                        "application/vnd.grovix.save", NULL};
    const char *const *const tools[] = {mime_install, menu_install, icon32,
                                        icon16, icon_update, mime_default};
    int ok = 1;
    for (int k = first; k <= last; k++)
        ok &= run_tool(tools[k]);
    return ok;
}

int util_install_desktop_integration(void)
{
    // The entry must name the program absolutely to be run from anywhere.
    char *self = update_get_executable_path();
    if (!self || self[0] != '/') {
        fprintf(stderr, "desktop integration: cannot find the program's own path\n");
        free(self);
        return 0;
    }
    char *entry = util_build_desktop_entry(self);
    free(self);
    if (!entry) {
        fprintf(stderr, "desktop integration: the program's path cannot go into a desktop entry\n");
        return 0;
    }
    install_files f;
    if (!make_private_dir(&f)) {
        free(entry);
        return 0;
    }
    int ok = write_new_file(f.path[file_xml], mime_package, sizeof(mime_package) - 1) &&
             write_new_file(f.path[file_desktop], entry, strlen(entry));
    free(entry);
    if (ok) {
        ok = run_tools(&f, 0, 1);
        if (write_icon(f.path[file_icon32], 32) && write_icon(f.path[file_icon16], 16))
            ok &= run_tools(&f, 2, 5);
        else
            ok = 0;
    }
    remove_private_dir(&f);
    return ok;
}
