// The script host inside the running program: "autorun.lua" in a scratch
// directory registers a step function that checks the library, the hooks
// and the endless-loop guard, prints what it finds and ends the program.
// Run under a private Xvfb; dialogs are answered with xdotool.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "../program_session.h"

namespace {

struct AutorunTest : testing::Test {
    xvfb_display x;
    std::string dir;
    pid_t pid = -1;

    void SetUp() override
    {
        if (access(program_path(), X_OK) != 0)
            GTEST_SKIP() << program_path() << " is not built";
        ASSERT_EQ(x.start("1024x768x24"), 1) << "Xvfb did not start";
        dir = program_make_dir("grovix_autorun_");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override
    {
        program_kill(&pid);
        x.stop();
        if (!dir.empty() && !program_remove_dir(dir))
            ADD_FAILURE() << "rm -rf " << dir;
    }

    void start(const std::string &autorun)
    {
        ASSERT_EQ(program_write_file(dir + "/autorun.lua", autorun), 1);
        // The scripts end the program with os.exit, past its shutdown: what
        // the libraries still hold then is no leak of ours.
        pid = program_spawn(dir, {}, {{"ASAN_OPTIONS", "detect_leaks=0"}});
        ASSERT_GT(pid, 0);
    }

    std::string output(void) { return program_read_file(dir + "/stdout.txt"); }

    // Waits until the output holds text; 0 after `seconds`.
    int wait_for(const char *text, int seconds)
    {
        for (int k = 0; k < seconds * 20; k++) {
            if (output().find(text) != std::string::npos)
                return 1;
            xvfb_display::sleep_ms(50);
        }
        return 0;
    }

    void press_enter(void)
    {
        if (!program_press_key(x, "Return"))
            ADD_FAILURE() << "xdotool failed";
    }

    // Presses Enter every 300 ms until the output holds text or the program ends.
    int answer_until(const char *text, int seconds)
    {
        for (int k = 0; k < seconds * 3; k++) {
            if (output().find(text) != std::string::npos)
                return 1;
            press_enter();
            xvfb_display::sleep_ms(300);
        }
        return output().find(text) != std::string::npos;
    }

    int wait_exit(int seconds) { return program_wait_exit(&pid, seconds); }
};

const char checks_script[] = R"(
local function say(...) print(...) io.stdout:flush() end
say(gvx.version.major, gvx.version.minor, gvx.version.build)
local n = 0
for k, v in pairs(gvx) do if type(v) == "function" then n = n + 1 end end
say("functions", n)
local a = gvx.create(100, 100, "dust")
say("create", a >= 0, gvx.create(100, 100, "dust"))
say("range", select(2, pcall(gvx.create, 612, 0)))
say("bounds", select(2, pcall(function() return gvx.parts[235008] end)))
say("readonly", select(2, pcall(function() gvx.parts[1] = 0 end)))
local frame, dust = 0, nil
local function step()
  frame = frame + 1
  if frame == 1 then
    for k = 1, 5 do gvx.register_step(function() end) end
    say("limit", select(2, pcall(gvx.register_step, function() end)))
    say("twice", select(2, pcall(gvx.register_step, step)))
    gvx.element_func(function() return true end, "dust", 1)
    dust = gvx.create(200, 100, "dust")
  elseif frame == 31 then
    say("dust", gvx.get_property("type", dust), gvx.get_property("x", dust), gvx.get_property("y", dust))
    say("looping")
    local ok, msg = pcall(function() while true do end end)
    say("loop", ok, msg)
    os.exit(0)
  end
end
gvx.register_step(step)
)";

TEST_F(AutorunTest, LibraryHooksAndTheLoopDialog)
{
    start(checks_script);
    ASSERT_TRUE(wait_for("looping", 30)) << output();
    ASSERT_TRUE(answer_until("loop\t", 20)) << output();
    EXPECT_EQ(wait_exit(20), 0);
    std::string out = output();
    const char *expected[] = {
        "83\t0\t192\n",
        "functions\t88\n",
        "create\ttrue\t-1\n",
        "range\tCoordinates out of range (612,0)\n",
        ": array index out of bounds\n",
        ": table readonly\n",
        "limit\tStep function limit reached\n",
        "twice\tFunction already registered\n",
        "dust\t1\t200\t100\n",
        "loop\tfalse\tError: Infinite loop\n",
    };
    for (const char *line : expected)
        EXPECT_NE(out.find(line), std::string::npos) << "missing: " << line << "in:\n" << out;
}

const char message_box_script[] = R"(
local function say(...) print(...) io.stdout:flush() end
say("box")
gvx.message_box("Hello", "Left open for a while")
say("closed")
local ok, msg = pcall(function() local n = 0 for k = 1, 30000000 do n = n + 1 end end)
say("after", ok, msg)
os.exit(0)
)";

