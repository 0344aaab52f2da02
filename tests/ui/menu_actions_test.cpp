// Menu item actions: tool choice with the Favorite row (recent and pinned
// tools), the alternate tool and section filter, every option item, the HUD
// items, and prompt answers that are empty or not numbers.
#include <gtest/gtest.h>

#include <SDL.h>
#include <cjson/cJSON.h>
#include <unistd.h>
#include <string.h>

#include <vector>

#include "../program_session.h"
#include "../sdl_key_feeder.h"
#include "app/prefs.h"
#include "app/app_state.h"
#include "app/frame_loop.h"
#include "render/frame_buffer.h"
#include "render/hud/hud.h"
#include "render/render_state.h"
#include "render/window.h"
#include "save/save_state.h"
#include "sim/element_table.h"
#include "sim/sim_state.h"
#include "ui/element_menu.h"
#include "ui/item_descriptions.h"
#include "ui/menu_actions.h"
#include "ui/ui_state.h"

namespace {

// Calls the menu's click handler with a button and an item id, then checks the globals it changed.
// The base fixture resets the tool, menu and input globals before each test, and its two helpers
// send a left or right click with modifiers held for that click alone. Settings outside that reset
// are given their starting values by the tests themselves. A second fixture opens an SDL window
// for the items that ask for text, with key events fed while the click call waits for its answer.
const int initial_recent[recent_tool_count] = {300, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9,
                                               10, 11, 12, 13, 14, 15, 16, 17};

struct MenuActions : testing::Test {
    uint8_t fire_hconduct;

    void SetUp() override
    {
        // Slot 0 holds page item 300 and ids 0 to 17 fill slots 1 to 18, so id n starts in slot n
        // + 1. The highest slot is the newest.
        memcpy(recent_tools, initial_recent, sizeof(recent_tools));
        fav_pinned = 0;
        memset(&input_state, 0, sizeof(input_state));
        selected_left = 1;
        selected_right = 0;
        selected_alt = 0;
        alt_section = 0;
        alt_section_shown = 0;
        active_menu = 0;
        menu_fade = 0;
        // The element table is shared by all tests and the realistic heat item writes to it, so
        // the value is kept here for TearDown to put back.
        fire_hconduct = element_table[EL_FIRE].hconduct;
    }
    void TearDown() override { element_table[EL_FIRE].hconduct = fire_hconduct; }

