// Element menu: counting, rows with hover and marks, scrolling, the fade,
// the section column of the frame step, the old menu and its pop-up.
#include <gtest/gtest.h>

#include <SDL.h>
#include <string.h>

#include "../program_session.h"
#include "app/mouse_input.h"
#include "render/frame_buffer.h"
#include "render/hud/hud.h"
#include "render/window.h"
#include "sim/element_table.h"
#include "sim/wall_table.h"
#include "ui/element_menu.h"
#include "ui/ui_state.h"

namespace {

// Each test starts from the same menu state: SetUp resets the globals that the menu code reads and
// writes, and TearDown puts back the element table. The tests then set what they need, call the
// menu functions directly, and judge them by the returned item id, the globals or the pixels in
// video_buffer.
struct ElementMenu : testing::Test {
    element_props saved[element_count];

    void SetUp() override
    {
        // The table is global, and tests change its menu and menusection fields, so the whole of
        // it is copied here and copied back in TearDown. Otherwise one test's changes would reach
        // the next.
        memcpy(saved, element_table, sizeof(saved));
        memset(video_buffer, 0, sizeof(uint32_t) * screen_words);
        memset(&input_state, 0, sizeof(input_state));
        visible_sections = 16;
        show_hidden = 0;
        old_menu = 0;
        active_menu = 0;
        last_drawn_menu = 0;
        selected_left = 1;
        selected_right = 0;
        selected_alt = 0;
        fav_pinned = 0;
        menu_fade = 0;
        hud_group = 0;
        alt_section = 0;
        // Counting comes last because the counts depend on show_hidden, which is reset above.
        menu_count_items();
    }
    void TearDown() override { memcpy(element_table, saved, sizeof(saved)); }

