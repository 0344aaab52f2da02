// Save encoder: the document it writes, the record encodings, the area
// rules, the compatibility check and the growth of the particle stream.
#include "save_test_support.h"

#include <math.h>

// Pins down, byte by byte, what saving a region of the simulation produces. A test sets the global
// simulation state and places particles in numbered slots, then calls save_test_build with x, y,
// width and height in pixels. It reads the result back as raw header bytes, as a BSON document or
// as the bare particle stream. An empty result stands for a refused or failed save. Since the
// state is global, tests that loop over cases reset what an earlier case could leave behind.
class SaveEncoder : public SaveTest {};

TEST_F(SaveEncoder, EmptyAreaHasOnlySettingsAndZeroPositions)
{
    // The area is 12 by 8 pixels. With cells of 4 pixels, which is header byte 5, that gives the 3
    // and 2 expected in bytes 6 and 7.
    bytes_t save = save_test_build(8, 8, 12, 8);
    ASSERT_FALSE(save.empty());
    EXPECT_EQ(0, memcmp(save.data(), "OGM1", 4));
    EXPECT_EQ(83, save[4]);
    EXPECT_EQ(4, save[5]);
    EXPECT_EQ(3, save[6]);
    EXPECT_EQ(2, save[7]);
    bytes_t doc = save_test_document(save);
    ASSERT_FALSE(doc.empty());
    // The document length is stored low byte first. The top byte is cast before the shift because
    // a byte promotes to int, where 0x80 << 24 would not fit.
    uint32_t header_size = save[8] | save[9] << 8 | save[10] << 16 | (uint32_t)save[11] << 24;
    EXPECT_EQ(doc.size(), header_size);
    for (const char *absent : {"parts", "wallMap", "fanMap", "soapLinks", "signs", "pressMap"})
        EXPECT_FALSE(save_test_has(doc, absent)) << absent;
    save_test_element pos;
    ASSERT_TRUE(save_test_find(doc, "partsPos", &pos));
    EXPECT_EQ(bson_bindata, pos.type);
    // 128 is 0x80, the start of BSON's user-defined binary subtypes.
    EXPECT_EQ(128, pos.subtype);
    // 12 by 8 pixels is 96 positions, so 288 zero bytes: partsPos is written in full even when
    // there are no particles, unlike the keys checked above.
    EXPECT_EQ(bytes_t(48 * 3 * 2, 0), pos.binary); // three bytes per pixel
}

TEST_F(SaveEncoder, WritesTheSettingsKeysInOrder)
{
    paused = 1;
    airMode = 3;
    selected_left = 17;
    bytes_t doc = save_test_document(save_test_build(0, 0, 4, 4));
    const char *order[] = {
        "waterEEnabled", "legacyEnable", "gravityEnable", "paused", "gravityMode", "airMode",
        "numballs", "msrotation", "decorations_enable", "hud_enable", "aheat_enable",
        "render_mode", "display_mode", "color_mode", "Orwen5's_Mod", "compatible_with",
        "leftSelectedElement", "rightSelectedElement", "activeMenu", "partsPos",
    };
    bson_doc d;
    ASSERT_EQ(0, bson_doc_wrap(&d, (const char *)doc.data(), (int)doc.size()));
    bson_reader r;
    bson_reader_begin(&r, &d);
    // The reader moves one element per pass, so a missing, extra or swapped key shows up as a
    // mismatch at that position. The end marker expected after the loop rules out further keys.
    for (const char *key : order) {
        ASSERT_NE(bson_eoo, bson_reader_next(&r));
        EXPECT_STREQ(key, bson_reader_key(&r));
    }
    EXPECT_EQ(bson_eoo, bson_reader_next(&r));
    save_test_element e;
    save_test_find(doc, "paused", &e);
    EXPECT_EQ(bson_bool, e.type);
    save_test_find(doc, "airMode", &e);
    EXPECT_EQ(3, e.int_value);
    save_test_find(doc, "Orwen5's_Mod", &e);
    EXPECT_EQ(12, e.int_value);
    save_test_find(doc, "compatible_with", &e);
    EXPECT_EQ(8, e.int_value);
    save_test_find(doc, "leftSelectedElement", &e);
    EXPECT_EQ(17, e.int_value);
}

