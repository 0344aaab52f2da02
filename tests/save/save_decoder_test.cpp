// Load entry and ogs_save decoder: round trips, settings, pasting, the
// fix-ups of older saves, and bad saves that must change nothing.
#include "save_test_support.h"

#include <math.h>

#include <functional>

// Loads saves, either built from a prepared simulation or crafted field by field, and compares the
// global state afterwards. save_test_place and the globals set up a scene, save_test_build encodes
// it and save_test_load reads it back; craft, add_bytes and one_pixel write single fields for
// cases the encoder would not produce. The mode decides how much a load may change: opening and
// restoring apply settings, pasting merges into what is there. The tests share particles, maps,
// signs and settings, so the order of loads within a test matters. The last part writes seed files
// for the fuzzer and replays its corpus.
class SaveDecoder : public SaveTest {};

// A save of bw x bh cells whose document the callback fills.
static bytes_t craft(int bw, int bh, const std::function<void(bson_doc *)> &fill, int version = 83,
                     const char *magic = "OGM")
{
    save_test_doc d;
    fill(&d.doc);
    // Width and height are in cells of 4 x 4 pixels, and the defaults give a version 83 save.
    return save_test_wrap(d.finish(), magic, version, bw, bh);
}

static void add_bytes(bson_doc *doc, const char *key, const bytes_t &b)
{
    bson_writer_add_binary(doc, key, 128, b.data(), (int)b.size());
}

// A one-cell save whose pixel 0 holds the given records.
static bytes_t one_pixel(const bytes_t &stream, int count, int mod = 12, int version = 83)
{
    return craft(1, 1, [&](bson_doc *d) {
        // A mod of 0 writes no key at all, which makes a save without a mod version.
        if (mod)
            bson_writer_add_int(d, "Orwen5's_Mod", mod);
        add_bytes(d, "parts", stream);
        // The count must match the number of records in the stream, unless the mismatch is what
        // the test is about.
        add_bytes(d, "partsPos", save_test_positions(1, 1, {{0, count}}));
    }, version);
}

TEST_F(SaveDecoder, RoundTripRestoresEveryField)
{
    particle *dust = save_test_place(100, EL_DUST, 20, 30);
    dust->vx = 1.0f;
    dust->vy = -0.5f;
    dust->temp = 1000.0f;
    // Needs more than one byte, as 70000 below needs more than two; together they reach the wider
    // encodings.
    dust->life = 300;
    particle *clne = save_test_place(7, EL_CLNE, 21, 30);
    clne->ctype = 0x12345678;
    particle *deco = save_test_place(3000, EL_WATR, 22, 31);
    deco->dcolour = 0xFF102030;
    deco->tmp = 70000;
    deco->tmp2 = 9;
    particle *a = save_test_place(500, EL_SOAP, 40, 40);
    particle *b = save_test_place(20, EL_SOAP, 41, 40);
    // The two soaps point at each other by slot number: tmp of a is b's slot 20, tmp2 of b is a's
    // slot 500. Slots change on loading, so the decoder has to rewrite both links.
    a->ctype = 2;
    a->tmp = 20;
    b->ctype = 4;
    b->tmp2 = 500;
    // Slot 3 is used on purpose: after loading, the sign is expected in slot 0.
    signs[3].x = 50;
    signs[3].y = 60;
    signs[3].justification = 1;
    strcpy(signs[3].text, "hello");
    wall_map[10][10] = WL_WALL;
    wall_map[11][10] = WL_FAN;
    wall_map[11][11] = WL_FAN;
    // Fan speeds are stored in steps of 1/64 around 127, so 0.5 is byte 159 and -0.25 is 111. Such
    // values come back exactly.
    fan_vx_map[11][10] = 0.5f;
    fan_vy_map[11][10] = -0.25f;
    fan_vx_map[11][11] = 1.0f;
    bytes_t save = save_test_build(0, 0, 612, 384);
    ASSERT_FALSE(save.empty());

    ASSERT_EQ(load_ok, save_test_load(save, load_open));
    EXPECT_EQ(5, save_test_count());
    particle *p = save_test_at(20, 30);
    ASSERT_TRUE(p);
    EXPECT_EQ(EL_DUST, p->type);
    EXPECT_FLOAT_EQ(1.0f, p->vx);
    EXPECT_FLOAT_EQ(-0.5f, p->vy);
    EXPECT_FLOAT_EQ(1000.0f, p->temp);
    EXPECT_EQ(300, p->life);
    p = save_test_at(21, 30);
    ASSERT_TRUE(p);
    EXPECT_EQ(EL_CLNE, p->type);
    EXPECT_EQ(0x12345678, p->ctype);
    p = save_test_at(22, 31);
    ASSERT_TRUE(p);
    EXPECT_EQ(0xFF102030u, p->dcolour);
    EXPECT_EQ(70000, p->tmp);
    EXPECT_EQ(9, p->tmp2);
    particle *na = save_test_at(40, 40), *nb = save_test_at(41, 40);
    ASSERT_TRUE(na && nb);
    // The new slot numbers are worked out from the pointers, as the links must name the particles'
    // places after loading.
    int ia = (int)(na - parts), ib = (int)(nb - parts);
    // The mask keeps the two link bits, 2 and 4; other bits of ctype are not compared.
    EXPECT_EQ(2, na->ctype & 6);
    EXPECT_EQ(ib, na->tmp);
    EXPECT_EQ(4, nb->ctype & 6);
    EXPECT_EQ(ia, nb->tmp2);
    EXPECT_STREQ("hello", signs[0].text);
    EXPECT_EQ(50, signs[0].x);
    EXPECT_EQ(60, signs[0].y);
    EXPECT_EQ(1, signs[0].justification);
    EXPECT_EQ(WL_WALL, wall_map[10][10]);
    EXPECT_EQ(WL_FAN, wall_map[11][10]);
    EXPECT_FLOAT_EQ(0.5f, fan_vx_map[11][10]);
    EXPECT_FLOAT_EQ(-0.25f, fan_vy_map[11][10]);
    EXPECT_FLOAT_EQ(1.0f, fan_vx_map[11][11]);
    EXPECT_EQ(12, loaded_mod_version);
    // After a load the last index covers the whole store, so that the next update visits every
    // slot.
    EXPECT_EQ(max_parts - 1, last_index);
}

