// gvx.getscript against the test server on 127.0.0.1, in a scratch
// directory, with its questions answered by keys under SDL's dummy driver:
// the stored file, the run question and what it shows, refused names,
// overwriting, and the failures raised as script errors.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../online/http_test_server.h"
#include "../program_session.h"
#include "../sdl_key_feeder.h"
#include "online/http_client.h"
#include "online/save_server.h"
#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/window.h"
#include "script/script_download.h"
#include "script_fixture.h"
#include "ui/ui_state.h"

namespace {

// call() hands each of these to the feeder twice, as {sym, sym}. In the questions below Enter
// agrees and Escape declines.
enum { enter = 13, escape = 27 };

// Each test runs with a fresh scratch directory as its working directory, so the relative path
// Lua/... lands there, and with online_server_host pointing at the test server. Both belong to the
// whole process, so TearDown has to put them back.
struct ScriptDownload : ScriptTest {
    std::string dir, saved_host;
    // Stays empty until getcwd succeeds, which is how TearDown knows whether there is a directory
    // to return to.
    char here[4096] = "";

    void SetUp() override
    {
        ScriptTest::SetUp();
        ASSERT_NE(server().port, 0);
        ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
        dir = program_make_dir("grovix_getscript_");
        ASSERT_FALSE(dir.empty());
        ASSERT_EQ(chdir(dir.c_str()), 0);
        memset(&input_state, 0, sizeof(input_state));
        window_scale = 1;
        ASSERT_EQ(gfx_open_window(), 1);
        http_init(NULL);
        // Copied before the next line overwrites the buffer; TearDown writes it back.
        saved_host = online_server_host;
        snprintf(online_server_host, sizeof(online_server_host), "%s", server().host().c_str());
        // frame_blank() can only tell that no question was drawn if the frame starts out black.
        clear_frame();
    }
    void TearDown() override
    {
        snprintf(online_server_host, sizeof(online_server_host), "%s", saved_host.c_str());
        SDL_Quit();
        // gtest calls TearDown even when an assertion in SetUp failed, so each undo step checks
        // that its counterpart happened. The process leaves the scratch directory before it is
        // removed.
        if (here[0]) {
            EXPECT_EQ(chdir(here), 0);
        }
        if (!dir.empty())
            program_remove_dir(dir);
        ScriptTest::TearDown();
    }
    static http_test_server &server() { return http_test_server::get(); }
    static void clear_frame(void) { memset(video_buffer, 0, sizeof(uint32_t) * screen_words); }
    static bool frame_blank(void)
    {
        for (int k = 0; k < screen_words; k++)
            if (video_buffer[k])
                return false;
        return true;
    }
    // pace "delay=S" holds the answer S seconds, "trickle=S" sends a byte every S.
    void answer(int status, const std::string &body, const std::string &pace = "")
    {
        // Every byte is percent-encoded, so a newline, & or = in the body cannot end or split the
        // query: "x = 1" travels as %78%20%3D%20%31. The unsigned char keeps bytes from 0x80 up at
        // two hex digits.
        std::string encoded;
        for (unsigned char c : body) {
            char hex[4];
            snprintf(hex, sizeof(hex), "%%%02X", c);
            encoded += hex;
        }
        // The pace is added unencoded because it is a parameter of its own, such as delay=30.
        std::string url = server().url("/__set__/GetScript.api?status=" + std::to_string(status) +
                                       "&body=" + encoded + (pace.empty() ? "" : "&" + pace));
        int s = 0;
        free(http_get_with_auth(url.c_str(), NULL, NULL, NULL, &s, NULL));
        ASSERT_EQ(s, 200);
    }
    static std::string last_request(void)
    {
        int s = 0, length = 0;
        char *body = http_get_with_auth(server().url("/__last__").c_str(), NULL, NULL, NULL, &s,
                                        &length);
        // Built with the length, so a zero byte in the reply would not cut the text short; a
        // missing body becomes "".
        std::string text = body ? std::string(body, (size_t)length) : "";
        free(body);
        return text;
    }
    // Runs the one-line Lua text with the keys answering its questions; its
    // error without the position Lua puts first, or "".
    std::string call(const char *code, std::vector<int> keys)
    {
        // The keys must be under way before the script starts, because script_run_string returns
        // only once the questions are closed.
        sdl_key_feeder feeder;
        std::vector<sdl_key_feeder::key> k;
        for (int sym : keys)
            k.push_back({sym, sym});
        // The gap leaves the download, which an Escape would cancel, time to
        // end on a loaded machine before the run question's answer comes.
        feeder.start(k, 300, 400);
        int r = script_run_string(code);
        feeder.join();
        if (!r)
            return "";
        std::string error = script_last_error();
        // Lua puts [string "..."]:1: before the message. The five characters searched for are
        // skipped; this works because the code is a single line.
        size_t at = error.find("]:1: ");
        return at == std::string::npos ? error : error.substr(at + 5);
    }
    // 1 when the last question's box shows this message below its title.
    static bool question_shows(const char *title, const std::string &message)
    {
        // Rebuilds the box's layout from the height of its wrapped message, centred on row 192.
        // With h = 48 the top is 192 - 50 = 142, the title sits at row 150 and the message at 168.
        int h = gfx_measure_wrapped_text(message.c_str(), 224);
        int top = 192 - (h + 52) / 2;
        std::vector<uint32_t> ref(screen_words, 0);
        gfx_draw_text(ref.data(), 194, top + 8, title, 255, 216, 32, 255);
        gfx_draw_wrapped_text(ref.data(), 194, top + 26, 224, message.c_str(), 255, 255, 255, 255);
        // The columns reach 6 pixels left of the text and past its 224 width, so stray pixels
        // beside the message fail too. The frame still holds the box because nothing clears it
        // after the question closes.
        for (int y = top + 8; y < top + 26 + h; y++)
            for (int x = 188; x < 424; x++)
                if (video_buffer[y * screen_width + x] != ref[y * screen_width + x])
                    return false;
        return true;
    }
};

TEST_F(ScriptDownload, StoresAndRunsAfterShowingTheScript)
{
    // Five lines and 99 bytes: the fifth, x = 5, must be stored but not shown, and the \b and \t
    // of the second must show as spaces.
    std::string body = "ran = 'yes'\n--\b" "gescape\t\n--" + std::string(60, 'w') + "\nx = 4\nx = 5\n";
    answer(200, body);
    // The first Enter agrees to the install, the second to the run.
    EXPECT_EQ(call("gvx.getscript('bob', 'tool', 1)", {enter, enter}), "");
    // The file keeps the body byte for byte; only the question's preview is cleaned and cut.
    EXPECT_EQ(program_read_file("Lua/bob_tool.lua"), body);
    EXPECT_EQ(global_string("ran"), "yes");
    // rfind with position 0 can match only at the start, so a result of 0 means the request begins
    // with this text.
    EXPECT_EQ(last_request().rfind("GET /GetScript.api?Author=bob&Filename=tool HTTP/1.1\r\n", 0), 0u);
    // Name, author, size and the first four lines, without control bytes
    // and each cut to the box's width.
    std::string wide = "--" + std::string(60, 'w');
    wide.resize((size_t)gfx_count_fitting_chars(wide.c_str(), 224));
    // The size counts the whole body, 99 bytes, not just the four lines shown.
    std::string shown = "Name: tool\nAuthor: bob\nSize: " + std::to_string(body.size()) +
                        " bytes\nran = 'yes'\n-- gescape \n" + wide + "\nx = 4";
    EXPECT_TRUE(question_shows("Run downloaded script?", shown));
}

TEST_F(ScriptDownload, RunsNothingUnlessAgreed)
{
    answer(200, "ran = 'yes'");
    struct {
        int run;
        std::vector<int> keys;
        const char *file;
    } cases[] = {
        {1, {enter, escape}, "ran = 'yes'"}, // stored, the run declined
        {0, {enter}, "ran = 'yes'"},         // stored, never asked
        {1, {escape}, ""},                   // the install declined: nothing fetched
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys.size());
        // A file left by the case before would bring up the overwrite question and use up a key
        // meant for another one.
        remove("Lua/bob_tool.lua");
        std::string code = "gvx.getscript('bob', 'tool', " + std::to_string(c.run) + ")";
        EXPECT_EQ(call(code.c_str(), c.keys), "");
        EXPECT_EQ(program_read_file("Lua/bob_tool.lua"), c.file);
        EXPECT_EQ(global_string("ran"), "<nil>");
    }
}

