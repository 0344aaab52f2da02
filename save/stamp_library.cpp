// The stamp library.
//
// Names come from "stamps/stamps.def", a file anyone can edit, and become
// paths: only the 10 hexadecimal digits of the name rule are accepted, so no
// entry reaches outside "stamps/". A new stamp's file is created exclusively;
// a name already taken (more stamps in one second than the counter holds, or
// another program's stamps) moves on to the next name.
#include "save/stamp_library.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/util.h"
#include "base/util_file.h"
#include "render/image_resample.h"
#include "save/save_encoder.h"
#include "save/save_preview.h"
#include "sim/sim_state.h"
#include "ui/ui_state.h"

// Keeps up to 240 stamps in memory in step with a names file and one data file per stamp. Used
// entries are packed from index 0, and writing, moving to the front or deleting shifts them, so an
// index is good only until the next such call. Each entry owns its thumbnail, and one without a
// thumbnail cannot be read. Writing, reordering and deleting each go through stamp_list_save.
stamp_entry stamp_list[stamp_list_size];
int stamp_count;
time_t (*stamp_clock)(time_t *) = time;

static const char stamp_list_path[] = "stamps/stamps.def";
uint32_t stamp_last_second;
int stamp_counter = -1;

// A shorter name fails in the loop, since its ending zero is no digit, so nothing is read past it.
// The last test rejects longer ones.
static int stamp_valid_name(const char *name)
{
    for (int k = 0; k < stamp_name_length; k++) {
        char c = name[k];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return 0;
    }
    return name[stamp_name_length] == 0;
}

static void stamp_path(char *out, size_t size, const char *name)
{
    snprintf(out, size, "stamps/%s.stm", name);
}

static void stamp_clear_entry(stamp_entry *e)
{
    free(e->thumbnail);
    memset(e, 0, sizeof(*e));
}

void stamp_make_name(char *buffer)
{
    uint32_t now = (uint32_t)stamp_clock(NULL);
    // Names only grow within a run: past 255 in a second the counter
    // carries into the next second instead of growing a digit.
    if (stamp_counter < 0 || now > stamp_last_second) {
        stamp_last_second = now;
        stamp_counter = 0;
    } else if (++stamp_counter > 255) {
        // A full second borrows from the next: after second 5f000000 with counter 255 comes
        // 5f00000100. When the clock then reaches 5f000001 it is not later than the stored second,
        // so the next name ends in 01. A clock set back just keeps counting too.
        stamp_last_second++;
        stamp_counter = 0;
    }
    snprintf(buffer, stamp_name_length + 1, "%08x%02x", stamp_last_second, stamp_counter);
}

void stamp_make_thumbnail(int i)
{
    if (i < 0 || i >= stamp_list_size)
        return;
    stamp_entry *e = &stamp_list[i];
    free(e->thumbnail);
    // A failure from here on leaves the thumbnail NULL, and stamp_read then refuses the entry.
    e->thumbnail = NULL;
    e->thumb_w = e->thumb_h = 0;
    if (!stamp_valid_name(e->name))
        return;
    char path[64];
    stamp_path(path, sizeof(path), e->name);
    int size = 0;
    char *data = util_read_file(path, &size);
    if (!data)
        return;
    int w = 0, h = 0;
    uint32_t *picture = save_render_preview((const uint8_t *)data, size, &w, &h);
    free(data);
    if (!picture)
        return;
    if (w > stamp_thumb_width || h > stamp_thumb_height) {
        // Rounded up so that the result fits both ways: 200 by 150 gives fw = 301 / 102 = 2 and fh
        // = 213 / 64 = 3. The larger factor, 3, serves both directions and keeps the shape.
        int fh = (h + stamp_thumb_height - 1) / stamp_thumb_height;
        int fw = (w + stamp_thumb_width - 1) / stamp_thumb_width;
        uint32_t *small = gfx_shrink_image(picture, w, h, &w, &h, fh > fw ? fh : fw);
        free(picture);
        picture = small;
    }
    if (!picture)
        return;
    e->thumbnail = picture;
    e->thumb_w = w;
    e->thumb_h = h;
}

void stamp_list_load(void)
{
    for (int i = 0; i < stamp_list_size; i++)
        stamp_clear_entry(&stamp_list[i]);
    stamp_count = 0;
    int size = 0;
    char *data = util_read_file(stamp_list_path, &size);
    if (!data)
        return;
    for (int pos = 0; pos + stamp_name_length <= size && stamp_count < stamp_list_size;
         pos += stamp_name_length) {
        if (data[pos] == 0)
            break;
        stamp_entry *e = &stamp_list[stamp_count];
        memcpy(e->name, data + pos, stamp_name_length);
        e->name[stamp_name_length] = 0;
        if (!stamp_valid_name(e->name)) {
            // stamp_count does not advance, so the next record reuses this slot; emptied, it also
            // ends the list if none follows.
            e->name[0] = 0;
            continue;
        }
        stamp_make_thumbnail(stamp_count);
        stamp_count++;
    }
    free(data);
}