// Fusion leaves temperatures above the 9999 K that heat exchange keeps;
// they are saved and read back whole.
TEST_F(SaveDecoder, RoundTripKeepsFusionHeatAboveTheUsualCeiling)
{
    const struct {
        int t;
        float temp;
    } cases[] = {{EL_OXYG, 15000.0f}, {EL_WARP, 10000.0f}, {EL_CO2, 12249.0f}, {EL_NEUT, 15000.0f}};
    int x = 20;
    for (const auto &c : cases) {
        // Slots 0 to 3 go with columns 20 to 23, so each case can be found again by its position.
        save_test_place(x - 20, c.t, x, 30)->temp = c.temp;
        x++;
    }
    bytes_t save = save_test_build(0, 0, 612, 384);
    ASSERT_FALSE(save.empty());
    ASSERT_EQ(load_ok, save_test_load(save, load_open));
    x = 20;
    for (const auto &c : cases) {
        particle *p = save_test_at(x++, 30);
        ASSERT_TRUE(p) << c.t;
        EXPECT_EQ(c.t, p->type);
        EXPECT_FLOAT_EQ(c.temp, p->temp) << c.t;
    }
}

TEST_F(SaveDecoder, RoundTripOfFramesBallsAndPressure)
{
    particle *anim = save_test_place(0, EL_ANIM, 30, 30);
    // The animation claims frames 0 to 30 but has a block of 25. Frame 24, the last real one, must
    // survive, and frame 30 must read as 0 after loading.
    anim->ctype = 30;
    anim->frames = sim_alloc_frames(25);
    anim->frames[24] = 0x7F00FF00;
    particle *first = save_test_place(1, EL_BALL, 50, 50);
    particle *member = save_test_place(2, EL_BALL, 49, 51);
    // Both particles belong to ball 4; the offsets in aux0 and aux1 place the member at one left
    // and one down.
    first->tmp2 = member->tmp2 = 4;
    member->aux0 = -1;
    member->aux1 = 1;
    // ball_first holds the slot plus one: 2 stands for slot 1, where the first member sits.
    ball_first[4] = 2;
    ball_rotation[4] = 1.0f;
    // Ball 4 is the fifth, counting from 0.
    numballs = 5;
    pressure_map[20][30] = 12.5f;
    int size = 0;
    uint8_t *raw = save_build(&size, 0, 0, 612, 384, wall_map, velocity_x_map, velocity_y_map,
                              pressure_map, fan_vx_map, fan_vy_map, signs, parts, 1);
    ASSERT_TRUE(raw);
    // The encoder's block belongs to the caller, so it is copied and released before any assertion
    // can return.
    bytes_t save(raw, raw + size);
    free(raw);
    ASSERT_EQ(load_ok, save_test_load(save, load_restore));
    particle *a = save_test_at(30, 30);
    ASSERT_TRUE(a && a->frames);
    EXPECT_EQ(30, a->ctype);
    EXPECT_EQ(31, max_frames);
    EXPECT_EQ(0x7F00FF00, a->frames[24]);
    EXPECT_EQ(0, a->frames[30]);
    particle *f = save_test_at(50, 50), *m = save_test_at(49, 51);
    ASSERT_TRUE(f && m);
    EXPECT_EQ(4, f->tmp2);
    EXPECT_EQ((int)(f - parts) + 1, ball_first[4]);
    EXPECT_EQ(2, ball_members[4]);
    // The rotation is compared loosely because it does not come back exactly.
    EXPECT_NEAR(1.0f, ball_rotation[4], 0.05f);
    EXPECT_FLOAT_EQ(-1.0f, m->aux0);
    EXPECT_FLOAT_EQ(1.0f, m->aux1);
    EXPECT_EQ(5, numballs);
    // 12.5 is a multiple of 1/128, the step in which pressure is stored, so the comparison can be
    // strict.
    EXPECT_FLOAT_EQ(12.5f, pressure_map[20][30]);
}

// The state a failed load must leave untouched.
struct snapshot {
    int count, dust_type, wall;
    std::string sign;
    float pressure;
    int paused_flag, air;
};

static snapshot take_snapshot()
{
    snapshot s;
    // These are samples, taken at the very places that the test fills before each load.
    s.count = save_test_count();
    particle *p = save_test_at(100, 100);
    s.dust_type = p ? p->type : 0;
    s.wall = wall_map[5][5];
    s.sign = signs[0].text;
    s.pressure = pressure_map[5][5];
    s.paused_flag = paused;
    s.air = airMode;
    return s;
}

static void expect_same(const snapshot &a, const snapshot &b)
{
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.dust_type, b.dust_type);
    EXPECT_EQ(a.wall, b.wall);
    EXPECT_EQ(a.sign, b.sign);
    EXPECT_EQ(a.pressure, b.pressure);
    EXPECT_EQ(a.paused_flag, b.paused_flag);
    EXPECT_EQ(a.air, b.air);
}

static bytes_t with_size(bytes_t save, uint32_t size)
{
    // Bytes 8 to 11 of the header hold the size of the unpacked document, low byte first. The save
    // is taken by value, so the caller's copy stays good.
    for (int k = 0; k < 4; k++)
        save[8 + k] = (uint8_t)(size >> (8 * k));
    return save;
}

