// Simulation state: the reset and the border ring.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include "base/util.h"
#include "elements/side_tables.h"
#include "elements/stickman.h"
#include "render/render_state.h"
#include "save/save_state.h"
#include "sim/balls.h"
#include "sim/element_table.h"
#include "sim/gravity/gravity.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"
#include "ui/ui_state.h"

// Checks what sim_reset leaves behind: the chain of free slots, the maps it clears, the settings
// it keeps and the optional ring of border walls. Tests dirty the global state first, reset, then
// compare. The last test holds the shorter sim_reset_unstepped to the same result, slot by slot,
// through slot_fresh. Some small util helpers are tested here as well and use no simulation state.
class SimStateTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the reset, which reads it to decide whether to build the border walls.
        bframe = 0;
        sim_reset();
    }
};

TEST_F(SimStateTest, ResetChainsEveryFreeSlot)
{
    EXPECT_EQ(free_head, 0);
    EXPECT_EQ(last_index, 0);
    // Samples every 997th slot to keep the test short. Each free slot names the next one in life,
    // and the last slot ends the chain with -1.
    for (int k = 0; k < max_parts - 1; k += 997)
        ASSERT_EQ(parts[k].life, k + 1) << k;
    EXPECT_EQ(parts[max_parts - 2].life, max_parts - 1);
    EXPECT_EQ(parts[max_parts - 1].life, -1);
    for (int y = 0; y < cell_rows; y++)
        for (int x = 0; x < cell_cols; x++)
            ASSERT_FLOAT_EQ(aheat_map[y][x], 295.15f);
}

TEST_F(SimStateTest, CreationsTakeSlotsInOrderAndReuseTheLastFreed)
{
    EXPECT_EQ(sim_create_particle(create_normal, 10, 10, EL_DUST), 0);
    EXPECT_EQ(sim_create_particle(create_normal, 11, 10, EL_DUST), 1);
    EXPECT_EQ(sim_create_particle(create_normal, 12, 10, EL_DUST), 2);
    EXPECT_EQ(last_index, 2);
    // A freed slot goes to the head of the list, so the next creation gets 1 again and not the
    // unused slot 3.
    sim_kill_particle(1);
    EXPECT_EQ(particle_map[10][11], 0);
    EXPECT_EQ(sim_create_particle(create_normal, 20, 20, EL_DUST), 1);
    sim_kill_particle(1);
    // Pushing slot 1 twice would make it its own successor and turn the chain into a loop. Its
    // life must still be 3, the first slot never used.
    sim_kill_particle(1); // a second removal of a free slot changes nothing
    EXPECT_EQ(free_head, 1);
    EXPECT_EQ(parts[1].life, 3);
}

TEST_F(SimStateTest, ResetClearsWhatItOwnsAndKeepsTheRest)
{
    // Each value differs from what the checks below expect after the reset, except for the
    // settings that must survive it.
    outside_temp = 400;
    wall_map[5][5] = WL_WALL;
    pressure_map[3][3] = 7;
    signs[2].text[0] = 'x';
    sign_moving = 4;
    find_mode = 0xF;
    emp_flash = 30;
    numballs = 3;
    ball_join_last = 0;
    loaded_mod_version = 99;
    lightning_cooldown = 5;
    fire_maps[1][2][3] = 9;
    persistence_buffer[100] = 0xFFFFFF;
    int i = sim_create_particle(create_normal, 50, 50, EL_ANIM);
    ASSERT_GE(i, 0);
    // Builds a second buffer owner by hand in the next slot, so the reset has to release buffers
    // of INDI as well as ANIM.
    parts[i + 1].type = EL_INDI;
    parts[i + 1].frames = sim_alloc_frames(257);

    sim_reset();

    EXPECT_EQ(wall_map[5][5], 0);
    EXPECT_EQ(pressure_map[3][3], 0);
    EXPECT_EQ(signs[2].text[0], 0);
    EXPECT_EQ(sign_moving, -1);
    // Not everything goes back to zero: find_mode ends as 0x8, sign_moving as -1 and
    // loaded_mod_version as 12.
    EXPECT_EQ(find_mode, 0x8);
    EXPECT_EQ(emp_flash, 0);
    EXPECT_EQ(numballs, 0);
    EXPECT_EQ(loaded_mod_version, 12);
    EXPECT_EQ(fire_maps[1][2][3], 0);
    EXPECT_EQ(persistence_buffer[100], 0u);
    EXPECT_EQ(parts[i].frames, nullptr);
    EXPECT_EQ(parts[i + 1].frames, nullptr);
    EXPECT_FLOAT_EQ(aheat_map[0][0], 295.15f); // the constant, not outside_temp
    EXPECT_EQ(ball_join_last, 0);
    EXPECT_EQ(lightning_cooldown, 5);
    EXPECT_FLOAT_EQ(outside_temp, 400);
    // The reset does not touch this setting, so the test restores it for those that follow.
    outside_temp = 295.15f;
}

TEST_F(SimStateTest, ResetResetsTheGravityField)
{
    // The gravity maps must exist before the writes below. The request flag is zeroed so that the
    // final 1 can only come from the reset.
    grav_alloc_maps();
    grav_mask[7] = 0;
    grav_x_map[7] = 1;
    grav_clear_request = 0;
    sim_reset();
    EXPECT_EQ(grav_mask[7], 0xFFFFFFFFu);
    EXPECT_EQ(grav_x_map[7], 0);
    EXPECT_EQ(grav_clear_request, 1);
}

