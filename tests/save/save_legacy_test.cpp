// Legacy save reader: crafted saves of several versions read as the format
// history says, saves moved to fit, and bad saves that change nothing.
#include "save_test_support.h"

#include "save/save_legacy.h"
#include "sim/life.h"

// Builds old saves byte by byte, loads them and checks the resulting particles, walls, signs and
// options. A body starts with the wall bytes, then one type byte per pixel, then planes with
// values for the occupied pixels, and signs last. The version decides which planes exist and how
// wide they are, so a reader that miscounts one plane misreads what follows. Loads either open a
// save, replacing the simulation, or paste it at a pixel position, and several tests depend on
// that difference.
class SaveLegacy : public SaveTest {};

static bytes_t legacy(const char *magic, int flags, int version, int bw, int bh, const bytes_t &body,
                      int cell = 4)
{
    bytes_t save = save_test_wrap(body, magic, version, cell, bw, bh, (uint32_t)body.size());
    // Byte 3 sits in the header, outside the packed body, so it can be set after wrapping.
    save[3] = (uint8_t)flags;
    return save;
}

// Planes of a 1 x 1 cell save: walls, no fans, 16 type bytes, then `rest`.
static bytes_t one_cell(const bytes_t &types, const bytes_t &rest, uint8_t wall = 0)
{
    bytes_t body = {wall};
    // A cell is 4 x 4 pixels, so the types are padded with empty pixels to 16 bytes.
    bytes_t t(16, 0);
    for (size_t k = 0; k < types.size(); k++)
        t[k] = types[k];
    body.insert(body.end(), t.begin(), t.end());
    body.insert(body.end(), rest.begin(), rest.end());
    return body;
}

static int load(const bytes_t &save, int mode, int x = 0, int y = 0)
{
    return save_test_load(save, mode, x, y);
}

TEST_F(SaveLegacy, OldestFormWithoutTemperaturesOrDecorations)
{
    // fuC version 30: velocity, one-byte life times 4, nothing else.
    bytes_t save = legacy("fuC", 0, 30, 1, 1, one_cell({EL_SAND}, {127 + 16, 127, 3}));
    ASSERT_EQ(load_ok, load(save, load_open));
    particle *p = save_test_at(0, 0);
    ASSERT_TRUE(p);
    EXPECT_EQ(EL_SAND, p->type);
    EXPECT_EQ(1, legacyEnable);
    // This version has no temperature plane, so the particle gets its element's default heat.
    EXPECT_FLOAT_EQ(element_table[EL_SAND].heat, p->temp);
    EXPECT_EQ(0u, p->dcolour);
    // The stored 143 decodes as (143 - 127) / 16 = 1.0.
    EXPECT_FLOAT_EQ(1.0f, p->vx);
    EXPECT_EQ(12, p->life);
}

TEST_F(SaveLegacy, Version40WallsSkipTheSignCode)
{
    // Walls are placed first so that a skipped code shows: version 40 leaves the WL_WALL under the
    // sign code, while version 71 writes WL_SIGN over it.
    wall_map[0][0] = WL_WALL;
    wall_map[0][1] = WL_WALL;
    bytes_t walls40 = {WL_SIGN, 3};
    bytes_t body = walls40;
    // Two wall bytes and 32 empty type bytes. With no particles, no planes need to follow.
    body.resize(2 + 32, 0);
    ASSERT_EQ(load_ok, load(legacy("GSv", 1, 40, 2, 1, body), load_paste));
    EXPECT_EQ(WL_WALL, wall_map[0][0]);
    EXPECT_EQ(WL_LIQUIDWALL, wall_map[0][1]); // old id 3
    EXPECT_EQ(1, legacyEnable);               // byte 3 is only the legacy-heat flag
    ASSERT_EQ(load_ok, load(legacy("GSv", 0, 71, 2, 1, body), load_paste));
    EXPECT_EQ(WL_SIGN, wall_map[0][0]);
}

