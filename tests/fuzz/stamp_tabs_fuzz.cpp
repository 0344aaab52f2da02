// libFuzzer target: the stamp library's files and the tab files. The first
// byte picks the file the rest becomes: the stamp list (then each stamp is
// read and the list saved and loaded again, which must give the same
// names); one listed stamp's file (its thumbnail is painted and shrunk);
// the first tab file, restored as at start-up.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "app/startup.h"
#include "save/save_host.h"
#include "save/stamp_library.h"
#include "sim/gravity/gravity.h"
#include "sim/sim_state.h"
#include "tests/fuzz/fuzz_common.h"
#include "ui/bottom_bar.h"
#include "ui/ui_state.h"

static const char fuzz_stamp_name[] = "5f3a00c100";

static void fuzz_stamp_list(const uint8_t *data, size_t size)
{
    fuzz_write_file("stamps/stamps.def", data, size);
    stamp_list_load();
    if (stamp_count < 0 || stamp_count > stamp_list_size)
        abort();
    char names[stamp_list_size][12];
    int count = stamp_count;
    for (int i = 0; i < count; i++) {
        memcpy(names[i], stamp_list[i].name, sizeof(names[i]));
        int bytes = 0;
        free(stamp_read(i, &bytes, 0));
    }
    stamp_list_save();
    stamp_list_load();
    for (int i = 0; i < count; i++)
        if (i >= stamp_count || strcmp(names[i], stamp_list[i].name) != 0) {
            fprintf(stderr, "the stamp list changed on its way through the file\n");
            abort();
        }
}

static void fuzz_stamp_file(const uint8_t *data, size_t size)
{
    fuzz_write_file("stamps/stamps.def", (const uint8_t *)fuzz_stamp_name, 10);
    fuzz_write_file("stamps/5f3a00c100.stm", data, size);
    stamp_list_load();
    const stamp_entry *e = &stamp_list[0];
    if (e->thumbnail && (e->thumb_w <= 0 || e->thumb_h <= 0 || e->thumb_w > stamp_thumb_width ||
                         e->thumb_h > stamp_thumb_height)) {
        fprintf(stderr, "a %d x %d stamp thumbnail\n", e->thumb_w, e->thumb_h);
        abort();
    }
    volatile uint32_t sum = 0;
    for (int k = 0; e->thumbnail && k < e->thumb_w * e->thumb_h; k++)
        sum += e->thumbnail[k];
    (void)sum;
}

static void fuzz_tab_file(const uint8_t *data, size_t size)
{
    fuzz_write_file("tabs/1.stm", data, size);
    int tabs = tab_count;
    app_restore_tabs();
    tab_count = tabs;
    if (gravityEnable)
        grav_stop();
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_enter_scratch_dir();
    mkdir("stamps", 0755);
    mkdir("tabs", 0755);
    grav_alloc_maps();
    sim_reset();
    save_show_info = [](const char *, const char *) {};
    save_show_error = [](const char *) {};
    fuzz_quiet_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > (1u << 22))
        return 0;
    switch (data[0] % 3) {
    case 0: fuzz_stamp_list(data + 1, size - 1); break;
    case 1: fuzz_stamp_file(data + 1, size - 1); break;
    default: fuzz_tab_file(data + 1, size - 1); break;
    }
    return 0;
}
