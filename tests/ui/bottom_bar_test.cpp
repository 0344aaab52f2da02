// The bottom bar's look in each state, the quick options and their
// tool-tip, and the tab column's switching, adding and limits.
#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include <string>

#include "../program_session.h"
#include "online/current_save.h"
#include "online/session.h"
#include "render/frame_buffer.h"
#include "render/frame_passes.h"
#include "render/render_state.h"
#include "save/bson/bson.h"
#include "save/save_state.h"
#include "sim/element_table.h"
#include "sim/gravity/gravity.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "app/app_state.h"
#include "app/frame_loop.h"
#include "ui/bottom_bar.h"
#include "ui/ui_state.h"

namespace {

// Checks the bottom bar and the side column by reading back pixels. The first group sets the
// session, save and pause globals, draws the bar once into video_buffer and looks at chosen
// points. The second runs the column frame by frame in a temporary directory, passing the mouse
// buttons of this and the previous frame, and also follows the tab files and the gravity worker.
// The last test starts the real program and repeats the main checks on screenshots.
int quiet_print(const char *, ...)
{
    return 0;
}

uint32_t px(int x, int y)
{
    // Rows are stored one after another, screen_width words each. Nothing checks the range, so the
    // caller must keep the point on the screen.
    return video_buffer[y * screen_width + x];
}

int count(uint32_t colour, int x0, int y0, int x1, int y1)
{
    int n = 0;
    // The rectangle includes both corners, so 0..628 by 384..406 is 629 * 23 pixels.
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            n += px(x, y) == colour;
    return n;
}

// The element of the live particle at the pixel, 0 when none (the loaders
// leave particle_map for the next frame to rebuild).
int type_at(int x, int y)
{
    // Searches the particle list, comparing rounded positions, and returns the first live match.
    for (int i = 0; i < max_parts; i++)
        if (parts[i].type && sim_round(parts[i].x) == x && sim_round(parts[i].y) == y)
            return parts[i].type;
    return 0;
}

void clear_frame(void)
{
    memset(video_buffer, 0, sizeof(uint32_t) * screen_words);
}

// Clears the globals the bar reads, both before and after a test, so that a signed-in session or a
// pause cannot leak into other tests.
struct BottomBar : testing::Test {
    void SetUp() override
    {
        clear_frame();
        memset(&session, 0, sizeof(session));
        memset(&current_save, 0, sizeof(current_save));
        paused = 0;
        input_state.modifiers = 0;
    }
    void TearDown() override
    {
        memset(&session, 0, sizeof(session));
        memset(&current_save, 0, sizeof(current_save));
        paused = 0;
        input_state.modifiers = 0;
    }
};

TEST_F(BottomBar, SignedOutFreshStart)
{
    ui_draw_bottom_bar(video_buffer, 0);
    EXPECT_EQ(px(1, 408), 0xFFFFFFu) << "open outline";
    EXPECT_EQ(px(2, 409), 0u);
    EXPECT_EQ(px(19, 408), 0x808080u) << "reload unlit: nothing to reload";
    EXPECT_EQ(px(37, 408), 0x808080u) << "save unlit while signed out";
    EXPECT_EQ(px(189, 408), 0x808080u);
    EXPECT_EQ(px(219, 408), 0x808080u);
    EXPECT_EQ(px(470, 408), 0xFFFFFFu);
    EXPECT_EQ(px(486, 408), 0xFFFFFFu);
    EXPECT_EQ(px(504, 408), 0xFFFFFFu);
    EXPECT_EQ(px(597, 408), 0xFFFFFFu);
    EXPECT_EQ(px(613, 408), 0xFFFFFFu) << "pause outline";
    EXPECT_EQ(px(614, 409), 0u);
    EXPECT_GT(count(0x808080, 58, 412, 186, 421), 30) << "[untitled simulation]";
    EXPECT_GT(count(0xFFFFFF, 525, 412, 594, 421), 20) << "[sign in]";
    // The frame starts out black, so counting the full rectangle as black proves that nothing was
    // drawn there.
    EXPECT_EQ(count(0, 0, 384, 628, 406), 629 * 23) << "nothing above the bar";
}

TEST_F(BottomBar, CtrlInvertsOpenAndSave)
{
    strcpy(current_save.local_file_name, "mine.cgs");
    current_save.from_file = 1;
    // 0x40 is SDL's bit for the left Ctrl key.
    ui_draw_bottom_bar(video_buffer, 0x40);
    // This point inside the open button was black in the plain look and must now be filled.
    EXPECT_EQ(px(2, 409), 0xFFFFFFu);
    EXPECT_EQ(px(17, 422), 0xFFFFFFu);
    EXPECT_EQ(px(37, 408), 0xFFFFFFu);
    EXPECT_EQ(px(187, 422), 0xFFFFFFu);
    EXPECT_GT(count(0, 58, 412, 120, 421), 10) << "the file name in black";
}

TEST_F(BottomBar, OnlineSaveVotesOwnershipAndRank)
{
    session.signed_in = 1;
    session.admin = 1;
    strcpy(session.user_name, "admin");
    strcpy(current_save.id, "123");
    strcpy(current_save.name, "A save");
    strcpy(current_save.tags, "fire water");
    current_save.my_vote = 1;
    current_save.is_mine = 0;
    ui_draw_bottom_bar(video_buffer, 0);
    EXPECT_EQ(px(37, 408), 0xFFFFFFu);
    EXPECT_EQ(px(190, 409), 0x006C0Au) << "my vote up fills the first box";
    EXPECT_EQ(px(204, 409), 0u);
    EXPECT_EQ(px(219, 408), 0xFFFFFFu);
    EXPECT_EQ(px(55, 409), 0u) << "no dotted line on another's save";
    EXPECT_GT(count(0xE87F23, 584, 410, 596, 420), 0) << "administrator badge";

    // Without this, the first drawing's badge and vote box would still be in the buffer and could
    // satisfy or spoil the checks below.
    clear_frame();
    current_save.is_mine = 1;
    current_save.my_vote = -1;
    session.admin = 0;
    session.moderator = 1;
    ui_draw_bottom_bar(video_buffer, 0);
    EXPECT_EQ(px(55, 409), 0xFFFFFFu);
    // White, black, white on three rows running: this is the dotted line that marks the user's own
    // save.
    EXPECT_EQ(px(55, 410), 0u);
    EXPECT_EQ(px(55, 411), 0xFFFFFFu);
    // A vote of -1 fills the second box, and the first must be black again.
    EXPECT_EQ(px(204, 409), 0x6C0A00u);
    EXPECT_EQ(px(190, 409), 0u);
    EXPECT_GT(count(0x237FE8, 584, 410, 596, 420), 0) << "moderator badge";
    EXPECT_EQ(count(0xE87F23, 584, 410, 596, 420), 0);
}

TEST_F(BottomBar, PausedButton)
{
    paused = 1;
    ui_draw_bottom_bar(video_buffer, 0);
    EXPECT_EQ(px(613, 408), 0xFFFFFFu);
    EXPECT_EQ(px(627, 422), 0xFFFFFFu);
    EXPECT_GT(count(0, 615, 410, 625, 420), 5) << "the glyph in black";
}

// The side column over several frames, with the mouse and the buttons.
struct SideColumn : testing::Test {
    std::string dir;
    char old_dir[4096];
    // The buttons passed in the last frame. The column compares them with the current ones to tell
    // a new press from a held one.
    int prev = 0;