TEST_F(ScriptDownload, AnExistingFileIsOverwrittenOnlyWhenAgreed)
{
    answer(200, "first = 1");
    EXPECT_EQ(call("gvx.getscript('bob', 'tool')", {enter}), "");
    answer(200, "second = 1");
    // Wipes the first call's box, so the check below sees only what the second call drew.
    clear_frame();
    // Enter agrees to the install and Escape declines the overwrite. The run argument is 1, yet
    // the run question must not follow.
    EXPECT_EQ(call("gvx.getscript('bob', 'tool', 1)", {enter, escape}), "");
    EXPECT_EQ(program_read_file("Lua/bob_tool.lua"), "first = 1");
    EXPECT_TRUE(question_shows("File already exists, overwrite?", "Lua/bob_tool.lua"));
    EXPECT_EQ(global_string("first"), "<nil>") << "declining the overwrite runs nothing";
    // Without the third argument there is no run question, so the two keys answer the install and
    // the overwrite.
    EXPECT_EQ(call("gvx.getscript('bob', 'tool')", {enter, enter}), "");
    EXPECT_EQ(program_read_file("Lua/bob_tool.lua"), "second = 1");
}

TEST_F(ScriptDownload, NamesThatCouldLeaveTheFolderAreRefused)
{
    answer(200, "evil = 1");
    // The doubled backslashes are for Lua: 'a\\\\b' arrives as a name with one backslash, and \\0
    // as a zero byte inside the name, behind which the rest must still be seen. The last name is
    // one character over the limit of 100.
    const char *calls[] = {
        "gvx.getscript('bob', '../evil', 1)",
        "gvx.getscript('..', 'evil', 1)",
        "gvx.getscript('bob', '..', 1)",
        "gvx.getscript('bob', 'a/b', 1)",
        "gvx.getscript('bob', 'a\\\\b', 1)",
        "gvx.getscript('bob', '.hidden', 1)",
        "gvx.getscript('bob', 'x\\0/../../evil', 1)",
        "gvx.getscript('bob\\n', 'tool', 1)",
        "gvx.getscript(string.rep('a', 101), 'tool', 1)",
    };
    // A marker request: the refused calls must send nothing after it.
    free(http_get_with_auth(server().url("/length").c_str(), NULL, NULL, NULL, NULL, NULL));
    for (const char *code : calls) {
        SCOPED_TRACE(code);
        EXPECT_EQ(call(code, {}), "Invalid author or file name");
        EXPECT_TRUE(frame_blank()) << "no question was asked";
    }
    // The marker is still the last request, so the refusal came before any traffic; the missing
    // Lua folder shows it also came before any file work.
    EXPECT_EQ(last_request().rfind("GET /length ", 0), 0u);
    EXPECT_EQ(access("Lua", F_OK), -1);
    EXPECT_EQ(access("../evil.lua", F_OK), -1);
    EXPECT_EQ(global_string("evil"), "<nil>");
}