TEST_F(SaveDecoder, BadSavesFailAndLeaveTheSimulationAsItWas)
{
    bytes_t good = craft(2, 2, [](bson_doc *d) { bson_writer_add_int(d, "airMode", 2); });
    // Starting at byte 20 leaves the 12-byte header valid, so the failure comes from unpacking and
    // not from the header checks.
    bytes_t broken = good;
    for (size_t k = 20; k < broken.size(); k++)
        broken[k] ^= 0x5A;
    // Header byte 5 is the cell size and byte 6 the width in cells; 154 is one more than the
    // grid's 153 columns.
    bytes_t big_cell = good;
    big_cell[5] = 5;
    bytes_t wide = good;
    wide[6] = 154;
    bytes_t truncated(good.begin(), good.begin() + good.size() / 2);
    // The frame is valid: 19 bytes ending in 0. The airMode value takes the four bytes 2, 0, 0x10
    // and 'z', and the zero type byte after it stands one byte before the end. The walk therefore
    // fails after a setting has been read.
    bytes_t corrupt_doc = {0x13, 0, 0, 0, 0x10, 'a', 'i', 'r', 'M', 'o', 'd', 'e', 0, 2, 0, 0x10, 'z', 0, 0};
    // The 0x08 in the second byte announces one more value byte, and the stream ends before it.
    bytes_t bad_stream = craft(1, 1, [](bson_doc *d) {
        add_bytes(d, "parts", {EL_DUST, 0x08, 0, 0});
        add_bytes(d, "partsPos", save_test_positions(1, 1, {{0, 1}}));
    });
    // The position table counts two records for the pixel while the stream holds one.
    bytes_t two_records_one_present = craft(1, 1, [](bson_doc *d) {
        add_bytes(d, "parts", {EL_DUST, 0, 0, 0});
        add_bytes(d, "partsPos", save_test_positions(1, 1, {{0, 2}}));
    });
    // The expected text is the whole of stderr, so an unexpected extra message fails the case too.
    // An empty text means the failure is silent.
    struct {
        const char *name;
        bytes_t data;
        int mode, x;
        int result;
        const char *stderr_text;
    } cases[] = {
        {"cell size above 4", big_cell, load_open, 0, load_failed, "Cell size mismatch\n"},
        {"154 cells wide", wide, load_open, 0, load_failed, "Save too large\n"},
        {"pasted past the right edge", craft(2, 1, [](bson_doc *) {}), load_paste, 610, load_failed,
         "Save too large\n"},
        {"header size 0xFFFFFFFF", with_size(good, 0xFFFFFFFFu), load_open, 0, load_failed,
         "Save too large\n"},
        {"header size larger than the document", with_size(good, (uint32_t)save_test_document(good).size() + 1),
         load_open, 0, load_failed, "Unable to decompress\n"},
        {"header size smaller than the document", with_size(good, 10), load_open, 0, load_failed,
         "Unable to decompress\n"},
        {"broken bzip2 data", broken, load_open, 0, load_failed, "Unable to decompress\n"},
        {"truncated bzip2 data", truncated, load_open, 0, load_failed, "Unable to decompress\n"},
        {"document length below its buffer", save_test_wrap(bytes_t{5, 0, 0, 0, 0, 0}, "OGS", 83, 1, 1),
         load_open, 0, load_failed, "Unable to decompress\n"},
        {"malformed element", save_test_wrap(corrupt_doc, "OGM", 83, 1, 1), load_open, 0, load_failed,
         "Save data corrupt\n"},
        {"compatible_with 13", craft(1, 1, [](bson_doc *d) {
             // The two settings come before the incompatible version, so a decoder that applied
             // them while walking would be caught by the snapshot.
             bson_writer_add_int(d, "airMode", 3);
             bson_writer_add_bool(d, "paused", 1);
             bson_writer_add_int(d, "compatible_with", 13);
         }), load_open, 0, load_incompatible, "Save is not compatible\n"},
        {"short wallMap", craft(2, 2, [](bson_doc *d) { add_bytes(d, "wallMap", {WL_WALL, 0, 0}); }),
         load_open, 0, load_failed, "Not enough wall data\n"},
        {"short pressMap", craft(1, 1, [](bson_doc *d) { add_bytes(d, "pressMap", {0}); }), load_open, 0,
         load_failed, "Not enough pressure data\n"},
        {"short partsPos", craft(1, 1, [](bson_doc *d) {
             // A one-cell save needs 16 pixels * 3 bytes = 48 bytes of positions, one more than
             // given here.
             add_bytes(d, "parts", {EL_DUST, 0, 0, 0});
             add_bytes(d, "partsPos", bytes_t(47, 0));
         }), load_open, 0, load_failed, "Not enough particle position data\n"},
        {"record cut short", bad_stream, load_open, 0, load_failed, ""},
        {"fewer records than counted", two_records_one_present, load_open, 0, load_failed, ""},
        {"particle left of the grid", craft(1, 1, [](bson_doc *d) {
             // Pasted at x = -4, pixel 0 lands left of the grid. For a particle that fails the
             // whole load, whereas walls out there are skipped.
             add_bytes(d, "parts", {EL_DUST, 0, 0, 0});
             add_bytes(d, "partsPos", save_test_positions(1, 1, {{0, 1}}));
         }), load_paste, -4, load_failed, "Out of range [0]: -4 0, [0, 0], [0, 0]\n"},
        {"too short", bytes_t(15, 'O'), load_open, 0, load_failed, ""},
        {"unknown magic", bytes_t(40, 'X'), load_open, 0, load_failed, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same scene, so one that changed something by mistake cannot
        // affect the next.
        sim_reset();
        paused = 0;
        airMode = 0;
        save_test_place(9, EL_DUST, 100, 100);
        wall_map[5][5] = WL_WALL;
        pressure_map[5][5] = 3.0f;
        strcpy(signs[0].text, "keep");
        // Taken after the scene is set up and before the load, or the comparison would prove
        // nothing.
        snapshot before = take_snapshot();
        testing::internal::CaptureStderr();
        int result = save_load(c.data.data(), (int)c.data.size(), c.mode, c.x, 0, wall_map,
                               velocity_x_map, velocity_y_map, pressure_map, fan_vx_map, fan_vy_map,
                               signs, parts, particle_map);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.stderr_text, err);
        expect_same(before, take_snapshot());
    }
}

// The three loads build on each other: the pause left by the first is what pasting a running save
// must not lift, and what restoring it then does.
TEST_F(SaveDecoder, PausedIsPastedInButNeverOut)
{
    bytes_t pause = craft(1, 1, [](bson_doc *d) { bson_writer_add_bool(d, "paused", 1); });
    bytes_t run = craft(1, 1, [](bson_doc *d) { bson_writer_add_bool(d, "paused", 0); });
    ASSERT_EQ(load_ok, save_test_load(pause, load_paste));
    EXPECT_EQ(1, paused);
    ASSERT_EQ(load_ok, save_test_load(run, load_paste));
    EXPECT_EQ(1, paused);
    ASSERT_EQ(load_ok, save_test_load(run, load_restore));
    EXPECT_EQ(0, paused);
}

