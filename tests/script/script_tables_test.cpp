// Element and transition tables, maps and fields, and settings as scripts
// see them: what each call stores or returns, the side effects of element
// writes, and the error texts of refused arguments.
#include <gtest/gtest.h>

#include <string.h>

#include "app/app_state.h"
#include "app/frame_loop.h"
#include "render/debug_overlay.h"
#include "render/render_state.h"
#include "script/script_settings.h"
#include "script_fixture.h"
#include "sim/element_table.h"
#include "sim/gravity/gravity.h"
#include "sim/movement_rules.h"
#include "sim/transition_table.h"
#include "sim/wall_table.h"
#include "ui/frame_limiter.h"
#include "ui/element_menu.h"
#include "ui/menu_items.h"
#include "ui/ui_state.h"

namespace {

// Changes tables, maps and settings from Lua and compares them with the C++ variables behind them.
// Most tests run a line of script, read the variable or a Lua global, and finish with a table of
// calls that must be refused. The element and transition tables live as long as the process, so
// SetUp keeps a copy of them and TearDown has the script restore them. Settings have no such
// reset, and the test that changes them puts back by hand those that matter.
class TablesTest : public ScriptTest {
protected:
    void SetUp() override
    {
        // The copy is what gvx.reset_elements restores from, so it has to be taken while the
        // tables still hold their set-up values.
        app_copy_tables();
        ScriptTest::SetUp();
        // The gravity maps are allocated at run time, and the tests below read and write them
        // directly.
        grav_alloc_maps();
    }
    void TearDown() override
    {
        // Runs first because it still needs the interpreter. Edits left in the tables would be
        // copied as defaults by the next test's SetUp.
        script_run_string("gvx.reset_elements()");
        ScriptTest::TearDown();
    }
};

// One refused call. Comparing just the end of its error text leaves room for a script position in
// front.
struct error_case {
    const char *code;
    const char *message; // the end of the error text
};

void expect_errors(TablesTest *t, const error_case *cases, size_t n)
{
    (void)t;
    for (size_t k = 0; k < n; k++) {
        // Fatal inside this helper, so a call that unexpectedly succeeds ends the remaining rows,
        // while the calling test carries on with its own checks.
        ASSERT_NE(script_run_string(cases[k].code), 0) << cases[k].code;
        std::string msg = script_last_error();
        std::string want = cases[k].message;
        // The length is tested first because the sizes are unsigned, and the subtraction would
        // wrap around for a message shorter than the wanted text.
        EXPECT_TRUE(msg.size() >= want.size() && msg.compare(msg.size() - want.size(), want.size(), want) == 0)
            << cases[k].code << " gave " << msg;
    }
}

TEST_F(TablesTest, ElementPropertiesReadAndWrite)
{
    run("a = gvx.el.dust.id b = gvx.el.dust.name c = gvx.el.watr.weight d = gvx.el.dust.description");
    EXPECT_EQ(global_number("a"), EL_DUST);
    EXPECT_EQ(global_string("b"), "DUST");
    EXPECT_EQ(global_number("c"), element_table[EL_WATR].weight);
    EXPECT_EQ(global_string("d"), element_table_copy[EL_DUST].description);

    run("gvx.el.dust.hconduct = 300 gvx.el.dust.gravity = 0.5 gvx.el.dust.explosive = 7 "
        "gvx.el.dust.description = 'Fine powder.' gvx.el.dust.name = 'pwdr'");
    // The field holds one byte: 300 - 256 = 44. Names, by contrast, are turned into capitals, as
    // the check further down shows.
    EXPECT_EQ(element_table[EL_DUST].hconduct, 44);
    EXPECT_FLOAT_EQ(element_table[EL_DUST].gravity, 0.5f);
    EXPECT_EQ(element_table[EL_DUST].explosive, 7);
    EXPECT_STREQ(element_table[EL_DUST].description, "Fine powder.");
    EXPECT_STREQ(element_table[EL_DUST].name, "PWDR");
    // The table stays under the set-up name; the new name gets none.
    run("old = gvx.el.dust.id new = tostring(gvx.el.pwdr)");
    EXPECT_EQ(global_number("old"), EL_DUST);
    EXPECT_EQ(global_string("new"), "nil");

    run("gvx.reset_elements()");
    EXPECT_STREQ(element_table[EL_DUST].name, "DUST");
    EXPECT_EQ(element_table[EL_DUST].hconduct, element_table_copy[EL_DUST].hconduct);
    // Compares pointers, not letters: after the reset the element refers to its original
    // description again, not to a text with the same content.
    EXPECT_EQ(element_table[EL_DUST].description, element_table_copy[EL_DUST].description);
}

TEST_F(TablesTest, RefusedElementWritesChangeNothing)
{
    // Names hold at most four letters and are compared without regard to case, and even the
    // element's own present name counts as taken. The two setmetatable rows build a table with an
    // id outside the element table, so that the lookup itself has to refuse it. For transitions -1
    // is a valid type, which makes -2 the first refused below zero.
    static const error_case cases[] = {
        {"gvx.el.dust.name = 'abcde'", "Name too long"},
        {"gvx.el.dust.name = 'watr'", "Name in use"},
        {"gvx.el.dust.name = 'NoNe'", "Name in use"},
        {"gvx.el.dust.name = 'dust'", "Name in use"},
        {"gvx.el.dust.name = 'c4'", "Name in use"},
        {"x = gvx.el.dust.nosuch", "Invalid property"},
        {"gvx.el.dust.nosuch = 1", "Invalid property"},
        {"x = gvx.eltransition.watr.name", "Invalid property"},
        {"x = setmetatable({id = 181}, getmetatable(gvx.el.dust)).name", "Invalid property"},
        {"x = setmetatable({id = -1}, getmetatable(gvx.el.dust)).name", "Invalid property"},
        {"gvx.el.dust.menusection = 19", "Invalid menu"},
        {"gvx.el.dust.menusection = -1", "Invalid menu"},
        {"gvx.eltransition.watr.tempHighType = 182", "Unrecognised element number '182'"},
        {"gvx.eltransition.watr.presLowType = -2", "Unrecognised element number '-2'"},
        {"gvx.eltransition.watr.presLowType = -2147483648", "Unrecognised element number '-2147483648'"},
    };
    // Whole records are kept, so a write that was refused halfway would show in whichever field it
    // touched.
    element_props before = element_table[EL_DUST];
    element_transition tb = transition_table[EL_WATR];
    expect_errors(this, cases, sizeof(cases) / sizeof(cases[0]));
    EXPECT_EQ(memcmp(&before, &element_table[EL_DUST], sizeof(before)), 0);
    EXPECT_EQ(memcmp(&tb, &transition_table[EL_WATR], sizeof(tb)), 0);
}

TEST_F(TablesTest, ElementWritesRebuildWhatDependsOnThem)
{
    // Weight: the movement rules follow at once (water may now sink through dust).
    static uint8_t before[element_count][element_count], after[element_count][element_count];
    // Keeps the rules from before the edit, so that the test can also show that the edit made a
    // difference.
    memcpy(before, move_table, sizeof(before));
    run("gvx.el.dust.weight = 1");
    memcpy(after, move_table, sizeof(after));
    // Builds the table from scratch and compares it with what the script's write left behind. The
    // second comparison rules out an edit that changed nothing, which would make the first one
    // pass without proof.
    sim_build_move_table();
    EXPECT_EQ(memcmp(after, move_table, sizeof(after)), 0);
    EXPECT_NE(memcmp(before, after, sizeof(after)), 0);

    // Colour: every cache entry is asked again.
    for (int t = 0; t < element_count; t++)
        graphics_cache[t].ready = 1;
    // One changed colour clears the ready mark of the whole cache. That is why water is checked
    // here and not dust.
    run("gvx.el.dust.color = 0xFF0000");
    EXPECT_EQ(element_table[EL_DUST].colour, 0xFF0000u);
    EXPECT_EQ(graphics_cache[EL_WATR].ready, 0);

    // Menu section: the counts follow.
    int section = element_table[EL_DUST].menusection;
    // Picks a section dust is not in already, otherwise the count would not rise by one.
    int other = section == 5 ? 6 : 5;
    // Counts afresh so that the starting number is current before the move.
    menu_count_items();
    int had = menu_sections[other].count;
    run(("gvx.el.dust.menusection = " + std::to_string(other)).c_str());
    EXPECT_EQ(menu_sections[other].count, had + 1);

    // Flags are kept as 0 or 1.
    run("gvx.el.dust.enabled = 5 gvx.el.dust.menu = -3");
    // Both 5 and -3 become 1: what counts is whether the value is zero.
    EXPECT_EQ(element_table[EL_DUST].enabled, 1);
    EXPECT_EQ(element_table[EL_DUST].menu, 1);
}

// The compact columns the particle pass reads follow every kind of script
// edit at once, with no frame between: a script hook may edit the table from
// inside the pass, and the next particle must see it.
TEST_F(TablesTest, ElementWritesReachThePassColumnsAtOnce)
{
    // The edits build on each other and reach the table by different ways: plain property writes,
    // the two flag calls, switching the flags off again, and the reset.
    static const char *const edits[] = {
        "gvx.el.dust.hconduct = 0",
        "gvx.el.watr.properties = gvx.el.watr.properties + 0x20",
        "gvx.moving_solid('sand')",
        "gvx.indestructible('metl')",
        "gvx.moving_solid('sand', 0) gvx.indestructible('metl', 0)",
        "gvx.el.dust.hconduct = 200",
        "gvx.reset_elements()",
    };
    // The columns are brought in line once, before the loop. No sync is called after that, so each
    // script call has to update them itself.
    elem_sync_compact();
    for (const char *edit : edits) {
        run(edit);
        // Compares each element, not just the edited one, so a value written to the wrong row is
        // found too.
        for (int t = 0; t < element_count; t++) {
            ASSERT_EQ(elem_properties[t], element_table[t].properties) << edit << ": element " << t;
            ASSERT_EQ(elem_hconducts[t], element_table[t].hconduct) << edit << ": element " << t;
        }
    }
    EXPECT_EQ(elem_hconducts[EL_DUST], element_table_copy[EL_DUST].hconduct);
}

TEST_F(TablesTest, TransitionsReadAndWrite)
{
    run("v = gvx.eltransition.watr.tempHighValue t = gvx.eltransition.watr.tempHighType");
    // Lua numbers are doubles while the table holds floats, hence the cast before comparing.
    EXPECT_FLOAT_EQ((float)global_number("v"), transition_table[EL_WATR].tempHighValue);
    EXPECT_EQ(global_number("t"), transition_table[EL_WATR].tempHighType);
    // The target can be given as a number taken from another element's id, and -1 stores
    // transition_none.
    run("gvx.eltransition.watr.tempHighValue = 500.5 gvx.eltransition.watr.tempHighType = gvx.el.oil.id "
        "gvx.eltransition.dust.presLowType = -1");
    EXPECT_FLOAT_EQ(transition_table[EL_WATR].tempHighValue, 500.5f);
    EXPECT_EQ(transition_table[EL_WATR].tempHighType, EL_OIL);
    EXPECT_EQ(transition_table[EL_DUST].presLowType, transition_none);
    run("gvx.reset_elements()");
    EXPECT_EQ(memcmp(transition_table, transition_table_copy, sizeof(transition_table)), 0);
}

TEST_F(TablesTest, MovingSolidAndIndestructible)
{
    // Air drag is edited after the element was made a moving solid, so its value is neither the
    // default nor the one taken over from BALL.
    run("gvx.moving_solid('dust') gvx.el.dust.airdrag = 3");
    EXPECT_TRUE(element_table[EL_DUST].properties & prop_moving_solid);
    EXPECT_EQ(element_table[EL_DUST].falldown, element_table[EL_BALL].falldown);
    EXPECT_FLOAT_EQ(element_table[EL_DUST].gravity, element_table[EL_BALL].gravity);
    run("gvx.moving_solid('dust', 0)");
    // Switching off restores the movement fields from the table copy. The air drag of 3 is lost
    // with them, so a script has to repeat such edits afterwards.
    const element_props &e = element_table[EL_DUST], &o = element_table_copy[EL_DUST];
    EXPECT_FALSE(e.properties & prop_moving_solid);
    EXPECT_EQ(e.advection, o.advection);
    EXPECT_EQ(e.airdrag, o.airdrag);
    EXPECT_EQ(e.airloss, o.airloss);
    EXPECT_EQ(e.loss, o.loss);
    EXPECT_EQ(e.gravity, o.gravity);
    EXPECT_EQ(e.falldown, o.falldown);

    // Without an argument this call means dust, whereas gvx.moving_solid() below is refused with
    // an empty name.
    run("gvx.indestructible() gvx.indestructible(2, 1)");
    EXPECT_TRUE(element_table[EL_DUST].properties & prop_indestructible);
    EXPECT_TRUE(element_table[EL_WATR].properties & prop_indestructible);
    run("gvx.indestructible('dust', 0)");
    EXPECT_FALSE(element_table[EL_DUST].properties & prop_indestructible);

    static const error_case cases[] = {
        {"gvx.moving_solid()", "Unrecognised element ''"},
        {"gvx.moving_solid(181)", "Unrecognised element number '181'"},
        {"gvx.indestructible(-2147483648)", "Unrecognised element number '-2147483648'"},
        {"gvx.indestructible('zzzz')", "Unrecognised element 'zzzz'"},
    };
    expect_errors(this, cases, sizeof(cases) / sizeof(cases[0]));
}

TEST_F(TablesTest, FieldWritersCutTheirRectangles)
{
    // The map has 153 by 96 cells, so this rectangle covers it exactly and both far corners are
    // checked. 1000 is cut to the limit of 256.
    run("gvx.set_pressure(0, 0, 153, 96, 1000)");
    EXPECT_EQ(pressure_map[0][0], 256.0f);
    EXPECT_EQ(pressure_map[95][152], 256.0f);
    // Without arguments the call covers the whole map and writes 0.
    run("gvx.set_pressure()");
    EXPECT_EQ(pressure_map[50][50], 0.0f);

    // Starts from an empty map, so a cell that is not zero was written by the call under test. The
    // corner (-5, -5) becomes (5, 5), and a size of 2 by 2 then reaches x 5 to 6 and y 5 to 6:
    // four cells.
    memset(aheat_map, 0, sizeof(aheat_map));
    run("gvx.set_aheat(-5, -5, 2, 2, 300)");
    int written = 0;
    for (int y = 0; y < cell_rows; y++)
        for (int x = 0; x < cell_cols; x++)
            if (aheat_map[y][x] != 0) {
                written++;
                EXPECT_TRUE(x >= 5 && x <= 6 && y >= 5 && y <= 6) << x << "," << y;
            }
    EXPECT_EQ(written, 4);
    memset(aheat_map, 0, sizeof(aheat_map));
    // A corner beyond the map moves to the last cell, (152, 95), and 20000 is cut to 9999. The
    // second call just has to survive the lowest integer as a coordinate.
    run("gvx.set_aheat(200, 200, 10, 10, 20000) gvx.set_aheat(-2147483648, 0, 1, 1, -5)");
    EXPECT_EQ(aheat_map[95][152], 9999.0f);

    // The limit applies on the negative side too: -300 becomes -256. Setting x afterwards must
    // leave y as it was.
    run("gvx.set_velocity('y', 3, 4, 1, 1, -300) gvx.set_velocity('x', 3, 4, 1, 1, 2)");
    EXPECT_EQ(velocity_y_map[4][3], -256.0f);
    EXPECT_EQ(velocity_x_map[4][3], 2.0f);
    // A missing direction means x, so b is 2.
    run("a = gvx.get_velocity('y', 3, 4) b = gvx.get_velocity(nil, 3, 4)");
    EXPECT_EQ(global_number("a"), -256);
    EXPECT_EQ(global_number("b"), 2);
    run("gvx.reset_velocity(3, 4, 1, 1)");
    EXPECT_EQ(velocity_y_map[4][3], 0.0f);

    run("gvx.set_gravity(5, 5, 1, 1, 12.5) m = gvx.get_gravity(5, 5)");
    EXPECT_EQ(global_number("m"), 12.5);
    // The gravity field maps are flat arrays, row * cell_cols + column. With 153 columns, cell (5,
    // 5) is entry 770.
    grav_x_map[5 * cell_cols + 5] = 3;
    run("gx = gvx.get_gravity(5, 5, 'x') gvx.reset_gravity_field()");
    EXPECT_EQ(global_number("gx"), 3);
    EXPECT_EQ(grav_x_map[5 * cell_cols + 5], 0.0f);

    pressure_map[95][152] = 7;
    run("p = gvx.get_pressure(152, 95)");
    EXPECT_EQ(global_number("p"), 7);
}

TEST_F(TablesTest, WallAndElectricityMaps)
{
    run("gvx.set_wallmap(10, 10, 122)");
    // Without a size the call sets a single cell, so the neighbour stays empty.
    EXPECT_EQ(wall_map[10][10], 122);
    EXPECT_EQ(wall_map[10][11], 0);
    run("gvx.set_wallmap(20, 20, 3, 2, 'wAlL')");
    // The loop goes one cell beyond the 3 by 2 block on each side, which catches a rectangle that
    // is one too wide or too high.
    for (int y = 19; y <= 22; y++)
        for (int x = 19; x <= 23; x++)
            EXPECT_EQ(wall_map[y][x], (x >= 20 && x <= 22 && y >= 20 && y <= 21) ? WL_WALL : 0) << x << "," << y;
    // The rectangle reaches past the map and is cut to columns 150 to 152 and rows 94 to 95; the
    // last of these cells is checked.
    run("gvx.create_wall(150, 94, 10, 10, 122)");
    EXPECT_EQ(wall_map[95][152], 122);
    run("gvx.set_wallmap(10, 10, 0) w = gvx.get_wall(20, 20)");
    EXPECT_EQ(wall_map[10][10], 0);
    EXPECT_EQ(global_number("w"), WL_WALL);

    // The map stores bytes, so 264 is kept as 264 - 256 = 8.
    run("gvx.set_elecmap(10, 10, 8) gvx.set_elecmap(30, 30, 2, 2, 264) e = gvx.get_elecmap(31, 31)");
    EXPECT_EQ(elec_map[10][10], 8);
    EXPECT_EQ(elec_map[10][11], 0);
    EXPECT_EQ(global_number("e"), 8);

    // Coordinates are checked before the direction: 'z' with column 200 reports the column, and
    // 'z' at (0, 0) the direction. Directions must be lower case, unlike wall names. Negative
    // coordinates in these calls are refused and reported with their sign.
    static const error_case cases[] = {
        {"gvx.set_wallmap(10, 10, 121)", "Unrecognised wall number 121"},
        {"gvx.set_wallmap(10, 10, 153)", "Unrecognised wall number 153"},
        {"gvx.set_wallmap(10, 10, 'nosuch')", "Unrecognised wall 'nosuch'"},
        {"gvx.set_wallmap(153, 10, 122)", "coordinates out of range (153,10)"},
        {"gvx.set_elecmap(-1, 10, 1)", "coordinates out of range (-1,10)"},
        {"gvx.get_wallmap(153, 95)", "coordinates out of range (153,95)"},
        {"gvx.get_wallmap(0, 96)", "coordinates out of range (0,96)"},
        {"gvx.get_pressure(153, 0)", "coordinates out of range (153,0)"},
        {"gvx.get_aheat(0, -1)", "coordinates out of range (0,-1)"},
        {"gvx.get_velocity('z', 200, 0)", "coordinates out of range (200,0)"},
        {"gvx.get_velocity('z', 0, 0)", "Invalid direction: z"},
        {"gvx.set_velocity('X')", "Invalid direction: X"},
        {"gvx.get_gravity(-2147483648, 0)", "coordinates out of range (-2147483648,0)"},
    };
    expect_errors(this, cases, sizeof(cases) / sizeof(cases[0]));
}

TEST_F(TablesTest, SettingsReadBack)
{
    paused = 0;
    run("gvx.set_pause(5) a = gvx.set_pause() b = gvx.toggle_pause()");
    EXPECT_EQ(global_number("a"), 1);
    EXPECT_EQ(global_number("b"), 0);
    EXPECT_EQ(paused, 0);

    run("gvx.heat(2) h = gvx.heat()");
    // The variable has the opposite sense of the call: legacyEnable is 1 while heat is off. The 2
    // counts as off here, whereas 5 counted as on for the pause.
    EXPECT_EQ(legacyEnable, 1);
    EXPECT_EQ(global_number("h"), 0);
    run("gvx.heat(1)");
    EXPECT_EQ(legacyEnable, 0);

    run("gvx.set_console(1) gvx.set_shortcuts(0) gvx.hud(0) gvx.decorations_enable(3) gvx.ambient_heat(1)");
    EXPECT_EQ(console_open, 1);
    EXPECT_EQ(shortcuts_enabled, 0);
    EXPECT_EQ(hud_enable, 0);
    EXPECT_EQ(decorations_shown, 1);
    EXPECT_EQ(aheat_enable, 1);
    // -1 reads the console state without changing it. The other calls put settings back, as they
    // are globals that outlast the test.
    run("c = gvx.set_console(-1) gvx.set_console(0) gvx.set_shortcuts(1) gvx.hud(1) gvx.ambient_heat(0)");
    EXPECT_EQ(global_number("c"), 1);
    EXPECT_EQ(console_open, 0);

    // The call answers -1 both before and after flags are set, so the flags have to be checked in
    // the variable itself.
    run("d = gvx.setdebug() gvx.setdebug(0x18) d2 = gvx.setdebug()");
    EXPECT_EQ(global_number("d"), -1);
    EXPECT_EQ(global_number("d2"), -1);
    EXPECT_EQ(debug_flags, 0x18);
    debug_flags = 0;

    // 2 is accepted, while 1 is refused in the table below. The cap goes back to 60, which the end
    // of the test relies on.
    run("gvx.setfpscap(2) f = gvx.setfpscap()");
    EXPECT_EQ(global_number("f"), 2);
    frame_limiter.fps_cap = 60;

    int w = waterEEnabled;
    // Each call switches the setting and returns the new state, so two calls leave it as it was.
    run("w1 = gvx.watertest() w2 = gvx.watertest()");
    EXPECT_EQ(global_number("w1"), !w);
    EXPECT_EQ(global_number("w2"), w);

    // -1 asks for the current menu, so it is no error, although -5 below is.
    run("gvx.active_menu(3) m = gvx.active_menu(-1)");
    EXPECT_EQ(global_number("m"), 3);

    run("gvx.set_decocol(255, 0, 0) a = gvx.set_decocol()");
    // 4294901760 is 0xFFFF0000: full red, with the missing alpha taken as 255.
    EXPECT_EQ(global_number("a"), 4294901760.0);
    // Each part is cut to 0 to 255, so 300 becomes 255 and -4 becomes 0. With alpha 0 the result
    // is 0x00FF0000, or 16711680.
    run("gvx.set_decocol(300, -4, 0, 0) b = gvx.set_decocol()");
    EXPECT_EQ(global_number("b"), 16711680);
    // A single number is taken as the whole colour, from which the low 32 bits are kept. -1 gives
    // 0xFFFFFFFF, and 0x1FF00FF00 loses its 33rd bit.
    run("gvx.set_decocol(-1) c = gvx.set_decocol() gvx.set_decocol(0x1FF00FF00) d = gvx.set_decocol()");
    EXPECT_EQ(global_number("c"), 4294967295.0);
    EXPECT_EQ(global_number("d"), (double)0xFF00FF00u);
    deco_colour = 0xFFFF0000;

    run("gvx.outside_airtemp(1000)");
    EXPECT_EQ(outside_temp, 1000.0f);
    // Without an argument the default of 295.15 K, which is 22 degrees Celsius, comes back.
    run("gvx.outside_airtemp()");
    EXPECT_FLOAT_EQ(outside_temp, 295.15f);

    run("gvx.set_selected(2, 3, 4)");
    EXPECT_EQ(selected_left, EL_WATR);
    EXPECT_EQ(selected_right, EL_OIL);
    EXPECT_EQ(selected_alt, EL_FIRE);
    // nil keeps the left tool. 222 is no element number, yet it is accepted as a tool.
    run("gvx.set_selected(nil, 222)");
    EXPECT_EQ(selected_left, EL_WATR);
    EXPECT_EQ(selected_right, 222);
    selected_left = 1;
    selected_right = 0;
    selected_alt = 0;

    // The temperature messages show the value as an int: -0.5 is refused but printed as 0,
    // not-a-number as 0 too, and 1e300 as the largest int.
    static const error_case cases[] = {
        {"gvx.setfpscap(1)", "fps cap too small"},
        {"gvx.active_menu(-5)", "Invalid menu"},
        {"gvx.active_menu(16)", "Invalid menu"}, // 16 sections are shown
        {"gvx.outside_airtemp(10000)", "Invalid temperature: 10000"},
        {"gvx.outside_airtemp(-0.5)", "Invalid temperature: 0"},
        {"gvx.outside_airtemp(0/0)", "Invalid temperature: 0"},
        {"gvx.outside_airtemp(1e300)", "Invalid temperature: 2147483647"},
        {"gvx.set_selected(181)", "Unrecognised element number '181'"},
        {"gvx.set_selected(1, -2147483648)", "Unrecognised element number '-2147483648'"},
        {"gvx.set_selected(1, 2, 70000)", "Unrecognised element number '70000'"},
    };
    expect_errors(this, cases, sizeof(cases) / sizeof(cases[0]));
    // The refused calls have left the cap and the left tool at the values put back above.
    EXPECT_EQ(frame_limiter.fps_cap, 60);
    EXPECT_EQ(selected_left, 1);
}

TEST_F(TablesTest, ClearSimEmptiesTheSimulation)
{
    // The particle and the pressure come from the same script, so both checks below find something
    // that clear_sim had to remove.
    run("gvx.create(100, 100, 'dust') gvx.set_pressure(0, 0, 153, 96, 5) gvx.clear_sim()");
    EXPECT_EQ(particle_map[100][100], 0);
    EXPECT_EQ(pressure_map[10][10], 0.0f);
}

} // namespace