TEST_F(SaveLegacy, Version45ConvertsLiquidCrystalAndLeavesModesWhenPasting)
{
    // Non-zero modes make it visible that pasting leaves them alone, although the heat flag is
    // still taken from the save.
    gravityMode = 2;
    airMode = 1;
    // Velocity, life 12 (two bytes), tmp 0, temperature 300.
    bytes_t save = legacy("GSv", 0x31, 45, 1, 1, one_cell({EL_LCRY}, {127, 127, 0, 12, 0, 0, 1, 44}));
    ASSERT_EQ(load_ok, load(save, load_paste));
    EXPECT_EQ(1, legacyEnable);
    EXPECT_EQ(2, gravityMode);
    EXPECT_EQ(1, airMode);
    particle *p = save_test_at(0, 0);
    ASSERT_TRUE(p);
    // The saved life of 12 becomes 10 in both life and tmp2, and tmp becomes 3 although 0 was
    // saved.
    EXPECT_EQ(10, p->life);
    EXPECT_EQ(10, p->tmp2);
    EXPECT_EQ(3, p->tmp);
    EXPECT_FLOAT_EQ(300.0f, p->temp);
    // Opening a save older than 46 clears both modes.
    ASSERT_EQ(load_ok, load(save, load_open));
    EXPECT_EQ(0, gravityMode);
    EXPECT_EQ(0, airMode);
}

TEST_F(SaveLegacy, Version50TurnsOldLifeIdsIntoLifeAndReadsDecorations)
{
    // Id 80 was the third Life rule. Planes: velocity, life, tmp,
    // decoration alpha, red, green, blue, temperature.
    bytes_t save = legacy("GSv", 0x31, 50, 1, 1,
                          one_cell({80}, {127, 127, 0, 0, 0, 0, 0xFF, 0x10, 0x20, 0x30, 1, 0}));
    ASSERT_EQ(load_ok, load(save, load_open));
    // The same 0x31 gave zeros for version 45. From version 50 an opened save supplies the modes,
    // here gravity 0 and air 3.
    EXPECT_EQ(0, gravityMode);
    EXPECT_EQ(3, airMode);
    particle *p = save_test_at(0, 0);
    ASSERT_TRUE(p);
    EXPECT_EQ(EL_LIFE, p->type);
    // Old Life ids count from 78, so 80 gives rule 2.
    EXPECT_EQ(2, p->ctype);
    // The expected tmp follows the rule table, so this check holds if the rule's last column is
    // edited. Row 3 belongs to ctype 2.
    EXPECT_EQ(life_rule_table[3][9] == 2 ? 1 : 0, p->tmp);
    EXPECT_EQ(0xFF102030u, p->dcolour);
    EXPECT_FLOAT_EQ(256.0f, p->temp);
}

TEST_F(SaveLegacy, Version52MovesBeaconTmpAndReadsItsCtype)
{
    bytes_t save = legacy("GSv", 0, 52, 1, 1,
                          one_cell({EL_PBCN}, {127, 127, 0, 0, 0, 7, 0, 0, 0, 0, 1, 0, EL_WATR}));
    ASSERT_EQ(load_ok, load(save, load_open));
    particle *p = save_test_at(0, 0);
    ASSERT_TRUE(p);
    // The saved tmp of 7 moves to tmp2 and leaves tmp at 0. The ctype is the byte after the
    // temperature.
    EXPECT_EQ(7, p->tmp2);
    EXPECT_EQ(0, p->tmp);
    EXPECT_EQ(EL_WATR, p->ctype);
}

TEST_F(SaveLegacy, OldClonersOfLifeIdsCloneLife)
{
    bytes_t save = legacy("GSv", 0, 51, 1, 1,
                          one_cell({EL_CLNE}, {127, 127, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 85}));
    ASSERT_EQ(load_ok, load(save, load_open));
    particle *p = save_test_at(0, 0);
    ASSERT_TRUE(p);
    // A cloner's ctype of 85 is an old Life id too. It becomes LIFE, with the rule number 85 - 78
    // = 7 in tmp.
    EXPECT_EQ(EL_LIFE, p->ctype);
    EXPECT_EQ(85 - 78, p->tmp);
}

TEST_F(SaveLegacy, GenerationFiveMovesIdsAndCarriesFrames)
{
    // Version byte 242: v 66, generation 5; id 137 is ANIM there. Planes:
    // velocity, life, tmp, tmp2 (ANIM), decorations, frames, temperature.
    bytes_t rest = {127, 127, 0, 5, 0, 0, 1, 0, 0, 0, 0,
                    1, 0, 0, 0, 7, 0x11, 0x22, 0x33, 0x44,
                    1, 0};
    bytes_t save = legacy("GSv", 0, 242, 1, 1, one_cell({137}, rest));
    ASSERT_EQ(load_ok, load(save, load_open));
    particle *p = save_test_at(0, 0);
    ASSERT_TRUE(p);
    EXPECT_EQ(EL_ANIM, p->type);
    // The frames block starts with the last frame's index, so 1 announces two frames of four bytes
    // each, high byte first.
    EXPECT_EQ(1, p->ctype);
    EXPECT_EQ(1, p->tmp2);
    ASSERT_TRUE(p->frames);
    EXPECT_EQ(7, p->frames[0]);
    EXPECT_EQ(0x11223344, p->frames[1]);
    // The array has its full 25 entries although the save held two.
    EXPECT_EQ(25, sim_frames_length(p->frames));
    EXPECT_TRUE(p->flags & pflag_powered);
    // The first 16 bytes end after frame 0, so the announced second frame is missing.
    rest.erase(rest.begin() + 16, rest.end()); // frames block cut short
    EXPECT_EQ(load_failed, load(legacy("GSv", 0, 242, 1, 1, one_cell({137}, rest)), load_open));
}

