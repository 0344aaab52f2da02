// Scripting inside the running program on a private Xvfb: a table of gvx
// calls and their results, a save carrying code, a stopped element
// function, and the console opened with its key. Dialogs and the console
// are worked with xdotool; "autorun.lua" reports on standard output.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../dust_save.h"
#include "../program_session.h"
#include "save/save_encoder.h"
#include "script/embedded_code.h"
#include "sim/movement_rules.h"
#include "sim/sim_state.h"
#include "ui/ui_state.h"

namespace {

// Runs the built program as a separate process and judges it mainly by what its start-up script
// prints. SetUp provides a display and a working directory, start writes autorun.lua there and
// launches the program, and wait_for polls the captured output until an expected line appears. Key
// presses and typed text go to the same display through xdotool. Since the two processes share
// nothing but files and the display, the tests wait for printed text where they can and sleep
// where the program shows no sign of its own.
struct ScriptProgram : testing::Test {
    xvfb_display x;
    std::string dir;
    pid_t pid = -1;

    // A program that has not been built skips the test instead of failing it. The other two steps
    // are fatal checks, since without a display or a directory the test body could not start.
    void SetUp() override
    {
        if (access(program_path(), X_OK) != 0)
            GTEST_SKIP() << program_path() << " is not built";
        ASSERT_EQ(x.start("1024x768x24"), 1) << "Xvfb did not start";
        dir = program_make_dir("grovix_scripting_");
        ASSERT_FALSE(dir.empty());
    }
    // googletest calls this even after SetUp has skipped or failed, so dir may still be empty. The
    // program is ended first because it uses both the display and the directory.
    void TearDown() override
    {
        program_kill(&pid);
        x.stop();
        if (!dir.empty() && !program_remove_dir(dir))
            ADD_FAILURE() << "rm -rf " << dir;
    }