TEST_F(SaveDecoder, SettingsApplyOnlyWhenOpening)
{
    bytes_t save = craft(1, 1, [](bson_doc *d) {
        bson_writer_add_bool(d, "legacyEnable", 1);
        bson_writer_add_bool(d, "waterEEnabled", 1);
        bson_writer_add_int(d, "gravityMode", 2);
        bson_writer_add_int(d, "airMode", 4);
        bson_writer_add_bool(d, "msrotation", 1);
        bson_writer_add_bool(d, "decorations_enable", 0);
        bson_writer_add_bool(d, "hud_enable", 0);
        bson_writer_add_bool(d, "aheat_enable", 1);
        bson_writer_add_int(d, "activeMenu", 5);
        bson_writer_add_int(d, "render_mode", 1);
    });
    // Pasting comes first, while the settings still have their start values, so that a value
    // leaking through would show.
    ASSERT_EQ(load_ok, save_test_load(save, load_paste));
    EXPECT_EQ(0, legacyEnable);
    EXPECT_EQ(0, airMode);
    EXPECT_EQ(0, active_menu);
    EXPECT_EQ(1, hud_enable);
    ASSERT_EQ(load_ok, save_test_load(save, load_open));
    EXPECT_EQ(1, legacyEnable);
    EXPECT_EQ(1, waterEEnabled);
    EXPECT_EQ(2, gravityMode);
    EXPECT_EQ(4, airMode);
    EXPECT_EQ(1, msrotation);
    EXPECT_EQ(0, decorations_shown);
    EXPECT_EQ(0, hud_enable);
    EXPECT_EQ(1, aheat_enable);
    EXPECT_EQ(5, active_menu);
    // The stored number is 1, so the decoder converts it instead of copying it.
    EXPECT_EQ(0xFFF381, render_mode);
}

TEST_F(SaveDecoder, WrongTypesAndValuesAreReportedAndSkipped)
{
    // Each key exists for the decoder, but its value has the wrong type or, for activeMenu, is out
    // of range. None of this fails the load.
    bytes_t save = craft(1, 1, [](bson_doc *d) {
        bson_writer_add_int(d, "paused", 1);
        bson_writer_add_bool(d, "airMode", 1);
        bson_writer_add_int(d, "wallMap", 3);
        bson_writer_add_int(d, "activeMenu", 40);
        bson_writer_add_string(d, "compatible_with", "9");
        bson_writer_add_int(d, "signs", 1);
    });
    testing::internal::CaptureStderr();
    ASSERT_EQ(load_ok, save_test_load(save, load_open));
    // The messages follow the order of the keys in the document. The 16 in the wall message is the
    // BSON type number of an int32.
    EXPECT_EQ("Wrong type for paused\n"
              "Wrong type for airMode\n"
              "Invalid datatype of wall data: 16[0] 0[0] 0[0]\n"
              "Wrong value for activeMenu\n"
              "Wrong type for compatible_with\n"
              "Wrong type for signs\n",
              testing::internal::GetCapturedStderr());
    EXPECT_EQ(0, paused);
    EXPECT_EQ(0, airMode);
}

TEST_F(SaveDecoder, ActiveMenuSixteenNeedsRestoreAndAVisibleSection)
{
    bytes_t save = craft(1, 1, [](bson_doc *d) { bson_writer_add_int(d, "activeMenu", 16); });
    // Menu 16 counts from 0, so it needs 17 visible sections; with 16 it is refused. Opening
    // refuses it even with 17.
    struct { int mode, visible, shown; } cases[] = {
        {load_restore, 17, 16}, {load_restore, 16, 0}, {load_open, 17, 0}, {load_paste, 17, 0},
    };
    for (const auto &c : cases) {
        active_menu = 0;
        visible_sections = c.visible;
        testing::internal::CaptureStderr();
        ASSERT_EQ(load_ok, save_test_load(save, c.mode));
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.shown, active_menu);
        // A warning is due exactly when the value was looked at and refused. Pasting ignores the
        // key, so it stays silent although the menu does not change.
        EXPECT_EQ(c.mode != load_paste && !c.shown, err == "Wrong value for activeMenu\n");
    }
}

TEST_F(SaveDecoder, PastedBallsAboveTheTableDisappear)
{
    // Ball numbers of a pasted save are moved up by the balls already there: 100 becomes 200, and
    // 160 would become 260, beyond the highest number 255.
    numballs = 100;
    // Two first members of balls 100 and 160 of the save, moved up by 100.
    bytes_t stream = {EL_BALL, 0x00, 0x84, 0, 100, 0, 0, 0, 0, 125,
                      EL_BALL, 0x00, 0x84, 0, 160, 0, 0, 0, 0, 125};
    bytes_t save = craft(1, 1, [&](bson_doc *d) {
        bson_writer_add_int(d, "numballs", 200);
        bson_writer_add_int(d, "Orwen5's_Mod", 12);
        add_bytes(d, "parts", stream);
        add_bytes(d, "partsPos", save_test_positions(1, 1, {{0, 1}, {1, 1}}));
    });
    ASSERT_EQ(load_ok, save_test_load(save, load_paste, 8, 8));
    // 100 + 200 would be 300, so the count is clamped to 255.
    EXPECT_EQ(255, numballs);
    EXPECT_EQ(1, save_test_count(EL_BALL));
    particle *kept = save_test_at(8, 8);
    ASSERT_TRUE(kept);
    EXPECT_EQ(200, kept->tmp2);
    EXPECT_EQ(1, ball_members[200]);
    EXPECT_EQ((int)(kept - parts) + 1, ball_first[200]);
    EXPECT_EQ(0, ball_members[4]); // 260 does not wrap around
    // A negative count must not drive the total below zero: 255 - 1000 ends as 0.
    bytes_t minus = craft(1, 1, [](bson_doc *d) { bson_writer_add_int(d, "numballs", -1000); });
    ASSERT_EQ(load_ok, save_test_load(minus, load_paste));
    EXPECT_EQ(0, numballs);
}

TEST_F(SaveDecoder, OlderModSavesMoveTheExtendedIds)
{
    // Four records, one per pixel. The third is a cloner whose ctype, announced by 0x20, holds an
    // id that has to move as well: 162 becomes 166.
    bytes_t stream = {162, 0, 0, 0, 170, 0, 0, 0, EL_CLNE, 0x20, 0, 0, 162, 176, 0, 0, 0};
    bytes_t positions = save_test_positions(1, 1, {{0, 1}, {1, 1}, {2, 1}, {3, 1}});
    // The same bytes are loaded twice: as a save of mod version 5, where the ids move, and without
    // a mod key, where 162 and 170 must stay as they are.
    for (int mod : {5, 0}) {
        SCOPED_TRACE(mod);
        sim_reset();
        bytes_t save = craft(1, 1, [&](bson_doc *d) {
            if (mod)
                bson_writer_add_int(d, "Orwen5's_Mod", mod);
            add_bytes(d, "parts", stream);
            add_bytes(d, "partsPos", positions);
        }, 80);
        ASSERT_EQ(load_ok, save_test_load(save, load_open));
        particle *a = save_test_at(0, 0), *b = save_test_at(1, 0), *c = save_test_at(2, 0);
        ASSERT_TRUE(a && b && c);
        EXPECT_EQ(mod ? EL_ANIM : 162, a->type);
        EXPECT_EQ(mod ? EL_CURE : 170, b->type);
        EXPECT_EQ(mod ? 166 : 162, c->ctype);
        // 176 becomes EXPL, which is disabled and so removed.
        EXPECT_EQ(mod ? 0 : 1, save_test_at(3, 0) != NULL);
        // Powered elements of mod versions 1..9 load switched on.
        EXPECT_EQ(mod ? (int)pflag_powered : 0, (int)(a->flags & pflag_powered));
        EXPECT_EQ(mod, loaded_mod_version);
    }
}

