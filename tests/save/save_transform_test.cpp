// The save transform: turns, mirrors and nudges of particles, walls, signs
// and pressure; four turns giving the layout back; inputs it cannot read;
// refusals; and a live simulation left as it was.
#include "save_test_support.h"

#include <set>
#include <tuple>

#include "save/save_transform.h"
#include "sim/life.h"

// Checks the save transform by building small saves from the live simulation, passing them through
// the transform, and pasting the result back to read particles, walls, signs and pressure.
// Expected positions follow from the matrix: the result is shifted so that the turned area starts
// at (0, 0) again. A transform ends in one of three ways, told apart by the returned pointer: a
// new buffer, the caller's own buffer for unreadable input, or null when the content is refused.
// The tests share the live simulation, so each builds its save first and resets before pasting.
class SaveTransform : public SaveTest {};

typedef std::set<std::tuple<int, int, int>> layout_t; // type, x, y

// length goes in as the save's size and comes back as the size of the result, so it must be set
// before each call.
static uint8_t *transform(const bytes_t &save, int *length, mat2 m, vec2 t)
{
    save_transform_args args = {save.data(), length, m, t};
    return save_transform(args);
}

// For inputs that must succeed. A null or unchanged result is reported as a failure and gives an
// empty vector, so callers index the bytes only after checking the size.
static bytes_t transform_bytes(const bytes_t &save, mat2 m, vec2 t)
{
    int length = (int)save.size();
    uint8_t *out = transform(save, &length, m, t);
    EXPECT_NE(out, nullptr);
    EXPECT_NE(out, save.data());
    bytes_t result;
    if (out && out != save.data())
        result.assign(out, out + length);
    // The input's bytes belong to the vector, so the result may be freed only when it is a
    // different buffer; freeing null does nothing.
    if (out != save.data())
        free(out);
    return result;
}

// Positions are rounded to whole pixels and kept in a set, so slot order does not matter when two
// layouts are compared. Two particles of one type on the same pixel would count once.
static layout_t live_layout(void)
{
    layout_t l;
    for (int i = 0; i < max_parts; i++)
        if (parts[i].type)
            l.insert(std::make_tuple(parts[i].type, sim_round(parts[i].x), sim_round(parts[i].y)));
    return l;
}

// An 8 x 4 save: four particles, a wall in cell 0 and a sign at (0, 0).
static bytes_t eight_by_four(void)
{
    sim_reset();
    save_test_place(1, EL_DUST, 0, 0);
    save_test_place(2, EL_WATR, 7, 0);
    save_test_place(3, EL_SAND, 7, 3);
    // The only moving particle: its velocity shows whether directions turn along with positions.
    save_test_place(4, EL_METL, 2, 1)->vx = 2.0f;
    wall_map[0][0] = WL_WALL;
    strcpy(signs[0].text, "turned");
    bytes_t save = save_test_build(0, 0, 8, 4);
    sim_reset();
    return save;
}

