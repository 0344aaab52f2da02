// Save previews of both formats (walls, element colours, decorations, stick
// figures, bad saves) and the upload thumbnail.
#include "save_test_support.h"

#include <functional>

#include "base/util.h"
#include "save/save_preview.h"
#include "save/save_transform.h"

// Renders saves to pixel images and compares single pixels with colours from the element and wall
// tables. Current saves are built from the live simulation, legacy ones byte by byte, and both go
// through the same render helper. A save that cannot be drawn gives a null image. The last tests
// cover the thumbnail, which reads the simulation directly, and run damaged saves through both
// painter and transform.
class SavePreview : public SaveTest {};

// Owns the image and frees it when it goes out of scope. Don't copy one, or the image is freed
// twice, and render into it only while img is null, or the old image leaks.
struct preview_t {
    uint32_t *img = NULL;
    int w = 0, h = 0;
    ~preview_t() { free(img); }
    uint32_t at(int x, int y) const { return img[y * w + x]; }
};

static void render(const bytes_t &save, preview_t *p)
{
    p->img = save_render_preview(save.data(), (int)save.size(), &p->w, &p->h);
}

static uint32_t colour_of(int t)
{
    // The top byte is masked off because preview pixels hold only red, green and blue.
    return element_table[t].colour & 0xFFFFFF;
}

static uint32_t wall_colour(int code)
{
    // Wall codes start at wall_first, while the table starts at 0.
    return wall_table[code - wall_first].colour;
}

TEST_F(SavePreview, WallsElementsAndDecorations)
{
    // Each wall cell covers 4 x 4 pixels, so the cell in row 0, column 1 fills x 4..7 and y 0..3.
    // The 16 x 12 picture holds 4 x 3 cells.
    wall_map[0][0] = WL_WALL;
    wall_map[0][1] = WL_FAN;
    wall_map[0][2] = WL_ELECWALL;
    wall_map[0][3] = WL_EWALL;
    wall_map[1][0] = WL_EHOLE;
    save_test_place(1, EL_DUST, 1, 9);
    save_test_place(2, EL_WATR, 2, 9)->dcolour = 0xFFFF0000;
    save_test_place(3, EL_WATR, 3, 9)->dcolour = 0x80000000;
    preview_t p;
    render(save_test_build(0, 0, 16, 12), &p);
    ASSERT_NE(p.img, nullptr);
    EXPECT_EQ(p.w, 16);
    EXPECT_EQ(p.h, 12);
    for (int k = 0; k < 16; k++)
        EXPECT_EQ(p.at(k % 4, k / 4), 0x808080u) << "a WALL cell is solid";
    int fan = 0;
    // A fan cell is dotted: 4 of its 16 pixels take the wall colour, with (4, 0) lit and (5, 0)
    // dark.
    for (int k = 0; k < 16; k++)
        fan += p.at(4 + k % 4, k / 4) == wall_colour(WL_FAN);
    EXPECT_EQ(fan, 4);
    EXPECT_EQ(p.at(4, 0), wall_colour(WL_FAN));
    EXPECT_EQ(p.at(5, 0), 0u);
    EXPECT_EQ(p.at(8, 0), wall_colour(WL_ELECWALL));
    EXPECT_EQ(p.at(8, 1), 0x808080u);
    EXPECT_EQ(p.at(9, 0), 0x808080u);
    EXPECT_EQ(p.at(13, 0), wall_colour(WL_EWALL));
    EXPECT_EQ(p.at(13, 2), wall_colour(WL_EWALL));
    EXPECT_EQ(p.at(12, 1), wall_colour(WL_EWALL));
    EXPECT_EQ(p.at(0, 4), 0x242424u);
    EXPECT_EQ(p.at(1, 9), colour_of(EL_DUST));
    EXPECT_EQ(p.at(2, 9), 0xFE0000u) << "(255 x 255) >> 8 in red, the element's colour gone";
    // A black decoration with alpha 0x80 only darkens. Each channel is scaled by 127 / 256, so a
    // channel of 200 would end as 99.
    uint32_t w = colour_of(EL_WATR), a = 0x80;
    uint32_t half = ((w >> 16 & 0xFF) * (255 - a) >> 8) << 16 | ((w >> 8 & 0xFF) * (255 - a) >> 8) << 8 |
                    ((w & 0xFF) * (255 - a) >> 8);
    EXPECT_EQ(p.at(3, 9), half);
    EXPECT_EQ(p.at(5, 10), 0u);
}