// Each case: one particle whose fields give exactly these record bytes.
struct record_case {
    const char *name;
    void (*setup)(particle *);
    bytes_t record;
};

// A temperature is stored as one signed offset from 294.15 only while the offset is below 127 in
// size. At exactly -127 the absolute value is written instead: 167.15 truncates to 167, low byte
// first, with descriptor bit 0x01 set.
static void temp_low_edge(particle *p) { p->temp = 294.15f - 127; }
// 421.15 truncates to 421, which is 165 + 1 * 256, hence the bytes 165, 1.
static void temp_high_edge(particle *p) { p->temp = 294.15f + 127; }
static void temp_inside(particle *p) { p->temp = 294.15f + 126.9f; }
static void tmp_65535(particle *p) { p->tmp = 65535; }
// The four-byte form is not plain little-endian. 65536 is 0x00010000, and its bits 16 to 23 are
// expected in the last byte.
static void tmp_65536(particle *p) { p->tmp = 65536; }
static void tmp_negative(particle *p) { p->tmp = -2; }
static void ctype_256(particle *p) { p->ctype = 256; }
// Four different bytes expose the order: the low byte 0x44 comes first, then the upper three from
// the top down. A value such as 256 alone could not tell all the positions apart.
static void ctype_bytes(particle *p) { p->ctype = 0x11223344; }
static void life_300(particle *p) { p->life = 300; }
static void vx_small(particle *p) { p->vx = 0.001f; }
// Covers both ends of the range at once: -8 gives 0 and 9 is held at 255. Bit 0x80 of the first
// descriptor byte marks vx, and bit 0x01 of the second marks vy.
static void vx_limits(particle *p) { p->vx = -8; p->vy = 9; }
static void vx_eight(particle *p) { p->vx = 8; }
// The top byte of dcolour is alpha. With alpha 0 the red value is dropped and no descriptor bit is
// set.
static void deco_no_alpha(particle *p) { p->dcolour = 0x00FF0000; }
static void deco_argb(particle *p) { p->dcolour = 0x80112233; }
static void tmp2_wide(particle *p) { p->tmp2 = 256; }
static void flags_low_byte(particle *p) { p->flags = 0x108; }

TEST_F(SaveEncoder, RecordFieldsTakeTheirStoredForms)
{
    // A particle with nothing special gives 1, 0, 0, 0: its type, two descriptor bytes and a
    // one-byte temperature offset. Optional fields set descriptor bits and add their bytes after
    // that, so each case differs from this base only by the field it sets.
    const record_case cases[] = {
        {"temperature 294.15 - 127 takes two bytes", temp_low_edge, {1, 0x01, 0x00, 167, 0}},
        {"temperature 294.15 + 127 takes two bytes", temp_high_edge, {1, 0x01, 0x00, 165, 1}},
        {"temperature 294.15 + 126.9 takes one byte", temp_inside, {1, 0, 0, 126}},
        {"tmp 65535 in two bytes", tmp_65535, {1, 0x18, 0, 0, 0xFF, 0xFF}},
        {"tmp 65536 in four bytes", tmp_65536, {1, 0x18, 0x10, 0, 0x00, 0x00, 0x00, 0x01}},
        {"negative tmp by its low byte", tmp_negative, {1, 0x08, 0, 0, 0xFE}},
        {"ctype 256 in four bytes", ctype_256, {1, 0x20, 0x02, 0, 0x00, 0x00, 0x00, 0x01}},
        {"ctype byte order", ctype_bytes, {1, 0x20, 0x02, 0, 0x44, 0x11, 0x22, 0x33}},
        {"life 300 in two bytes", life_300, {1, 0x06, 0, 0, 0x2C, 0x01}},
        {"vx 0.001 is not stored", vx_small, {1, 0, 0, 0}},
        {"vx -8 and vy 9 clamp", vx_limits, {1, 0x80, 0x01, 0, 0, 255}},
        {"vx 8 truncates to 255", vx_eight, {1, 0x80, 0, 0, 255}},
        {"decoration without alpha is not stored", deco_no_alpha, {1, 0, 0, 0}},
        {"decoration big-endian", deco_argb, {1, 0x40, 0, 0, 0x80, 0x11, 0x22, 0x33}},
        {"tmp2 256 in two bytes", tmp2_wide, {1, 0x00, 0x0C, 0, 0x00, 0x01}},
        {"flags by their low byte", flags_low_byte, {1, 0x00, 0x40, 0, 0x08}},
    };
    for (const record_case &c : cases) {
        SCOPED_TRACE(c.name);
        // The reset must come before the particle is placed; otherwise fields set by the previous
        // case could leak into this record.
        sim_reset();
        particle *p = save_test_place(0, EL_DUST, 10, 10);
        c.setup(p);
        EXPECT_EQ(c.record, save_test_stream(save_test_build(8, 8, 4, 4)));
    }
}