// The dialog's event pump keeps restarting the guard's timer, so the script
// that opened it is not asked about an endless loop once it closes.
TEST_F(AutorunTest, MessageBoxLeftOpenBringsNoLoopDialog)
{
    start(message_box_script);
    ASSERT_TRUE(wait_for("box", 30)) << output();
    xvfb_display::sleep_ms(6000);
    EXPECT_EQ(output().find("closed"), std::string::npos) << "the box waits for the player";
    ASSERT_TRUE(answer_until("closed", 10)) << output();
    ASSERT_TRUE(wait_for("after", 10)) << output();
    EXPECT_NE(output().find("after\ttrue\tnil\n"), std::string::npos) << output();
    EXPECT_EQ(wait_exit(20), 0);
}

const char drawing_script[] = R"(
local function say(...) print(...) io.stdout:flush() end
local frame = 0
gvx.register_step(function()
  frame = frame + 1
  if frame == 5 then
    gvx.fillrect(40, 40, 20, 20, 255, 0, 0)
    gvx.drawpixel(50, 50, 0, 255, 0)
    gvx.drawtext(100, 100, "Script", 0, 0, 255)
    gvx.drawline(620, 410, 628, 410, 255, 255, 0)
    say("width", gvx.textwidth("Script"))
    say("range", select(2, pcall(gvx.drawrect, 629, 0)))
    gvx.screenshot(1)
    gvx.screenshot()
    local f = io.open("frame0000.ppm", "rb")
    say("dump", f ~= nil and #f:read("*a"))
    if f then f:close() end
    os.exit(0)
  end
end)
)";

// The drawing a step function makes is in the frame buffer when it takes a
// frame dump; the dumps land in the working directory.
TEST_F(AutorunTest, StepFunctionDrawsAndDumpsTheFrame)
{
    start(drawing_script);
    ASSERT_TRUE(wait_for("dump", 30)) << output();
    EXPECT_EQ(wait_exit(20), 0);
    std::string out = output();
    EXPECT_NE(out.find("range\tScreen coordinates out of range (629,0)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("dump\t" + std::to_string(15 + 629 * 424 * 3) + "\n"), std::string::npos) << out;
    std::string whole = program_read_file(dir + "/frame0000.ppm");
    std::string area = program_read_file(dir + "/frame0001.ppm");
    ASSERT_EQ(whole.size(), 15u + 629 * 424 * 3);
    ASSERT_EQ(area.size(), 15u + 612 * 384 * 3);
    auto rgb = [](const std::string &ppm, int width, int x, int y) {
        size_t at = 15 + ((size_t)y * width + x) * 3;
        return ((uint32_t)(uint8_t)ppm[at] << 16) | ((uint32_t)(uint8_t)ppm[at + 1] << 8) |
               (uint8_t)ppm[at + 2];
    };
    EXPECT_EQ(rgb(whole, 629, 45, 45), 0xFF0000u);
    EXPECT_EQ(rgb(whole, 629, 50, 50), 0x00FF00u);
    EXPECT_EQ(rgb(area, 612, 45, 45), 0xFF0000u);
    EXPECT_EQ(rgb(area, 612, 50, 50), 0x00FF00u);
    EXPECT_EQ(rgb(whole, 629, 624, 410), 0xFFFF00u) << "the whole window, bar included";
    int blue = 0;
    for (int y = 100; y < 110; y++)
        for (int x = 100; x < 140; x++)
            blue += rgb(area, 612, x, y) == 0x0000FFu;
    EXPECT_GT(blue, 10) << "the text's pixels";
}

} // namespace
