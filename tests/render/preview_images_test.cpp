// Preview images: the "GVi" reader's four failures and a decoded picture,
// a header too large to allocate, and the legacy thumbnail's block colours.
#include <gtest/gtest.h>

#include <bzlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "render/frame_buffer.h"
#include "render/preview_images.h"
#include "sim/element_table.h"

namespace {

typedef std::vector<uint8_t> bytes_t;

// Builds a file the way the reader expects it: three magic bytes, a 1, then width and height as
// low byte and high byte, then one bzip2 stream from offset 8. A width of 300 is stored as 44, 1.
bytes_t gvi(int w, int h, const bytes_t &content, const char *magic = "GVi")
{
    // bzip2 wants room for the input plus 1% plus 600 bytes, so twice the content plus 600 fits
    // even data that does not shrink.
    bytes_t out(8 + content.size() * 2 + 600);
    memcpy(out.data(), magic, 3);
    out[3] = 1;
    out[4] = (uint8_t)w;
    out[5] = (uint8_t)(w >> 8);
    out[6] = (uint8_t)h;
    out[7] = (uint8_t)(h >> 8);
    // Goes in as the space after the header and comes back as the compressed length, which the
    // resize below uses to trim the file.
    unsigned int size = (unsigned int)out.size() - 8;
    EXPECT_EQ(BZ_OK, BZ2_bzBuffToBuffCompress((char *)out.data() + 8, &size, (char *)content.data(),
                                              (unsigned int)content.size(), 9, 0, 0));
    out.resize(8 + size);
    return out;
}

// Standard output of one decode, and its picture.
std::string decode_output(const bytes_t &data, uint32_t **picture, int *w, int *h)
{
    // Text already buffered has to leave first, or it would land in the temporary file and be
    // taken for the decoder's message.
    fflush(stdout);
    FILE *tmp = tmpfile();
    int saved = dup(1);
    dup2(fileno(tmp), 1);
    *picture = gvi_decode(data.data(), (int)data.size(), w, h);
    // The decoder's text may still sit in the stdio buffer; it must be flushed while descriptor 1
    // still points at the temporary file.
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    rewind(tmp);
    char buf[256] = {0};
    size_t n = fread(buf, 1, sizeof(buf) - 1, tmp);
    fclose(tmp);
    return std::string(buf, n);
}

TEST(PreviewImages, GviFailuresSayWhy)
{
    // Also lacks the right magic, so the expected "Image empty" shows that the length is tested
    // before the header.
    bytes_t tiny(15, 'G');
    bytes_t wrong = gvi(2, 1, {1, 2, 3, 4, 5, 6}, "GVx");
    bytes_t bad_stream = gvi(2, 1, {1, 2, 3, 4, 5, 6});
    // Offset 20 is byte 12 of the stream, inside the block checksum that follows the 4-byte stream
    // header and 6-byte block marker. bzip2 reports this as BZ_DATA_ERROR, -4.
    bad_stream[20] ^= 0x55;
    bytes_t big = gvi(65535, 65535, bytes_t(64, 0));
    // A picture needs w * h * 3 bytes: 10 x 10 wants 300 and gets 200, while 2 x 1 has room for 6,
    // so a seventh byte ends in BZ_OUTBUFF_FULL, -8.
    struct { bytes_t data; const char *message; } cases[] = {
        {tiny, "Image empty\n"},
        {wrong, "Image header invalid\n"},
        {gvi(10, 10, bytes_t(200, 7)), "Result buffer size mismatch, 200 != 300\n"},
        {gvi(2, 1, bytes_t(7, 1)), "Decompression failure, -8\n"}, // more than fits
        {bad_stream, "Decompression failure, -4\n"},
        {big, "Image header invalid\n"}, // refused before anything is allocated
    };
    for (auto &c : cases) {
        // A non-null start value, so the check for nullptr proves the decoder stored one on
        // failure.
        uint32_t *picture = (uint32_t *)1;
        int w = -1, h = -1;
        EXPECT_EQ(decode_output(c.data, &picture, &w, &h), c.message);
        EXPECT_EQ(picture, nullptr) << c.message;
    }
}

TEST(PreviewImages, GviPlanesInterleave)
{
    uint32_t *picture;
    int w = 0, h = 0;
    // The content holds all reds, then all greens, then all blues: pixel 0 takes 16, 32, 48, which
    // is 0x102030.
    EXPECT_EQ(decode_output(gvi(2, 1, {16, 64, 32, 80, 48, 96}), &picture, &w, &h), "");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(picture[0], 0x102030u);
    EXPECT_EQ(picture[1], 0x405060u);
    free(picture);
}

struct LegacyThumbnail : testing::Test {
    void SetUp() override
    {
        map.assign(612 * 384, 0);
        frame.assign(screen_words, 0x123456);
    }
    int draw(int x, int y, int block)
    {
        return gfx_draw_legacy_thumbnail(map.data(), (int)map.size(), frame.data(), x, y, block);
    }
    uint32_t at(int x, int y) { return frame[y * screen_width + x]; }
    bytes_t map;
    std::vector<uint32_t> frame;
};

TEST_F(LegacyThumbnail, BlocksAverageWallsAndElements)
{
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            map[y * 612 + x] = 255;
    map[1 * 612 + 5] = EL_WATR;     // block (1, 0): one cell among fifteen empty ones
    map[0 * 612 + 8] = EL_WATR;     // block (2, 0): water and a wall cell
    map[0 * 612 + 9] = 255;
    ASSERT_EQ(draw(10, 20, 4), 0);
    EXPECT_EQ(at(10, 20), 0x808080u);
    EXPECT_EQ(at(11, 20), element_table[EL_WATR].colour & 0xFFFFFF);
    uint32_t c = element_table[EL_WATR].colour;
    // A wall counts as two cells of 128, so it adds 256 and the divisor becomes 3, done as * 85 >>
    // 8. A water channel of 0 would give 256 * 85 >> 8 = 85.
    uint32_t r = ((c >> 16 & 0xFF) + 256) * 85 >> 8, g = ((c >> 8 & 0xFF) + 256) * 85 >> 8,
             b = ((c & 0xFF) + 256) * 85 >> 8;
    EXPECT_EQ(at(12, 20), r << 16 | g << 8 | b);
    EXPECT_EQ(at(13, 20), 0u) << "an empty block is black";
}

TEST_F(LegacyThumbnail, BlockSizesCoverWholeBlocksOnly)
{
    // 612 / 5 = 122 with 2 columns left over, and 384 / 5 = 76 with 4 rows left over; block 3
    // divides both sides evenly.
    struct { int block, w, h; } cases[] = {{3, 204, 128}, {5, 122, 76}};
    for (auto &c : cases) {
        frame.assign(screen_words, 0x123456);
        ASSERT_EQ(draw(0, 0, c.block), 0);
        EXPECT_EQ(at(c.w - 1, c.h - 1), 0u) << c.block;
        EXPECT_EQ(at(c.w, 0), 0x123456u) << c.block;
        EXPECT_EQ(at(0, c.h), 0x123456u) << c.block;
    }
    // Block 5 never reads the last two columns and four rows.
    map[383 * 612 + 611] = 200;
    map[381 * 612 + 5] = 200;
    map[5 * 612 + 610] = 200;
    EXPECT_EQ(draw(0, 0, 5), 0);
}

TEST_F(LegacyThumbnail, BadDataIsRefused)
{
    map[10] = 181;
    EXPECT_EQ(draw(0, 0, 4), 1);
    // Put back to empty so that the two refusals below can only come from the short length and the
    // zero block size.
    map[10] = 0;
    EXPECT_EQ(gfx_draw_legacy_thumbnail(map.data(), 612 * 384 - 1, frame.data(), 0, 0, 4), 1);
    EXPECT_EQ(draw(0, 0, 0), 1);
}

} // namespace
