// libFuzzer target: save_load in open and paste mode, the BSON reader and
// the dump, and the save-load round trip of whatever loaded.
//
// bzip2 checks its data, so plain byte mutations of a save almost never get
// past decompression. The custom mutator therefore mostly mutates the
// decompressed body (the BSON document or the legacy planes) and compresses
// it again, keeping the header's size right most of the time.
#include "tests/fuzz/save_fuzz_input.h"

#include <bzlib.h>
#include <stdio.h>
#include <string.h>

#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t *data, size_t size, size_t max_size);

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    save_fuzz_setup();
    // The encoder reports each save on standard output.
    if (!freopen("/dev/null", "w", stdout))
        return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    save_fuzz_one(data, size, 0);
    return 0;
}

static size_t save_fuzz_mutate_body(uint8_t *data, size_t size, size_t max_size, unsigned seed)
{
    uint32_t body_size = data[8] | data[9] << 8 | data[10] << 16 | (uint32_t)data[11] << 24;
    if (body_size == 0 || body_size > (1u << 20))
        return 0;
    // Kept between calls: zeroing megabytes for every mutation cost more
    // than the mutation.
    static std::vector<uint8_t> body, out;
    body.resize(body_size * 2 + 256);
    unsigned int produced = body_size;
    if (BZ2_bzBuffToBuffDecompress((char *)body.data(), &produced, (char *)data + 12,
                                   (unsigned int)size - 12, 0, 0) != BZ_OK)
        return 0;
    size_t n = LLVMFuzzerMutate(body.data(), produced, body.size());
    out.resize(12 + n * 2 + 600);
    unsigned int compressed = (unsigned int)out.size() - 12;
    // 100k blocks: bzip2 sizes its work arrays by the block size, and at 900k
    // (the saves' own) they cost more than the input's whole run.
    if (BZ2_bzBuffToBuffCompress((char *)out.data() + 12, &compressed, (char *)body.data(),
                                 (unsigned int)n, 1, 0, 0) != BZ_OK ||
        12 + compressed > max_size)
        return 0;
    memcpy(out.data(), data, 12);
    uint32_t stored = seed % 16 == 1 ? body_size : (uint32_t)n;
    for (int k = 0; k < 4; k++)
        out[8 + k] = (uint8_t)(stored >> (8 * k));
    // Now and then mutate the header too (cell size, width, version, flags).
    if (seed % 8 == 3)
        out[3 + seed / 8 % 5] ^= (uint8_t)(1 << (seed / 64 % 8));
    memcpy(data, out.data(), 12 + compressed);
    return 12 + compressed;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t *data, size_t size, size_t max_size, unsigned int seed)
{
    if (size >= 16 && seed % 8 != 0) {
        size_t n = save_fuzz_mutate_body(data, size, max_size, seed);
        if (n)
            return n;
    }
    return LLVMFuzzerMutate(data, size, max_size);
}