    // Lists only the given elements, all in section s.
    void only_elements(int s, int n)
    {
        // Every element is unlisted first, so that section s ends up with exactly n entries. The
        // listed ids are 1 to n, which needs n below element_count.
        for (int t = 0; t < element_count; t++)
            element_table[t].menu = 0;
        for (int k = 0; k < n; k++) {
            element_table[1 + k].menu = 1;
            element_table[1 + k].menusection = s;
        }
        // The counts are stored in menu_sections, so a change to the table has no effect on them
        // until they are counted again.
        menu_count_items();
    }
};

uint32_t pixel(int x, int y)
{
    return video_buffer[y * screen_width + x];
}

// Both corners are included. The count means something only on a buffer that was cleared before
// drawing, as SetUp does.
int lit_pixels(int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            n += pixel(x, y) != 0;
    return n;
}

TEST_F(ElementMenu, CountsFixedSectionsAndListedElements)
{
    EXPECT_EQ(menu_sections[0].count, 27);
    EXPECT_EQ(menu_sections[12].count, 24);
    EXPECT_EQ(menu_sections[13].count, 9);
    EXPECT_EQ(menu_sections[14].count, 18);
    // Section 11 has no fixed number here: its expected count is taken from the table itself, so
    // adding an element to it does not break the test.
    int special = 0;
    for (int t = 0; t < element_count; t++)
        special += element_table[t].menu != 0 && element_table[t].menusection == 11;
    EXPECT_EQ(menu_sections[11].count, special);

    show_hidden = 1;
    menu_count_items();
    EXPECT_EQ(menu_sections[12].count, 25) << "LIFE is enabled but hidden";
    // A second count with nothing changed must give 25 again, which holds only if counting starts
    // from zero each time.
    menu_count_items();
    EXPECT_EQ(menu_sections[12].count, 25) << "counting again does not add up";
}

TEST_F(ElementMenu, CountIgnoresSectionNumbersOutOfRange)
{
    // Both values lie outside the section list, one above and one below. Used as an index, either
    // would touch memory beyond menu_sections.
    element_table[EL_DUST].menusection = 40;
    element_table[EL_WATR].menusection = -3;
    menu_count_items();
    EXPECT_EQ(menu_sections[0].count, 27);
}

TEST_F(ElementMenu, LifeRowShowsOnlyTheRules)
{
    show_hidden = 1;
    menu_count_items();
    int hovered = menu_draw_section_items(590, 392, 0, 0, 12);
    EXPECT_EQ(hovered, EL_LIFE) << "rule 0 is the first item";
    // Without scrolling, item k starts at 577 - 31 k, so the 24th rule would start at 577 - 713 =
    // -136. The probe at -131 would hit it if the row stood still.
    int last_x = 577 - 23 * 31;
    EXPECT_EQ(menu_draw_section_items(last_x + 5, 392, 0, 0, 12), -1)
        << "the row scrolls, so the mouse at the left moves it right";
}

TEST_F(ElementMenu, WallsRowHoverAndDrag)
{
    // Items run from right to left, 31 pixels apart, so 590 is on the first wall and 559 on the
    // second.
    EXPECT_EQ(menu_draw_section_items(590, 392, 0, 0, 0), 222);
    EXPECT_EQ(menu_draw_section_items(590 - 31, 392, 0, 0, 0), 223);
    // The third and fourth arguments are the buttons now and in the last frame. A button down in
    // both means a drag, which must not pick up items it passes over.
    EXPECT_EQ(menu_draw_section_items(590, 392, 1, 1, 0), -1) << "held since the last frame";
    EXPECT_EQ(menu_draw_section_items(590, 392, 1, 0, 0), 222) << "a fresh press";
    EXPECT_EQ(menu_draw_section_items(577, 392, 0, 0, 0), -1) << "the gap";
    EXPECT_EQ(menu_draw_section_items(578, 400, 0, 0, 0), -1) << "below the button";
    // Brush tools and decoration tools are not walls.
    int ids = 0;
    // Walks left one item at a time from the first item's left edge. The 18th probe is at 578 - 31
    // * 17 = 51; the next, at 20, finds nothing and ends the loop.
    for (int x = 578; x > 0; x -= 31) {
        int id = menu_draw_section_items(x, 392, 0, 0, 0);
        if (id == -1)
            break;
        EXPECT_FALSE(id >= 236 && id <= 239) << id;
        EXPECT_FALSE(id >= 248) << id;
        ids++;
    }
    // Only 18 items can be hit although the section counts 27, because the count includes tools
    // that this row leaves out.
    EXPECT_EQ(ids, 18);
}

TEST_F(ElementMenu, ScrollOffsets)
{
    struct { int width, mx, offset; } cases[] = {
        {945, 595, 0}, {945, 612, 10}, {945, 700, 10}, {945, 0, -341}, {945, 15, -341},
    };
    // The offset is subtracted from an item's position, so a negative one moves the row right.
    // Mouse positions 612 and 700 both give 10, and 15 and 0 both give -341: the offset stops
    // growing near either end.
    for (auto &c : cases)
        EXPECT_EQ(menu_get_scroll_offset(c.width, c.mx, 385), c.offset) << c.mx;
}

TEST_F(ElementMenu, NineteenItemsFitAndTwentyScroll)
{
    // The 19th item starts at 577 - 31 * 18 = 19 and still fits. A 20th would start at -12, past
    // the left edge, so the row has to scroll.
    only_elements(5, 19);
    menu_draw_section_items(0, 300, 0, 0, 5);
    EXPECT_EQ(lit_pixels(0, 404, 628, 406), 0) << "no scroll indicator";
    EXPECT_EQ(pixel(600, 386), element_table[1].colour);

    // The first drawing would otherwise still be there and be counted as part of the second.
    memset(video_buffer, 0, sizeof(uint32_t) * screen_words);
    only_elements(5, 20);
    menu_draw_section_items(0, 300, 0, 0, 5);
    EXPECT_GT(lit_pixels(0, 404, 628, 406), 0) << "scroll indicator";
    // Offset -24 pushes the first item to 601, past the last place.
    EXPECT_EQ(pixel(600, 386), 0u);
    // The second item moves from 546 to 546 + 24 = 570, so 572 is just inside it.
    EXPECT_EQ(pixel(572, 386), element_table[2].colour);
}

TEST_F(ElementMenu, SelectionAndModifierMarks)
{
    selected_left = 222;
    selected_right = 223;
    menu_draw_section_items(0, 300, 0, 0, 0);
    // The frame lies one pixel outside the item, at 576 for an item drawn at 577. The left tool's
    // frame is red and the right tool's blue.
    EXPECT_EQ(pixel(576, 384), 0xFF3737u);
    EXPECT_EQ(pixel(576 - 31, 384), 0x3737FFu);

    // The Life row scrolls: with the mouse at 590 it moves one pixel right.
    struct { int mods; uint32_t colour; int section, frame_x; } cases[] = {
        {0, 0xFF3737, 0, 576},
        {0x100 | 0x40, 0x00FFFF, 0, 576},
        {0x1 | 0x80, 0x00FF00, 0, 576},
        {0x100 | 0x80, 0x00FFFF, 12, 577},
        {0x100 | 0x40, 0xFF3737, 17, 576},
    };
    // Neither tool is a wall now, so in the walls row a frame at the first item can come only from
    // the hover.
    selected_left = 1;
    selected_right = 0;
    for (auto &c : cases) {
        memset(video_buffer, 0, sizeof(uint32_t) * screen_words);
        // These are SDL modifier bits: 0x1 is left Shift, 0x40 and 0x80 are left and right Ctrl,
        // 0x100 is left Alt. Section 17 keeps the red frame under the same Alt and Ctrl that turn
        // the walls' frame cyan.
        input_state.modifiers = c.mods;
        EXPECT_NE(menu_draw_section_items(590, 392, 0, 0, c.section), -1);
        EXPECT_EQ(pixel(c.frame_x, 384), c.colour) << c.mods << " section " << c.section;
    }
}

TEST_F(ElementMenu, FadeRisesToAlternateAndFalls)
{
    for (int k = 0; k < 30; k++)
        menu_draw_section_items(590, 392, 0, 0, 0);
    // The fade moves in steps of 2 and turns back once it passes 50, so a steady hover swings
    // between 49 and 51. Which of the two comes first is left open.
    int a = menu_fade;
    menu_draw_section_items(590, 392, 0, 0, 0);
    int b = menu_fade;
    EXPECT_TRUE((a == 49 && b == 51) || (a == 51 && b == 49)) << a << " " << b;
    menu_draw_section_items(0, 300, 0, 0, 0);
    EXPECT_EQ(menu_fade, b - 2);
    // Forty steps of 2 are more than enough from 49. The value is odd, so the last step would go
    // from 1 to -1 if the fade did not stop at zero.
    for (int k = 0; k < 40; k++)
        menu_draw_section_items(0, 300, 0, 0, 0);
    EXPECT_EQ(menu_fade, 0);
}

TEST_F(ElementMenu, FavoriteRowMarksPinnedEntriesAndRecordsThePage)
{
    fav_pinned = 2;
    menu_draw_section_items(0, 300, 0, 0, 14);
    EXPECT_EQ(last_drawn_menu, 14);
    // recent_tools[k] is drawn at 577 - 31 k; entries 17 and 18 are pinned.
    uint32_t plain = pixel(577 - 31 * 16 + 1, 386);
    uint32_t pinned = pixel(577 - 31 * 17 + 1, 386);
    EXPECT_EQ(plain, element_table[recent_tools[16]].colour);
    EXPECT_NE(pinned, element_table[recent_tools[17]].colour);
    // Compares the red channel alone. This needs the pinned tool's own colour to have some red, or
    // nothing could be lower.
    EXPECT_LT((pinned >> 16) & 0xFF, (element_table[recent_tools[17]].colour >> 16) & 0xFF);
    menu_draw_section_items(0, 300, 0, 0, 18);
    EXPECT_EQ(last_drawn_menu, 18);
}

TEST_F(ElementMenu, HudPageListsTheOpenGroupAndMarksSwitchedSlots)
{
    // Group 2 has 23 options and scrolls; the others fit.
    for (int group : {0, 1, 3}) {
        hud_group = group;
        // The bound on n in the loop keeps the ids inside this array even if the row never ends.
        int ids[60], n = 0;
        for (int x = 578; x > 0 && n < 60; x -= 31) {
            int id = menu_draw_section_items(x, 392, 0, 0, 18);
            if (id == -1)
                break;
            ids[n++] = id;
        }
        ASSERT_GT(n, 0) << group;
        EXPECT_EQ(ids[0], 400) << group;
        // A HUD id is 400 plus the option's index in hud_menu_items. Item 0 is left out because id
        // 400 comes first whichever group is open.
        for (int k = 1; k < n; k++)
            EXPECT_EQ(hud_menu_items[ids[k] - 400].group, hud_group) << ids[k];
    }
    hud_group = 0;
    // Group 0 shows five items, 400 to 404, so the sixth place is empty.
    EXPECT_EQ(menu_draw_section_items(578 - 31 * 4, 392, 0, 0, 18), 404);
    EXPECT_EQ(menu_draw_section_items(578 - 31 * 5, 392, 0, 0, 18), -1);

    hud_group = 1;
    // All slots are switched off first, so the single one set below is the only item that may get
    // a frame.
    memset(hud_layout, 0, sizeof(int) * hud_slots);
    hud_layout[0] = 1; // VERS, row 5: the second item
    memset(video_buffer, 0, sizeof(uint32_t) * screen_words);
    menu_draw_section_items(0, 300, 0, 0, 18);
    EXPECT_EQ(pixel(576 - 31, 384), 0x3737FFu);
    EXPECT_EQ(pixel(576 - 62, 384), 0u);
}

TEST_F(ElementMenu, ColumnHoverSelectsSectionsAndKeepsSpecialPages)
{
    // The section buttons are 16 pixels apart, and 159 falls inside the first. The buttons must be
    // up, since a held button blocks the change of section.
    for (int i = 0; i < 16; i++) {
        mouse_x = 618;
        mouse_y = 159 + 16 * i;
        mouse_buttons = mouse_buttons_prev = 0;
        menu_handle_frame();
        EXPECT_EQ(active_menu, i) << i;
    }
    mouse_y = 159 + 16 * 3;
    mouse_buttons = 1;
    menu_handle_frame();
    EXPECT_EQ(active_menu, 15) << "a held button leaves the section";

    active_menu = 18;
    mouse_x = 300, mouse_y = 200, mouse_buttons = 0;
    menu_handle_frame();
    EXPECT_EQ(last_drawn_menu, 18);
    mouse_x = 618, mouse_y = 159 + 16 * 14;
    menu_handle_frame();
    EXPECT_EQ(active_menu, 18) << "resting on Favorite keeps the HUD page";
    // Only Favorite's button leaves the HUD page open; resting on another section leaves it as
    // usual.
    mouse_y = 159 + 16 * 2;
    menu_handle_frame();
    EXPECT_EQ(active_menu, 2);
}

TEST_F(ElementMenu, BadSectionNumbersAreRepaired)
{
    mouse_x = 300, mouse_y = 200, mouse_buttons = mouse_buttons_prev = 0;
    // Page 18 is the highest, so 19 is the first bad number above the range and -1 the first below
    // it.
    for (int bad : {19, 99, -1, -1000}) {
        active_menu = bad;
        menu_handle_frame();
        EXPECT_EQ(active_menu, 0) << bad;
    }
    // Nothing is expected of these two frames except that they return with a section count far too
    // large and then negative.
    visible_sections = 400;
    menu_handle_frame();
    visible_sections = -5;
    menu_handle_frame();
    EXPECT_EQ(menu_draw_section_items(590, 392, 0, 0, 19), -1);
    EXPECT_EQ(menu_draw_section_items(590, 392, 0, 0, -2), -1);
}

TEST_F(ElementMenu, OldMenuDrawsIconsAndKeepsFavoritesOnTheBar)
{
    old_menu = 1;
    active_menu = 3;
    mouse_x = 300, mouse_y = 200, mouse_buttons = mouse_buttons_prev = 0;
    menu_handle_frame();
    // In the old menu an ordinary section such as 3 is not shown on the bar, which stays on
    // Favorite. Page 17 below is drawn there itself.
    EXPECT_EQ(last_drawn_menu, 14);
    // Icons are 24 pixels apart: the first is looked for in rows 17 to 27. The place for a 15th,
    // rows 353 to 363, must stay black.
    for (int i = 0; i < 14; i++)
        EXPECT_GT(lit_pixels(613, 12 + 24 * i + 5, 627, 12 + 24 * i + 15), 0) << i;
    EXPECT_EQ(lit_pixels(613, 12 + 24 * 14 + 5, 627, 12 + 24 * 14 + 15), 0);
    active_menu = 17;
    menu_handle_frame();
    EXPECT_EQ(last_drawn_menu, 17);
}

TEST_F(ElementMenu, OldMenuRowsWrapSixteenItemsToARow)
{
    old_menu = 1;
    // Walls: 27 counted, 2 rows of 18 pixels: y = 12 - 18 + 0 + 11 = 5.
    EXPECT_EQ(menu_draw_section_items(573 + 5, 5 + 5, 0, 0, 0), 222);
    EXPECT_EQ(menu_draw_section_items(573 + 5, 5 + 19 + 5, 0, 0, 0), 245)
        << "the 17th wall item starts the second row";
}

TEST_F(ElementMenu, PopupDarkensTheScreenAndSelectsItsSection)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    window_scale = 1;
    ASSERT_EQ(gfx_open_window(), 1);
    // A white screen makes the darkening measurable: blue falls from 0xFF to below 0x80 where the
    // pop-up dims it.
    for (int i = 0; i < screen_words; i++)
        video_buffer[i] = 0xFFFFFF;
    old_menu = 1;
    // The dummy driver's mouse rests at (0, 0), outside the box: one pass.
    menu_show_section_popup(video_buffer, 4);
    EXPECT_EQ(active_menu, 4);
    EXPECT_LT(pixel(100, 100) & 0xFF, 0x80u);
    EXPECT_EQ(pixel(620, 100), 0xFFFFFFu) << "the column is not darkened";
    // Reset so that a wrong selection of 14 would show.
    active_menu = 0;
    menu_show_section_popup(video_buffer, 14);
    EXPECT_EQ(active_menu, 0) << "only sections 0..13 have pop-ups";
    SDL_Quit();
}

} // namespace