TEST_F(SimStateTest, BorderWallsFillExactlyTheRing)
{
    bframe = 1;
    sim_reset();
    // Only the reset needs the flag; clearing it at once keeps later resets free of walls.
    bframe = 0;
    int walls = 0;
    for (int y = 0; y < cell_rows; y++) {
        for (int x = 0; x < cell_cols; x++) {
            int ring = y == 0 || y == cell_rows - 1 || x == 0 || x == cell_cols - 1;
            if (wall_map[y][x])
                walls++;
            ASSERT_EQ(wall_map[y][x], ring ? WL_WALL : 0) << x << "," << y;
        }
    }
    // Equals 2 * cell_cols + 2 * cell_rows - 4, as each of the four corners belongs to both a row
    // and a column.
    EXPECT_EQ(walls, 494);
}

TEST(UtilTest, HsvConversion)
{
    struct Case {
        int h, s, v, r, g, b;
    } cases[] = {
        {200, 128, 200, 99, 165, 199},
        {0, 255, 255, 255, 0, 0},
        {120, 255, 255, 0, 255, 0},
        {240, 255, 255, 0, 0, 255},
        {0, 0, 128, 128, 128, 128},
    };
    for (const Case &c : cases) {
        int r = 0, g = 0, b = 0;
        util_convert_hsv_to_rgb(c.h, c.s, c.v, &r, &g, &b);
        EXPECT_EQ(r, c.r) << c.h << "," << c.s << "," << c.v;
        EXPECT_EQ(g, c.g) << c.h << "," << c.s << "," << c.v;
        EXPECT_EQ(b, c.b) << c.h << "," << c.s << "," << c.v;
    }
    // A hue of 360 keeps the outputs and only adds v - c.
    int r = 1, g = 2, b = 3;
    // With saturation 0, c is 0, so the full v of 10 is added to each of 1, 2 and 3.
    util_convert_hsv_to_rgb(360, 0, 10, &r, &g, &b);
    EXPECT_EQ(r, 11);
    EXPECT_EQ(g, 12);
    EXPECT_EQ(b, 13);
}

TEST(UtilTest, SmallHelpers)
{
    // 0.0f / 0.0f is NaN, which fails every ordered comparison; the clamp must still return a
    // value in range, here the lower bound.
    EXPECT_EQ(util_clamp_float(0.0f / 0.0f, 1, 2), 1);
    EXPECT_EQ(util_clamp_float(2, 1, 2), 2);
    EXPECT_EQ(util_clamp_float(1.5f, 1, 2), 1.5f);
    EXPECT_EQ(util_get_sign(-0.5f), -1);
    EXPECT_EQ(util_get_sign(0.0f), 0);
    EXPECT_EQ(util_get_sign(3), 1);
    for (int code = 0; code < 256; code++) {
        int brush = code == 236 || code == 237 || code == 238 || code == 239 || code == 241 ||
                    code == 243 || code == 244 || code == 246;
        EXPECT_EQ(util_is_brush_tool(code), brush) << code;
        EXPECT_EQ(util_is_deco_tool(code), code >= 248 && code <= 252) << code;
    }
    uint8_t dest[5] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const uint8_t mask[2] = {0x0F, 0xF0};
    util_mask_bytes(dest, mask, 5, 0); // a zero-length mask does nothing
    EXPECT_EQ(dest[0], 0xFF);
    util_mask_bytes(dest, mask, 5, 2);
    // The two mask bytes repeat along the five target bytes, so the even positions get 0x0F and
    // the odd ones 0xF0.
    const uint8_t want[5] = {0x0F, 0xF0, 0x0F, 0xF0, 0x0F};
    for (int k = 0; k < 5; k++)
        EXPECT_EQ(dest[k], want[k]);
}

namespace {

// Slot i exactly as a reset leaves it.
int slot_fresh(int i)
{
    particle fresh;
    // Zeroes padding too, because memcmp compares every byte of the struct. The slot in the store
    // must be just as clean, so a stray field or buffer pointer is caught.
    memset(&fresh, 0, sizeof(fresh));
    fresh.life = i + 1 < max_parts ? i + 1 : -1;
    return memcmp(&parts[i], &fresh, sizeof(fresh)) == 0;
}

// The reset between inputs that only load: given the slots written, it leaves
// the same store as the full reset (buffers freed, chain whole) and clears
// the loaders' maps, whatever the count says beyond the written slots.
TEST_F(SimStateTest, UnsteppedResetMatchesTheFullResetOnTheWrittenSlots)
{
    // The count given may be exact, one too high or far too high; the result must be the same.
    for (int extra : {0, 1, 50}) {
        SCOPED_TRACE(extra);
        sim_reset();
        // Odd slots get ANIM, so half of the 40 written slots own a buffer that the reset must
        // free. The ASSERT also confirms that particle k sits in slot k.
        for (int k = 0; k < 40; k++)
            ASSERT_EQ(k, sim_create_particle(-1, 10 + k, 20, k % 2 ? EL_ANIM : EL_DUST));
        ASSERT_NE(parts[1].frames, nullptr);
        wall_map[3][3] = WL_WALL;
        strcpy(signs[0].text, "x");
        sim_reset_unstepped(40 + extra);
        // Goes well past the largest count, 40 + 50 = 90, to show that the chain joins the
        // untouched slots without a break.
        for (int i = 0; i < 200; i++)
            ASSERT_TRUE(slot_fresh(i)) << "slot " << i;
        EXPECT_TRUE(slot_fresh(max_parts - 1));
        EXPECT_EQ(0, free_head);
        EXPECT_EQ(0, last_index);
        EXPECT_EQ(0, particle_map[20][11]);
        EXPECT_EQ(0, wall_map[3][3]);
        EXPECT_EQ(0, signs[0].text[0]);
    }
}

} // namespace