TEST_F(SaveLegacy, WideSaveIsMovedToFit)
{
    bytes_t body(2 + 32, 0);
    body[2] = EL_DUST;
    body.insert(body.end(), {127, 127, 0, 0, 0, 0, 1, 0});
    // Pixel 608 is cell 152, and a save two cells wide would end at 154 of 153. It is moved left
    // to cell 151, which is pixel 604.
    ASSERT_EQ(load_ok, load(legacy("GSv", 0, 45, 2, 1, body), load_paste, 608, 0));
    EXPECT_TRUE(save_test_at(151 * 4, 0) != NULL);
    // 154 cells cannot fit at any position, so moving does not help.
    EXPECT_EQ(load_internal_error, load(legacy("GSv", 0, 45, 154, 1, body), load_paste));
    EXPECT_EQ(load_internal_error, load(legacy("GSv", 0, 45, 2, 1, body, 5), load_paste));
}

// A pixel that finds no slot must still consume its bytes, or every later
// plane, the signs included, would be read from the wrong place.
TEST_F(SaveLegacy, PixelWithoutSlotConsumesItsBytes)
{
    // Slot 9 is the one free slot. SAND takes it and WATR finds none. The filler stands at x 1000,
    // outside the picture, so it does not cover the pasted pixels.
    for (int i = 0; i < max_parts; i++) {
        parts[i].type = i == 9 ? 0 : EL_STNE;
        parts[i].x = 1000;
    }
    last_index = max_parts - 1; // as the frame update leaves a full store
    // Each plane holds SAND's bytes and then WATR's. WATR's life 41, tmp 3 and temperature 301
    // must be stepped over without being stored.
    bytes_t rest = {127 + 16, 127, 127, 127, // velocity
                    0, 40, 0, 41,             // life
                    0, 2, 0, 3,               // tmp
                    1, 44, 1, 45,             // temperature
                    1, 5, 0, 6, 0, 1, 2, 'h', 'i'}; // one sign
    bytes_t save = legacy("GSv", 0, 45, 1, 1, one_cell({EL_SAND, EL_WATR}, rest));
    ASSERT_EQ(load_ok, load(save, load_paste, 8, 4));
    EXPECT_EQ(EL_SAND, parts[9].type);
    EXPECT_EQ(40, parts[9].life);
    EXPECT_EQ(2, parts[9].tmp);
    EXPECT_FLOAT_EQ(300.0f, parts[9].temp);
    EXPECT_FLOAT_EQ(1.0f, parts[9].vx);
    EXPECT_EQ(0, save_test_count(EL_WATR));
    EXPECT_STREQ("hi", signs[0].text);
    // Sign positions are stored low byte first, unlike life and tmp, and move with the paste
    // offset of 8, 4.
    EXPECT_EQ(5 + 8, signs[0].x);
    EXPECT_EQ(6 + 4, signs[0].y);
    EXPECT_EQ(1, signs[0].justification);
}

TEST_F(SaveLegacy, BurningDustOfOldSavesBecomesEmbers)
{
    // Life 4 and tmp 2 mark the dust as burning. The embers get tmp 1 and carry the old tmp in
    // ctype, shifted left by 8.
    bytes_t rest = {127, 127, 0, 4, 0, 2, 1, 0};
    ASSERT_EQ(load_ok, load(legacy("GSv", 0, 45, 1, 1, one_cell({EL_DUST}, rest)), load_open));
    particle *p = save_test_at(0, 0);
    ASSERT_TRUE(p);
    EXPECT_EQ(EL_EMBR, p->type);
    EXPECT_EQ(1, p->tmp);
    EXPECT_EQ(2 << 8, p->ctype);
}