TEST_F(SaveTransform, TurnsMirrorsAndNudges)
{
    // On an 8 x 4 area the quarter turn takes (x, y) to (y, 7 - x): METL at (2, 1) lands on (1, 5)
    // and its velocity (2, 0) becomes (0, -2). The nudges keep the area's size, so what crosses an
    // edge is lost: moving right by one drops WATR and SAND from column 7. The wall stays in cell
    // 0 there, as one pixel is less than a cell.
    struct {
        const char *name;
        mat2 m;
        vec2 t;
        int w, h;
        layout_t parts;
        int wall_cx, wall_cy;
        int sign_x, sign_y; // -1: the sign is dropped
        float vx, vy;       // of the METL particle
    } cases[] = {
        {"quarter turn", {0, 1, -1, 0}, {0, 0}, 4, 8,
         {{EL_DUST, 0, 7}, {EL_WATR, 0, 0}, {EL_SAND, 3, 0}, {EL_METL, 1, 5}}, 0, 1, 0, 7, 0, -2},
        {"mirror", {-1, 0, 0, 1}, {0, 0}, 8, 4,
         {{EL_DUST, 7, 0}, {EL_WATR, 0, 0}, {EL_SAND, 0, 3}, {EL_METL, 5, 1}}, 1, 0, 7, 0, -2, 0},
        {"half turn", {-1, 0, 0, -1}, {0, 0}, 8, 4,
         {{EL_DUST, 7, 3}, {EL_WATR, 0, 3}, {EL_SAND, 0, 0}, {EL_METL, 5, 2}}, 1, 0, 7, 3, -2, 0},
        {"nudge right", {1, 0, 0, 1}, {1, 0}, 8, 4, {{EL_DUST, 1, 0}, {EL_METL, 3, 1}}, 0, 0, 1, 0, 2, 0},
        {"nudge up", {1, 0, 0, 1}, {0, -1}, 8, 4, {{EL_SAND, 7, 2}, {EL_METL, 2, 0}}, 0, 0, -1, -1, 2, 0},
    };
    bytes_t save = eight_by_four();
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        bytes_t out = transform_bytes(save, c.m, c.t);
        // The header takes 12 bytes. Stopping here keeps the reads of bytes 6 and 7, the area in
        // cells, inside the vector.
        ASSERT_GT(out.size(), 12u);
        EXPECT_EQ(out[6] * 4, c.w);
        EXPECT_EQ(out[7] * 4, c.h);
        // Pasting adds to what is already there, so the particles of the previous case must go
        // first.
        sim_reset();
        ASSERT_EQ(load_ok, save_test_load(out, load_paste));
        EXPECT_EQ(live_layout(), c.parts);
        // Two by two cells cover both the 8 x 4 and the 4 x 8 results, so a wall left behind in
        // its old cell is found too.
        for (int cy = 0; cy < 2; cy++)
            for (int cx = 0; cx < 2; cx++)
                EXPECT_EQ(wall_map[cy][cx], cx == c.wall_cx && cy == c.wall_cy ? WL_WALL : 0) << cx << "," << cy;
        if (c.sign_x < 0) {
            EXPECT_EQ(signs[0].text[0], 0);
        } else {
            EXPECT_STREQ(signs[0].text, "turned");
            EXPECT_EQ(signs[0].x, c.sign_x);
            EXPECT_EQ(signs[0].y, c.sign_y);
        }
        particle *metl = NULL;
        for (int i = 0; i < max_parts; i++)
            if (parts[i].type == EL_METL)
                metl = &parts[i];
        ASSERT_TRUE(metl);
        // Velocities lose precision in a save, hence the tolerance.
        EXPECT_NEAR(metl->vx, c.vx, 0.1f);
        EXPECT_NEAR(metl->vy, c.vy, 0.1f);
    }
}

TEST_F(SaveTransform, FourQuarterTurnsGiveTheLayoutBack)
{
    bytes_t save = eight_by_four();
    ASSERT_EQ(load_ok, save_test_load(save, load_paste));
    layout_t before = live_layout();
    bytes_t turned = save;
    // The area alternates between 8 x 4 and 4 x 8. DUST goes from (0, 0) to (0, 7), (7, 3), (3, 0)
    // and back to (0, 0), so an offset wrong by one on either axis would show at the end.
    for (int k = 0; k < 4; k++)
        turned = transform_bytes(turned, {0, 1, -1, 0}, {0, 0});
    sim_reset();
    ASSERT_EQ(load_ok, save_test_load(turned, load_paste));
    EXPECT_EQ(live_layout(), before);
    EXPECT_EQ(wall_map[0][0], WL_WALL);
    EXPECT_EQ(signs[0].x, 0);
    EXPECT_EQ(signs[0].y, 0);
}

TEST_F(SaveTransform, PressureTurnsWithItsCells)
{
    pressure_map[0][1] = 5.0f;
    pressure_map[0][0] = -3.0f;
    bytes_t save = save_test_build(0, 0, 8, 4, 1);
    sim_reset();
    input_state.modifiers = 0x80; // right Ctrl keeps the pressure
    bytes_t out = transform_bytes(save, {0, 1, -1, 0}, {0, 0});
    // Cleared before the first check that can leave the test, so the held key cannot leak into
    // later tests.
    input_state.modifiers = 0;
    ASSERT_EQ(load_ok, save_test_load(out, load_paste));
    // Cell 1 ends in cell (0, 0) and cell 0 in (0, 1); the empty cells
    // beyond the save's area never fold back onto either.
    EXPECT_NEAR(pressure_map[0][0], 5.0f, 0.1f);
    EXPECT_NEAR(pressure_map[1][0], -3.0f, 0.1f);
}

