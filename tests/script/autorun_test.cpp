// The script host inside the running program: "autorun.lua" in a scratch
// directory registers a step function that checks the library, the hooks
// and the endless-loop guard, prints what it finds and ends the program.
// Run under a private Xvfb; dialogs are answered with xdotool.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "../xvfb_display.h"

namespace {

const char *program_path(void)
{
#if defined(GROVIX_ISA_sse2)
    return GROVIX_BINARY_DIR "/grovix-sse2";
#else
    return GROVIX_BINARY_DIR "/grovix-sse";
#endif
}

struct AutorunTest : testing::Test {
    xvfb_display x;
    std::string dir;
    pid_t pid = -1;

    void SetUp() override
    {
        if (access(program_path(), X_OK) != 0)
            GTEST_SKIP() << program_path() << " is not built";
        ASSERT_EQ(x.start("1024x768x24"), 1) << "Xvfb did not start";
        char tmpl[] = "/tmp/grovix_autorun_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, NULL, 0);
        }
        x.stop();
        if (!dir.empty()) {
            std::string rm = "rm -rf " + dir;
            if (system(rm.c_str()) != 0)
                ADD_FAILURE() << rm;
        }
    }

    void start(const std::string &autorun)
    {
        std::string path = dir + "/autorun.lua";
        FILE *f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs(autorun.c_str(), f);
        fclose(f);
        pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0)
                _exit(126);
            int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(err, 2);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            // The scripts end the program with os.exit, past its shutdown:
            // what the libraries still hold then is no leak of ours.
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            execl(program_path(), program_path(), (char *)NULL);
            _exit(127);
        }
        ASSERT_GT(pid, 0);
    }

    std::string output(void)
    {
        std::string s;
        FILE *f = fopen((dir + "/stdout.txt").c_str(), "rb");
        if (!f)
            return s;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
            s.append(buf, n);
        fclose(f);
        return s;
    }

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
        std::string key = "DISPLAY=" + x.name() + " xdotool mousemove 300 200 key Return >/dev/null 2>&1";
        if (system(key.c_str()) != 0)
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

    int wait_exit(int seconds)
    {
        for (int k = 0; k < seconds * 20; k++) {
            int status;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            xvfb_display::sleep_ms(50);
        }
        return -2;
    }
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

} // namespace
