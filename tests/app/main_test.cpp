// The programs themselves, run under a private Xvfb: the window, its caption
// and size at both scales, the intro text, quitting (also by a signal from
// inside a dialog), the processor check, and the server hosts every program
// test gives them.
#include <gtest/gtest.h>

#include <cjson/cJSON.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../online/http_test_server.h"
#include "../dust_save.h"
#include "../program_session.h"
#include "online/http_client.h"
#include "save/save_encoder.h"
#include "sim/element_table.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

namespace {

struct ProgramTest : testing::Test {
    xvfb_display x;
    std::string dir;
    pid_t pid = -1;

    void SetUp() override
    {
        ASSERT_EQ(access(program_path(), X_OK), 0) << program_path() << " is not built";
        ASSERT_EQ(x.start("1280x1024x24"), 1) << "Xvfb did not start";
        dir = program_make_dir("grovix_run_");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override
    {
        program_kill(&pid);
        x.stop();
        if (!program_remove_dir(dir))
            ADD_FAILURE() << "rm -rf " << dir;
    }

    // Starts the program in the scratch directory with its standard error in
    // dir/stderr.txt; cpuid, when given, stands in for the processor's
    // feature word.
    void start(std::vector<std::string> args, const char *cpuid = nullptr)
    {
        std::vector<std::pair<std::string, std::string>> env;
        if (cpuid)
            env.push_back({"GROVIX_CPUID_EDX", cpuid});
        pid = program_spawn(dir, args, env);
        ASSERT_GT(pid, 0);
    }

    std::string find_window(void) { return program_find_window(x); }

    void window_size(const std::string &id, int *w, int *h)
    {
        std::string info = program_output("DISPLAY=" + x.name() + " xwininfo -id " + id);
        *w = *h = -1;
        size_t a = info.find("Width: "), b = info.find("Height: ");
        if (a != std::string::npos)
            *w = atoi(info.c_str() + a + 7);
        if (b != std::string::npos)
            *h = atoi(info.c_str() + b + 8);
    }

    // The window's pixels as RGB bytes.
    std::string capture(const std::string &id)
    {
        return program_output("DISPLAY=" + x.name() + " import -window " + id +
                              " -depth 8 rgb:- 2>/dev/null");
    }

    // Waits for the program to end; its exit status, or -1.
    int wait_exit(int seconds) { return program_wait_exit(&pid, seconds); }

    std::string read_file(const char *name) { return program_read_file(dir + "/" + name); }
};

// Counts pixels in the rectangle close to the colour.
int count_colour(const std::string &rgb, int width, int x0, int y0, int x1, int y1, int r, int g, int b)
{
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            size_t at = ((size_t)y * width + x) * 3;
            if (at + 2 >= rgb.size())
                continue;
            int pr = (unsigned char)rgb[at], pg = (unsigned char)rgb[at + 1],
                pb = (unsigned char)rgb[at + 2];
            n += abs(pr - r) < 24 && abs(pg - g) < 24 && abs(pb - b) < 24;
        }
    return n;
}

TEST_F(ProgramTest, OpensTheWindowAndDrawsTheIntro)
{
    start({});
    std::string id = find_window();
    ASSERT_FALSE(id.empty()) << "no window; stderr: " << read_file("stderr.txt");
    int w, h;
    window_size(id, &w, &h);
    EXPECT_EQ(w, 629);
    EXPECT_EQ(h, 424);
    xvfb_display::sleep_ms(1500);
    std::string rgb = capture(id);
    ASSERT_EQ(rgb.size(), (size_t)629 * 424 * 3);
    // The first intro line is drawn in (255, 75, 75) from (16, 20); the last
    // one, the build flags, in (32, 170, 255) lower down.
    EXPECT_GT(count_colour(rgb, 629, 16, 20, 400, 30, 255, 75, 75), 100);
    EXPECT_GT(count_colour(rgb, 629, 16, 200, 400, 420, 32, 170, 255), 100);
    // A signal ends the program normally.
    kill(pid, SIGTERM);
    EXPECT_EQ(wait_exit(20), 0) << read_file("stderr.txt");
}

TEST_F(ProgramTest, DoubleScaleWindow)
{
    start({"scale:2"});
    std::string id = find_window();
    ASSERT_FALSE(id.empty()) << "no window; stderr: " << read_file("stderr.txt");
    int w, h;
    window_size(id, &w, &h);
    EXPECT_EQ(w, 1258);
    EXPECT_EQ(h, 848);
    xvfb_display::sleep_ms(1000);
    std::string rgb = capture(id);
    ASSERT_EQ(rgb.size(), (size_t)1258 * 848 * 3);
    EXPECT_GT(count_colour(rgb, 1258, 32, 40, 800, 60, 255, 75, 75), 400);
    kill(pid, SIGTERM);
    EXPECT_EQ(wait_exit(20), 0);
}

TEST_F(ProgramTest, UnsupportedProcessorShowsTheMessageAndFails)
{
    start({}, "0"); // a feature word without SSE or SSE2
    std::string id = find_window();
    ASSERT_FALSE(id.empty()) << "no window; stderr: " << read_file("stderr.txt");
    xvfb_display::sleep_ms(500);
    std::string rgb = capture(id);
    ASSERT_EQ(rgb.size(), (size_t)629 * 424 * 3);
    // The box's "Error:" title in (255, 64, 32) and its white message.
    EXPECT_GT(count_colour(rgb, 629, 190, 165, 240, 180, 255, 64, 32), 20);
    EXPECT_GT(count_colour(rgb, 629, 190, 183, 420, 195, 255, 255, 255), 100);
    EXPECT_EQ(read_file("stderr.txt"), "Unsupported CPU. Try another version.\n");
    int status = -2;
    for (int k = 0; k < 20 && status == -2; k++) {
        if (!program_press_key(x, "Escape"))
            ADD_FAILURE() << "xdotool failed";
        status = wait_exit(1);
    }
    EXPECT_EQ(status, 1);
}

// No program test may look a server name up: whatever preferences a test
// starts the program with, its start-up version check looks up only
// 127.0.0.1, and the hosts it writes back are there, unless the test chose
// its own.
TEST_F(ProgramTest, ProgramTestsLookUpNoServerName)
{
    const std::string closed = program_closed_host();
    struct {
        const char *prefs; // NULL: no file
        std::string server, statics;
    } cases[] = {
        {NULL, closed, closed},
        {" { } ", closed, closed},
        {"{\"dateformat\": 3}", closed, closed},
        {"{\"server_host\": \"127.0.0.1:7\"}", "127.0.0.1:7", closed},
        {"{\"static_host\": \"127.0.0.1:8\", \"server_host\": \"127.0.0.1:7\"}", "127.0.0.1:7",
         "127.0.0.1:8"},
    };
    const char *asan = getenv("ASAN_OPTIONS");
    // The sanitizer runtime would insist on being loaded first.
    std::string asan_options = std::string(asan ? asan : "") + ":verify_asan_link_order=0";
    const std::string log = dir + "/lookups.txt";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.prefs ? c.prefs : "(no file)");
        remove((dir + "/grovix.pref").c_str());
        remove(log.c_str());
        if (c.prefs) {
            ASSERT_TRUE(program_write_file(dir + "/grovix.pref", c.prefs));
        }
        pid = program_spawn(dir, {},
                            {{"LD_PRELOAD", GROVIX_LOOKUP_LOG_LIBRARY},
                             {"GROVIX_LOOKUP_LOG", log},
                             {"ASAN_OPTIONS", asan_options}});
        ASSERT_GT(pid, 0);
        ASSERT_FALSE(find_window().empty()) << read_file("stderr.txt");
        for (int k = 0; k < 100 && program_read_file(log).empty(); k++)
            xvfb_display::sleep_ms(50);
        kill(pid, SIGTERM);
        ASSERT_EQ(wait_exit(20), 0);
        EXPECT_EQ(program_read_file(log), "127.0.0.1\n") << "the version check's lookup";
        std::string text = read_file("grovix.pref");
        cJSON *root = cJSON_Parse(text.c_str());
        ASSERT_NE(root, nullptr) << text;
        const char *server = cJSON_GetStringValue(cJSON_GetObjectItem(root, "server_host"));
        const char *statics = cJSON_GetStringValue(cJSON_GetObjectItem(root, "static_host"));
        EXPECT_EQ(std::string(server ? server : ""), c.server) << text;
        EXPECT_EQ(std::string(statics ? statics : ""), c.statics) << text;
        if (c.prefs && strstr(c.prefs, "dateformat")) {
            EXPECT_EQ(cJSON_GetNumberValue(cJSON_GetObjectItem(root, "dateformat")), 3) << text;
        }
        cJSON_Delete(root);
    }
}