    void SetUp() override
    {
        ASSERT_NE(getcwd(old_dir, sizeof(old_dir)), nullptr);
        // Tabs are saved under a relative path, tabs/1.stm and so on, so each test works in a
        // directory of its own.
        dir = program_make_dir("grovix_tabs_");
        ASSERT_FALSE(dir.empty());
        ASSERT_EQ(chdir(dir.c_str()), 0);
        bson_print_func = quiet_print;
        grav_alloc_maps();
        sim_reset();
        save_mode = 3;
        show_tabs = 0;
        // Tabs are numbered from 1, and the first one always exists.
        current_tab = tab_count = 1;
        tip_alpha = 0;
        tip_text = NULL;
        sand_effect = 0;
        visible_sections = 16;
        input_state.modifiers = 0;
        clear_frame();
    }
    void TearDown() override
    {
        // Stops the worker if a test ended with gravity still on, before the simulation is reset
        // under it.
        if (gravityEnable)
            grav_stop();
        bson_print_func = printf;
        sim_reset();
        show_tabs = 0;
        current_tab = tab_count = 1;
        sand_effect = 0;
        input_state.modifiers = 0;
        // Leaves the directory before it is removed.
        EXPECT_EQ(chdir(old_dir), 0);
        program_remove_dir(dir);
    }
    // One frame with the mouse at (x, y) and the buttons mb.
    void frame(int x, int y, int mb)
    {
        clear_frame();
        ui_draw_quick_options(video_buffer, mb, prev, x, y);
        prev = mb;
    }
    void click(int x, int y)
    {
        // A press needs the release frame after it; otherwise prev would stay 1 and the next click
        // would count as a held button.
        frame(x, y, 1);
        frame(x, y, 0);
    }
    // Rows are 16 pixels apart. The outline of row k starts at row_y(k) - 4 = 16k + 1 and the fill
    // one pixel below it, at row_y(k) - 3.
    int row_y(int k) { return 16 * k + 5; }
};

TEST_F(SideColumn, QuickOptionsToggleByMouse)
{
    frame(620, 200, 0);
    EXPECT_EQ(px(614, row_y(3) - 3), 0xFFFFFFu) << "decorations on: D filled white";
    EXPECT_EQ(px(614, row_y(1) - 3), 0u) << "sand effect off: P filled black";
    EXPECT_EQ(px(613, row_y(1) - 4), 0xFFFFFFu) << "every square outlined";

    for (int k = 0; k < 3; k++)
        frame(620, row_y(1) + 2, 1);
    EXPECT_EQ(sand_effect, 1) << "a held button acts once";
    frame(620, row_y(1) + 2, 0);
    click(620, row_y(1) + 2);
    EXPECT_EQ(sand_effect, 0);

    // The fixture does not reset console_open, so the test remembers the value and puts it back.
    int was = console_open;
    click(620, row_y(6));
    EXPECT_EQ(console_open, !was);
    console_open = was;

    // Above or beside a square acts on nothing.
    click(611, row_y(1) + 2);
    // row_y(1) - 5 is 16, one pixel above the outline of row 1.
    click(620, row_y(1) - 5);
    EXPECT_EQ(sand_effect, 0);
}

TEST_F(SideColumn, NewtonianGravityStartsAndStopsTheWorker)
{
    ASSERT_EQ(gravityEnable, 0);
    click(620, row_y(4));
    // The setting and the worker are checked separately, as switching on must also start the
    // worker and switching off must end it.
    EXPECT_EQ(gravityEnable, 1);
    EXPECT_EQ(grav_running, 1);
    click(620, row_y(4));
    EXPECT_EQ(gravityEnable, 0);
    EXPECT_EQ(grav_running, 0);
}

TEST_F(SideColumn, ToolTipRisesAndFades)
{
    // The first hovered frame takes the level from 0 to 2, later ones add 1, and it stays at 12
    // from the eleventh frame on.
    int expected_after[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 12, 12};
    for (int k = 0; k < (int)(sizeof(expected_after) / sizeof(expected_after[0])); k++) {
        frame(620, row_y(2), 0);
        EXPECT_EQ(tip_alpha, expected_after[k]) << "hovered frame " << k;
    }
    EXPECT_STREQ(tip_text, "Draw gravity grid");
    // The text sits left of the column at the row, at alpha 240 at most.
    int bright = 0;
    // White at alpha 240 on black gives about 240 per channel, which passes the limit of 0xEE =
    // 238.
    for (int y = row_y(2); y < row_y(2) + 10; y++)
        for (int x = 450; x < 607; x++)
            bright += (px(x, y) & 0xFF) >= 0xEE;
    EXPECT_GT(bright, 20);
    // Away from the row the level drops by 1 a frame, so twelve frames bring it from 12 to 0.
    for (int left = 11; left >= 0; left--) {
        frame(300, 300, 0);
        EXPECT_EQ(tip_alpha, left);
    }
    frame(300, 300, 0);
    EXPECT_EQ(tip_alpha, 0);
    // The rectangle ends at x 610, short of the column, whose squares are still drawn.
    EXPECT_EQ(count(0, 0, 0, 610, 383), 611 * 384) << "faded out";
}

TEST_F(SideColumn, CtrlShowsTheTabs)
{
    // 0x80 is SDL's right Ctrl bit. show_tabs is still 0 here, so holding the key is enough to
    // show the tabs.
    input_state.modifiers = 0x80;
    frame(300, 300, 0);
    EXPECT_EQ(px(614, row_y(0) - 3), 0xFFFFFFu) << "T filled white";
    EXPECT_EQ(px(614, row_y(1) - 3), 0xFFFFFFu) << "the current tab 1 filled white";
    EXPECT_EQ(px(614, row_y(2) - 3), 0u) << "the add row filled black";
    EXPECT_EQ(px(613, row_y(3) - 4), 0u) << "no further rows";
}

TEST_F(SideColumn, AddingAndSwitchingTabs)
{
    show_tabs = 1;
    sim_create_particle(-1, 100, 100, EL_DUST);
    // With one tab, row 0 is T, row 1 the tab and row 2 the add row; the add row moves down as
    // tabs are added.
    click(620, row_y(2)); // add
    EXPECT_EQ(tab_count, 2);
    EXPECT_EQ(current_tab, 2);
    EXPECT_EQ(access("tabs/1.stm", F_OK), 0) << "leaving tab 1 saved it";

    // Gives tab 2 contents of its own, so that the switch back can be told from a simulation that
    // was simply left in place.
    sim_reset();
    sim_create_particle(-1, 200, 200, EL_WATR);
    click(620, row_y(1)); // back to tab 1
    EXPECT_EQ(current_tab, 1);
    EXPECT_EQ(access("tabs/2.stm", F_OK), 0);
    EXPECT_EQ(type_at(100, 100), EL_DUST);
    // The water belongs to tab 2, so loading tab 1 must replace the simulation and not add to it.
    EXPECT_EQ(type_at(200, 200), 0);

    click(620, row_y(1)); // the current tab: nothing
    EXPECT_EQ(current_tab, 1);
    EXPECT_EQ(type_at(100, 100), EL_DUST);

    // A tab whose file is gone keeps the simulation but becomes current.
    remove("tabs/2.stm");
    // Raises the count without saving a third tab, so the click on row 3 finds no tabs/3.stm to
    // load.
    tab_count = 3;
    click(620, row_y(3));
    EXPECT_EQ(current_tab, 3);
    EXPECT_EQ(type_at(100, 100), EL_DUST);

    click(620, row_y(0)); // T hides the column again
    EXPECT_EQ(show_tabs, 0);
}

TEST_F(SideColumn, TabRowsAreLimited)
{
    show_tabs = 1;
    // The cases fit the rule that the last row is the smaller of tabs + 1, which includes the add
    // row, and 24 - sections: 16 sections and 7 tabs give 8, and 17 sections stop at 7. At nine
    // tabs the add row is dropped even with room, and 25 sections give -1, no rows at all.
    struct {
        int sections, tabs, last_row; // last row drawn
    } cases[] = {
        {16, 1, 2},
        {16, 7, 8},
        {16, 8, 8},  // the add row would be row 9: no room
        {17, 7, 7},
        {2, 9, 9},   // room, but nine tabs is the most the shutdown cleans up
        {25, 1, -1}, // no room at all
    };
    for (auto &c : cases) {
        visible_sections = c.sections;
        tab_count = c.tabs;
        frame(300, 300, 0);
        // Looks at the outline corner of 24 possible rows, so a row too many fails as well as one
        // too few.
        for (int i = 0; i <= 23; i++)
            EXPECT_EQ(px(613, row_y(i) - 4) == 0xFFFFFF, i <= c.last_row)
                << c.sections << " sections, " << c.tabs << " tabs, row " << i;
    }
    visible_sections = 2;
    tab_count = 9;
    // Row 10 is where the add row for nine tabs would be; clicking there must neither add nor
    // switch a tab.
    click(620, row_y(10));
    EXPECT_EQ(tab_count, 9);
    EXPECT_EQ(current_tab, 1);
}

} // namespace