    // The script must be on disk before the program is launched, which reads it while starting.
    // detect_leaks=0 switches off the leak report of an AddressSanitizer build, which would
    // otherwise disturb the program's exit.
    void start(const std::string &autorun, std::vector<std::string> args = {})
    {
        ASSERT_EQ(program_write_file(dir + "/autorun.lua", autorun), 1);
        pid = program_spawn(dir, args, {{"ASAN_OPTIONS", "detect_leaks=0"}});
        ASSERT_GT(pid, 0);
    }
    // Reads the file afresh on each call, so callers see what has been written up to that moment.
    std::string output(void) { return program_read_file(dir + "/stdout.txt"); }
    // Looks 20 times a second: 10 seconds means up to 200 reads with 50 ms between them. Returns 0
    // when time runs out and reports nothing itself, so callers wrap it in a check.
    int wait_for(const std::string &text, int seconds)
    {
        for (int k = 0; k < seconds * 20; k++) {
            if (output().find(text) != std::string::npos)
                return 1;
            xvfb_display::sleep_ms(50);
        }
        return 0;
    }
    // The pause after the key lets the program draw a few frames and act on the press before the
    // next one is sent.
    void key(const char *name)
    {
        if (!program_press_key(x, name))
            ADD_FAILURE() << "xdotool failed";
        xvfb_display::sleep_ms(150);
    }
    // The text stands between single quotes in a shell command, so it may hold double quotes and
    // dollar signs but no single quote. The delay of 100 ms between keystrokes keeps fast typing
    // from being lost between frames.
    void type(const std::string &text)
    {
        std::string cmd = "DISPLAY=" + x.name() + " xdotool type --delay 100 '" + text + "' >/dev/null 2>&1";
        if (system(cmd.c_str()) != 0)
            ADD_FAILURE() << "xdotool type failed";
        xvfb_display::sleep_ms(150);
    }
};

// Output that goes to a file is held back in a buffer. Flushing after each line lets the polling
// test see it at once.
const char say_lua[] = "local function say(...) print(...) io.stdout:flush() end\n";

// The code is compiled with loadstring and called under pcall, so a returned value and an error
// text arrive the same way, as one string.
struct gvx_case {
    const char *code;     // a Lua function body returning one value
    const char *expected; // tostring of the value, or the error text
};

// The rows run in order inside one program and build on each other. The first renames dust to
// PWDR, which is why gvx.moving_solid('dust') fails until gvx.reset_elements has run; likewise
// toggle_pause gives 0 because the row before it paused. Moving or adding a row can change the
// results of later ones.
const gvx_case gvx_cases[] = {
    {"gvx.el.dust.name = 'pwdr' return gvx.element('pwdr')", "1"},
    {"return gvx.el.dust.name", "PWDR"},
    {"gvx.el.dust.name = 'watr'", "Name in use"},
    {"gvx.el.dust.name = 'toolong'", "Name too long"},
    {"gvx.el.dust.hconduct = 300 return gvx.el.dust.hconduct", "44"},
    {"return gvx.el.dust.nosuch", "Invalid property"},
    {"gvx.el.dust.menusection = 99", "Invalid menu"},
    {"gvx.eltransition.watr.tempHighType = 500", "Unrecognised element number '500'"},
    {"gvx.moving_solid(1) return gvx.el.dust.falldown == gvx.el.ball.falldown", "true"},
    {"gvx.moving_solid('dust')", "Unrecognised element 'dust'"}, // DUST is called PWDR now
    {"gvx.reset_elements() return gvx.el.dust.name .. (gvx.el.dust.hconduct == 44 and '!' or '')", "DUST"},
    {"gvx.set_aheat(-5, -5, 2, 2, 300) return gvx.get_aheat(6, 6) .. ',' .. gvx.get_aheat(7, 7)", "300,295.14999389648"},
    {"gvx.set_pressure(200, 200, 10, 10, 1000) return gvx.get_pressure(152, 95)", "256"},
    {"return gvx.get_pressure(153, 0)", "coordinates out of range (153,0)"},
    {"gvx.set_wallmap(150, 94, 10, 10, 'wall') return gvx.get_wall(152, 95)", "131"},
    {"gvx.set_wallmap(10, 10, 121)", "Unrecognised wall number 121"},
    {"gvx.set_elecmap(10, 10, 8) return gvx.get_elecmap(10, 10)", "8"},
    {"gvx.set_velocity('q')", "Invalid direction: q"},
    {"gvx.set_pause(5) return gvx.set_pause()", "1"},
    {"return gvx.toggle_pause()", "0"},
    {"gvx.heat(2) return gvx.heat()", "0"},
    {"gvx.setfpscap(1)", "fps cap too small"},
    {"gvx.setfpscap(30) return gvx.setfpscap()", "30"},
    {"return gvx.setdebug()", "-1"},
    {"gvx.active_menu(-5)", "Invalid menu"},
    {"gvx.set_decocol(300, -4, 0, 0) return gvx.set_decocol()", "16711680"},
    {"gvx.outside_airtemp(10000)", "Invalid temperature: 10000"},
    {"gvx.set_selected(181)", "Unrecognised element number '181'"},
    {"gvx.set_selected(2, 3) return gvx.selectedl", "0"}, // the fields follow at the next frame
    {"gvx.hud(0) return gvx.hud()", "0"},
};

TEST_F(ScriptProgram, GvxCallsGiveTheirResultsAndErrors)
{
    std::string script = say_lua;
    script += "local cases = {\n";
    // Long brackets let the code hold both kinds of quotes without escapes. A row must not contain
    // two closing square brackets in a row, as they would end the string early.
    for (const gvx_case &c : gvx_cases)
        script += "  [[" + std::string(c.code) + "]],\n";
    // The step hook reports the selected tools at the third frame, because the fields are
    // refreshed between frames and not by the call itself. Then it ends the program, so the test
    // needs no key press.
    script += "}\n"
              "for k, code in ipairs(cases) do\n"
              "  local ok, v = pcall(loadstring(code))\n"
              "  say('case ' .. k .. ': ' .. tostring(v))\n"
              "end\n"
              "local frame = 0\n"
              "gvx.register_step(function()\n"
              "  frame = frame + 1\n"
              "  if frame == 3 then say('selected', gvx.selectedl, gvx.selectedr) os.exit(0) end\n"
              "end)\n";
    start(script);
    // This line is printed after the last case, so once it is there the whole table has been run.
    // print puts a tab between its arguments.
    ASSERT_TRUE(wait_for("\nselected\t", 30)) << output();
    std::string out = output();
    // Counts from 1 to match ipairs in the script.
    int k = 1;
    for (const gvx_case &c : gvx_cases) {
        // An error raised from Lua text carries the text's position first.
        std::string head = "case " + std::to_string(k++) + ": ";
        // The colon in the heading keeps "case 1: " from matching "case 11: ". The result is what
        // stands between the heading and the end of that line.
        size_t at = out.find(head);
        ASSERT_NE(at, std::string::npos) << head;
        std::string line = out.substr(at + head.size(), out.find('\n', at) - at - head.size());
        std::string want = c.expected;
        // Accepts either the plain text or a line that ends in ": " and the text, so "Name in use"
        // also matches behind a chunk name and line number. The length test comes first and keeps
        // the subtraction in compare from going below zero.
        EXPECT_TRUE(line == want || (line.size() > want.size() + 4 &&
                                     line.compare(line.size() - want.size() - 2, std::string::npos, ": " + want) == 0))
            << c.code << "\nwanted " << want << "\ngot    " << line;
    }
    // The case that set the tools still read 0 for the left one; by the third frame the fields
    // show 2 and 3.
    EXPECT_NE(out.find("selected\t2\t3\n"), std::string::npos) << out;
}

// The save is made here, in the test process, with the code embedded the
// way the menu's LUA item does it.
std::string carried_save(const std::string &dir, const std::string &code)
{
    // The code file is looked for in the current directory, so the process moves into dir for the
    // embedding and returns afterwards. An empty result tells the caller that one of the moves
    // failed.
    char old[4096];
    if (!getcwd(old, sizeof(old)) || chdir(dir.c_str()) != 0)
        return "";
    sim_build_move_table();
    sim_reset();
    // The order matters: the file must exist before it is embedded, and the embedding must come
    // before the save is encoded, which then carries the code.
    program_write_file("luacode.txt", code);
    script_embed_code_file();
    std::string bytes = test_grid_save();
    sim_reset();
    // dir becomes the program's own directory later. With the file gone, the script can reach the
    // program only through the save.
    remove("luacode.txt");
    if (chdir(old) != 0)
        return "";
    return bytes;
}

TEST_F(ScriptProgram, ASavedScriptRunsInTheSandboxAfterTheQuestion)
{
    // Metal particles serve as marks for how far the code got. (100, 100) shows that it ran, (120,
    // 100) would mean a file could be opened, (130, 100) that os.exit could be called, and (110,
    // 100) that it got past the endless loop. The pcall inside that loop tries to catch the error
    // that stops the script, which must not keep it going.
    const char code[] =
        "gvx.create(100, 100, 'metl')\n"
        "if pcall(function() io.open('escaped.txt', 'w') end) then gvx.create(120, 100, 'metl') end\n"
        "if pcall(function() os.exit(3) end) then gvx.create(130, 100, 'metl') end\n"
        "while true do pcall(function() while true do end end) end\n"
        "gvx.create(110, 100, 'metl')\n";
    // Keeps what the embedding prints out of the test's own output.
    testing::internal::CaptureStdout();
    std::string save = carried_save(dir, code);
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(save.empty());
    // The first tab is restored at start-up, as after a crash.
    ASSERT_EQ(mkdir((dir + "/tabs").c_str(), 0755), 0);
    ASSERT_EQ(program_write_file(dir + "/tabs/1.stm", save), 1);
    // The start-up script runs outside the sandbox and watches the four marks. An empty pixel
    // reads as type 0, so each report is a row of element numbers.
    std::string script = std::string(say_lua) +
                         "local frame = 0\n"
                         "gvx.register_step(function()\n"
                         "  frame = frame + 1\n"

                         "  if frame % 10 == 0 then\n"
                         "    say('frame', frame, gvx.get_property('type', 100, 100), gvx.get_property('type', 110, 100),\n"
                         "        gvx.get_property('type', 120, 100), gvx.get_property('type', 130, 100))\n"
                         "  end\n"
                         "end)\n";
    start(script);
    ASSERT_NE(program_find_window(x), "");
    xvfb_display::sleep_ms(1500);
    // The hook reports every tenth frame, so 1.5 seconds of running frames would have printed
    // several lines.
    EXPECT_EQ(output().find("frame"), std::string::npos) << "the question holds the frame loop";
    // While the question is still open, the carried code has already been written out unchanged.
    EXPECT_EQ(program_read_file(dir + "/newluacode.txt"), code);
    key("Return"); // Run
    // The loop has to run for a while before the program asks about it. The second Return must not
    // be sent before that question is up.
    xvfb_display::sleep_ms(4000);
    key("Return"); // OK on the endless-loop question
    ASSERT_TRUE(wait_for("frame\t20\t", 20)) << output();
    std::string out = output();
    // Metal is 14 at the first mark, and the other three pixels are empty: the loop was left by
    // stopping the script, not by running on to its last line.
    EXPECT_NE(out.find("frame\t20\t14\t0\t0\t0\n"), std::string::npos) << out;
    EXPECT_EQ(access((dir + "/escaped.txt").c_str(), F_OK), -1);
    EXPECT_EQ(program_wait_exit(&pid, 0), -2) << "os.exit did not end the program";
}

TEST_F(ScriptProgram, FramesRunAtFullSpeedAfterAStoppedElementFunction)
{
    // The 41 dust particles would each enter the endless function. Just one question is answered
    // below, so the function has to be removed after the first stop for the frames to go on.
    std::string script = std::string(say_lua) +
                         "for x = 100, 140 do gvx.create(x, 100, 'dust') end\n"
                         "gvx.element_func(function() while true do end end, 'dust')\n"
                         "local frame, last = 0, os.clock()\n"
                         "gvx.register_step(function()\n"
                         "  frame = frame + 1\n"
                         "  say('frame', frame)\n"
                         "end)\n";
    start(script);
    ASSERT_NE(program_find_window(x), "");
    xvfb_display::sleep_ms(4500);
    key("Return"); // OK: stop it
    // The newline in the text keeps frame 10 and later ones from matching.
    ASSERT_TRUE(wait_for("frame\t1\n", 10)) << output();
    xvfb_display::sleep_ms(2000);
    std::string out = output();
    size_t frames = 0;
    // Counts the printed frames by stepping from one match to the next. Two seconds at 60 a second
    // would give about 120, so asking for 60 leaves room for a slow machine.
    for (size_t at = out.find("frame\t"); at != std::string::npos; at = out.find("frame\t", at + 1))
        frames++;
    EXPECT_GE(frames, 60u) << "about 60 frames a second once the function is gone:\n" << out;
    EXPECT_NE(out.find("In particle update: Error: Infinite loop"), std::string::npos) << out;
}

// A figure made before the first frame ends, by the start-up script itself
// or by a step hook in the first frame, takes its element from the right
// tool as any later figure does: its head's colour and its death burst.
TEST_F(ScriptProgram, FiguresOfTheFirstFrameTakeTheRightTool)
{
    // No server: the start-up requests go nowhere but the loopback.
    ASSERT_EQ(program_write_file(dir + "/grovix.pref",
                                 "{\"server_host\": \"127.0.0.1:9\", \"static_host\": \"127.0.0.1:9\"}"),
              1);
    // The second argument of set_selected is the right tool. One figure is made before that call
    // and the other in the first frame after it, so their ctypes must differ. The report waits
    // until frame 4 and ends the program itself.
    std::string script = std::string(say_lua) +
                         "local two = gvx.create(200, 100, 'stk2')\n"
                         "gvx.set_selected(1, gvx.element('watr'))\n"
                         "local frame, one = 0, -1\n"
                         "gvx.register_step(function()\n"
                         "  frame = frame + 1\n"
                         "  if frame == 1 then one = gvx.create(300, 100, 'stkm') end\n"
                         "  if frame == 4 then\n"
                         "    say('figures', gvx.get_property('type', one), gvx.get_property('ctype', one),\n"
                         "        gvx.get_property('type', two), gvx.get_property('ctype', two))\n"
                         "    os.exit(0)\n"
                         "  end\n"
                         "end)\n";
    start(script);
    ASSERT_TRUE(wait_for("figures\t", 30)) << output();
    // STK2 came before the right tool was set: DUST; STKM after it: WATR.
    EXPECT_NE(output().find("figures\t55\t2\t128\t1\n"), std::string::npos) << output();
}

TEST_F(ScriptProgram, TheConsoleOpensRunsALineAndRecallsIt)
{
    start(std::string(say_lua) + "say('started')\n");
    ASSERT_TRUE(wait_for("started", 30)) << output();
    ASSERT_NE(program_find_window(x), "");
    // A short wait so that the window is ready to take keys when the console key is sent.
    xvfb_display::sleep_ms(500);
    key("grave");
    // n is a global that survives from one console line to the next, so each run prints a new
    // number. That way a repeated line can't be mistaken for the output of an earlier run.
    type("n = (n or 0) + 1 print(\"line\", n) io.stdout:flush()");
    key("Return");
    ASSERT_TRUE(wait_for("line\t1\n", 10)) << output();
    // Up brings the last line back and Return runs it again, which makes n equal to 2.
    key("Up");
    key("Return");
    ASSERT_TRUE(wait_for("line\t2\n", 10)) << output();
    // Closes and reopens the console. Reaching 3 shows that both the line history and the global
    // outlive the closing.
    key("Escape");
    key("grave");
    key("Up");
    key("Return");
    EXPECT_TRUE(wait_for("line\t3\n", 10)) << output();
}

} // namespace