TEST_F(SaveTransform, UnreadableInputComesBackUnchanged)
{
    bytes_t good = eight_by_four();
    bytes_t cut = good;
    cut.resize(good.size() - 4);
    // The first two do not start with a save's magic. The third has a whole header, but its
    // compressed body ends four bytes early, so it fails only when unpacked.
    bytes_t cases[] = {bytes_t(15, 'O'), bytes_t(40, 'X'), cut};
    for (auto &c : cases) {
        int length = (int)c.size();
        testing::internal::CaptureStderr();
        uint8_t *out = transform(c, &length, {0, 1, -1, 0}, {0, 0});
        testing::internal::GetCapturedStderr();
        // Compares pointers, not contents: the caller gets its own buffer back and must not free
        // it as a new one.
        EXPECT_EQ(out, c.data());
        EXPECT_EQ(length, (int)c.size());
    }
}

TEST_F(SaveTransform, RefusedContentGivesNothing)
{
    save_test_place(1, EL_BALL, 2, 2);
    bytes_t save = save_test_build(0, 0, 8, 4);
    sim_reset();
    int length = (int)save.size();
    // The save is built under mode 3 and only then is the mode changed, so the refusal comes from
    // the transform. The message names the turned place: BALL at (2, 2) in an area 8 wide goes to
    // (2, 7 - 2).
    save_mode = 4;
    EXPECT_EQ(transform(save, &length, {0, 1, -1, 0}, {0, 0}), nullptr);
    EXPECT_NE(save_test_boxes().find("error:Found BALL at X:2 Y:5, cannot save"), std::string::npos)
        << save_test_boxes();
    EXPECT_EQ(length, (int)save.size());
    save_test_boxes().clear();
    // Mode 2 refuses as well, but without showing a box.
    save_mode = 2;
    EXPECT_EQ(transform(save, &length, {0, 1, -1, 0}, {0, 0}), nullptr);
    EXPECT_EQ(save_test_boxes(), "");
}

TEST_F(SaveTransform, TheLiveSimulationIsLeftAlone)
{
    save_test_place(1, EL_STKM, 3, 3)->ctype = EL_DUST;
    save_test_place(2, EL_SPWN, 5, 5);
    bytes_t save = save_test_build(0, 0, 8, 8);
    // One cell of 4 x 4 pixels has 16 entries, starting at byte 1, and DUST is put in the first.
    bytes_t legacy_body(1 + 16 + 6, 0);
    legacy_body[1] = EL_DUST;
    legacy_body.insert(legacy_body.end(), {0, 0, 0, 0});
    bytes_t legacy = save_test_wrap(legacy_body, "GSv", 45, 4, 1, 1, (uint32_t)legacy_body.size());
    sim_reset();
    // This state is set up after both saves are built, so it can only change through the
    // transform. Slot 9 and pixel (300, 300) lie far from the stamps, while the life map entry
    // sits in the corner a stamp would cover.
    save_test_place(9, EL_DUST, 300, 300);
    numballs = 2;
    paused = 0;
    life_map[0][0] = 7;
    for (const bytes_t *s : {&save, &legacy}) {
        bytes_t out = transform_bytes(*s, {0, 1, -1, 0}, {0, 0});
        EXPECT_FALSE(out.empty());
        EXPECT_EQ(save_test_count(), 1);
        EXPECT_EQ(stkm_figure.present, 0) << "the stamp's figure claims no live record";
        EXPECT_EQ(spwn_present, 0);
        EXPECT_EQ(numballs, 2);
        EXPECT_EQ(paused, 0);
        EXPECT_EQ(life_map[0][0], 7);
        EXPECT_EQ(map_elem(particle_map[300][300]), EL_DUST);
    }
    // The turned figure pastes in as the live figure.
    bytes_t out = transform_bytes(save, {0, 1, -1, 0}, {0, 0});
    ASSERT_EQ(load_ok, save_test_load(out, load_paste));
    EXPECT_EQ(save_test_count(EL_STKM), 1);
    EXPECT_EQ(stkm_figure.present, 1);
}