namespace {

// Pixels of the screenshot close to the colour in the rectangle.
int near_colour(const std::vector<uint32_t> &px, int x0, int y0, int x1, int y1, uint32_t c, int tol)
{
    int n = 0;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            // The screenshot is 629 pixels wide, and the parameter px hides the function of that
            // name above.
            uint32_t p = px[(size_t)y * 629 + x];
            // Channels are turned into int before subtracting; as unsigned values a negative
            // difference would wrap to a huge number.
            n += abs((int)(p >> 16 & 0xFF) - (int)(c >> 16 & 0xFF)) <= tol &&
                 abs((int)(p >> 8 & 0xFF) - (int)(c >> 8 & 0xFF)) <= tol &&
                 abs((int)(p & 0xFF) - (int)(c & 0xFF)) <= tol;
        }
    return n;
}

TEST(BottomBarProgram, BarQuickOptionsAndHudOnAFreshStart)
{
    program_session p;
    ASSERT_EQ(p.start(""), 1) << "the program did not start: " << p.read_file("stderr.txt");
    // Parks the mouse away from the bar and the side column so that hovering does not change the
    // picture.
    p.move(300, 200);
    std::vector<uint32_t> px = p.screenshot("bar_fresh");
    ASSERT_EQ(px.size(), (size_t)629 * 424);
    // Captures px by reference, so after a new screenshot is assigned the same lambda reads the
    // new picture.
    auto at = [&](int x, int y) { return px[(size_t)y * 629 + x]; };
    EXPECT_EQ(at(1, 408), 0xFFFFFFu) << "open";
    EXPECT_EQ(at(19, 408), 0x808080u) << "reload, nothing kept";
    EXPECT_EQ(at(37, 408), 0x808080u) << "save, signed out";
    EXPECT_EQ(at(470, 408), 0xFFFFFFu) << "simulation options";
    EXPECT_EQ(at(504, 408), 0xFFFFFFu) << "sign in";
    EXPECT_EQ(at(613, 408), 0xFFFFFFu) << "pause";
    EXPECT_GT(near_colour(px, 525, 412, 594, 421, 0xFFFFFF, 0), 20) << "[sign in]";
    for (int k = 0; k < 7; k++)
        EXPECT_EQ(at(613, 16 * k + 1), 0xFFFFFFu) << "quick option " << k;
    EXPECT_EQ(at(614, 16 * 3 + 2), 0xFFFFFFu) << "D: decorations on";
    EXPECT_EQ(at(614, 16 * 1 + 2), 0u) << "P: sand effect off";

    // The quick options work by mouse.
    p.click(619, 16 * 1 + 8, 1);
    // Moves off the square again before the picture is taken.
    p.move(300, 200);
    px = p.screenshot("bar_sand_effect");
    EXPECT_EQ(at(614, 16 * 1 + 2), 0xFFFFFFu) << "P: sand effect on";

    // The HUD's top line shows once the intro has faded: "Version 83.0 FPS:..."
    // in light blue at (16, 16), and the particle box at the top right.
    int top = 0, box = 0;
    // Takes one picture a second, up to 120, and ends early once both texts show at least 40
    // matching pixels. When time runs out, the last counts fail the checks after the loop.
    for (int tries = 0; tries < 120 && (top < 40 || box < 40); tries++) {
        xvfb_display::sleep_ms(1000);
        px = p.screenshot("hud_top_line");
        // near_colour does not check its range, so a short or failed screenshot has to end the
        // test here.
        ASSERT_EQ(px.size(), (size_t)629 * 424);
        top = near_colour(px, 16, 16, 140, 25, 0x19A9C8, 12);
        box = near_colour(px, 440, 16, 596, 25, 0xBEBEBE, 12);
    }
    EXPECT_GE(top, 40) << "top line";
    EXPECT_GE(box, 40) << "particle box";
    EXPECT_GT(near_colour(px, 13, 13, 130, 26, 0x000000, 0), 200) << "the top line's box";
}

} // namespace