TEST_F(SaveEncoder, CompatibleVariantLeavesOutTheExtraFields)
{
    save_mode = 5;
    particle *p = save_test_place(0, EL_DUST, 10, 10);
    // In the full form a non-zero flags value sets descriptor bit 0x40 and adds a byte, as the
    // flags case above shows. Mode 5 has to leave out both.
    p->flags = 3;
    bytes_t save = save_test_build(8, 8, 4, 4);
    EXPECT_EQ(0, memcmp(save.data(), "OGS1", 4));
    EXPECT_EQ(83, save[4]);
    EXPECT_EQ((bytes_t{1, 0, 0, 0}), save_test_stream(save));
    save_mode = 4;
    save = save_test_build(8, 8, 4, 4);
    EXPECT_EQ(80, save[4]);
    // Building in mode 4 also leaves the global save_version at 80, so the version is visible
    // outside the saved bytes.
    EXPECT_EQ(80, save_version);
    for (int mode = 0; mode <= 2; mode++) {
        save_mode = mode;
        EXPECT_TRUE(save_test_build(8, 8, 4, 4).empty());
    }
}

TEST_F(SaveEncoder, ParticlesBelongToTheRequestedRectangleNotTheCells)
{
    // Pixel 4 lies in the saved cell, which spans x 4 to 7, but left of the requested x of 5. It
    // must therefore add neither a count nor a record.
    save_test_place(0, EL_DUST, 4, 10);
    save_test_place(1, EL_WATR, 5, 10);
    bytes_t save = save_test_build(5, 8, 3, 4);
    EXPECT_EQ(1, save[6]); // x0 = 4, one cell wide
    save_test_element pos;
    ASSERT_TRUE(save_test_find(save_test_document(save), "partsPos", &pos));
    ASSERT_EQ(48u, pos.binary.size());
    int row = 10 - 8, col = 5 - 4;
    // Positions run row by row over the rounded area. Row 2, column 1 of a 4-pixel-wide area is
    // entry 9, and its last byte, index 29, holds the low part of the count.
    EXPECT_EQ(1, pos.binary[3 * (row * 4 + col) + 2]);
    EXPECT_EQ(0, pos.binary[3 * (row * 4 + 0) + 2]);
    EXPECT_EQ(EL_WATR, save_test_stream(save)[0]);
}

TEST_F(SaveEncoder, TwoParticlesOnOnePixelLowerSlotFirst)
{
    // The higher slot is filled first on purpose, so the expected order can only come from slot
    // numbers and not from the order of placement.
    save_test_place(7, EL_WATR, 9, 9);
    save_test_place(3, EL_DUST, 9, 9);
    bytes_t save = save_test_build(8, 8, 4, 4);
    save_test_element pos;
    ASSERT_TRUE(save_test_find(save_test_document(save), "partsPos", &pos));
    // The pixel has one entry with a count of 2. Its two records sit next to each other in the
    // stream, 4 bytes each.
    EXPECT_EQ(2, pos.binary[3 * (1 * 4 + 1) + 2]);
    bytes_t stream = save_test_stream(save);
    ASSERT_EQ(8u, stream.size());
    EXPECT_EQ(EL_DUST, stream[0]);
    EXPECT_EQ(EL_WATR, stream[4]);
}

