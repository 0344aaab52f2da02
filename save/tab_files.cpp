// Tab files and frame dumps.
#include "save/tab_files.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "base/util.h"
#include "base/util_file.h"
#include "save/save_encoder.h"
#include "sim/sim_state.h"
#include "ui/ui_state.h"

// Saves the running simulation to numbered tab files, reads such files back as raw bytes, and
// dumps pictures to numbered PPM files. Writing and reading build the path from n in one helper,
// so both reach the same file; decoding is left to the caller. Dumps have their own counter, which
// starts at 0 in each run.
int frame_dump_count;

enum { path_size = 32, dump_chunk = 256 };

static void tab_path(char *out, int n)
{
    snprintf(out, path_size, "tabs/%d.stm", n);
}

void tab_write(int n)
{
    int size = 0;
    uint8_t *data = save_build(&size, 0, 0, grid_width, grid_height, wall_map, velocity_x_map,
                               velocity_y_map, pressure_map, fan_vx_map, fan_vy_map, signs, parts, 1);
    if (!data)
        return;
    mkdir("tabs", 0755);
    char path[path_size];
    tab_path(path, n);
    util_write_file_replacing(path, data, (size_t)size, 0644);
    free(data);
}

char *tab_read(int n, int *size)
{
    char path[path_size];
    tab_path(path, n);
    return util_read_file(path, size);
}

int save_dump_frame(const uint32_t *pixels, int width, int height, int pitch)
{
    if (!pixels || width < 0 || height < 0 || pitch < width)
        return 0;
    char name[path_size];
    snprintf(name, sizeof(name), "frame%04d.ppm", frame_dump_count);
    FILE *f = fopen(name, "wb");
    if (!f)
        return 0;
    fprintf(f, "P6\n%d %d\n255\n", width, height);
    uint8_t bytes[dump_chunk * 3];
    for (int y = 0; y < height; y++) {
        const uint32_t *row = pixels + (size_t)y * (size_t)pitch;
        // Converting at most 256 pixels at a time keeps the stack buffer at 768 bytes for any
        // width: 600 pixels go out as 256, 256 and 88.
        for (int x0 = 0; x0 < width; x0 += dump_chunk) {
            int count = width - x0 < dump_chunk ? width - x0 : dump_chunk;
            for (int k = 0; k < count; k++) {
                uint32_t p = row[x0 + k];
                bytes[3 * k] = (uint8_t)(p >> 16);
                bytes[3 * k + 1] = (uint8_t)(p >> 8);
                bytes[3 * k + 2] = (uint8_t)p;
            }
            fwrite(bytes, 3, (size_t)count, f);
        }
    }
    int ok = !ferror(f);
    if (fclose(f) != 0)
        ok = 0;
    // A dump that failed midway still uses up its number, so the next one does not overwrite it.
    frame_dump_count++;
    return ok;
}