TEST_F(ScriptDownload, EmptyNamesDoNothing)
{
    // An empty or absent name ends the call without an error, unlike a refused one, and before the
    // install question.
    for (const char *code : {"gvx.getscript('', 'tool', 1)", "gvx.getscript('bob', '', 1)",
                             "gvx.getscript()"}) {
        EXPECT_EQ(call(code, {}), "") << code;
        EXPECT_TRUE(frame_blank()) << code;
    }
    EXPECT_EQ(access("Lua", F_OK), -1);
}

TEST_F(ScriptDownload, NamesAreUrlEncoded)
{
    answer(200, "x = 1");
    EXPECT_EQ(call("gvx.getscript('b b', 'my tool&x=1')", {enter}), "");
    // Left raw, the & would end the name and pass x=1 as a further parameter. The file name below
    // keeps the characters unencoded.
    EXPECT_EQ(last_request().rfind(
                  "GET /GetScript.api?Author=b%20b&Filename=my%20tool%26x%3D1 HTTP/1.1\r\n", 0),
              0u);
    EXPECT_EQ(program_read_file("Lua/b b_my tool&x=1.lua"), "x = 1");
}

TEST_F(ScriptDownload, FailuresAreScriptErrors)
{
    // The 404 has a body, so its status text is the error; the 500 without one reports the missing
    // data instead of its status.
    struct {
        int status;
        const char *body; // "-": no body at all
        const char *error;
    } cases[] = {
        {404, "gone", "Not Found"},
        {200, "-", "Server did not return data."},
        {500, "-", "Server did not return data."},
    };
    for (const auto &c : cases) {
        answer(c.status, c.body);
        // One key is enough, as the call fails before it could ask about running.
        EXPECT_EQ(call("gvx.getscript('bob', 'tool', 1)", {enter}), c.error) << c.status;
        EXPECT_EQ(access("Lua/bob_tool.lua", F_OK), -1);
    }
    // Nobody listens on the port: no data either.
    snprintf(online_server_host, sizeof(online_server_host), "127.0.0.1:1");
    EXPECT_EQ(call("gvx.getscript('bob', 'tool', 1)", {enter}), "Server did not return data.");
    snprintf(online_server_host, sizeof(online_server_host), "%s", server().host().c_str());
    // A file where the folder should be.
    answer(200, "x = 1");
    // A plain file named Lua keeps the folder from being made, so the download succeeds and the
    // store fails. The write needs the name free, so no earlier case may have stored anything.
    ASSERT_TRUE(program_write_file("Lua", "not a folder"));
    EXPECT_EQ(call("gvx.getscript('bob', 'tool', 1)", {enter}), "Unable to write to file");
}