TEST_F(SaveEncoder, SignBoundsAreInclusive)
{
    // Particle columns end at 611, yet a sign at x 612, equal to x plus width, still belongs to
    // the area.
    signs[0].x = 612;
    signs[0].y = 100;
    signs[0].justification = 2;
    strcpy(signs[0].text, "edge");
    signs[1].x = 10;
    signs[1].y = 10;
    strcpy(signs[1].text, ""); // an empty slot is not a sign
    save_test_place(0, EL_DUST, 612 - 1, 100);
    bytes_t doc = save_test_document(save_test_build(0, 0, 612, 384));
    bson_doc d;
    ASSERT_EQ(0, bson_doc_wrap(&d, (const char *)doc.data(), (int)doc.size()));
    bson_reader r;
    bson_reader_begin(&r, &d);
    int found = 0;
    while (bson_reader_next(&r)) {
        if (strcmp(bson_reader_key(&r), "signs") != 0)
            continue;
        // Signs are nested two levels deep: one reader walks the list and another walks the fields
        // of a sign object. Each level has to be entered before its keys can be read.
        bson_reader list, s;
        ASSERT_EQ(0, bson_reader_enter(&r, &list));
        ASSERT_EQ(bson_object, bson_reader_next(&list));
        EXPECT_STREQ("sign", bson_reader_key(&list));
        ASSERT_EQ(0, bson_reader_enter(&list, &s));
        const char *keys[] = {"text", "justification", "x", "y"};
        for (const char *k : keys) {
            ASSERT_NE(bson_eoo, bson_reader_next(&s));
            EXPECT_STREQ(k, bson_reader_key(&s));
            if (strcmp(k, "text") == 0) {
                EXPECT_STREQ("edge", bson_reader_string(&s));
            }
            if (strcmp(k, "x") == 0) {
                EXPECT_EQ(612, bson_reader_int(&s));
            }
        }
        EXPECT_EQ(bson_eoo, bson_reader_next(&list));
        // Without this flag a document lacking signs would pass, since none of the checks inside
        // the loop would run.
        found = 1;
    }
    EXPECT_TRUE(found);
}

TEST_F(SaveEncoder, SignTextThatIsNotUtf8FailsTheSave)
{
    signs[0].x = 10;
    signs[0].y = 10;
    // The byte 0xFF cannot occur in valid UTF-8. The space after it also ends the hex escape,
    // which would otherwise take in any hex digits that followed.
    strcpy(signs[0].text, "bad \xFF text");
    testing::internal::CaptureStdout();
    bytes_t save = save_test_build(0, 0, 40, 40);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(save.empty());
    EXPECT_NE(std::string::npos, out.find("Save Error\n"));
}

TEST_F(SaveEncoder, MapsOfWallsFansAndPressure)
{
    // Maps are indexed by cell, row first. The area built below, at (12, 8) and 8 pixels square,
    // covers columns 3 and 4 of rows 2 and 3.
    wall_map[2][3] = WL_WALL;
    wall_map[3][3] = WL_FAN;
    fan_vx_map[3][3] = 1.0f;
    fan_vy_map[3][3] = -8.0f;
    pressure_map[2][3] = -300.0f;
    pressure_map[2][4] = 1.5f;
    bytes_t doc = save_test_document(save_test_build(12, 8, 8, 8, 1));
    save_test_element walls, fans, press;
    ASSERT_TRUE(save_test_find(doc, "wallMap", &walls));
    // Walls go row by row, unlike the pressure map: (3, 2), (4, 2), (3, 3), (4, 3).
    EXPECT_EQ((bytes_t{WL_WALL, 0, WL_FAN, 0}), walls.binary);
    ASSERT_TRUE(save_test_find(doc, "fanMap", &fans));
    // Only the fan cell adds bytes, one for vx and one for vy. The vy of -8 is held at the lowest
    // value, 0.
    EXPECT_EQ((bytes_t{191, 0}), fans.binary);
    ASSERT_TRUE(save_test_find(doc, "pressMap", &press));
    ASSERT_EQ(8u, press.binary.size());
    // Column-major: (3, 2), (3, 3), (4, 2), (4, 3).
    EXPECT_EQ(128, press.binary[0] | press.binary[1] << 8);
    // Pressure is stored as (p + 256) * 128 in two bytes, low byte first. Zero gives 32768 and 1.5
    // gives 32960, while -300 is held at -255 and gives 128.
    EXPECT_EQ(256 * 128, press.binary[2] | press.binary[3] << 8);
    EXPECT_EQ((int)(257.5f * 128), press.binary[4] | press.binary[5] << 8);
    EXPECT_FALSE(save_test_has(save_test_document(save_test_build(12, 8, 8, 8, 0)), "pressMap"));
}