TEST_F(SaveDecoder, FirstRecordReplacesTheOccupantOthersTakeFreeSlots)
{
    particle *old = save_test_place(50, EL_WATR, 8, 8);
    old->frames = sim_alloc_frames(4); // released, not leaked
    // Two records share one pixel. The dust takes over slot 50 from the water there, and the stone
    // goes to the lowest free slot, 0.
    bytes_t save = one_pixel({EL_DUST, 0, 0, 0, EL_STNE, 0, 0, 0}, 2);
    ASSERT_EQ(load_ok, save_test_load(save, load_paste, 8, 8));
    EXPECT_EQ(EL_DUST, parts[50].type);
    EXPECT_TRUE(parts[50].frames == NULL);
    EXPECT_EQ(EL_STNE, parts[0].type);
    EXPECT_FLOAT_EQ(8.0f, parts[0].x);
    EXPECT_EQ(2, save_test_count());
}

TEST_F(SaveDecoder, SecondPastedFigureIsRemoved)
{
    bytes_t save = one_pixel({EL_STKM, 0, 0, 0}, 1);
    ASSERT_EQ(load_ok, save_test_load(save, load_paste, 20, 20));
    EXPECT_EQ(1, stkm_figure.present);
    EXPECT_EQ(EL_DUST, stkm_figure.elem);
    // The figure of the first paste is still present, so this second one is dropped and the one at
    // (20, 20) stays.
    ASSERT_EQ(load_ok, save_test_load(save, load_paste, 40, 20));
    EXPECT_EQ(1, save_test_count(EL_STKM));
    EXPECT_TRUE(save_test_at(20, 20) != NULL);
    EXPECT_TRUE(save_test_at(40, 20) == NULL);
}

TEST_F(SaveDecoder, FightersSpawnPointsAndSoap)
{
    // Two fighters, two spawn points and a soap, each on its own pixel. The save is 8 pixels wide,
    // so that pixel 4 is still in the first row.
    bytes_t stream = {EL_FIGH, 0, 0, 0, EL_FIGH, 0, 0, 0, EL_SPWN, 0, 0, 0, EL_SPWN, 0, 0, 0,
                      EL_SOAP, 0x20, 0, 0, 7};
    bytes_t save = craft(2, 1, [&](bson_doc *d) {
        bson_writer_add_int(d, "Orwen5's_Mod", 12);
        add_bytes(d, "parts", stream);
        add_bytes(d, "partsPos", save_test_positions(2, 1, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}));
    });
    // Fighter figure 0 is taken beforehand, so the loaded fighters must get 1 and 2, bringing the
    // count to 3.
    figh_figures[0].present = 1;
    figh_count = 1;
    ASSERT_EQ(load_ok, save_test_load(save, load_paste));
    EXPECT_EQ(1, save_test_at(0, 0)->tmp);
    EXPECT_EQ(2, save_test_at(1, 0)->tmp);
    EXPECT_EQ(3, figh_count);
    EXPECT_EQ(1, save_test_count(EL_SPWN));
    EXPECT_EQ(1, spwn_present);
    // The stored 7 includes both link bits but no partners, so 2 and 4 are removed and 1 is left.
    EXPECT_EQ(1, save_test_at(4, 0)->ctype);
}

TEST_F(SaveDecoder, DisabledElementsNeedShowHiddenAndClaimNoFigure)
{
    // The disabled particle is removed, and it must not mark the figure as present, or a later one
    // would be refused for no visible reason.
    element_table[EL_STKM].enabled = 0;
    bytes_t save = one_pixel({EL_STKM, 0, 0, 0}, 1);
    ASSERT_EQ(load_ok, save_test_load(save, load_paste));
    EXPECT_EQ(0, save_test_count());
    EXPECT_EQ(0, stkm_figure.present);
    // With hidden elements shown, the same save now keeps its particle.
    show_hidden = 1;
    ASSERT_EQ(load_ok, save_test_load(save, load_paste));
    EXPECT_EQ(1, save_test_count(EL_STKM));
}

TEST_F(SaveDecoder, LastRecordsFramesMayEndTheStream)
{
    // After the 4-byte head comes ctype 1, which means two frames of 4 bytes, high byte first: 9
    // and 0xAABBCCDD. The stream ends with the last of them, which has to be accepted.
    bytes_t stream = {EL_ANIM, 0x20, 0, 0, 1, 0, 0, 0, 9, 0xAA, 0xBB, 0xCC, 0xDD};
    ASSERT_EQ(load_ok, save_test_load(one_pixel(stream, 1), load_open));
    particle *p = save_test_at(0, 0);
    ASSERT_TRUE(p && p->frames);
    EXPECT_EQ(9, p->frames[0]);
    EXPECT_EQ((int32_t)0xAABBCCDD, p->frames[1]);
    // One byte less cuts the last frame, and the load must fail.
    stream.pop_back();
    EXPECT_EQ(load_failed, save_test_load(one_pixel(stream, 1), load_open));
}

TEST_F(SaveDecoder, IndiFramesHaveAtLeastTheCarrierLength)
{
    bytes_t stream = {EL_INDI, 0x20, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 6};
    ASSERT_EQ(load_ok, save_test_load(one_pixel(stream, 1), load_open));
    particle *p = save_test_at(0, 0);
    ASSERT_TRUE(p && p->frames);
    EXPECT_EQ(6, p->frames[1]);
    // The stream brings two frames, but index 256 must be readable, so the block has at least 257
    // entries and the rest is zero.
    EXPECT_EQ(0, p->frames[256]);
}

TEST_F(SaveDecoder, OffsetsMakeAnElementAMovingSolid)
{
    bytes_t stream = {EL_STNE, 0x00, 0x80, 0, 1, 0, 0, 0};
    // The property must be missing beforehand, or the check after the load would prove nothing.
    ASSERT_FALSE(elem_has(EL_STNE, prop_moving_solid));
    ASSERT_EQ(load_ok, save_test_load(one_pixel(stream, 1), load_open));
    // Loading one such particle changes the shared element table, and with it all stone: it gains
    // the property and the ball's falldown value.
    EXPECT_TRUE(elem_has(EL_STNE, prop_moving_solid));
    EXPECT_EQ(element_table[EL_BALL].falldown, element_table[EL_STNE].falldown);
    EXPECT_FLOAT_EQ(1.0f, save_test_at(0, 0)->aux0);
}