TEST(ScriptDownloadNames, WhatMayBePartOfAFileName)
{
    // The length is passed apart from the text so that "a\0b" is judged on all three bytes;
    // measured as a C string it would pass as "a". Dots inside a name are fine, a leading one is
    // not.
    struct {
        const char *text;
        size_t length;
        int ok;
    } cases[] = {
        {"tool", 4, 1},     {"my tool&x", 9, 1}, {"v1.2", 4, 1},   {"a..b", 4, 1},
        {"../x", 4, 0},     {"..", 2, 0},        {".x", 2, 0},     {"a/b", 3, 0},
        {"a\\b", 3, 0},     {"a\0b", 3, 0},      {"a\tb", 3, 0},   {"a\bgb", 4, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(script_download_name_ok(c.text, c.length), c.ok) << c.text;
    // The limit is inclusive: 100 characters pass and 101 do not.
    std::string longest(100, 'a');
    EXPECT_EQ(script_download_name_ok(longest.c_str(), longest.size()), 1);
    longest += 'a';
    EXPECT_EQ(script_download_name_ok(longest.c_str(), longest.size()), 0);
}

// A download the server holds or trickles: the busy box says so, and Escape
// ends the call at once and quietly, with nothing stored.
TEST_F(ScriptDownload, EscapeEndsAWaitingDownloadQuietly)
{
    // Two kinds of stall: no answer for 30 seconds, and 11 bytes sent 3 seconds apart. Either
    // outlasts the time limit below by far.
    for (const char *pace : {"delay=30", "trickle=3"}) {
        SCOPED_TRACE(pace);
        answer(200, "ran = 'yes'", pace);
        clear_frame();
        sdl_key_feeder feeder;
        // Enter installs at 300 ms; Escape comes 700 ms later, during the wait.
        feeder.start({{enter, enter}, {escape, escape}}, 300, 700);
        Uint32 start = SDL_GetTicks();
        int failed = script_run_string("gvx.getscript('bob', 'tool', 1)");
        Uint32 spent = SDL_GetTicks() - start;
        feeder.join();
        EXPECT_EQ(failed, 0) << script_last_error();
        // Escape is due at 300 + 700 = 1000 ms; the other 200 ms are the margin for ending the
        // call.
        EXPECT_LT(spent, 1000u + 200u) << "milliseconds until the call ended";
        EXPECT_EQ(access("Lua/bob_tool.lua", F_OK), -1);
        EXPECT_EQ(global_string("ran"), "<nil>");
        // The text is centred on column 306: a width of 100 would start at (596 - 100) / 2 + 8 =
        // 256.
        int w = gfx_measure_text("Downloading script...");
        std::vector<uint32_t> ref(screen_words, 0);
        gfx_draw_text(ref.data(), (596 - w) / 2 + 8, 188, "Downloading script...", 192, 192, 240,
                      255);
        for (int x = (596 - w) / 2 + 8; x < (596 - w) / 2 + 8 + w; x++)
            for (int y = 188; y < 198; y++)
                ASSERT_EQ(video_buffer[y * screen_width + x], ref[y * screen_width + x]) << x;
    }
    // The server outlives the test, so the slow pace must not be left for the next one.
    answer(200, "ran = 'yes'");
}

} // namespace