TEST_F(SaveEncoder, SoapLinksNameStreamPositions)
{
    particle *a = save_test_place(10, EL_SOAP, 9, 9);
    particle *b = save_test_place(4, EL_SOAP, 10, 9);
    save_test_place(2, EL_DUST, 8, 9);
    // Bit 2 marks a forward link, with the partner's slot in tmp. Slot 4 has to turn into stream
    // position 3, because a loader knows particles by their order in the stream and not by their
    // old slots.
    a->ctype = 2 | 4;
    a->tmp = 4;
    b->ctype = 4;
    b->tmp2 = 10;
    save_test_element soap;
    ASSERT_TRUE(save_test_find(save_test_document(save_test_build(8, 8, 4, 4)), "soapLinks", &soap));
    // Stream: DUST (1), a (2), b (3); a links to b, b has no forward link.
    EXPECT_EQ((bytes_t{0, 0, 3, 0, 0, 0}), soap.binary);
}

TEST_F(SaveEncoder, FramesFollowAnimAndIndiRecords)
{
    particle *a = save_test_place(0, EL_ANIM, 9, 9);
    // A ctype of 2 means three frame words follow the record, ctype + 1 in all, each written high
    // byte first.
    a->ctype = 2;
    a->frames = sim_alloc_frames(25);
    a->frames[0] = 0x01020304;
    a->frames[2] = -1;
    particle *n = save_test_place(1, EL_INDI, 10, 9);
    // No frame list is set for this particle, yet its record must still carry two words, written
    // as zeros.
    n->ctype = 1;
    bytes_t stream = save_test_stream(save_test_build(8, 8, 4, 4));
    bytes_t want = {EL_ANIM, 0x20, 0, 0, 2, 1, 2, 3, 4, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
                    EL_INDI, 0x20, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(want, stream);
}

// Many ANIM and INDI particles with long frame lists need far more than a
// fixed per-slot allowance; the stream must grow, not overrun.
TEST_F(SaveEncoder, StreamGrowsForLongFrameLists)
{
    const int count = 3000;
    for (int i = 0; i < count; i++) {
        particle *p = save_test_place(i, i % 2 ? EL_INDI : EL_ANIM, 8 + i % 600, 8 + i / 600);
        // 256 forces the four-byte ctype and 257 words per record, even for ANIM, whose list is
        // allocated with only 25. Record length thus follows ctype and not the size of the list.
        p->ctype = 256;
        p->frames = sim_alloc_frames(i % 2 ? 257 : 25);
        p->frames[0] = i;
    }
    bytes_t stream = save_test_stream(save_test_build(0, 0, 612, 384));
    // Each record: type, descriptor, temperature, four ctype bytes, 257 words.
    EXPECT_EQ((size_t)count * (1 + 2 + 1 + 4 + 257 * 4), stream.size());
}

TEST_F(SaveEncoder, CarriedScriptIsOfferedAgain)
{
    particle *p = save_test_place(5, EL_INDI, 4, 4);
    p->frames = sim_alloc_frames(257);
    p->frames[1] = 1;
    save_test_build(0, 0, 8, 8);
    // Saving changes the live particle: word 1 of its list goes from 1 back to 0.
    EXPECT_EQ(0, p->frames[1]);
}

TEST_F(SaveEncoder, MovingSolidsCarryOffsetsAndTheFirstMembersRotation)
{
    particle *first = save_test_place(0, EL_BALL, 9, 9);
    particle *other = save_test_place(1, EL_BALL, 10, 9);
    first->tmp2 = 3;
    other->tmp2 = 3;
    other->aux0 = -1;
    // The table holds slot + 1, so 1 names slot 0. That particle alone gets the rotation byte.
    ball_first[3] = 1;
    ball_rotation[3] = 0.5f;
    bytes_t stream = save_test_stream(save_test_build(8, 8, 4, 4));
    // A full turn is added before scaling, which keeps small negative angles out of the negative
    // range. Here 6.783 * 20 truncates to 135.
    int rotation = (int)((0.5f + 6.283185307179586) * 20);
    // After the tmp2 byte 3 come two offsets of two bytes each. The -1 in aux0 shows up as 0xFF,
    // 0xFF.
    bytes_t want = {EL_BALL, 0x00, 0x84, 0, 3, 0, 0, 0, 0, (uint8_t)rotation,
                    EL_BALL, 0x00, 0x84, 0, 3, 0xFF, 0xFF, 0, 0};
    EXPECT_EQ(want, stream);
}

// The check looks beyond a particle's own type: CLNE is judged by its ctype and PIPE by the low
// byte of tmp. 0x1A5 therefore carries element 165, which is refused, and 0x1A4 carries 164, which
// passes.
TEST_F(SaveEncoder, CompatibilityCheckNamesWhatCannotBeSaved)
{
    struct {
        const char *name;
        int type, ctype, tmp, mode;
        const char *box;
    } cases[] = {
        {"BALL in compatible mode", EL_BALL, 0, 0, 4, "error:Found BALL at X:10 Y:9, cannot save\n"},
        {"BALL in full mode", EL_BALL, 0, 0, 3, ""},
        {"CLNE of element 170", EL_CLNE, 170, 0, 5, "error:Found PPTO at X:10 Y:9, cannot save\n"},
        {"CLNE of a ctype beyond the table", EL_CLNE, 200, 0, 4,
         "error:Found invalid elnumber 200 at X:10 Y:9, cannot save\n"},
        {"CLNE of DUST", EL_CLNE, EL_DUST, 0, 4, ""},
        {"PIPE carrying 165", EL_PIPE, 0, 0x1A5, 4, "error:Found BALL at X:10 Y:9, cannot save\n"},
        {"PIPE carrying 164", EL_PIPE, 0, 0x1A4, 4, ""},
        {"disabled element", EL_EXPL, 0, 0, 4, "error:Found EXPL at X:10 Y:9, cannot save\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sim_reset();
        save_test_boxes().clear();
        save_mode = c.mode;
        particle *p = save_test_place(0, c.type, 10, 9);
        p->ctype = c.ctype;
        p->tmp = c.tmp;
        bytes_t save = save_test_build(8, 8, 8, 8);
        EXPECT_EQ(c.box, save_test_boxes());
        // A message and a save exclude each other: the save must be empty exactly when a box is
        // expected.
        EXPECT_EQ(c.box[0] == 0, !save.empty());
    }
}

TEST_F(SaveEncoder, CompatibilityCheckCoversTheRoundedCellArea)
{
    save_test_place(0, EL_BALL, 4, 9);
    // The BALL at x 4 is outside the requested 5 to 7 but inside the rounded cell, so it is
    // reported here even though the encoder would not store it. The next two calls find nothing:
    // one has the first argument at 0, the other starts a cell further right.
    EXPECT_EQ(1, save_check_compatible(1, 5, 8, 3, 4, 0));
    EXPECT_EQ(0, save_check_compatible(0, 5, 8, 3, 4, 0));
    EXPECT_EQ(0, save_check_compatible(1, 8, 8, 3, 4, 0));
    EXPECT_EQ("", save_test_boxes());
}

TEST_F(SaveEncoder, RefusesAreasOffTheGrid)
{
    testing::internal::CaptureStdout();
    EXPECT_TRUE(save_test_build(-4, 0, 8, 8).empty());
    EXPECT_TRUE(save_test_build(0, 0, 0, 8).empty());
    EXPECT_TRUE(save_test_build(612, 0, 4, 4).empty());
    testing::internal::GetCapturedStdout();
    // An area that starts on the grid but runs past it is cut and not refused. From 600 to 612
    // leaves 12 pixels, or 3 cells, and from 380 to 384 leaves 1.
    bytes_t save = save_test_build(600, 380, 100, 100);
    ASSERT_FALSE(save.empty());
    EXPECT_EQ(3, save[6]);
    EXPECT_EQ(1, save[7]);
}
