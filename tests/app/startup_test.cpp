// Start-up: both command-line passes, the online save address, the tabs of
// an earlier run and their removal at shutdown.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL.h>

#include <list>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/sound.h"
#include "app/startup.h"
#include "render/window.h"
#include "ui/bottom_bar.h"

namespace {

// Runs both passes over the words; returns what pass 2 returned. The words
// live on, as a program's arguments do (benchmark_file points into them).
int read_args(std::vector<std::string> words)
{
    // A list never moves its elements when it grows, so the pointers handed out by earlier calls
    // stay valid until the process ends. A vector would move its strings and leave benchmark_file
    // dangling.
    static std::list<std::string> kept;
    std::vector<char *> argv;
    static char program[] = "grovix";
    argv.push_back(program);
    for (auto &w : words) {
        kept.push_back(w);
        argv.push_back(&kept.back()[0]);
    }
    // The closing null is stored but not counted: two words give argc 3 with argv[3] null, the
    // layout main receives.
    argv.push_back(nullptr);
    int argc = (int)argv.size() - 1;
    app_read_args_first_pass(argc, argv.data());
    return app_read_args_second_pass(argc, argv.data());
}

// Each test works in a fresh directory that is also the current one, so relative names such as
// "tabs" or "later.cgs" resolve inside it. Only the directory is put back afterwards; program
// globals are not reset here.
struct StartupTest : testing::Test {
    std::string old_dir, dir;
    void SetUp() override
    {
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof(buf)), nullptr);
        old_dir = buf;
        // mkdtemp replaces the X characters in place, so this must be a writable array, and dir is
        // copied from it only after the call.
        char tmpl[] = "/tmp/grovix_start_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override
    {
        // The directory is left before it is deleted. ADD_FAILURE does not return, so the removal
        // below runs even when the way back fails.
        if (chdir(old_dir.c_str()) != 0)
            ADD_FAILURE();
        std::string rm = "rm -rf " + dir;
        if (system(rm.c_str()) != 0)
            ADD_FAILURE();
    }
    void write_file(const std::string &path, const std::string &data)
    {
        FILE *f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        // The size is passed on its own so that null bytes inside the data are written too.
        fwrite(data.data(), 1, data.size(), f);
        fclose(f);
    }
};

TEST_F(StartupTest, NoArguments)
{
    EXPECT_EQ(read_args({}), 0);
    EXPECT_EQ(hud_enable, 1);
    EXPECT_EQ(sound_enabled, 0);
    EXPECT_EQ(window_scale, 1);
    EXPECT_EQ(kiosk_enable, 0);
    EXPECT_EQ(benchmark_mode, 0);
    EXPECT_EQ(pending_save_id, 0);
}

TEST_F(StartupTest, PrefixesAndExactWords)
{
    // "nohudx" and "kiosk2" take effect, so those words match by their beginning. "scriptsx" and
    // "openx" do not, so those must match whole.
    read_args({"nohudx", "scriptsx", "openx", "kiosk2"});
    EXPECT_EQ(hud_enable, 0);
    EXPECT_EQ(kiosk_enable, 1);
    EXPECT_EQ(scripts_enabled, 0);
    EXPECT_EQ(pending_open_data, nullptr);
    read_args({"scripts"});
    EXPECT_EQ(scripts_enabled, 1);
}

TEST_F(StartupTest, ScaleValues)
{
    struct { const char *word; int scale; } cases[] = {
        {"scale:2", 2}, {"scale:3", 1}, {"scale:", 1}, {"scale:22", 2}, {"scale:1", 1},
    };
    for (auto &c : cases) {
        // No row expects 7, so a result of 1 proves that the word set the scale and did not merely
        // leave a default. "scale:22" giving 2 shows that characters after the first digit are
        // ignored.
        window_scale = 7;
        read_args({c.word});
        EXPECT_EQ(window_scale, c.scale) << c.word;
    }
}

