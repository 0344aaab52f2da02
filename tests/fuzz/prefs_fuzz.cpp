// libFuzzer target: the preferences file. An even first byte makes the rest
// the JSON file, an odd one the legacy file (with no JSON file beside it).
// Whatever was read, the file written afterwards must parse again.
#include <cjson/cJSON.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "app/prefs.h"
#include "base/util.h"
#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The files are read and written in the working directory.
    fuzz_enter_scratch_dir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    if (data[0] & 1) {
        unlink(prefs_file);
        fuzz_write_file(legacy_prefs_file, data + 1, size - 1);
    } else {
        unlink(legacy_prefs_file);
        fuzz_write_file(prefs_file, data + 1, size - 1);
    }
    prefs_read();
    prefs_write(0);
    int length = 0;
    char *written = util_read_file(prefs_file, &length);
    cJSON *root = written ? cJSON_ParseWithLength(written, (size_t)length) : NULL;
    if (!cJSON_IsObject(root)) {
        fprintf(stderr, "the preferences written do not parse\n");
        abort();
    }
    cJSON_Delete(root);
    free(written);
    return 0;
}