namespace {

// The real program: the section column, tool choice with both buttons, and
// a drag across the bar.
TEST(ElementMenuProgram, SectionColumnAndToolChoice)
{
    // Runs the program itself and drives it with mouse input, checking screenshots and the state
    // its script reports, where the first two values are the left and right tools.
    program_session p;
    ASSERT_EQ(p.start(program_state_script(EL_METL, "")), 1)
        << "the program did not start: " << p.read_file("stderr.txt");
    for (int i = 0; i < 16; i++) {
        p.move(618, 159 + 16 * i);
        std::vector<uint32_t> px = p.screenshot("menu_section");
        // The size check also keeps the pixel index below inside the picture.
        ASSERT_EQ(px.size(), (size_t)629 * 424);
        for (int s = 0; s < 16; s++) {
            // The shown section's button is filled white, the others are not.
            uint32_t inside = px[(152 + 16 * s + 1) * 629 + 614];
            EXPECT_EQ(inside == 0xFFFFFF, s == i) << "hovering " << i << ", section " << s;
        }
    }
    // The loop ended on section 15, so the walls have to be brought back before clicking their
    // first item, 222.
    p.move(618, 159);
    p.click(590, 392, 1);
    std::vector<long> st = p.state();
    ASSERT_GE(st.size(), 2u);
    EXPECT_EQ(st[0], 222) << "left tool";
    p.click(590, 392, 3);
    st = p.state();
    EXPECT_EQ(st[1], 222) << "right tool";

    // A press in the bar dragged over other items chooses none of them.
    p.move(10, 392);
    // The press lands at x = 10, left of the last wall, where there is no item. The drag ends at
    // 559 on wall 223, so a mistaken choice would differ from the 222 both tools hold.
    p.press(1);
    for (int x = 100; x <= 560; x += 60)
        p.move(x, 392);
    p.move(559, 392);
    p.release(1);
    p.move(300, 392);
    st = p.state();
    EXPECT_EQ(st[0], 222);
    EXPECT_EQ(st[1], 222);
}

} // namespace