TEST_F(SaveDecoder, OlderVersionsTurnIntoEmbers)
{
    // Static, because the global keeps a pointer to it and an ASSERT may leave the test before
    // that is reset.
    static uint8_t colours[600];
    // Bytes 18 to 20 are the colour that the firework's stored 10 selects; they come back joined
    // as 0x112233.
    colours[3 * 6] = 0x11;
    colours[3 * 6 + 1] = 0x22;
    colours[3 * 6 + 2] = 0x33;
    save_firework_colours = colours;
    // The last two bytes of the dust record, 2 and 3, return as the middle and high colour bytes:
    // 3 << 16 | 2 << 8 = 0x030200.
    bytes_t stream = {EL_BOMB, 0x08, 0, 0, 1,
                      EL_DUST, 0x0A, 0x04, 0, 5, 2, 3,
                      EL_FIRW, 0x08, 0, 0, 10};
    bytes_t positions = save_test_positions(1, 1, {{0, 1}, {1, 1}, {2, 1}});
    bytes_t save = craft(1, 1, [&](bson_doc *d) {
        add_bytes(d, "parts", stream);
        add_bytes(d, "partsPos", positions);
    }, 80);
    ASSERT_EQ(load_ok, save_test_load(save, load_open));
    save_firework_colours = NULL;
    particle *bomb = save_test_at(0, 0), *dust = save_test_at(1, 0), *firw = save_test_at(2, 0);
    ASSERT_TRUE(bomb && dust && firw);
    EXPECT_EQ(EL_EMBR, bomb->type);
    EXPECT_EQ(0, bomb->tmp);
    EXPECT_EQ(EL_EMBR, dust->type);
    EXPECT_EQ(1, dust->tmp);
    EXPECT_EQ(3 << 16 | 2 << 8, dust->ctype);
    EXPECT_EQ(EL_EMBR, firw->type);
    EXPECT_EQ(0x112233, firw->ctype);
    // Version 81 keeps them.
    bytes_t newer = craft(1, 1, [&](bson_doc *d) {
        add_bytes(d, "parts", stream);
        add_bytes(d, "partsPos", positions);
    }, 81);
    ASSERT_EQ(load_ok, save_test_load(newer, load_open));
    EXPECT_EQ(EL_BOMB, save_test_at(0, 0)->type);
}

TEST_F(SaveDecoder, WallsPasteWithoutClearingAndDropUnknownCodes)
{
    wall_map[2][2] = WL_WALL;
    bytes_t save = craft(2, 2, [](bson_doc *d) {
        // Four wall bytes, row by row, go to cells (2, 2) to (3, 3), since pasting at pixel 8 is
        // cell 2.
        add_bytes(d, "wallMap", {0, 5, 200, WL_FAN});
        // One pair for one fan: (191 - 127) / 64 = 1 and (63 - 127) / 64 = -1. The old id 5
        // becomes a fan too but takes no pair, which would otherwise shift the bytes of the real
        // one.
        add_bytes(d, "fanMap", {191, 63});
    });
    ASSERT_EQ(load_ok, save_test_load(save, load_paste, 8, 8));
    EXPECT_EQ(WL_WALL, wall_map[2][2]);   // a zero byte leaves the wall
    EXPECT_EQ(WL_FAN, wall_map[2][3]);    // old id 5
    EXPECT_EQ(0, wall_map[3][2]);         // 200 is not a wall code
    EXPECT_EQ(WL_FAN, wall_map[3][3]);
    EXPECT_FLOAT_EQ(1.0f, fan_vx_map[3][3]);
    EXPECT_FLOAT_EQ(-1.0f, fan_vy_map[3][3]);
    EXPECT_FLOAT_EQ(0.0f, fan_vx_map[2][3]); // only stored 127 takes fan bytes
    bytes_t short_fans = craft(1, 2, [](bson_doc *d) {
        add_bytes(d, "wallMap", {WL_FAN, WL_FAN});
        // Three bytes for two fans: the first gets its pair, the second has half of one and keeps
        // speed 0. This is reported but does not fail the load, unlike short wall data.
        add_bytes(d, "fanMap", {200, 200, 1});
    });
    testing::internal::CaptureStderr();
    ASSERT_EQ(load_ok, save_test_load(short_fans, load_open));
    EXPECT_EQ("Not enough fan data\n", testing::internal::GetCapturedStderr());
    EXPECT_FLOAT_EQ((200 - 127) / 64.0f, fan_vx_map[0][0]);
    EXPECT_FLOAT_EQ(0.0f, fan_vx_map[1][0]);
}

TEST_F(SaveDecoder, OpeningClearsTheBorderWalls)
{
    bframe = 1;
    bytes_t save = craft(1, 1, [](bson_doc *) {});
    ASSERT_EQ(load_ok, save_test_load(save, load_open));
    // The two cells checked are the first and the last of the grid's 96 rows and 153 columns.
    EXPECT_EQ(0, wall_map[0][0]);
    EXPECT_EQ(0, wall_map[95][152]);
}

TEST_F(SaveDecoder, SignsFillFreeSlotsAndCheckTheirProperties)
{
    // Fourteen texts leave slots 14 and 15 free, so two of the three pasted signs fit.
    for (int i = 0; i < 14; i++)
        snprintf(signs[i].text, sign_text_size, "old %d", i);
    bytes_t save = craft(1, 1, [](bson_doc *d) {
        bson_writer_open_array(d, "signs");
        const char *texts[] = {"first", "second", "third"};
        for (const char *t : texts) {
            bson_writer_open_object(d, "sign");
            bson_writer_add_int(d, "x", 3);
            // 7 is not a valid justification: it is reported and the sign gets 0, while its other
            // properties are still used.
            bson_writer_add_int(d, "justification", 7);
            bson_writer_add_string(d, "colour", "red");
            bson_writer_add_string(d, "text", t);
            bson_writer_close_object(d);
        }
        // An int among the sign objects must neither fail the load nor add a message.
        bson_writer_add_int(d, "0", 1);
        bson_writer_close_array(d);
    });
    testing::internal::CaptureStderr();
    ASSERT_EQ(load_ok, save_test_load(save, load_paste, 40, 80));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_STREQ("first", signs[14].text);
    EXPECT_STREQ("second", signs[15].text);
    // The paste offset is added to the position: 40 + 3.
    EXPECT_EQ(43, signs[14].x);
    EXPECT_EQ(0, signs[14].justification);
    // Two pairs of messages for three signs: the third finds no free slot, and its properties are
    // not reported on.
    EXPECT_EQ("Wrong value for justification\nUnknown sign property colour\n"
              "Wrong value for justification\nUnknown sign property colour\n",
              err);
}