    void left(int id, int mods = 0)
    {
        input_state.modifiers = mods;
        menu_handle_item_click(1, id);
        input_state.modifiers = 0;
    }
    void right(int id, int mods = 0)
    {
        input_state.modifiers = mods;
        // Buttons are passed as mask bits, so right is 4 (1 << 2), not 3.
        menu_handle_item_click(4, id);
        input_state.modifiers = 0;
    }
};

// These are SDL modifier bits: left Shift with left Ctrl here, left Alt with right Ctrl in the
// next constant.
const int shift_ctrl = 0x1 | 0x40;
const int ctrl_alt = 0x100 | 0x80;

TEST_F(MenuActions, EighteenNewToolsFillTheRecentPartInOrder)
{
    // Each new tool drops slot 1, moves the rest down and lands in slot 18. Tool 100 is moved down
    // 17 times and ends in slot 1, while slot 0 keeps its page item.
    for (int k = 0; k < 18; k++)
        left(100 + k);
    EXPECT_EQ(recent_tools[0], 300);
    for (int k = 1; k <= 18; k++)
        EXPECT_EQ(recent_tools[k], 100 + k - 1) << k;
    EXPECT_EQ(selected_left, 117);
    EXPECT_EQ(last_selected_tool, 117);
    EXPECT_EQ(menu_fade, 51);
}

TEST_F(MenuActions, ChoosingARecentToolMovesItToTheNewestPlace)
{
    // Slots 7 to 18 each move down one to close the gap, and slots 1 to 5 stay as they are, so no
    // entry is lost or doubled.
    left(5); // recent_tools[6]
    EXPECT_EQ(recent_tools[18], 5);
    std::vector<int> rest(recent_tools + 1, recent_tools + 18);
    std::vector<int> expect = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    EXPECT_EQ(rest, expect);

    right(222);
    EXPECT_EQ(selected_right, 222);
    EXPECT_EQ(recent_tools[18], 222);
    EXPECT_EQ(recent_tools[17], 5);
    EXPECT_EQ(recent_tools[1], 1) << "the oldest entry 0 fell out";
}

TEST_F(MenuActions, PinningKeepsTheToolAndRepeatingSelectsIt)
{
    left(EL_WATR);
    left(EL_DUST);
    // Pinned tools take the last fav_pinned slots and recent ones the slots before them. One pin
    // uses slot 18, two use 17 and 18.
    left(EL_GAS, shift_ctrl);
    EXPECT_EQ(fav_pinned, 1);
    EXPECT_EQ(recent_tools[18], EL_GAS);
    EXPECT_EQ(selected_left, EL_DUST) << "pinning does not choose the tool";

    // The tool is pinned already, so the same click now selects it and the count stays at 1.
    left(EL_GAS, shift_ctrl);
    EXPECT_EQ(fav_pinned, 1);
    EXPECT_EQ(recent_tools[18], EL_GAS);
    EXPECT_EQ(selected_left, EL_GAS);

    left(EL_OIL, shift_ctrl);
    EXPECT_EQ(fav_pinned, 2);
    EXPECT_EQ(recent_tools[18], EL_OIL);
    EXPECT_EQ(recent_tools[17], EL_GAS);
    left(EL_GAS);
    EXPECT_EQ(recent_tools[18], EL_GAS) << "a pinned tool moves to the end of the pinned part";
    EXPECT_EQ(recent_tools[17], EL_OIL);
    EXPECT_EQ(fav_pinned, 2);
}

TEST_F(MenuActions, FullPinnedRowStillSelects)
{
    // With 18 pinned, slots 1 to 18 are all taken and no recent slot is left to write. The choice
    // must still work without touching the row.
    fav_pinned = 18;
    int before[recent_tool_count];
    memcpy(before, recent_tools, sizeof(before));
    left(150);
    EXPECT_EQ(memcmp(before, recent_tools, sizeof(before)), 0);
    EXPECT_EQ(selected_left, 150);
    right(151);
    EXPECT_EQ(memcmp(before, recent_tools, sizeof(before)), 0);
    EXPECT_EQ(selected_right, 151);
}

TEST_F(MenuActions, UnpinOnlyOnTheFavoriteRow)
{
    left(EL_GAS, shift_ctrl);
    left(EL_OIL, shift_ctrl);
    ASSERT_EQ(fav_pinned, 2);
    // The same click outside the Favorite section selects the pinned tool instead of unpinning it.
    active_menu = 3;
    right(EL_GAS, shift_ctrl);
    EXPECT_EQ(fav_pinned, 2);
    EXPECT_EQ(selected_right, EL_GAS);

    active_menu = menu_section_favorite;
    selected_right = 0;
    // Unpinning shrinks the pinned part to slot 18, so slot 17, where the tool ends up, becomes
    // the end of the recent part.
    right(EL_GAS, shift_ctrl);
    EXPECT_EQ(fav_pinned, 1);
    EXPECT_EQ(recent_tools[17], EL_GAS) << "now the newest recent entry";
    EXPECT_EQ(recent_tools[18], EL_OIL);
    EXPECT_EQ(selected_right, 0) << "unpinning chooses nothing";
}

TEST_F(MenuActions, OutOfRangePinnedCountIsBounded)
{
    // The count decides which slot is written, so it is brought into 0 to 18 first: 40 becomes 18
    // and -3 becomes 0, which makes slot 18 the newest recent place.
    fav_pinned = 40;
    left(EL_DUST);
    EXPECT_EQ(fav_pinned, 18);
    fav_pinned = -3;
    left(EL_WATR);
    EXPECT_EQ(fav_pinned, 0);
    EXPECT_EQ(recent_tools[18], EL_WATR);
}

TEST_F(MenuActions, AlternateToolAndSectionFilter)
{
    alt_section = 4;
    left(EL_METL, ctrl_alt);
    EXPECT_EQ(selected_alt, EL_METL);
    EXPECT_EQ(alt_section, -1);
    EXPECT_EQ(selected_left, 1) << "nothing else changes";
    EXPECT_EQ(memcmp(recent_tools, initial_recent, sizeof(recent_tools)), 0);

    alt_section_shown = 6;
    // Id -1 takes the filter from alt_section_shown. Tool and filter exclude each other: setting
    // one puts -1 in the other.
    right(-1, ctrl_alt);
    EXPECT_EQ(selected_alt, -1);
    EXPECT_EQ(alt_section, 6);

    selected_alt = EL_METL;
    alt_section_shown = -1;
    left(-1, ctrl_alt);
    EXPECT_EQ(selected_alt, EL_METL) << "no section shown";
    alt_section_shown = 6;
    left(-1);
    EXPECT_EQ(selected_alt, EL_METL) << "no Ctrl+Alt";
}

TEST_F(MenuActions, OnlyLeftAndRightButtonsAct)
{
    // 5 and 7 contain the left and right bits, yet must do nothing: the whole value has to equal 1
    // or 4.
    for (int b : {0, 2, 5, 7}) {
        menu_handle_item_click(b, EL_WATR);
        menu_handle_item_click(b, 300);
    }
    EXPECT_EQ(selected_left, 1);
    EXPECT_EQ(selected_right, 0);
    EXPECT_EQ(active_menu, 0);
}

TEST_F(MenuActions, PageItems)
{
    struct { int id, button, menu; } cases[] = {
        {300, 1, 17}, {301, 1, 14}, {309, 1, 18}, {300, 4, 0}, {315, 1, 0},
    };
    for (auto &c : cases) {
        // Starting from 0 makes an expected 0 mean that the click opened no page, as with the
        // right button or item 315.
        active_menu = 0;
        menu_handle_item_click(c.button, c.id);
        EXPECT_EQ(active_menu, c.menu) << c.id << " button " << c.button;
    }
}

TEST_F(MenuActions, SteppedSettings)
{
    // Save mode goes to 5 from any other value, and from 5 to 3. Date formats form two groups of
    // six: left steps within a group (11 wraps to 6, 5 to 0), right switches group by adding or
    // taking 6. Find mode cycles its low three bits through 0, 1, 3, 7 and keeps bit 8, so 15
    // becomes 8; item 312 flips only that bit. Any nonzero heat mode returns to 0.
    struct { int id, button; int *setting; int before, after; } cases[] = {
        {307, 1, &save_mode, 3, 5},  {307, 1, &save_mode, 5, 3},   {307, 1, &save_mode, 4, 5},
        {307, 1, &save_mode, 0, 5},  {313, 1, &date_format, 11, 6}, {313, 1, &date_format, 7, 8},
        {313, 1, &date_format, 5, 0}, {313, 4, &date_format, 7, 1}, {313, 4, &date_format, 1, 7},
        {303, 1, &find_mode, 0, 1},  {303, 1, &find_mode, 1, 3},   {303, 1, &find_mode, 3, 7},
        {303, 1, &find_mode, 7, 0},  {303, 1, &find_mode, 8, 9},   {303, 1, &find_mode, 15, 8},
        {312, 1, &find_mode, 3, 11}, {312, 1, &find_mode, 11, 3},  {306, 1, &heatmode, 0, 1},
        {306, 1, &heatmode, 2, 0},   {306, 1, &heatmode, -4, 0},   {304, 1, &show_stats, 0, 1},
        {305, 1, &msrotation, 1, 0}, {303, 4, &find_mode, 1, 1},
    };
    for (auto &c : cases) {
        *c.setting = c.before;
        menu_handle_item_click(c.button, c.id);
        EXPECT_EQ(*c.setting, c.after) << c.id << " button " << c.button << " from " << c.before;
    }
}

TEST_F(MenuActions, RealisticHeatSetsFireConduction)
{
    realistic = 0;
    left(311);
    EXPECT_EQ(realistic, 1);
    EXPECT_EQ(element_table[EL_FIRE].hconduct, 1);
    // Switching off writes 88 rather than the value found before switching on.
    left(311);
    EXPECT_EQ(realistic, 0);
    EXPECT_EQ(element_table[EL_FIRE].hconduct, 88);
}

TEST_F(MenuActions, ShowHiddenRecounts)
{
    show_hidden = 0;
    menu_count_items();
    left(314);
    EXPECT_EQ(show_hidden, 1);
    // Section 12 has one hidden item, so the click itself must recount: 25 with it, 24 without.
    EXPECT_EQ(menu_sections[12].count, 25);
    left(314);
    EXPECT_EQ(menu_sections[12].count, 24);
}

TEST_F(MenuActions, HudItems)
{
    hud_group = 2;
    // Item 400 first leaves an open group, and opens menu 17 only when the group is already 0.
    left(400);
    EXPECT_EQ(hud_group, 0);
    left(400);
    EXPECT_EQ(active_menu, 17);
    for (int g = 1; g <= 3; g++) {
        left(400 + g);
        EXPECT_EQ(hud_group, g);
    }
    right(401);
    EXPECT_EQ(hud_group, 3) << "the right button does nothing on HUD items";

    hud_style = 1;
    debug_mode = 0;
    memset(hud_layout, 0, sizeof(int) * hud_slots);
    memset(hud_modnormal, 0, sizeof(int) * hud_slots);
    left(405); // VERS, slot 0
    EXPECT_EQ(hud_layout[0], 1);
    EXPECT_EQ(hud_modnormal[0], 1) << "copied into the layout in use";
    // Any nonzero value counts as on, so 7 goes straight to 0.
    hud_layout[0] = 7;
    left(405);
    EXPECT_EQ(hud_layout[0], 0);

    hud_style = 0;
    debug_mode = 1;
    memset(hud_debug, 0, sizeof(int) * hud_slots);
    left(415); // NAME, slot 10
    EXPECT_EQ(hud_debug[10], hud_layout[10]);
    // Both arrays held 0 in this slot, so the equality above would also pass if the click did
    // nothing.
    EXPECT_EQ(hud_layout[10], 1);
    debug_mode = 0;
}

TEST_F(MenuActions, HudStyleToggleReselectsTheLayout)
{
    debug_mode = 0;
    hud_style = 1;
    for (int k = 0; k < hud_slots; k++) {
        // Different ranges show which array was copied: 103 can only come from hud_normal, 203
        // from hud_modnormal.
        hud_normal[k] = 100 + k;
        hud_modnormal[k] = 200 + k;
    }
    left(302);
    EXPECT_EQ(hud_style, 0);
    EXPECT_EQ(hud_layout[3], 103);
    left(302);
    EXPECT_EQ(hud_style, 1);
    EXPECT_EQ(hud_layout[3], 203);
}

TEST_F(MenuActions, AnswersReadAsLeadingDecimalNumbers)
{
    // Leading blanks and a sign are accepted, reading stops at the first other character, and
    // results are limited to plus or minus 1000000000.
    struct { const char *text; int value; } cases[] = {
        {NULL, 0}, {"", 0}, {"abc", 0}, {"12", 12}, {" 42x", 42}, {"-5", -5}, {"+7", 7},
        {"3.9", 3}, {"99999999999999", 1000000000}, {"-99999999999999", -1000000000},
    };
    for (auto &c : cases)
        EXPECT_EQ(menu_read_answer(c.text), c.value) << (c.text ? c.text : "(null)");
}

// Option and HUD item changes reach the preferences file at once.
TEST_F(MenuActions, OptionAndHudChangesAreWrittenToThePreferences)
{
    char old_dir[4096];
    ASSERT_NE(getcwd(old_dir, sizeof(old_dir)), nullptr);
    std::string dir = program_make_dir("grovix_options_");
    ASSERT_FALSE(dir.empty());
    // The preferences path is relative, so changing directory keeps the test's writes in its own
    // folder.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    date_format = 7;
    hud_style = 1;
    debug_mode = 0;
    hud_reset_layouts();
    hud_select_layout();

    left(313); // DATE: 7 -> 8
    cJSON *root = cJSON_Parse(program_read_file(dir + "/" + prefs_file).c_str());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(cJSON_GetObjectItem(root, "dateformat")->valueint, 8);
    cJSON_Delete(root);

    left(hud_item_first + 5 + 4); // the PART switch of the layout in use
    root = cJSON_Parse(program_read_file(dir + "/" + prefs_file).c_str());
    ASSERT_NE(root, nullptr);
    const cJSON *layout = cJSON_GetObjectItem(cJSON_GetObjectItem(root, "HUD"), "modnormal");
    EXPECT_EQ(cJSON_GetArrayItem(layout, 4)->valueint, 1);
    cJSON_Delete(root);

    date_format = 7;
    hud_reset_layouts();
    hud_select_layout();
    // Go back before removing the folder, so that the process is not left in a deleted directory.
    EXPECT_EQ(chdir(old_dir), 0);
    program_remove_dir(dir);
}

struct MenuPrompts : MenuActions {
    void SetUp() override
    {
        MenuActions::SetUp();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        window_scale = 1;
        ASSERT_EQ(gfx_open_window(), 1);
    }
    void TearDown() override
    {
        SDL_Quit();
        MenuActions::TearDown();
    }
};

// The prompt's box starts unfocused, so typed keys go nowhere and Escape
// returns the initial text.
TEST_F(MenuPrompts, EmptyAnswersReadAsZero)
{
    sdl_key_feeder keys;
    // The feeder must start before the click, which does not return until the prompt is closed.
    keys.start({{'7', '7'}, {27, 27}});
    autosave = 99;
    left(310);
    keys.join();
    EXPECT_EQ(autosave, 0);

    sdl_key_feeder bounds;
    // This item asks twice: Return ends the first prompt and Escape the second.
    bounds.start({{13, 13}, {27, 27}}, 300, 400);
    heatmode = 0;
    right(306);
    bounds.join();
    EXPECT_EQ(heatmode, 2);
    EXPECT_EQ(heat_scale_min, 273);
    EXPECT_EQ(heat_scale_max, 273);
}

TEST_F(MenuPrompts, DecimalPlacesPromptStartsWithTheSlotValue)
{
    hud_style = 1;
    debug_mode = 0;
    hud_layout[3] = 4; // FPS#, item 408
    hud_modnormal[3] = 0;
    sdl_key_feeder keys;
    // Return alone accepts the starting text. The 4 in hud_modnormal, set to 0 above, shows that
    // the answer was read from the slot and copied back.
    keys.start({{13, 13}});
    left(408);
    keys.join();
    EXPECT_EQ(hud_layout[3], 4);
    EXPECT_EQ(hud_modnormal[3], 4);
}

} // namespace
