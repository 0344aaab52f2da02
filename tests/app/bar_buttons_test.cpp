// Bottom-bar tool-tips, the buttons that act without a dialog (pause,
// clear, reload), and sign links, with the frame's mouse state set directly.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "../program_session.h"
#include "../saved_env.h"
#include "app/bar_buttons.h"
#include "app/mouse_input.h"
#include "online/current_save.h"
#include "online/save_server.h"
#include "online/session.h"
#include "save/save_encoder.h"
#include "sim/element_table.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "ui/sign_geometry.h"
#include "ui/ui_state.h"

namespace {

// Scans every slot up to max_parts for a nonzero type, so the result does not rest on the free
// list or on any running particle count.
int live_particles(void)
{
    int n = 0;
    for (int i = 0; i < max_parts; i++)
        n += parts[i].type != 0;
    return n;
}

// The engine, mouse, session and bar state are all globals, so SetUp puts them back to a known
// start before each test. Tests then set only the fields that matter to them and call the handlers
// directly.
struct BarButtons : testing::Test {
    void SetUp() override
    {
        sim_build_move_table();
        app_clear_simulation();
        memset(&input_state, 0, sizeof(input_state));
        memset(&session, 0, sizeof(session));
        stroke_button = stroke_mode = 0;
        bar_tip = 0;
        bar_tip_fade = 0;
        paused = 0;
    }
    void TearDown() override { app_clear_simulation(); }
    // Plays one frame of the mouse. prev holds the buttons of the frame before: buttons 1 with
    // prev 0 is a fresh press, 1 with 1 is a button still held.
    void press(int x, int y, int buttons, int prev)
    {
        mouse_x = x;
        mouse_y = y;
        mouse_buttons = mouse_buttons_raw = buttons;
        mouse_buttons_prev = prev;
        app_handle_bar_buttons();
    }
    // A non-empty id is what makes the save count as online here; the tool-tip rows without a save
    // just empty it.
    void online_save(int mine, int vote)
    {
        strcpy(current_save.id, "1234");
        current_save.is_mine = mine;
        current_save.my_vote = vote;
    }
};

TEST_F(BarButtons, ToolTipOfEachPlace)
{
    // One place can give several tips, depending on the session. At x 520 the code is 0x104 signed
    // out, 0x105 signed in and 0x10c for an admin; at x 50 it is 0x102 with an own online save but
    // 0x103 with none.
    struct {
        int x, signed_in, online, mine, vote, ctrl, admin;
        int code;
    } cases[] = {
        {190, 1, 1, 0, 0, 0, 0, 0x110}, {210, 1, 1, 1, 0, 0, 0, 0x113},
        {200, 1, 1, 0, 1, 0, 0, 0x111}, {215, 1, 1, 0, -1, 0, 0, 0x112},
        {300, 1, 1, 1, 0, 0, 0, 0x101}, {300, 1, 1, 0, 0, 0, 0, 0x100},
        {475, 0, 0, 0, 0, 0, 0, 0x10e}, {490, 0, 0, 0, 0, 0, 0, 0x10a},
        {100, 0, 0, 0, 0, 1, 0, 0x115}, {50, 1, 1, 1, 0, 0, 0, 0x102},
        {56, 1, 1, 1, 0, 0, 0, 0x103}, {50, 1, 0, 0, 0, 0, 0, 0x103},
        {520, 0, 0, 0, 0, 0, 0, 0x104}, {520, 1, 0, 0, 0, 0, 0, 0x105},
        {520, 1, 0, 0, 0, 0, 1, 0x10c}, {10, 0, 0, 0, 0, 0, 0, 0x106},
        {10, 0, 0, 0, 0, 1, 0, 0x114}, {620, 0, 0, 0, 0, 0, 0, 0x107},
        {600, 0, 0, 0, 0, 0, 0, 0x10b}, {595, 0, 0, 0, 0, 0, 0, 0x104},
        {25, 0, 1, 0, 0, 0, 0, 0x109},
    };
    for (const auto &c : cases) {
        bar_tip = 0;
        // Starting at 3 makes the single step visible: one update over a button must leave 4.
        bar_tip_fade = 3;
        session.signed_in = c.signed_in;
        session.admin = c.admin;
        // Only the id is emptied, so is_mine keeps the value of an earlier row. The row {50, 1, 0,
        // ...} follows an own save and still expects 0x103: ownership must not count without an
        // id.
        current_save.id[0] = 0;
        if (c.online)
            online_save(c.mine, c.vote);
        input_state.modifiers = c.ctrl ? 0x40 : 0;
        mouse_x = c.x;
        mouse_y = 410;
        app_update_bar_tooltips();
        EXPECT_EQ(bar_tip, c.code) << c.x;
        EXPECT_EQ(bar_tip_fade, 4) << c.x;
        EXPECT_NE(app_bar_tip_text(c.code), nullptr);
    }
}

TEST_F(BarButtons, ToolTipFades)
{
    mouse_x = 620;
    mouse_y = 410;
    // The fade rises by one per update from 0 and must stop at 51, so 60 updates are enough to run
    // into the limit.
    for (int k = 0; k < 60; k++)
        app_update_bar_tooltips();
    EXPECT_EQ(bar_tip_fade, 51);
    mouse_y = 403; // above the bar
    // Away from the buttons each update takes one off: 51 to 50 here, then 49 in the gap between
    // two buttons.
    app_update_bar_tooltips();
    EXPECT_EQ(bar_tip_fade, 50);
    mouse_y = 410;
    mouse_x = 18; // between buttons
    app_update_bar_tooltips();
    EXPECT_EQ(bar_tip_fade, 49);
    mouse_x = 100; // save button, no Ctrl, nobody signed in: nothing changes
    app_update_bar_tooltips();
    EXPECT_EQ(bar_tip_fade, 49);
    // The code from x 620 outlasts the pointer leaving the button; only the fade value has gone
    // down.
    EXPECT_EQ(bar_tip, 0x107);
    // The hex escape ends after A5 because p is not a hex digit, so the string holds that single
    // byte followed by "ptis".
    EXPECT_STREQ(app_bar_tip_text(0x10c), "Annuit C\xA5ptis");
}

TEST_F(BarButtons, PauseActsOnAFreshPressOnly)
{
    press(620, 410, 1, 0);
    EXPECT_EQ(paused, 1);
    press(620, 410, 1, 1); // still held
    EXPECT_EQ(paused, 1);
    press(620, 403, 1, 0); // above the bar
    EXPECT_EQ(paused, 1);
    stroke_button = 1; // a stroke in progress owns the button
    press(620, 410, 1, 0);
    EXPECT_EQ(paused, 1);
    stroke_button = 0;
    // Button mask 4 works as well as 1, and so does another point of the same button. This press
    // also shows that pausing works again once no stroke is active.
    press(628, 420, 4, 0);
    EXPECT_EQ(paused, 0);
}

TEST_F(BarButtons, ClearForgetsTheSimulationAndTheOpenSave)
{
    sim_create_particle(-1, 100, 100, EL_DUST);
    sim_create_particle(-1, 101, 100, EL_WATR);
    online_save(1, 1);
    strcpy(current_save.local_file_name, "tower.cgs");
    current_save.from_file = 1;
    // The block is handed over to current_save: the test never frees it and expects the pointer to
    // be null after the press.
    current_save.last_data = (uint8_t *)malloc(4);
    current_save.last_size = 4;
    // These modes start nonzero so that their return to 0 can be seen.
    legacyEnable = 1;
    gravityMode = 2;
    airMode = 3;
    press(490, 410, 1, 0);
    EXPECT_EQ(live_particles(), 0);
    EXPECT_EQ(legacyEnable, 0);
    EXPECT_EQ(gravityMode, 0);
    EXPECT_EQ(airMode, 0);
    EXPECT_STREQ(current_save.id, "");
    EXPECT_STREQ(current_save.local_file_name, "");
    EXPECT_EQ(current_save.from_file, 0);
    EXPECT_EQ(current_save.my_vote, 0);
    EXPECT_EQ(current_save.last_data, nullptr);
    // Free slots are chained through life, each holding the index of the next. After a clear the
    // chain starts at slot 0, which points to 1, and -1 in the last slot ends it.
    EXPECT_EQ(free_head, 0);
    EXPECT_EQ(parts[0].life, 1);
    EXPECT_EQ(parts[max_parts - 1].life, -1);
}

TEST_F(BarButtons, ReloadOpensTheKeptSaveAgain)
{
    sim_create_particle(-1, 100, 100, EL_DUST);
    int size = 0;
    uint8_t *data = save_build(&size, 0, 0, grid_width, grid_height, wall_map, velocity_x_map,
                               velocity_y_map, pressure_map, fan_vx_map, fan_vy_map, signs, parts, 0);
    ASSERT_NE(data, nullptr);
    // Empties the grid after encoding, so a particle found later can only come from the reloaded
    // save.
    sim_reset();
    ASSERT_EQ(live_particles(), 0);
    press(25, 410, 1, 1); // held, not fresh
    EXPECT_EQ(live_particles(), 0);
    // Pointer and size belong together and are set before the fresh press, which reads the save
    // from them.
    current_save.last_data = data;
    current_save.last_size = size;
    press(25, 410, 1, 0);
    EXPECT_EQ(live_particles(), 1);
}

TEST_F(BarButtons, SignLinkTargets)
{
    // Kinds c and t need an id made of digits alone, so "12a" and an empty id are refused. Kind s
    // takes any text, even none. A missing closing brace makes the sign plain text.
    struct {
        const char *text;
        int link;
        char kind;
        const char *target;
    } cases[] = {
        {"{c:123|A castle}", 1, 'c', "123"},
        {"{t:45|Thread}", 1, 't', "45"},
        {"{s:fire works|Search}", 1, 's', "fire works"},
        {"{c:|empty}", 0, 0, ""},
        {"{t:|empty}", 0, 0, ""},
        {"{s:|empty}", 1, 's', ""},
        {"{c:12a|x}", 0, 0, ""},
        {"{x:12|x}", 0, 0, ""},
        {"{c:12|x", 0, 0, ""},
        {"plain text", 0, 0, ""},
    };
    for (const auto &c : cases) {
        char kind = 0, target[sign_text_size] = "";
        EXPECT_EQ(app_sign_link_target(c.text, &kind, target, sizeof(target)), c.link) << c.text;
        // What a click follows is what the sign shows as a link.
        EXPECT_EQ(ui_get_sign_kind(c.text) == sign_kind_link, c.link != 0) << c.text;
        // For text that is no link, only the return value counts; kind and target are not checked.
        if (!c.link)
            continue;
        EXPECT_EQ(kind, c.kind) << c.text;
        EXPECT_STREQ(target, c.target) << c.text;
    }
    // Four bytes hold three characters and the terminator, so "longer text" is cut to "lon" and
    // the call still reports a link.
    char small[4];
    char kind;
    ASSERT_EQ(app_sign_link_target("{s:longer text|x}", &kind, small, sizeof(small)), 1);
    EXPECT_STREQ(small, "lon");
}

// A save link without an id is drawn as plain text, and a press on it goes
// on to the link sign below it: here a thread link, opened through a
// stand-in xdg-open that writes down the address.
TEST_F(BarButtons, PressOnAnEmptySaveLinkGoesToTheSignBelow)
{
    std::string dir = program_make_dir("grovix_sign_link_");
    ASSERT_FALSE(dir.empty());
    std::string log = dir + "/opened.txt";
    ASSERT_TRUE(program_write_file(dir + "/xdg-open",
                                   "#!/bin/sh\necho \"$1\" >> '" + log + "'\n"));
    // The script must be executable, or the search through PATH would not run it.
    ASSERT_EQ(chmod((dir + "/xdg-open").c_str(), 0755), 0);
    saved_env path;
    path.save("PATH");
    setenv("PATH", (dir + ":" + path.value).c_str(), 1);
    char host[online_host_size];
    strcpy(host, online_server_host);
    strcpy(online_server_host, "127.0.0.1");

    const char *texts[2] = {"{c:|label}", "{t:45|Thread}"};
    for (int i = 0; i < 2; i++) {
        signs[i].x = 100;
        signs[i].y = 100;
        signs[i].justification = 0;
        strcpy(signs[i].text, texts[i]);
    }
    int x0, y0, w0, h0, x1, y1, w1, h1;
    ui_get_sign_box(0, &x0, &y0, &w0, &h0);
    ui_get_sign_box(1, &x1, &y1, &w1, &h1);
    // The larger left and top edges plus 2 give a point just inside both boxes. With left edges at
    // 90 and 96, x is 98. The check below makes sure that neither box ends before it.
    int x = (x0 > x1 ? x0 : x1) + 2, y = (y0 > y1 ? y0 : y1) + 2;
    ASSERT_TRUE(x <= x0 + w0 && x <= x1 + w1 && y <= y0 + h0 && y <= y1 + h1) << "the boxes overlap";
    app_follow_sign_links(x, y);

    std::string opened;
    // The opener runs as a separate process, so its log is polled every 10 ms, for about 2 seconds
    // at most, until something is in it.
    for (int k = 0; k < 200 && opened.empty(); k++) {
        usleep(10000);
        opened = program_read_file(log);
    }
    EXPECT_EQ(opened, "http://127.0.0.1/Discussions/Thread/View.html?Thread=45\n");
    // Host and PATH are process-wide, so both are put back for the tests that run afterwards.
    strcpy(online_server_host, host);
    path.restore();
    program_remove_dir(dir);
}

} // namespace