// A signal on the main screen: the game shuts down normally.
TEST_F(ProgramTest, SigtermEndsTheGame)
{
    start({});
    ASSERT_FALSE(find_window().empty());
    kill(pid, SIGTERM);
    EXPECT_EQ(wait_exit(10), 0);
}

long now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

// Later requests of the path on the test server get status 200 and body.
void serve(const std::string &path, const std::string &body)
{
    std::string encoded;
    for (unsigned char c : body) {
        char hex[4];
        snprintf(hex, sizeof(hex), "%%%02X", c);
        encoded += hex;
    }
    std::string url = http_test_server::get().url("/__set__" + path + "?status=200&body=" + encoded);
    int status = 0;
    free(http_get_with_auth(url.c_str(), NULL, NULL, NULL, &status, NULL));
    ASSERT_EQ(status, 200) << path;
}

// A step function that writes "entered.txt" and then opens the dialog once.
std::string open_once(const std::string &dialog)
{
    return "local opened = false\n"
           "gvx.register_step(function()\n"
           "  if opened then return end\n"
           "  opened = true\n"
           "  io.open('entered.txt', 'w'):close()\n"
           "  " + dialog + "\n"
           "end)\n";
}

// SIGTERM and SIGINT end the game from inside a dialog as well: the dialog
// does not take the signal as its cancel. The game quits as it does from the
// main screen, writing the preferences and removing the tab folder.
TEST_F(ProgramTest, ASignalInsideADialogEndsTheGame)
{
    if (system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs xdotool";
    http_test_server &server = http_test_server::get();
    ASSERT_NE(server.port, 0);
    http_init(NULL);
    const char info[] = "TITLE Tower\nNAME Tower\nAUTHOR bob\nDATE 12 Dec\nDESCRIPTION Tall\n"
                        "VOTEUP 5\nVOTEDOWN 0\nVOTE 5\nMYVOTE 0\nDOWNLOADS 7\nMYFAV 0\n"
                        "PUBLISH 1\nTAGS sand\n";
    serve("/42.info", info);
    std::string save = test_dust_save(50);
    ASSERT_FALSE(save.empty());
    serve("/42.cgs", save);
    http_shutdown();
    struct {
        const char *dialog;
        const char *keys;   // xdotool keys that open it, or ""
        const char *script; // a step that opens it, or ""
        int signal_number;
    } cases[] = {
        {"the quit question (Escape)", "Escape", "", SIGTERM},
        {"the quit question (Ctrl+Q)", "ctrl+q", "", SIGINT},
        {"the console", "grave", "", SIGTERM},
        {"the console", "grave", "", SIGINT},
        {"the save view", "", "gvx.load('42')", SIGTERM},
        {"a script's input box", "", "gvx.input('Name', 'Type it')", SIGTERM},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dialog);
        remove((dir + "/entered.txt").c_str());
        program_write_file(dir + "/autorun.lua", c.script[0] ? open_once(c.script) : "");
        program_write_file(dir + "/grovix.pref", program_loopback_prefs(server.host()));
        ASSERT_EQ(mkdir((dir + "/tabs").c_str(), 0755), 0);
        start({});
        std::string id = find_window();
        ASSERT_FALSE(id.empty()) << read_file("stderr.txt");
        if (c.keys[0]) {
            xvfb_display::sleep_ms(1000);
            std::string cmd = "DISPLAY=" + x.name() + " xdotool mousemove --window " + id +
                              " 300 200 key " + c.keys + " >/dev/null 2>&1";
            ASSERT_EQ(system(cmd.c_str()), 0);
        } else {
            for (int k = 0; k < 200 && access((dir + "/entered.txt").c_str(), F_OK) != 0; k++)
                xvfb_display::sleep_ms(50);
            ASSERT_EQ(access((dir + "/entered.txt").c_str(), F_OK), 0) << "the dialog never opened";
        }
        xvfb_display::sleep_ms(1500);
        ASSERT_EQ(wait_exit(0), -2) << "the game ended by itself";
        ASSERT_EQ(remove((dir + "/grovix.pref").c_str()), 0);

        long sent = now_ms();
        kill(pid, c.signal_number);
        int status = -2;
        while (status == -2 && now_ms() - sent < 1000) {
            int st;
            if (waitpid(pid, &st, WNOHANG) == pid) {
                pid = -1;
                status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
            } else {
                xvfb_display::sleep_ms(10);
            }
        }
        EXPECT_EQ(status, 0) << "not ended within a second with status 0 (-2: still running)";
        program_kill(&pid);
        std::string prefs = read_file("grovix.pref");
        EXPECT_NE(prefs.find("\"server_host\""), std::string::npos) << "preferences not written";
        EXPECT_NE(access((dir + "/tabs").c_str(), F_OK), 0) << "the tab folder was left";
        rmdir((dir + "/tabs").c_str());
    }
}