TEST_F(StartupTest, ProxyIsCutAt255Characters)
{
    read_args({"proxy:cache.local:3128"});
    EXPECT_STREQ(proxy_text, "cache.local:3128");
    read_args({"proxy:" + std::string(300, 'p')});
    EXPECT_EQ(strlen(proxy_text), 255u);
    // An empty value replaces the 255 characters left by the call above instead of keeping them.
    read_args({"proxy:"});
    EXPECT_STREQ(proxy_text, "");
}

TEST_F(StartupTest, BenchmarkArguments)
{
    // The word after "benchmark" is taken as the file name, and reading goes on behind it, so
    // "kiosk" still counts.
    read_args({"benchmark", "save.cgs", "kiosk"});
    EXPECT_EQ(benchmark_mode, 1);
    EXPECT_STREQ(benchmark_file, "save.cgs");
    EXPECT_EQ(kiosk_enable, 1);

    // The call above set all three, so they are cleared to show what "benchmark" does as the last
    // word: the mode turns on and the file stays null.
    benchmark_mode = 0;
    benchmark_file = NULL;
    kiosk_enable = 0;
    read_args({"benchmark"});
    EXPECT_EQ(benchmark_mode, 1);
    EXPECT_EQ(benchmark_file, nullptr);

    // The word gvsave becomes the benchmark file; nothing past the last
    // argument is looked at.
    benchmark_file = NULL;
    testing::internal::CaptureStdout();
    EXPECT_EQ(read_args({"benchmark", "gvsave", "gvsave:1"}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_STREQ(benchmark_file, "gvsave");
    EXPECT_EQ(pending_save_id, 0);
}

TEST_F(StartupTest, OnlineSaveArguments)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(read_args({"gvsave", "gvsave:42"}), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Got gvsave\ngvsave:// protocol\nGot gvsave:id\n");
    EXPECT_EQ(pending_save_id, 42);

    pending_save_id = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(read_args({"gvsave", "gvsave:0"}), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(pending_save_id, 0);

    // Pass 1 stops at gvsave, so a later "open" is not read.
    write_file("later.cgs", "x");
    testing::internal::CaptureStdout();
    // The file exists, so a null pending_open_data can only mean that "open" was never acted on.
    read_args({"gvsave", "gvsave:5", "open", "later.cgs"});
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(pending_open_data, nullptr);
}

TEST_F(StartupTest, SaveAddressParser)
{
    // The printed lines tell how far an address got. A wrong prefix or nothing after the colon
    // stops after the first line; an ID of 0 or an overlong one stops silently after the second; a
    // bad digit or a value above 2147483647 is reported. The two zero-padded rows differ by a
    // single zero and only the shorter yields 42, so the length is limited apart from the value.
    struct { const char *address; int id; const char *output; } cases[] = {
        {"gvsave:123", 123, "Got gvsave\ngvsave:// protocol\nGot gvsave:id\n"},
        {"gvsave:123#comments", 123, "Got gvsave\ngvsave:// protocol\nGot gvsave:id\n"},
        {"gvsave://123", 0, "Got gvsave\ngvsave:// protocol\ngvsave: invalid save ID\n"},
        {"gvsave:12a", 0, "Got gvsave\ngvsave:// protocol\ngvsave: invalid save ID\n"},
        {"gvsave:", 0, "Got gvsave\n"},
        {"http:12345", 0, "Got gvsave\n"},
        {"gvsave:0", 0, "Got gvsave\ngvsave:// protocol\n"},
        {"gvsave:#", 0, "Got gvsave\ngvsave:// protocol\n"},
        {"gvsave:2147483647", 2147483647, "Got gvsave\ngvsave:// protocol\nGot gvsave:id\n"},
        {"gvsave:2147483648", 0, "Got gvsave\ngvsave:// protocol\ngvsave: invalid save ID\n"},
        {"gvsave:999999999999999999999999999999", 0,
         "Got gvsave\ngvsave:// protocol\ngvsave: invalid save ID\n"},
        {"gvsave:1234567890123456789012345678901", 0, "Got gvsave\ngvsave:// protocol\n"},
        {"gvsave:0000000000000000000000000000042", 0, "Got gvsave\ngvsave:// protocol\n"},
        {"gvsave:000000000000000000000000000042", 42,
         "Got gvsave\ngvsave:// protocol\nGot gvsave:id\n"},
    };
    for (auto &c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(app_parse_save_address(c.address), c.id) << c.address;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output) << c.address;
    }
}

TEST_F(StartupTest, DirectoryAndOpenFile)
{
    ASSERT_EQ(mkdir("inner", 0755), 0);
    // The length 6 is given because a plain string would end at the null byte after "OGS1".
    write_file("inner/sim.cgs", std::string("OGS1\0\1", 6));
    // sim.cgs exists only in inner, so it is found only if "ddir" has changed the directory before
    // the file is opened.
    read_args({"ddir", "inner", "open", "sim.cgs"});
    char buf[4096];
    ASSERT_NE(getcwd(buf, sizeof(buf)), nullptr);
    EXPECT_EQ(std::string(buf), dir + "/inner");
    ASSERT_NE(pending_open_data, nullptr);
    EXPECT_EQ(pending_open_size, 6);
    EXPECT_EQ(memcmp(pending_open_data, "OGS1\0\1", 6), 0);

    // The loaded data is a heap block that its user must free. The pointer is cleared so that the
    // next check shows a missing file leaves it null.
    free(pending_open_data);
    pending_open_data = NULL;
    read_args({"open", "missing.cgs"});
    EXPECT_EQ(pending_open_data, nullptr);

    // "ddir" as the last argument changes nothing.
    read_args({"ddir"});
    ASSERT_NE(getcwd(buf, sizeof(buf)), nullptr);
    EXPECT_EQ(std::string(buf), dir + "/inner");
}

TEST_F(StartupTest, SoundOpensTheAudioDevice)
{
    // SDL's dummy driver needs no sound hardware, so the device opens on any test machine.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    app_fill_audio_spec();
    read_args({"sound"});
    EXPECT_EQ(sound_enabled, 1) << SDL_GetError();
    EXPECT_EQ(audio_spec.freq, 22050);
    EXPECT_EQ(audio_spec.format, 0x8010);
    EXPECT_EQ(audio_spec.channels, 2);
    EXPECT_EQ(audio_spec.samples, 512);
    EXPECT_EQ(audio_spec.callback, sound_mix_output);
    // The device is closed so that the second half makes a new attempt to open it, with a driver
    // name SDL does not know.
    SDL_CloseAudio();

    // A device that cannot be opened leaves the program silent.
    sound_enabled = 0;
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    read_args({"sound"});
    // Only the beginning is compared, since the reason after it is SDL's own wording.
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("Unable to open audio: ", 0), 0u);
    EXPECT_EQ(sound_enabled, 0);
}

TEST_F(StartupTest, TabsOfAnEarlierRun)
{
    ASSERT_EQ(mkdir("tabs", 0755), 0);
    // The content is no valid save on purpose: tabs are counted by whether their files exist, so
    // this one still counts.
    write_file("tabs/1.stm", "not a save");
    write_file("tabs/3.stm", "x");
    tab_count = 1;
    app_restore_tabs();
    EXPECT_EQ(tab_count, 1) << "tab 2 is missing, so tab 3 is not counted";

    write_file("tabs/2.stm", "x");
    tab_count = 1;
    app_restore_tabs();
    EXPECT_EQ(tab_count, 3);

    ASSERT_EQ(remove("tabs/1.stm"), 0);
    tab_count = 1;
    app_restore_tabs();
    EXPECT_EQ(tab_count, 1) << "without tab 1 the others are not looked at";

    // Tab 9 lies beyond a gap and above tab_count, so the directory can vanish only if removal
    // does not stop where counting does.
    write_file("tabs/9.stm", "x");
    app_remove_tab_files();
    struct stat st;
    EXPECT_NE(stat("tabs", &st), 0) << "the tab directory is gone";
}

} // namespace
