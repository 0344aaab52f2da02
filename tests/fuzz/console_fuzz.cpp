// libFuzzer target: the legacy console language. An even first byte runs
// each line of the rest as a console line of that language ("!" and the
// command); an odd one runs the rest as a command file from a base
// position the high bits pick. Every input starts from an empty simulation
// (resetting the slots the last one wrote). Dialogs return at once and the
// network is off, so a "load" or a message box never waits.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "app/startup.h"
#include "online/http_client.h"
#include "render/frame_buffer.h"
#include "script/console/console_file.h"
#include "script/console/console_line.h"
#include "sim/gravity/gravity.h"
#include "sim/movement_rules.h"
#include "sim/sim_state.h"
#include "tests/fuzz/fuzz_common.h"
#include "ui/dialogs.h"

static uint32_t fuzz_frame[screen_words];

static void fuzz_console_lines(const uint8_t *data, size_t size)
{
    char msg[console_message_size];
    size_t start = 0;
    while (start < size) {
        const uint8_t *end = (const uint8_t *)memchr(data + start, '\n', size - start);
        size_t n = end ? (size_t)(end - data) - start : size - start;
        std::string line = "!" + std::string((const char *)data + start, n);
        msg[0] = 0;
        console_execute_line(fuzz_frame, line.c_str(), msg);
        if (!memchr(msg, 0, sizeof(msg)))
            abort();
        start += n + 1;
    }
}

static void fuzz_command_file(const uint8_t *data, size_t size, int param)
{
    static const char *const bases[4] = {"", "10,20", "611,383", "-5,3"};
    fuzz_write_file("commands.txt", data, size);
    char msg[console_message_size] = "";
    console_run_file(fuzz_frame, "commands.txt", bases[param & 3], msg);
    if (!memchr(msg, 0, sizeof(msg)))
        abort();
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_enter_scratch_dir();
    ui_dialogs_unattended = 1;
    scripts_enabled = 1;
    http_shutdown();
    grav_alloc_maps();
    sim_build_move_table();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Slots the last input may have written; -1: all.
    static int written = -1;
    if (size < 1 || size > (1u << 16))
        return 0;
    if (written < 0)
        sim_reset();
    else if (written > 0)
        sim_reset_unstepped(written);
    if (data[0] & 1)
        fuzz_command_file(data + 1, size - 1, data[0] / 2);
    else
        fuzz_console_lines(data + 1, size - 1);
    if (gravityEnable)
        grav_stop();
    written = fuzz_written_slots();
    return 0;
}