TEST_F(SaveDecoder, NewerVersionAndModBoxes)
{
    save_user_name = [] { return "orwen5"; };
    // Both conditions hold at once, the newer version and the mod version, so the order of the two
    // boxes is checked as well.
    bytes_t save = craft(1, 1, [](bson_doc *d) { bson_writer_add_int(d, "Orwen5's_Mod", 11); }, 90);
    ASSERT_EQ(load_ok, save_test_load(save, load_open));
    EXPECT_EQ("info:Save is from a newer version:Attempting to load it anyway, this may cause a crash\n"
              "info:Mod:Made in orwen5's mod version 11\n",
              save_test_boxes());
    // Emptied so that the next check sees only what the paste adds.
    save_test_boxes().clear();
    // Version 222 is above 90 and yet opens no box when it is pasted.
    bytes_t own = craft(1, 1, [](bson_doc *) {}, 222);
    ASSERT_EQ(load_ok, save_test_load(own, load_paste));
    EXPECT_EQ("", save_test_boxes());
    // The hook is global, so the name is taken out again for the tests that follow.
    save_user_name = [] { return ""; };
}

TEST_F(SaveDecoder, PasteLeavesCellsOutsideTheGridAlone)
{
    bytes_t save = craft(2, 1, [](bson_doc *d) {
        add_bytes(d, "wallMap", {WL_WALL, WL_WALL});
        // Two bytes per cell, low byte first: 0x9000 / 128 - 256 = 32.
        add_bytes(d, "pressMap", {0, 0x90, 0, 0x90});
    });
    // The left cell falls on column -1 and is skipped; the right one lands on column 0. Nothing
    // may spill into column 1.
    ASSERT_EQ(load_ok, save_test_load(save, load_paste, -4, 0));
    EXPECT_EQ(WL_WALL, wall_map[0][0]);
    EXPECT_FLOAT_EQ(0x9000 / 128.0f - 256, pressure_map[0][0]);
    EXPECT_EQ(0, wall_map[0][1]);
}

TEST_F(SaveDecoder, RecordsWithoutFreeSlotsAreReadPast)
{
    // Every slot but 5 holds a particle off the grid, which marks no pixel.
    for (int i = 0; i < max_parts; i++) {
        parts[i].type = i == 5 ? 0 : EL_DUST;
        parts[i].x = 1000;
    }
    last_index = max_parts - 1; // as the frame update leaves a full store
    bytes_t stream = {EL_WATR, 0, 0, 0, EL_STNE, 0, 0, 0, EL_SAND, 0, 0, 0};
    bytes_t save = craft(1, 1, [&](bson_doc *d) {
        bson_writer_add_int(d, "Orwen5's_Mod", 12);
        add_bytes(d, "parts", stream);
        // Pixel 0 has two records and pixel 1 has one, for a single free slot. The records that
        // find no slot must still be read in full, or the stream position would be wrong and the
        // load fail.
        add_bytes(d, "partsPos", save_test_positions(1, 1, {{0, 2}, {1, 1}}));
    });
    // The particles were written straight into the store, so the map is cleared for the decoder to
    // find no occupants.
    memset(particle_map, 0, sizeof(particle_map));
    ASSERT_EQ(load_ok, save_test_load(save, load_paste));
    EXPECT_EQ(EL_WATR, parts[5].type);
    EXPECT_EQ(0, save_test_count(EL_STNE));
    EXPECT_EQ(0, save_test_count(EL_SAND));
}

// Free slots are taken in ascending order: those below last_index first, then
// the untouched ones above it; the particles already there keep theirs.
TEST_F(SaveDecoder, PasteFillsFreeSlotsBelowLastIndexThenAbove)
{
    for (int k = 0; k < 3; k++)
        ASSERT_EQ(k, sim_create_particle(-1, 100 + k, 100, EL_METL));
    // This opens a gap below the last index; slots 3 and up lie above it.
    sim_kill_particle(1);
    ASSERT_EQ(2, last_index);
    bytes_t stream = {EL_WATR, 0, 0, 0, EL_STNE, 0, 0, 0, EL_SAND, 0, 0, 0};
    bytes_t save = craft(1, 1, [&](bson_doc *d) {
        bson_writer_add_int(d, "Orwen5's_Mod", 12);
        add_bytes(d, "parts", stream);
        add_bytes(d, "partsPos", save_test_positions(1, 1, {{0, 2}, {1, 1}}));
    });
    ASSERT_EQ(load_ok, save_test_load(save, load_paste));
    // The pasted records fill slot 1, then 3 and 4. The metal in 0 and 2 stays where it was, and
    // slot 5 is still empty.
    const int expected[] = {EL_METL, EL_WATR, EL_METL, EL_STNE, EL_SAND, 0};
    for (int k = 0; k < 6; k++)
        EXPECT_EQ(expected[k], parts[k].type) << "slot " << k;
    EXPECT_EQ(max_parts - 1, last_index) << "the next frame walks the whole store";
}

// Seeds of the fuzz target: saves of both formats that load, written where
// the fuzz build looks for them, and the committed corpus replayed.
#include <dirent.h>
#include <sys/stat.h>

#include "tests/fuzz/save_fuzz_input.h"

static bytes_t legacy_seed(int version, int flags, const bytes_t &body)
{
    bytes_t save = save_test_wrap(body, "GSv", version, 4, 1, 1, (uint32_t)body.size());
    // In the old format the byte after the three-letter magic holds flags, which the wrapper does
    // not take as an argument.
    save[3] = (uint8_t)flags;
    return save;
}

