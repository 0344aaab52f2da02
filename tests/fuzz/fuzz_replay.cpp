// Runs every file of the given directories (or the given files) through a
// fuzz target's entry function, as libFuzzer would run them, for builds
// without libFuzzer. Fails when no input was found: a corpus that went
// missing must not pass as replayed.
#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

// The save target's custom mutator calls this; only libFuzzer calls the
// mutator.
extern "C" size_t LLVMFuzzerMutate(uint8_t *, size_t size, size_t)
{
    return size;
}

static void fuzz_replay_collect(const std::string &path, std::vector<std::string> *files)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return;
    if (!S_ISDIR(st.st_mode)) {
        files->push_back(path);
        return;
    }
    DIR *d = opendir(path.c_str());
    if (!d)
        return;
    std::vector<std::string> names;
    while (struct dirent *e = readdir(d))
        if (e->d_name[0] != '.')
            names.push_back(path + "/" + e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    files->insert(files->end(), names.begin(), names.end());
}

static int fuzz_replay_read(const std::string &path, std::vector<uint8_t> *data)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    uint8_t buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        data->insert(data->end(), buf, buf + n);
    fclose(f);
    return 1;
}

static void fuzz_replay_one(const std::string &path, const std::vector<uint8_t> &data)
{
    fprintf(stderr, "replaying %s (%zu bytes)\n", path.c_str(), data.size());
    // A copy of exactly the input's size, so the sanitizers see any read
    // past its end, as under libFuzzer.
    uint8_t *copy = (uint8_t *)malloc(data.size() ? data.size() : 1);
    if (!data.empty())
        memcpy(copy, data.data(), data.size());
    LLVMFuzzerTestOneInput(copy, data.size());
    free(copy);
}

int main(int argc, char **argv)
{
    std::vector<std::string> files;
    for (int i = 1; i < argc; i++)
        fuzz_replay_collect(argv[i], &files);
    // Read before the target's set-up, which may change the working directory.
    std::vector<std::vector<uint8_t>> inputs(files.size());
    int readable = 0;
    for (size_t k = 0; k < files.size(); k++)
        readable += fuzz_replay_read(files[k], &inputs[k]);
    if (readable < (int)files.size() || files.empty()) {
        fprintf(stderr, "%zu inputs, %d readable\n", files.size(), readable);
        return 1;
    }
    LLVMFuzzerInitialize(&argc, &argv);
    for (size_t k = 0; k < files.size(); k++)
        fuzz_replay_one(files[k], inputs[k]);
    fprintf(stderr, "%zu inputs replayed\n", files.size());
    return 0;
}
