// Mode lists and the masks made from them.
#include <gtest/gtest.h>

#include "render/render_modes.h"
#include "render/render_state.h"

namespace {

TEST(RenderModesTest, StartUpShowsFireWithoutDisplayOptions)
{
    // Start from values that differ from the expected ones, so the test fails if initialising
    // leaves either mask alone or merely adds bits to it.
    render_mode = 0;
    display_mode = 0x22;
    render_init_mode_lists();
    EXPECT_EQ((uint32_t)render_mode, 0xFFF381u);
    EXPECT_EQ(display_mode, 0);
    ASSERT_NE(display_mode_list, nullptr);
    EXPECT_EQ(display_mode_list[0], 0);
    ASSERT_NE(render_mode_list, nullptr);
    EXPECT_EQ((uint32_t)render_mode_list[0], 0xFFF381u);
    // The stored list ends with a zero after its values.
    EXPECT_EQ(render_mode_list[1], 0);
}

TEST(RenderModesTest, MasksAreTheOrOfTheirLists)
{
    struct {
        int32_t values[3];
        int count;
        uint32_t mask;
    } cases[] = {
        {{0xF381, 0xF385}, 2, 0xF385},              // "Basic" and "Blur"
        {{(int32_t)0xFF00F270, 0xF389}, 2, 0xFF00F3F9}, // "Effects" and "Glow"
        {{0}, 0, 0},
        {{0x10, 0, 0x20}, 3, 0x30}, // a zero inside the values does not end the list early
    };
    render_init_mode_lists();
    // Both lists take the same values and the masks are then rebuilt from them. The empty third
    // case follows a mask of 0xFF00F3F9, so any bit carried over from an earlier list would show.
    for (const auto &c : cases) {
        ASSERT_TRUE(render_set_mode_list(&render_mode_list, c.values, c.count));
        ASSERT_TRUE(render_set_mode_list(&display_mode_list, c.values, c.count));
        render_update_modes();
        EXPECT_EQ((uint32_t)render_mode, c.mask);
        EXPECT_EQ((uint32_t)display_mode, c.mask);
    }
}

TEST(RenderModesTest, AnEmptyDisplayListGivesThePlainBackground)
{
    const int32_t blob = DISP_BLOB;
    // Set a bit first, so that the zero after the empty list is a real change. A NULL pointer is
    // allowed with a count of 0.
    render_set_mode_list(&display_mode_list, &blob, 1);
    render_update_modes();
    EXPECT_EQ(display_mode, DISP_BLOB);
    render_set_mode_list(&display_mode_list, NULL, 0);
    render_update_modes();
    EXPECT_EQ(display_mode, 0);
    EXPECT_EQ(display_mode & DISP_AIR_ANY, 0);
}

TEST(RenderModesTest, AllocatingTheCacheLeavesEveryEntryNotReady)
{
    // Dirty one entry in the middle and the last of the 181, so that a reset which stops short is
    // caught.
    graphics_cache[5].ready = 1;
    graphics_cache[180].pixel_mode = 7;
    render_alloc_graphics_cache();
    for (int t = 0; t < 181; t++) {
        EXPECT_EQ(graphics_cache[t].ready, 0) << t;
        EXPECT_EQ(graphics_cache[t].pixel_mode, 0) << t;
    }
}

} // namespace