TEST_F(SavePreview, StickFiguresAreDrawnAsLinesClippedToThePicture)
{
    // The head is an outline two pixels out from the position. At y 1 its top edge would be at -1
    // and is clipped; at y 9 it ends on the last row, 11, and the body falls outside.
    save_test_place(1, EL_STKM, 5, 1);
    save_test_place(2, EL_STK2, 5, 9)->ctype = EL_DUST;
    parts[1].ctype = EL_DUST;
    preview_t p;
    render(save_test_build(0, 0, 12, 12), &p);
    ASSERT_NE(p.img, nullptr);
    const uint32_t head = 0xFFE0B2;
    EXPECT_EQ(p.at(5, 1), 0u) << "the figure has no pixel of its own";
    EXPECT_EQ(p.at(3, 0), head);
    EXPECT_EQ(p.at(7, 3), head);
    EXPECT_EQ(p.at(5, 3), head);
    EXPECT_EQ(p.at(5, 4), 0xFFFFFFu) << "STKM's body";
    EXPECT_EQ(p.at(8, 11), 0u) << "legs of the lower figure would leave the picture";
    EXPECT_EQ(p.at(5, 7), head);
    EXPECT_EQ(p.at(5, 11), head);
}

TEST_F(SavePreview, BadSavesGiveNoPicture)
{
    bytes_t good = save_test_build(0, 0, 8, 8);
    bytes_t cut = good;
    // The header stays intact, so the failure comes from the shortened stream.
    cut.resize(good.size() - 5);
    bytes_t wide = good;
    // Byte 6 is the width in cells, and 154 is one more than the grid has. Byte 5, changed below,
    // is the cell size.
    wide[6] = 154;
    bytes_t cell = good;
    cell[5] = 8;
    save_test_doc d;
    // One wall byte, where 2 x 2 cells need four.
    bson_writer_add_binary(&d.doc, "wallMap", 128, "\x83", 1);
    bytes_t short_walls = save_test_wrap(d.finish(), "OGS", 83, 2, 2);
    // The first two cases fail without a message, since the data is not recognisable as a save;
    // the others say why on stderr.
    struct { const char *name; bytes_t data; const char *err; } cases[] = {
        {"short", bytes_t(15, 'O'), ""},
        {"unknown magic", bytes_t(40, 'X'), ""},
        {"stream cut", cut, "Unable to decompress\n"},
        {"too wide", wide, "Save too large\n"},
        {"cell size", cell, "Cell size mismatch\n"},
        {"walls short", short_walls, "Not enough wall data\n"},
    };
    for (auto &c : cases) {
        preview_t p;
        testing::internal::CaptureStderr();
        render(c.data, &p);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.name;
        EXPECT_EQ(p.img, nullptr) << c.name;
    }
}

// A legacy save of one cell: a wall byte, the 16 type bytes, then `rest`.
static bytes_t legacy_cell(int version, uint8_t wall, const bytes_t &types, const bytes_t &rest)
{
    bytes_t body = {wall};
    bytes_t t(16, 0);
    for (size_t k = 0; k < types.size(); k++)
        t[k] = types[k];
    body.insert(body.end(), t.begin(), t.end());
    body.insert(body.end(), rest.begin(), rest.end());
    return save_test_wrap(body, "GSv", version, 4, 1, 1, (uint32_t)body.size());
}