// Without a display SDL would fall back to a text-mode driver that writes
// escape codes to the terminal until killed.
TEST_F(ProgramTest, WithoutADisplaySaysSoInOneLine)
{
    // The Xvfb helper puts both back when it stops.
    unsetenv("DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    pid = program_spawn(dir, {}, {});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(wait_exit(5), 1);
    EXPECT_EQ(read_file("stderr.txt"), "no display: set DISPLAY or SDL_VIDEODRIVER\n");
    EXPECT_EQ(read_file("stdout.txt"), "");
}

TEST_F(ProgramTest, UnsupportedProcessorWithoutADisplay)
{
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    start({}, "0");
    EXPECT_EQ(wait_exit(20), 1);
    EXPECT_EQ(read_file("stderr.txt"), "Unsupported CPU. Try another version.\n");
}

// main checks the processor before anything else runs; the code on that
// path must use no vector registers at all (no SSE2 in grovix-sse2, no SSE
// in grovix-sse), whatever the compiler options of the other files.
TEST(ProgramCode, TheProcessorCheckPathUsesNoVectorUnit)
{
    ASSERT_EQ(access(program_path(), R_OK), 0) << program_path() << " is not built";
    std::string dis = program_output(std::string("objdump -d -C --no-show-raw-insn ") + program_path());
    ASSERT_FALSE(dis.empty()) << "objdump gave nothing";
    static const char *prefixes[] = {"main", "util_check_vector_unit(", "app_report_unsupported_cpu(",
                                     "report_", "cpuid_features("};
    int checked = 0, found_main = 0, found_check = 0, found_report = 0;
    std::string current;
    bool watched = false;
    size_t pos = 0;
    while (pos < dis.size()) {
        size_t end = dis.find('\n', pos);
        if (end == std::string::npos)
            end = dis.size();
        std::string line = dis.substr(pos, end - pos);
        pos = end + 1;
        size_t open = line.find(" <"), close = line.rfind(">:");
        if (open != std::string::npos && close != std::string::npos && close > open &&
            line.find('\t') == std::string::npos) {
            current = line.substr(open + 2, close - open - 2);
            watched = false;
            for (const char *p : prefixes) {
                std::string pre = p;
                if (current == "main" ? pre == "main" : (pre != "main" && current.rfind(pre, 0) == 0))
                    watched = true;
            }
            if (watched) {
                checked++;
                found_main |= current == "main";
                found_check |= current.rfind("util_check_vector_unit(", 0) == 0;
                found_report |= current.rfind("app_report_unsupported_cpu(", 0) == 0;
            }
            continue;
        }
        if (watched) {
            EXPECT_TRUE(line.find("xmm") == std::string::npos && line.find("%mm") == std::string::npos)
                << current << ": " << line;
        }
    }
    EXPECT_TRUE(found_main && found_check && found_report) << "checked " << checked << " functions";
}

} // namespace