void stamp_list_save(void)
{
    char names[stamp_list_size * stamp_name_length];
    int n = 0;
    for (int i = 0; i < stamp_list_size && stamp_list[i].name[0]; i++) {
        if (stamp_list[i].delete_mark)
            continue;
        memcpy(names + n, stamp_list[i].name, stamp_name_length);
        n += stamp_name_length;
    }
    // Stamp files go only after the new list is on disk. If that write fails, the old list still
    // names them, so they must still exist.
    if (!util_write_file_replacing(stamp_list_path, names, (size_t)n, 0644))
        return;
    for (int i = 0; i < stamp_list_size && stamp_list[i].name[0]; i++) {
        if (!stamp_list[i].delete_mark || !stamp_valid_name(stamp_list[i].name))
            continue;
        char path[64];
        stamp_path(path, sizeof(path), stamp_list[i].name);
        remove(path);
    }
}

static int stamp_in_list(const char *name)
{
    for (int i = 0; i < stamp_list_size && stamp_list[i].name[0]; i++)
        if (strcmp(stamp_list[i].name, name) == 0)
            return 1;
    return 0;
}

// Creates the file of a fresh name exclusively; its descriptor, or -1.
static int stamp_create_file(char *name)
{
    // One second's names and then some: a directory this crowded is left be.
    for (int tries = 0; tries < 1024; tries++) {
        stamp_make_name(name);
        // A listed name may have lost its file. O_EXCL would then accept it, and the list would
        // hold it twice.
        if (stamp_in_list(name))
            continue;
        char path[64];
        stamp_path(path, sizeof(path), name);
        int fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

static int stamp_write_all(int fd, const uint8_t *data, int size)
{
    // write may take only part of the data, so the loop goes on from where it stopped. An
    // interrupted call is repeated; zero bytes count as failure, which rules out an endless loop.
    while (size > 0) {
        ssize_t n = write(fd, data, (size_t)size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        data += n;
        size -= (int)n;
    }
    return 1;
}

char *stamp_write_new(int x, int y, int w, int h)
{
    int size = 0;
    uint8_t *data = save_build(&size, x, y, w, h, wall_map, velocity_x_map, velocity_y_map,
                               pressure_map, fan_vx_map, fan_vy_map, signs, parts,
                               (input_state.modifiers & 0x3) != 0);
    if (!data)
        return NULL;
    mkdir("stamps", 0755);
    char name[stamp_name_length + 2];
    int fd = stamp_create_file(name);
    if (fd < 0) {
        free(data);
        return NULL;
    }
    int written = stamp_write_all(fd, data, size);
    // close can report a write error that came late, so its result counts before the file is kept.
    if (close(fd) != 0)
        written = 0;
    free(data);
    if (!written) {
        char path[64];
        stamp_path(path, sizeof(path), name);
        remove(path);
        return NULL;
    }
    // The last entry leaves the list; its file stays on disk.
    stamp_clear_entry(&stamp_list[stamp_list_size - 1]);
    memmove(&stamp_list[1], &stamp_list[0], sizeof(stamp_entry) * (stamp_list_size - 1));
    // After the move, slots 0 and 1 hold the same thumbnail pointer. Without this zeroing,
    // stamp_make_thumbnail would free the picture slot 1 still uses.
    memset(&stamp_list[0], 0, sizeof(stamp_entry));
    memcpy(stamp_list[0].name, name, stamp_name_length + 1);
    if (stamp_count < stamp_list_size)
        stamp_count++;
    stamp_make_thumbnail(0);
    stamp_list_save();
    return util_dup_string(name);
}

uint8_t *stamp_read(int i, int *size, int to_front)
{
    if (i < 0 || i >= stamp_list_size)
        return NULL;
    stamp_entry *e = &stamp_list[i];
    if (!e->thumbnail || !stamp_valid_name(e->name))
        return NULL;
    char path[64];
    stamp_path(path, sizeof(path), e->name);
    char *data = util_read_file(path, size);
    if (data && to_front && i > 0) {
        // The entry takes its thumbnail pointer along, so nothing is freed or remade. With i = 2,
        // entries 0 and 1 go to 1 and 2, over the original just copied.
        stamp_entry moved = *e;
        memmove(&stamp_list[1], &stamp_list[0], sizeof(stamp_entry) * (size_t)i);
        stamp_list[0] = moved;
        stamp_list_save();
    }
    return (uint8_t *)data;
}

void stamp_delete(int i)
{
    if (i < 0 || i >= stamp_list_size || !stamp_list[i].name[0])
        return;
    stamp_list[i].delete_mark = 1;
    stamp_list_save();
    for (int k = 0; k < stamp_list_size; k++) {
        free(stamp_list[k].thumbnail);
        stamp_list[k].thumbnail = NULL;
    }
    // Reloading closes the gap and clears the mark. If the list could not be written, the old one
    // brings the stamp back.
    stamp_list_load();
}