TEST_F(SavePreview, LegacySavesByVersion)
{
    // Version 40: velocity and one-byte life per particle, nothing drawn later.
    preview_t old;
    render(legacy_cell(40, 1, {EL_DUST, EL_WATR}, {127, 127, 127, 127, 1, 1}), &old);
    ASSERT_NE(old.img, nullptr);
    EXPECT_EQ(old.at(0, 0), colour_of(EL_DUST)) << "particles are drawn over the walls";
    EXPECT_EQ(old.at(1, 0), colour_of(EL_WATR));
    EXPECT_EQ(old.at(2, 0), 0x808080u);
    EXPECT_EQ(old.at(3, 3), 0x808080u);

    // Version 50: two-byte life, tmp, then the four decoration planes.
    bytes_t rest = {127, 127, 127, 127, 0, 1, 0, 1, 0, 0, 0, 0,
                    0, 255, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
    preview_t deco;
    // Each decoration plane lists DUST's byte and then WATR's. Reading across alpha, red, green
    // and blue gives 0x103050 with alpha 0 for DUST and 0x204060 with alpha 255 for WATR.
    render(legacy_cell(50, 0, {EL_DUST, EL_WATR}, rest), &deco);
    ASSERT_NE(deco.img, nullptr);
    EXPECT_EQ(deco.at(0, 0), colour_of(EL_DUST) | 0x103050u) << "no alpha: the colour is ORed in";
    EXPECT_EQ(deco.at(1, 0), 0x204060u) << "alpha clears the pixel first";

    // Removes WATR's blue, the last byte of the last plane.
    rest.pop_back();
    preview_t cut;
    render(legacy_cell(50, 0, {EL_DUST, EL_WATR}, rest), &cut);
    EXPECT_EQ(cut.img, nullptr) << "a short decoration plane";

    // A fan cell's two fan bytes come before the types.
    preview_t fan;
    render(legacy_cell(40, 4, {0, 0, 0, 0, 0, EL_DUST}, {0}), &fan);
    EXPECT_EQ(fan.img, nullptr) << "one fan byte short";
    // Reusing the struct is fine here because the first render left img null.
    render(legacy_cell(40, 4, {}, {}), &fan);
    EXPECT_EQ(fan.img, nullptr);
}

TEST_F(SavePreview, LegacyFanCellsStepOverTheirFanPlanes)
{
    // Wall byte 4 is a fan, followed by its two fan bytes. If they were not skipped they would be
    // read as types, and the dust would land two pixels further on, at (3, 1).
    bytes_t body = {4, 200, 60};
    bytes_t t(16, 0);
    // Index 5 is x 1, y 1 in a row of four.
    t[5] = EL_DUST;
    body.insert(body.end(), t.begin(), t.end());
    body.insert(body.end(), {127, 127, 1});
    bytes_t save = save_test_wrap(body, "GSv", 40, 4, 1, 1, (uint32_t)body.size());
    preview_t p;
    render(save, &p);
    ASSERT_NE(p.img, nullptr);
    EXPECT_EQ(p.at(0, 0), wall_colour(WL_FAN));
    EXPECT_EQ(p.at(1, 1), colour_of(EL_DUST));
}

TEST_F(SavePreview, ThumbnailMapsParticlesAndWalls)
{
    int size = 0;
    // A second argument of 1 asks for the packed form, an 8-byte prefix and then a bzip2 stream.
    // With 0 the plain map comes back, one byte per pixel.
    uint8_t *empty = save_build_thumbnail(&size, 1);
    ASSERT_NE(empty, nullptr);
    ASSERT_GT(size, 8);
    EXPECT_EQ(0, memcmp(empty, "ShIt\xb5\x04\x99\x60", 8));
    // The spare byte lets a map that is one byte too long show up as a wrong count.
    bytes_t map(612 * 384 + 1);
    unsigned int produced = (unsigned int)map.size();
    ASSERT_EQ(BZ_OK, BZ2_bzBuffToBuffDecompress((char *)map.data(), &produced, (char *)empty + 8,
                                                (unsigned int)size - 8, 0, 0));
    EXPECT_EQ(produced, 612u * 384u);
    free(empty);

    // Both particles share a pixel, so the result shows which slot is written last.
    save_test_place(7, EL_DUST, 10, 10);
    save_test_place(8, EL_WATR, 10, 10);
    // The bottom right cell covers x 608..611 and y 380..383. Row 379 lies just above it and must
    // stay 0.
    wall_map[95][152] = WL_WALL;
    uint8_t *plain = save_build_thumbnail(&size, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(size, 612 * 384);
    EXPECT_EQ(plain[10 * 612 + 10], EL_WATR) << "the highest slot wins";
    EXPECT_EQ(plain[383 * 612 + 611], 255);
    EXPECT_EQ(plain[380 * 612 + 608], 255);
    EXPECT_EQ(plain[379 * 612 + 611], 0);
    free(plain);
}

// The fuzz corpus, and copies whose decompressed bodies have bytes changed,
// through the painter and the transform: outside data must never crash
// them (the sanitizer build checks every access).
TEST_F(SavePreview, MutatedSavesNeverCrashThePainterOrTheTransform)
{
    std::string dir = std::string(GROVIX_SOURCE_DIR) + "/tests/fuzz/corpus/save_load";
    const char *names[] = {"seed_00", "seed_01", "seed_02", "seed_03", "seed_04", "seed_05", "seed_06"};
    // A fixed seed gives the same mutations on each run, so a crash can be repeated.
    uint32_t seed = 12345;
    int painted = 0;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    for (const char *name : names) {
        int size = 0;
        char *raw = util_read_file((dir + "/" + name).c_str(), &size);
        // Unreadable seeds are skipped. The final check on painted stops the test from passing
        // when none could be read.
        if (!raw)
            continue;
        bytes_t save(raw, raw + size);
        free(raw);
        bytes_t body = save_test_document(save);
        for (int round = 0; round < 40; round++) {
            bytes_t mutated = save;
            if (!body.empty()) {
                bytes_t b = body;
                // Flips one to four bits per round. The byte comes from the middle and upper bits
                // of seed, the bit number from its top four.
                for (int k = 0; k < 1 + round % 4; k++) {
                    seed = seed * 1103515245u + 12345u;
                    b[(seed >> 8) % b.size()] ^= (uint8_t)(1u << (seed >> 28) % 8);
                }
                // The changed body is packed again with a matching size, so it gets through
                // decompression and the damage reaches the parsers. Flips in the packed stream
                // would mostly be stopped by bzip2's checksums.
                mutated = save_test_wrap(b, (const char *)save.data(), save[4], save[5], save[6],
                                         save[7], (uint32_t)b.size());
                // Wrapping takes only the magic, so the flag byte is copied back.
                mutated[3] = save[3];
            }
            preview_t p;
            render(mutated, &p);
            painted += p.img != NULL;
            int length = (int)mutated.size();
            sim_reset();
            // The matrix is a quarter turn. The length goes in by pointer and stands for the size
            // of the mutated data.
            save_transform_args args = {mutated.data(), &length, util_make_mat2(0, 1, -1, 0),
                                        util_make_vec2(0, 0)};
            uint8_t *out = save_transform(args);
            // The transform can return null or the input itself. The input belongs to the vector,
            // so only a new buffer is freed.
            if (out && out != mutated.data())
                free(out);
        }
    }
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_GT(painted, 0);
}