static std::vector<bytes_t> corpus_seeds()
{
    std::vector<bytes_t> seeds;
    sim_reset();
    // The first seed is an empty simulation, so the fuzzer also has a small input to start from.
    seeds.push_back(save_test_build(0, 0, 612, 384));
    particle *p = save_test_place(1, EL_CLNE, 20, 20);
    p->ctype = 0x01020304;
    p = save_test_place(2, EL_WATR, 21, 20);
    p->dcolour = 0xFF00FF00;
    p->vx = 2;
    p->life = 1000;
    p = save_test_place(3, EL_SOAP, 22, 20);
    // Slots 3 and 4 link to each other through tmp and tmp2, as in the round trip test.
    p->ctype = 2;
    p->tmp = 4;
    p = save_test_place(4, EL_SOAP, 23, 20);
    p->ctype = 4;
    p->tmp2 = 3;
    p = save_test_place(5, EL_ANIM, 24, 20);
    p->ctype = 3;
    p->frames = sim_alloc_frames(25);
    p = save_test_place(6, EL_INDI, 25, 20);
    p->ctype = 4;
    p = save_test_place(7, EL_BALL, 26, 20);
    p->tmp2 = 1;
    p = save_test_place(8, EL_BALL, 27, 20);
    p->tmp2 = 1;
    p->aux0 = 1;
    // Slot 7 plus one, the first member of ball 1.
    ball_first[1] = 8;
    save_test_place(9, EL_STKM, 28, 20);
    save_test_place(10, EL_FIGH, 29, 20)->tmp = 3;
    p = save_test_place(11, EL_PIPE, 30, 20);
    p->tmp = 0x1234;
    p->flags = 8;
    save_test_place(12, EL_DUST, 20, 21)->temp = 5000;
    wall_map[5][5] = WL_WALL;
    wall_map[6][5] = WL_FAN;
    fan_vx_map[6][5] = 1;
    pressure_map[5][6] = 20;
    strcpy(signs[0].text, "seed");
    signs[0].x = 24;
    signs[0].y = 24;
    seeds.push_back(save_test_build(0, 0, 612, 384, 1));
    // A cut-out of columns 16 to 39 and rows 16 to 27, which contains all the particles placed
    // above but far less empty space.
    seeds.push_back(save_test_build(16, 16, 24, 12));
    // A global that affects the next save; it goes back to 3 right after.
    save_mode = 5;
    sim_reset();
    save_test_place(1, EL_DUST, 10, 10);
    save_test_place(2, EL_LAVA, 11, 10)->ctype = EL_STNE;
    seeds.push_back(save_test_build(8, 8, 8, 8));
    save_mode = 3;
    // One type byte for each of the 16 pixels of a cell.
    bytes_t types(16, 0);
    types[0] = EL_SAND;
    types[1] = EL_LCRY;
    // The wall byte is a fan here, and two more bytes follow it before the pixel types. The seeds
    // below have a zero wall byte and go straight on to the types.
    bytes_t v45 = {WL_FAN};
    v45.insert(v45.end(), {140, 100});
    v45.insert(v45.end(), types.begin(), types.end());
    v45.insert(v45.end(), {127, 130, 120, 127, 0, 0, 0, 12, 0, 1, 0, 0, 1, 44, 1, 40,
                           1, 2, 0, 3, 0, 1, 2, 'o', 'k'});
    seeds.push_back(legacy_seed(45, 0x31, v45));
    bytes_t g5 = {0};
    bytes_t t5(16, 0);
    t5[0] = 137;
    g5.insert(g5.end(), t5.begin(), t5.end());
    g5.insert(g5.end(), {127, 127, 0, 5, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 7, 1, 2, 3, 4, 1, 0, 0, 3, 2});
    seeds.push_back(legacy_seed(242, 0x80, g5));
    bytes_t f30 = {0};
    f30.insert(f30.end(), types.begin(), types.end());
    f30.insert(f30.end(), {127, 127, 127, 127, 1, 2});
    bytes_t fuc = legacy_seed(30, 0, f30);
    // The older magic replaces the one the helper wrote; the version and the rest of the header
    // stay.
    fuc[0] = 'f';
    fuc[1] = 'u';
    fuc[2] = 'C';
    seeds.push_back(fuc);
    // Leaves a clean simulation for the caller, which loads the seeds next.
    sim_reset();
    return seeds;
}

TEST_F(SaveDecoder, SeedsLoadAndAreWrittenForTheFuzzer)
{
    std::vector<bytes_t> seeds = corpus_seeds();
    std::string dir = std::string(GROVIX_BINARY_DIR) + "/fuzz_corpus";
    // mkdir makes one level at a time, hence two calls. The results are ignored because the
    // directories may exist from an earlier run; if they are really missing, opening the file
    // fails below.
    mkdir(dir.c_str(), 0755);
    dir += "/save_load";
    mkdir(dir.c_str(), 0755);
    for (size_t k = 0; k < seeds.size(); k++) {
        SCOPED_TRACE(k);
        ASSERT_FALSE(seeds[k].empty());
        // A seed that the decoder refuses would give the fuzzer little to explore, so each must
        // load.
        EXPECT_EQ(load_ok, save_test_load(seeds[k], load_open));
        char name[64];
        snprintf(name, sizeof(name), "/seed_%02d", (int)k);
        FILE *f = fopen((dir + name).c_str(), "wb");
        ASSERT_TRUE(f);
        fwrite(seeds[k].data(), 1, seeds[k].size(), f);
        fclose(f);
    }
}

// Every committed corpus file (seeds and what the fuzzer found) runs through
// the fuzz target's input function; it aborts on a broken round trip, and
// the sanitizer build catches the rest.
TEST_F(SaveDecoder, ReplaysTheFuzzCorpus)
{
    // Kept so that the hook can be put back at the end, whatever happens to it in between.
    int (*errprint)(const char *, ...) = bson_errprint_func;
    save_fuzz_setup();
    std::string dir = std::string(GROVIX_SOURCE_DIR) + "/tests/fuzz/corpus/save_load";
    DIR *d = opendir(dir.c_str());
    ASSERT_TRUE(d) << dir;
    int files = 0;
    // Corpus files are mostly damaged saves, so their messages are caught and thrown away below
    // instead of filling the test log.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    while (struct dirent *e = readdir(d)) {
        // Skips the entries "." and ".." along with hidden files.
        if (e->d_name[0] == '.')
            continue;
        FILE *f = fopen((dir + "/" + e->d_name).c_str(), "rb");
        if (!f)
            continue;
        bytes_t data;
        // An int, so that EOF stays distinct from the byte 0xFF.
        int c;
        while ((c = fgetc(f)) != EOF)
            data.push_back((uint8_t)c);
        fclose(f);
        save_fuzz_one(data.data(), data.size(), 1);
        files++;
    }
    closedir(d);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    bson_errprint_func = errprint;
    // Without this, an empty corpus directory would pass as a successful replay.
    EXPECT_GT(files, 0);
}