TEST_F(SaveLegacy, BallNumbersAboveTheTableAreRemoved)
{
    // Saved ball numbers, held in the life plane, are raised by the 100 balls already present. 200
    // becomes 300, past the table, and that particle goes; 100 becomes 200 and stays.
    numballs = 100;
    bytes_t rest = {127, 127, 127, 127, 0, 200, 0, 100, 0, 0, 0, 0, 1, 0, 1, 0};
    ASSERT_EQ(load_ok, load(legacy("GSv", 0, 45, 1, 1, one_cell({EL_BALL, EL_BALL}, rest)), load_paste));
    EXPECT_EQ(1, save_test_count(EL_BALL));
    particle *p = save_test_at(1, 0);
    ASSERT_TRUE(p);
    EXPECT_EQ(200, p->tmp2);
    EXPECT_EQ(1, ball_members[200]);
}

TEST_F(SaveLegacy, SignJustificationIsRangeChecked)
{
    bytes_t body(1 + 16, 0);
    // Two signs follow the count. Justification 9 is out of range and becomes 0, and the control
    // byte 1 in the second text becomes a space.
    body.insert(body.end(), {2, 1, 0, 2, 0, 9, 1, 'a', 3, 0, 4, 0, 2, 2, 'b', '\x01'});
    ASSERT_EQ(load_ok, load(legacy("GSv", 0, 45, 1, 1, body), load_open));
    EXPECT_EQ(0, signs[0].justification);
    EXPECT_STREQ("a", signs[0].text);
    EXPECT_EQ(2, signs[1].justification);
    EXPECT_STREQ("b ", signs[1].text);
}

TEST_F(SaveLegacy, GenerationTrailerSetsOptionsAndBalls)
{
    // Both options start opposite to what the save sets. 0x0B has bit 2 clear among its low four
    // bits, and hud_enable is the option that ends up 0.
    decorations_shown = 0;
    hud_enable = 1;
    bytes_t body(1 + 16, 0);
    body.insert(body.end(), {0, 0x0B, 7}); // no signs; settings; balls
    ASSERT_EQ(load_ok, load(legacy("GSv", 0, 244, 1, 1, body), load_open));
    EXPECT_EQ(1, decorations_shown);
    EXPECT_EQ(1, aheat_enable);
    EXPECT_EQ(0, hud_enable);
    EXPECT_EQ(1, waterEEnabled);
    EXPECT_EQ(7, numballs);
}

TEST_F(SaveLegacy, BadSavesChangeNothing)
{
    bytes_t full = one_cell({EL_DUST}, {127, 127, 0, 0, 0, 0, 1, 0});
    // Dropping one byte cuts the temperature, the last plane, in half.
    bytes_t short_body(full.begin(), full.end() - 1);
    bytes_t sign_past_end = full;
    // The sign claims nine characters but one is left.
    sign_past_end.insert(sign_past_end.end(), {1, 0, 0, 0, 0, 0, 9, 'x'});
    bytes_t bad_size = legacy("GSv", 0, 45, 1, 1, full);
    // Bytes 8 to 11 of the header hold the body size.
    bad_size[8] = 0xFF;
    bad_size[9] = bad_size[10] = bad_size[11] = 0xFF;
    struct { const char *name; bytes_t save; int result; } cases[] = {
        {"body short of its planes", legacy("GSv", 0, 45, 1, 1, short_body), load_failed},
        {"sign text past the end", legacy("GSv", 0, 45, 1, 1, sign_past_end), load_failed},
        {"body shorter than the walls", legacy("GSv", 0, 45, 4, 4, bytes_t(3, 0)), load_failed},
        {"header size 0xFFFFFFFF", bad_size, load_failed},
        {"cell size 5", legacy("GSv", 0, 45, 1, 1, full, 5), load_internal_error},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a known particle, wall and option. Opening normally clears the
        // simulation, so a bad save must be rejected before anything is cleared.
        sim_reset();
        legacyEnable = 1;
        save_test_place(3, EL_WATR, 50, 50);
        wall_map[7][7] = WL_WALL;
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.result, load(c.save, load_open));
        EXPECT_EQ("", testing::internal::GetCapturedStderr());
        EXPECT_EQ(1, save_test_count());
        EXPECT_EQ(EL_WATR, parts[3].type);
        EXPECT_EQ(WL_WALL, wall_map[7][7]);
        EXPECT_EQ(1, legacyEnable);
    }
}

TEST_F(SaveLegacy, NewerVersionBox)
{
    bytes_t body(1 + 16, 0);
    // With no particles the body suits both versions. The two loads together leave a single
    // message box.
    ASSERT_EQ(load_ok, load(legacy("GSv", 0, 90, 1, 1, body), load_paste));
    ASSERT_EQ(load_ok, load(legacy("GSv", 0, 240, 1, 1, body), load_paste));
    EXPECT_EQ("info:Save is from a newer version:Attempting to load it anyway, this may cause a crash\n",
              save_test_boxes());
}
