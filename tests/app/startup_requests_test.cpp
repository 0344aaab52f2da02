// The start-up version and session checks against the test server on
// 127.0.0.1, the online save that waits for the session check, the
// new-messages notice and its link, the update finalisation, and the
// programs started with "open" and a good or a corrupt save.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stdio.h>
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
#include "../saved_env.h"
#include "../sdl_key_feeder.h"
#include "app/frame_loop.h"
#include "app/mouse_input.h"
#include "app/prefs.h"
#include "app/startup.h"
#include "app/startup_requests.h"
#include "online/current_save.h"
#include "online/http_client.h"
#include "online/online_dialogs.h"
#include "online/save_server.h"
#include "online/session.h"
#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/window.h"
#include "save/save_encoder.h"
#include "save/save_state.h"
#include "sim/element_table.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "ui/dialogs.h"
#include "ui/event_pump.h"
#include "ui/frame_limiter.h"
#include "ui/ui_state.h"

namespace {

// The monotonic clock doesn't jump when the system time is changed, so the ten-second limits and
// the measured durations hold.
double now_seconds(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// 1 when the text, drawn alone on black, gives exactly the pixels of the
// frame in its box (the boxes clear their inside to black).
bool text_shown(const uint32_t *frame, int x, int y, const char *text, int r, int g, int b)
{
    std::vector<uint32_t> ref(screen_words, 0);
    gfx_draw_text(ref.data(), x, y, text, r, g, b, 255);
    int w = gfx_measure_text(text);
    // Without this, a text that drew no pixels at all would match a black area and count as shown.
    bool lit = false;
    // Ten rows are compared, so only one line of text fits. Columns are cut off at the screen edge
    // but rows are not: y + 10 must stay within the frame.
    for (int row = y; row < y + 10; row++)
        for (int col = x; col <= x + w && col < screen_width; col++) {
            // The match is exact in colour too, so the right words in another colour, or over
            // something else in the box, are not accepted.
            if (frame[row * screen_width + col] != ref[row * screen_width + col])
                return false;
            lit = lit || ref[row * screen_width + col] != 0;
        }
    return lit;
}

struct StartupRequests : testing::Test {
    std::string dir;
    // Empty until SetUp has read the working directory. TearDown runs even when SetUp stops early,
    // and uses this to tell whether there is a directory to go back to.
    char here[4096] = "";
    std::string saved_host;

    void SetUp() override
    {
        ASSERT_NE(server().port, 0);
        ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
        dir = program_make_dir("grovix_startup_requests_");
        ASSERT_FALSE(dir.empty());
        // The tests use relative names such as xdg-open and opened.txt, which now land in the
        // temporary directory.
        ASSERT_EQ(chdir(dir.c_str()), 0);
        window_scale = 1;
        ASSERT_EQ(gfx_open_window(), 1); // the dummy driver
        memset(&input_state, 0, sizeof(input_state));
        frame_limiter.fps_cap = 0;
        http_init(NULL);
        // The host is global state, so the old one is kept for TearDown and the requests go to the
        // test server meanwhile.
        saved_host = online_server_host;
        snprintf(online_server_host, sizeof(online_server_host), "%s", server().host().c_str());
        sign_in_as_bob();
        memset(&current_save, 0, sizeof(current_save));
        pending_save_id = 0;
        memset(video_buffer, 0, sizeof(uint32_t) * screen_words);
    }
    void TearDown() override
    {
        // Requests still under way are dropped first, so that none is left for the next test while
        // the host and the session are put back.
        online_drop_session_check();
        if (version_request)
            http_cancel_request(version_request);
        version_request = NULL;
        snprintf(online_server_host, sizeof(online_server_host), "%s", saved_host.c_str());
        memset(&session, 0, sizeof(session));
        // The buffer must be freed before the memset, which wipes the only pointer to it used
        // here.
        free(current_save.last_data);
        memset(&current_save, 0, sizeof(current_save));
        pending_save_id = 0;
        update_installed = 0;
        SDL_Quit();
        // The process has to leave the temporary directory before it is removed.
        if (here[0]) {
            EXPECT_EQ(chdir(here), 0);
        }
        if (!dir.empty())
            program_remove_dir(dir);
    }
    static http_test_server &server() { return http_test_server::get(); }

    static void sign_in_as_bob(void)
    {
        // The values are picked so that a change shows: a moderator but no admin, with 7 unread
        // messages. A reply that leaves the session alone must leave exactly these.
        memset(&session, 0, sizeof(session));
        strcpy(session.user_name, "bob");
        strcpy(session.user_id, "77");
        strcpy(session.session_key, "sk77");
        session.signed_in = 1;
        session.moderator = 1;
        session.unread_messages = 7;
    }
    // The server's answer on path from now on.
    void answer(const std::string &path, int status, const std::string &body, double delay = 0)
    {
        std::string encoded;
        // Every byte is percent-encoded, so spaces and newlines survive in the query: "OK\n"
        // becomes %4F%4B%0A. The unsigned type keeps bytes from 0x80 up at two hex digits, which
        // is all that hex has room for.
        for (unsigned char c : body) {
            char hex[4];
            snprintf(hex, sizeof(hex), "%%%02X", c);
            encoded += hex;
        }
        std::string url = server().url("/__set__" + path + "?status=" + std::to_string(status) +
                                       "&body=" + encoded + "&delay=" + std::to_string(delay));
        // Only the status matters here, so the body is freed at once. The assertion leaves just
        // this helper; the calling test records the failure but goes on.
        int s = 0;
        free(http_get_with_auth(url.c_str(), NULL, NULL, NULL, &s, NULL));
        ASSERT_EQ(s, 200);
    }
    // Frames of the start-up step until the session check is over (at
    // most ten seconds); the number of frames.
    int run_until_answered(void)
    {
        int frames = 0;
        double end = now_seconds() + 10;
        // The loop ends in the same way on a reply and on the time limit, so callers that care
        // must check session_request afterwards. With no check under way it returns 0 at once.
        while (session_request && now_seconds() < end) {
            app_poll_startup_requests();
            frames++;
            xvfb_display::sleep_ms(1);
        }
        return frames;
    }
    static bool prefs_written(void) { return access(prefs_file, F_OK) == 0; }
    // Starts both checks afresh, dropping what an earlier start left.
    static void start(void)
    {
        if (version_request)
            http_cancel_request(version_request);
        version_request = NULL;
        online_drop_session_check();
        app_start_startup_requests();
    }
};

TEST_F(StartupRequests, SessionCheckReplies)
{
    // Each row starts from the session of sign_in_as_bob, so a value of 7 unread or moderator 1
    // can mean "left as it was".
    struct {
        int status;
        const char *body; // "-": no body at all
        // A role word sets both flags, so "OK ADMIN 3" takes moderator away, while "OK 5" without
        // one keeps it. A bare "OK" keeps the 7 messages, but "OK\n" sets them to 0. A count too
        // large for an int ends up as 2147483647.
        int signed_in, admin, moderator, unread;
        // The preferences are written after each 200 reply that has a body, even one not
        // understood; a 500 or a missing body must leave the file unwritten.
        bool prefs;
        const char *printed;
    } cases[] = {
        {200, "OK ADMIN 3", 1, 1, 0, 3, true, ""},
        {200, "OK MOD 4", 1, 0, 1, 4, true, ""},
        {200, "OK 5", 1, 0, 1, 5, true, ""},
        {200, "OK\n", 1, 0, 1, 0, true, ""},
        {200, "OK", 1, 0, 1, 7, true, ""},
        // The count would be read past the text's end.
        {200, "OK ADMIN", 1, 1, 0, 0, true, ""},
        {200, "OK 99999999999", 1, 0, 1, 2147483647, true, ""},
        {200, "EXPIRED", 0, 0, 0, 0, true, "EXPIRED"},
        {200, "Who are you?", 0, 0, 0, 0, true, ""},
        {500, "EXPIRED", 1, 0, 1, 7, false, ""},
        {200, "-", 1, 0, 1, 7, false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
        // An earlier row may have signed out, so the session is rebuilt for each one.
        sign_in_as_bob();
        // Set to 1 so that signing out can be seen to clear it.
        current_save.is_mine = 1;
        // Removed so that a file found later was written by this row and not by one before it.
        remove(prefs_file);
        // The answer must be in place before start() sends the request.
        answer("/Login.api", c.status, c.body);
        testing::internal::CaptureStdout();
        start();
        ASSERT_NE(session_request, nullptr);
        run_until_answered();
        std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_EQ(session_request, nullptr) << "no reply within ten seconds";
        EXPECT_EQ(session.signed_in, c.signed_in);
        EXPECT_EQ(session.admin, c.admin);
        EXPECT_EQ(session.moderator, c.moderator);
        EXPECT_EQ(session.unread_messages, c.unread);
        EXPECT_STREQ(session.user_name, c.signed_in ? "bob" : "");
        EXPECT_STREQ(session.session_key, c.signed_in ? "sk77" : "");
        EXPECT_EQ(current_save.is_mine, c.signed_in);
        EXPECT_EQ(prefs_written(), c.prefs);
        EXPECT_EQ(printed, c.printed);
    }
}

TEST_F(StartupRequests, ChecksCarryTheSessionAndOnlyWhenSignedIn)
{
    answer("/Login.api", 200, "OK");
    start();
    ASSERT_NE(version_request, nullptr);
    ASSERT_NE(session_request, nullptr);
    std::string sent;
    // The headers are taken by their length, not up to a terminator. The "|" closes each request's
    // part, so headers missing from one request can't be made up for by the other.
    for (http_request *req : {version_request, session_request})
        sent += std::string(req->extra_headers, (size_t)req->extra_headers_length) + "|";
    EXPECT_EQ(sent, "X-Auth-User-Id: 77\r\nX-Auth-Session-Key: sk77\r\n|"
                    "X-Auth-User-Id: 77\r\nX-Auth-Session-Key: sk77\r\n|");
    EXPECT_NE(std::string(session_request->path).find("/Login.api?Action=CheckSession"),
              std::string::npos);
    EXPECT_NE(std::string(version_request->path).find("/Update.api?Action=CheckVersion"),
              std::string::npos);
    run_until_answered();
    // The session check may finish first, so the same polling step goes on until the version check
    // is gone too.
    double end = now_seconds() + 10;
    while (version_request && now_seconds() < end)
        app_poll_startup_requests();
    EXPECT_EQ(version_request, nullptr) << "the version check is read and dropped";

    // With nobody signed in, only the version check is started, and it carries no session headers.
    memset(&session, 0, sizeof(session));
    start();
    EXPECT_EQ(session_request, nullptr);
    ASSERT_NE(version_request, nullptr);
    EXPECT_EQ(version_request->extra_headers_length, 0);
}

TEST_F(StartupRequests, BannedSignsOutWithTheMessage)
{
    answer("/Login.api", 200, "BANNED");
    sdl_key_feeder keys;
    // The reply opens a message box inside the polling step, so the Return key (13) that closes it
    // has to be arranged before the polling begins.
    keys.start({{13, 13}}, 1500);
    testing::internal::CaptureStdout();
    start();
    run_until_answered();
    std::string printed = testing::internal::GetCapturedStdout();
    // The feeder is joined before the checks, so no late key press reaches a following test.
    keys.join();
    EXPECT_EQ(printed, "BANNED");
    EXPECT_EQ(session.signed_in, 0);
    EXPECT_STREQ(session.user_id, "");
    EXPECT_TRUE(prefs_written());
    const char *message = "Unable to log in\nYour account has been suspended, consider reading the rules.";
    // The box is 52 pixels higher than its wrapped text and centred on row 192. A text 20 pixels
    // high would give top = 192 - 72 / 2 = 156.
    int h = gfx_measure_wrapped_text(message, 224);
    int top = 192 - (h + 52) / 2;
    EXPECT_TRUE(text_shown(video_buffer, 194, top + 8, "Error:", 255, 64, 32));
    // Only the first line of the message is compared, since text_shown looks at ten rows. The box
    // is still in the frame buffer after it was closed.
    EXPECT_TRUE(text_shown(video_buffer, 194, top + 26, "Unable to log in", 255, 255, 255));
}

// The server answers after a second: every frame until then shows the busy
// box and the status box, and the save opens in the frame the reply is read.
TEST_F(StartupRequests, OnlineSaveWaitsForTheSessionCheck)
{
    // The delay of one second leaves time for many frames without a reply.
    answer("/Login.api", 200, "OK 1", 1.0);
    pending_save_id = 42;
    // The save view opens in the frame the reply is read; unattended, its
    // loop ends at once instead of waiting for the player.
    ui_dialogs_unattended = 1;
    start();
    int frames = 0, boxes = 0;
    double end = now_seconds() + 10;
    while (session_request && now_seconds() < end) {
        // Cleared each time, so a box left over from the frame before can't be counted again.
        memset(video_buffer, 0, sizeof(uint32_t) * screen_words);
        app_poll_startup_requests();
        frames++;
        // In the frame that reads the reply the request is already gone and no waiting box is
        // expected. That one frame is why boxes must equal frames - 1.
        if (session_request) {
            EXPECT_EQ(pending_save_id, 42);
            // The text is centred by its own width: one 100 pixels wide would start at (596 - 100)
            // / 2 + 8 = 256.
            int w = gfx_measure_text("Waiting for login...");
            boxes += text_shown(video_buffer, (596 - w) / 2 + 8, 188, "Waiting for login...", 192,
                                192, 240) &&
                     video_buffer[408 * screen_width + 504] == 0xFFFFFF &&
                     text_shown(video_buffer, 507, 411, "\x84", 255, 255, 255);
        }
        xvfb_display::sleep_ms(2);
    }
    ASSERT_EQ(session_request, nullptr);
    // More than 100 frames in about a second means that a poll doesn't wait for the server; one
    // that blocked would give only a few.
    EXPECT_GT(frames, 100);
    EXPECT_EQ(boxes, frames - 1);
    EXPECT_EQ(pending_save_id, 0) << "opened in the frame the reply was read";
    EXPECT_EQ(session.unread_messages, 1);

    // Without a session check the save opens in the first frame.
    memset(&session, 0, sizeof(session));
    pending_save_id = 43;
    start();
    app_poll_startup_requests();
    EXPECT_EQ(pending_save_id, 0);
    // The fixture doesn't reset this flag, so it is put back here for the tests that close real
    // dialogs.
    ui_dialogs_unattended = 0;
}

TEST_F(StartupRequests, SigningInThroughTheBarDropsTheCheckAtOnce)
{
    // "EXPIRED" would sign bob out if it were ever read, which makes the last check of this test
    // meaningful. The five seconds are far longer than the 64 polls need.
    answer("/Login.api", 200, "EXPIRED", 5.0);
    start();
    for (int k = 0; k < 64; k++)
        app_poll_startup_requests();
    ASSERT_NE(session_request, nullptr);
    double t0 = now_seconds();
    online_drop_session_check();
    // The reply is still seconds away, so a drop that waited for the server would go over this
    // limit.
    EXPECT_LT(now_seconds() - t0, 0.5);
    EXPECT_EQ(session_request, nullptr);
    app_poll_startup_requests();
    EXPECT_EQ(session.signed_in, 1) << "the dropped reply is never read";
}

TEST_F(StartupRequests, NewMessagesNoticeAndLink)
{
    // The first row is used again for the link below, whose click positions depend on the width of
    // the one-message text.
    struct {
        int unread;
        const char *text;
    } notices[] = {
        {1, "You have 1 new message, Click to view"},
        {12, "You have 12 new messages, Click to view"},
    };
    for (const auto &n : notices) {
        memset(video_buffer, 0, sizeof(uint32_t) * screen_words);
        session.unread_messages = n.unread;
        app_draw_new_messages_notice();
        // The notice is right-aligned: its text ends at column 596 however long the count makes
        // it.
        int w = gfx_measure_text(n.text);
        EXPECT_TRUE(text_shown(video_buffer, 596 - w, 350, n.text, 255, 186, 32)) << n.text;
        // The corner of the frame lies three pixels left of the text and three above it, in the
        // same colour: 0xFFBA20 is 255, 186, 32.
        EXPECT_EQ(video_buffer[347 * screen_width + 593 - w], 0xFFBA20u);
    }
    memset(video_buffer, 0, sizeof(uint32_t) * screen_words);
    session.unread_messages = 0;
    app_draw_new_messages_notice();
    for (int k = 0; k < screen_words; k++)
        ASSERT_EQ(video_buffer[k], 0u) << "no notice without messages";

    // A stand-in for the desktop's opener writes the address it was given.
    ASSERT_TRUE(program_write_file("xdg-open", "#!/bin/sh\necho \"$1\" >> opened.txt\n"));
    // The shell script must be executable to be started as a program.
    ASSERT_EQ(chmod("xdg-open", 0755), 0);
    saved_env path;
    path.save("PATH");
    // The temporary directory goes in front, so the script is found before a real xdg-open, while
    // the rest of PATH stays for the shell.
    setenv("PATH", (dir + ":" + getenv("PATH")).c_str(), 1);
    session.unread_messages = 1;
    app_draw_new_messages_notice();
    int w = gfx_measure_text(notices[0].text);
    // The clicks probe the edges of the link. Columns 593 - w to 598 and rows 347 to 360 belong to
    // it, and one pixel further on each side doesn't. Buttons 1 and 4 both open it, but only when
    // newly pressed.
    struct {
        int x, y, buttons, previous;
        bool opens;
    } clicks[] = {
        {593 - w, 347, 1, 0, true},  {598, 360, 4, 0, true},   {592 - w, 350, 1, 0, false},
        {599, 350, 1, 0, false},     {450, 346, 1, 0, false},  {450, 361, 1, 0, false},
        {450, 350, 1, 1, false}, // held from the frame before
        {450, 350, 0, 0, false},
    };
    std::string expected;
    for (const auto &c : clicks) {
        mouse_x = c.x;
        mouse_y = c.y;
        mouse_buttons = c.buttons;
        mouse_buttons_prev = c.previous;
        app_handle_messages_link();
        // Each opening adds one line, so a missing or an extra one makes the file differ from this
        // text.
        if (c.opens)
            expected += server().url("/Conversations.html") + "\n";
    }
    // The opener is a separate process that may finish later, so the file is polled for up to 100
    // * 20 ms = 2 seconds.
    for (int k = 0; k < 100 && program_read_file("opened.txt") != expected; k++)
        xvfb_display::sleep_ms(20);
    xvfb_display::sleep_ms(100); // a wrong extra opening would come late
    EXPECT_EQ(program_read_file("opened.txt"), expected);
    path.restore();
    mouse_buttons = mouse_buttons_prev = 0;
}

TEST_F(StartupRequests, UpdateFinalisation)
{
    // The limit lies between 192 and 193: a last build up to 192, 0 included, reports success, and
    // a higher one reports a failed update.
    struct {
        int last_build;
        const char *title;
        int r, g, b;
    } cases[] = {
        {192, "Update success", 160, 160, 255},
        {0, "Update success", 160, 160, 255},
        {193, "Error:", 255, 64, 32},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.last_build);
        memset(video_buffer, 0, sizeof(uint32_t) * screen_words);
        update_installed = 1;
        prefs_last_build = (uint8_t)c.last_build;
        sdl_key_feeder keys;
        // Return closes the box that app_finalise_update opens. Each row needs its own feeder, as
        // each opens one box.
        keys.start({{13, 13}});
        app_finalise_update();
        keys.join();
        EXPECT_EQ(update_installed, 0);
        // The error box is centred by the height of its wrapped text, while the success box has
        // its top at the fixed row 172.
        int top = c.last_build > 192
                      ? 192 - (gfx_measure_wrapped_text("Update failed - try downloading a new version.", 224) + 52) / 2
                      : 172;
        EXPECT_TRUE(text_shown(video_buffer, 194, top + 8, c.title, c.r, c.g, c.b));
        // Reported once: the flag is clear, so the next frame shows nothing.
        memset(video_buffer, 0, sizeof(uint32_t) * screen_words);
        app_finalise_update();
        // Row 180 is 172 + 8, where the title of the success box would start.
        EXPECT_EQ(video_buffer[180 * screen_width + 194], 0u);
    }
}

// The programs themselves, started with "open" and a file.
struct OpenArgument : testing::Test {
    xvfb_display x;
    std::string dir;
    // Stays -1 until run_with has started a program.
    pid_t pid = -1;

    void SetUp() override
    {
        ASSERT_EQ(access(program_path(), X_OK), 0) << program_path() << " is not built";
        // The display has to be up before the program is started, since the program opens its
        // window there.
        ASSERT_EQ(x.start("1024x768x24"), 1);
        dir = program_make_dir("grovix_open_");
        ASSERT_FALSE(dir.empty());
        // The first step function call reports what the first frame holds:
        // the live particles and the element of the first.
        program_write_file(dir + "/autorun.lua",
                           "local frame = 0\n"
                           "gvx.register_step(function()\n"
                           "  frame = frame + 1\n"
                           "  if frame ~= 1 then return end\n"
                           "  local n, first = 0, 0\n"
                           "  gvx.start_getPartIndex()\n"
                           "  while gvx.next_getPartIndex() do\n"
                           "    if n == 0 then first = gvx.get_property('type', gvx.getPartIndex()) end\n"
                           "    n = n + 1\n"
                           "  end\n"
                           "  local f = io.open('first.txt', 'w')\n"
                           "  f:write(n, ' ', first)\n"
                           "  f:close()\n"
                           "end)\n");
    }
    void TearDown() override
    {
        // The program is ended first, while its display and its directory still exist.
        program_kill(&pid);
        x.stop();
        program_remove_dir(dir);
    }
    // Runs the program with "open" and the bytes as its file; what its first
    // frame held and its standard error.
    void run_with(const std::string &bytes, std::string *first, std::string *errors)
    {
        // The file is written into the directory the program is started in, so the bare name
        // "sim.cgs" is enough as its argument.
        program_write_file(dir + "/sim.cgs", bytes);
        pid = program_spawn(dir, {"open", "sim.cgs"}, {});
        ASSERT_GT(pid, 0);
        // The script writes first.txt once, in the first step, so waiting for content is enough.
        // After 300 * 50 ms = 15 seconds the wait is given up, and the empty result fails the
        // caller's comparison.
        for (int k = 0; k < 300 && program_read_file(dir + "/first.txt").empty(); k++)
            xvfb_display::sleep_ms(50);
        *first = program_read_file(dir + "/first.txt");
        // The program would go on running by itself, so it is stopped before its error output is
        // read.
        program_kill(&pid);
        *errors = program_read_file(dir + "/stderr.txt");
    }
};

TEST_F(OpenArgument, AGoodSaveIsThereInTheFirstFrame)
{
    std::string save = test_dust_save(30);
    ASSERT_FALSE(save.empty());
    std::string first, errors;
    run_with(save, &first, &errors);
    // The script writes the count and then the element: 30 live particles, the first of them of
    // element 1.
    EXPECT_EQ(first, "30 1") << errors;
}

TEST_F(OpenArgument, ACorruptSaveStartsEmptyWithTheLoadersMessage)
{
    std::string save = test_dust_save(30);
    // The loop below starts at byte 12, so the save must be long enough to have a body to break.
    ASSERT_GT(save.size(), 20u);
    // The header stays, the compressed body is broken.
    for (size_t k = 12; k < save.size(); k++)
        save[k] = (char)(save[k] ^ 0x5A);
    std::string first, errors;
    run_with(save, &first, &errors);
    // No particle was found, so both numbers keep their starting value of 0. That the file exists
    // at all shows the program went on to its first step despite the broken save.
    EXPECT_EQ(first, "0 0");
    EXPECT_NE(errors.find("Unable to decompress\n"), std::string::npos) << errors;
}

} // namespace
