// The sign-in dialog: how sign-in replies set the session, and the dialog
// played with real keys and clicks on a private Xvfb against the test
// server, which knows user "alice" with password "sesame".
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "../ui/dialog_driver.h"
#include "online_dialog_fixture.h"
#include "app/prefs.h"
#include "http_test_server.h"
#include "online/current_save.h"
#include "online/http_client.h"
#include "online/login_dialog.h"
#include "online/md5.h"
#include "online/online_dialogs.h"
#include "online/save_server.h"
#include "online/session.h"
#include "render/font.h"
#include "render/primitives.h"
#include "ui/dialogs.h"

namespace {

// Feeds replies straight to online_read_login_reply, without a server or a window. Each row gives
// the HTTP status and the text, then the result and the session fields that must follow.
TEST(LoginReplyTest, RepliesSetTheSession)
{
    const std::string long_id(80, '7');
    // The prefix is "OK " with its space, so a bare "OK" is a refusal while "OK " is merely
    // incomplete. The key counts as complete only once a space follows it: "OK 12 key " signs in
    // with 0 unread, "OK 12 key" does not. Ids and keys may hold the characters from '!' to '~';
    // control characters, 0x7F and bytes above it are refused. A status of 503 fails even with a
    // good text.
    struct {
        int status;
        const char *reply;
        int result;
        const char *id, *key;
        int unread, admin, moderator;
    } cases[] = {
        {200, "OK 12 key 3", online_login_ok, "12", "key", 3, 0, 0},
        {200, "OK 12 key 3 ADMINISTRATOR", online_login_ok, "12", "key", 3, 1, 0},
        {200, "OK 12 key 3 MOD and more words", online_login_ok, "12", "key", 3, 0, 1},
        {200, "OK 12 key 3 mod", online_login_ok, "12", "key", 3, 0, 0},
        {200, "OK 12 key 4\n", online_login_ok, "12", "key", 4, 0, 0},
        {200, "OK 12 key ", online_login_ok, "12", "key", 0, 0, 0},
        {200, "OK 12 key", online_login_incomplete, "", "", 0, 0, 0},
        {200, "OK 12", online_login_incomplete, "", "", 0, 0, 0},
        {200, "OK ", online_login_incomplete, "", "", 0, 0, 0},
        {200, "OK", online_login_refused, "", "", 0, 0, 0},
        // An id or key that a header line or the preferences cannot carry.
        {200, "OK 12\r\n34 key 3", online_login_refused, "", "", 0, 0, 0},
        {200, "OK 12\n34 key 3", online_login_refused, "", "", 0, 0, 0},
        {200, "OK 12 ke\ry 3", online_login_refused, "", "", 0, 0, 0},
        {200, "OK 12 key\n 3", online_login_refused, "", "", 0, 0, 0},
        {200, "OK 1\t2 key 3", online_login_refused, "", "", 0, 0, 0},
        {200, "OK 12 k\x01y 3", online_login_refused, "", "", 0, 0, 0},
        {200, "OK 12 k\x7Fy 3", online_login_refused, "", "", 0, 0, 0},
        {200, "OK 12 k\xC3\xA9y 3", online_login_refused, "", "", 0, 0, 0},
        {200, "OK 1!~2 k-_.=y 3", online_login_ok, "1!~2", "k-_.=y", 3, 0, 0},
        {200, "Wrong password", online_login_refused, "", "", 0, 0, 0},
        {200, NULL, online_login_no_reply, "", "", 0, 0, 0},
        {503, "OK 12 key 3", online_login_failed, "", "", 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reply ? c.reply : "(no reply)");
        // Each row starts from leftovers of an earlier sign-in, so a failure that forgot to clear
        // a field would show.
        memset(&session, 0, sizeof(session));
        strcpy(session.user_name, "carol");
        strcpy(session.password_digest, "0123456789abcdef0123456789abcdef");
        session.unread_messages = 9;
        current_save.is_mine = 1;
        EXPECT_EQ(online_read_login_reply(c.status, c.reply), c.result);
        // Any result but online_login_ok must sign out completely. On success the name and the
        // digest stay, since the reply carries neither.
        bool ok = c.result == online_login_ok;
        EXPECT_EQ(session.signed_in, ok ? 1 : 0);
        EXPECT_STREQ(session.user_name, ok ? "carol" : "");
        EXPECT_STREQ(session.password_digest, ok ? "0123456789abcdef0123456789abcdef" : "");
        EXPECT_STREQ(session.user_id, c.id);
        EXPECT_STREQ(session.session_key, c.key);
        EXPECT_EQ(session.unread_messages, c.unread);
        EXPECT_EQ(session.admin, c.admin);
        EXPECT_EQ(session.moderator, c.moderator);
        EXPECT_EQ(current_save.is_mine, ok ? 1 : 0);
    }
    // Server values longer than their fields are cut to 63 bytes.
    std::string reply = "OK " + long_id + " " + long_id + " 1";
    EXPECT_EQ(online_read_login_reply(200, reply.c_str()), online_login_ok);
    EXPECT_EQ(std::string(session.user_id), long_id.substr(0, 63));
    EXPECT_EQ(std::string(session.session_key), long_id.substr(0, 63));
    // The session is a global, so it is emptied for the tests that follow.
    memset(&session, 0, sizeof(session));
}

// Points the client at the test server for each test and puts the real host back afterwards. The
// session and the current save are globals too and are cleared at both ends.
struct LoginDialog : DialogX11 {
    std::string saved_host;
    void SetUp() override
    {
        DialogX11::SetUp();
        // A return here leaves saved_host empty, which tells TearDown that the host was not
        // changed yet.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NE(http_test_server::get().port, 0);
        http_init(NULL);
        // Must come before the next statement, which overwrites the host.
        saved_host = online_server_host;
        snprintf(online_server_host, sizeof(online_server_host), "%s",
                 http_test_server::get().host().c_str());
        memset(&session, 0, sizeof(session));
        memset(&current_save, 0, sizeof(current_save));
        // A bright frame shows the darkening.
        for (int k = 0; k < screen_words; k++)
            video_buffer[k] = 0xFFFFFF;
    }
    void TearDown() override
    {
        if (!saved_host.empty())
            snprintf(online_server_host, sizeof(online_server_host), "%s", saved_host.c_str());
        memset(&session, 0, sizeof(session));
        memset(&current_save, 0, sizeof(current_save));
        // The base class goes last, the reverse of SetUp.
        DialogX11::TearDown();
    }
    // Runs the dialog with the steps; 0 when it had to be closed by a quit.
    int login(const std::string &steps)
    {
        // The dialog blocks this thread, so another one plays the steps. It holds the address of
        // done, which therefore has to live until the join.
        std::atomic<int> done(0);
        std::thread t = drive(steps, &done);
        online_show_login_dialog(video_buffer);
        done = 1;
        t.join();
        return forced == 0;
    }
    // Asks the server for the last request it received, to check what the dialog really sent. Call
    // it before any other request, which would take that place. A failed query gives an empty
    // string.
    static std::string last_request(void)
    {
        int s = 0, length = 0;
        char *body = http_get_with_auth(http_test_server::get().url("/__last__").c_str(), NULL, NULL,
                                        NULL, &s, &length);
        std::string text = body ? std::string(body, (size_t)length) : "";
        free(body);
        return text;
    }
    static bool prefs_written(void) { return access(prefs_file, F_OK) == 0; }
};

// 1 when the text, drawn alone on black, gives exactly the picture's pixels
// in its box.
bool text_shown(const std::vector<uint32_t> &picture, int x, int y, const char *text, int r, int g,
                int b)
{
    // The reference starts all black, so a match is possible only where the picture has a black
    // background too, as inside the dialog.
    std::vector<uint32_t> ref(screen_words, 0);
    gfx_draw_text(ref.data(), x, y, text, r, g, b, 255);
    int w = gfx_measure_text(text) + 1;
    // Guards against an empty match: a text that draws nothing would otherwise equal any black
    // box.
    bool lit = false;
    for (int row = y; row < y + 10; row++)
        for (int col = x; col < x + w; col++)
            lit = lit || ref[row * screen_width + col] != 0;
    return lit && same_pixels(picture.data(), ref.data(), x, y, w, 10);
}

// Signs in through the real window with each way of sending the form: Return, the button, and Tab
// out of the password box.
TEST_F(LoginDialog, GoodAndBadPasswords)
{
    // The point lies in the right half of the button row, which spans x 314 to 410 and y 236 to
    // 252.
    const char *sign_in_button = "mousemove --window @W 360 244;mousedown 1;mouseup 1";
    struct {
        const char *password;
        std::string finish; // how the player sends it
        int signed_in;
    } cases[] = {
        {"sesame", "key Return", 1},
        {"sesam", std::string(sign_in_button) + ";key Return", 0}, // the error box is dismissed
        {"sesame", "key Tab", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.password) + " / " + c.finish);
        memset(&session, 0, sizeof(session));
        // Without the old file, prefs_written() tells whether this round wrote one.
        remove(prefs_file);
        // Tab leaves the name box for the password box.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ASSERT_TRUE(login(std::string("type --delay 60 alice;key Tab;type --delay 60 ") +
                          c.password + ";" + c.finish));
        // Both streams are joined, so a key printed to either one is found.
        std::string printed = testing::internal::GetCapturedStdout() +
                              testing::internal::GetCapturedStderr();
        EXPECT_EQ(session.signed_in, c.signed_in);
        std::string sent = last_request();
        char digest[md5_hex_size], hash[md5_hex_size];
        md5_hash_hex(digest, c.password, 0);
        // The header carries the MD5 of the name, a dash and the hex digest of the password, so
        // the digest has to be made first.
        md5_hash_hex(hash, (std::string("alice-") + digest).c_str(), 0);
        // A search from the end limited to position 0 matches only at the start, so this checks
        // the request line.
        EXPECT_EQ(sent.rfind("GET /Login.api HTTP/1.1\r\n", 0), 0u) << sent;
        EXPECT_NE(sent.find(std::string("X-Auth-Hash: ") + hash + "\r\n"), std::string::npos) << sent;
        EXPECT_NE(sent.find("X-Auth-User: alice\r\n"), std::string::npos) << sent;
        EXPECT_EQ(sent.find(c.password), std::string::npos) << "the password is never sent";
        EXPECT_EQ(sent.find(digest), std::string::npos) << "nor its digest";
        if (c.signed_in) {
            EXPECT_STREQ(session.user_name, "alice");
            EXPECT_STREQ(session.user_id, "1234");
            EXPECT_STREQ(session.session_key, "key5678");
            EXPECT_EQ(session.unread_messages, 3);
            EXPECT_EQ(session.moderator, 1);
            EXPECT_EQ(session.admin, 0);
            EXPECT_FALSE(prefs_written()) << "the bar writes the preferences after a sign-in";
            EXPECT_EQ(printed.find("key5678"), std::string::npos) << "the key is never printed";
            // Where it is stored, only its owner may read it.
            prefs_write(0);
            struct stat st;
            ASSERT_EQ(stat(prefs_file, &st), 0);
            // The mask drops the file type bits; 0600 is reading and writing for the owner alone.
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        } else {
            EXPECT_STREQ(session.user_name, "");
            EXPECT_STREQ(session.session_key, "");
            EXPECT_TRUE(prefs_written()) << "a failed sign-in signs out, which writes the file";
            // The error box showed the server's text.
            std::vector<uint32_t> seen = window_picture();
            // The box is 52 higher than its wrapped text and centred on y 192. A text 10 high
            // gives 192 - 62 / 2 = 161 for the top, and the heading is drawn at 169.
            int h = gfx_measure_wrapped_text("Incorrect username or password", 224);
            int top = 192 - (h + 52) / 2;
            EXPECT_TRUE(text_shown(seen, 194, top + 8, "Error:", 255, 64, 32));
        }
    }
}

// The picture of the open dialog, taken after one Escape, which only takes
// the focus away; the quit then ends the dialog.
TEST_F(LoginDialog, LayoutOfTheDialog)
{
    // A signed-in user gives the dialog a name to show in the first box, while the password box
    // stays empty and shows its grey placeholder.
    strcpy(session.user_name, "bob");
    session.signed_in = 1;
    // The result is false because the steps leave the dialog open until the quit. That quit must
    // not sign the user out, as the next check shows.
    EXPECT_FALSE(login("key Escape")) << "one Escape keeps the dialog open";
    EXPECT_EQ(session.signed_in, 1);
    std::vector<uint32_t> seen = window_picture();
    std::vector<uint32_t> white(screen_words, 0xFFFFFF);
    // The expected shade comes from the same drawing call on a white frame, so the blending and
    // its rounding need not be repeated here.
    gfx_fill_rect(white.data(), -1, -1, screen_width + 1, screen_height + 1, 0, 0, 0, 192);
    const uint32_t darkened = white[0];
    EXPECT_TRUE(text_shown(seen, 226, 180, "Server login:", 255, 255, 255));
    EXPECT_TRUE(text_shown(seen, 223, 241, "Sign out", 255, 255, 255));
    // This label is aligned to the right and ends at x 405, so its start depends on the measured
    // width.
    EXPECT_TRUE(text_shown(seen, 405 - gfx_measure_text("Sign in"), 241, "Sign in", 255, 255, 55));
    EXPECT_TRUE(text_shown(seen, 243, 197, "bob", 255, 255, 255));
    EXPECT_TRUE(text_shown(seen, 243, 217, "[password]", 128, 128, 128));
    // Single pixels are enough for the frames: two opposite corners for the outline and for each
    // box, and the top and bottom of the line between the buttons.
    struct {
        int x, y;
        uint32_t colour;
    } points[] = {
        {218, 172, 0xC0C0C0}, {410, 252, 0xC0C0C0}, // the outline
        {226, 192, 0xC0C0C0}, {402, 208, 0xC0C0C0}, // around the name
        {226, 212, 0xC0C0C0}, {402, 228, 0xC0C0C0}, // around the password
        {314, 236, 0xC0C0C0}, {314, 252, 0xC0C0C0}, // between the buttons
        {300, 185, 0x000000},                       // cleared inside
        {10, 10, darkened}, {628, 423, darkened},   // darkened outside
    };
    for (const auto &p : points)
        EXPECT_EQ(frame_at(seen.data(), p.x, p.y), p.colour) << p.x << "," << p.y;
    // The glyph pairs: white over the coloured part.
    std::vector<uint32_t> ref(screen_words, 0);
    // The order matters, since the white glyph of each pair must cover the coloured one. Both
    // pairs are drawn first and then compared, each in its own box of 14 by 12.
    gfx_draw_text(ref.data(), 230, 195, "\x8B", 32, 64, 128, 255);
    gfx_draw_text(ref.data(), 230, 195, "\x8A", 255, 255, 255, 255);
    gfx_draw_text(ref.data(), 229, 216, "\x8C", 160, 144, 32, 255);
    gfx_draw_text(ref.data(), 229, 216, "\x84", 255, 255, 255, 255);
    EXPECT_TRUE(same_pixels(seen.data(), ref.data(), 227, 194, 14, 12));
    EXPECT_TRUE(same_pixels(seen.data(), ref.data(), 227, 214, 14, 12));
}

// A server whose sign-in reply holds a line break in the id: the player
// stays signed out, is told, and no such id reaches the preferences.
TEST_F(LoginDialog, ReplyWithALineBreakInTheIdSignsOut)
{
    // Sends a control request to the server and returns only the status; the body is freed unread.
    auto get = [](const std::string &path) {
        int s = 0;
        free(http_get_with_auth(http_test_server::get().url(path).c_str(), NULL, NULL, NULL, &s,
                                NULL));
        return s;
    };
    // Decoded, the body is "OK 12", a carriage return and line feed, then "34 key5678 3". The
    // server gives it for each sign-in until the unset below.
    ASSERT_EQ(get("/__set__/Login.api?status=200&body=OK%2012%0D%0A34%20key5678%203"), 200);
    remove(prefs_file);
    // The pause gives the reply time to arrive, so that the second Return reaches the error box
    // and dismisses it.
    bool closed = login("type --delay 60 alice;key Tab;type --delay 60 sesame;key Return;"
                        "sleep 0.5;key Return");
    std::vector<uint32_t> seen = window_picture();
    // Unset before the first assertion that can end the test, because the tests of this process
    // share one server and would get the bad reply too.
    EXPECT_EQ(get("/__unset__/Login.api"), 200);
    ASSERT_TRUE(closed);
    EXPECT_EQ(session.signed_in, 0);
    EXPECT_STREQ(session.user_id, "");
    EXPECT_STREQ(session.session_key, "");
    ASSERT_TRUE(prefs_written());
    // The file is written by the sign-out, so it has to exist but hold neither the key nor a user
    // entry.
    std::string written = program_read_file(prefs_file);
    EXPECT_EQ(written.find("key5678"), std::string::npos) << written;
    EXPECT_EQ(written.find("\"user\""), std::string::npos) << written;
    // The box shows the whole reply, so its height has to be measured with the line break in it.
    int h = gfx_measure_wrapped_text("OK 12\r\n34 key5678 3", 224);
    int top = 192 - (h + 52) / 2;
    EXPECT_TRUE(text_shown(seen, 194, top + 8, "Error:", 255, 64, 32));
}

TEST_F(LoginDialog, EscapeFirstLeavesTheBoxThenTheDialog)
{
    strcpy(session.user_name, "bob");
    strcpy(session.session_key, "kept");
    session.signed_in = 1;
    // Unfocused, the boxes take no keys.
    EXPECT_TRUE(login("key Escape;type x;key Escape"));
    EXPECT_STREQ(session.user_name, "bob");
    EXPECT_STREQ(session.session_key, "kept");
    EXPECT_FALSE(prefs_written());
}

TEST_F(LoginDialog, SignOutClearsTheSessionAndWritesThePreferences)
{
    // This point lies in the left half of the button row, between x 218 and 314.
    const char *sign_out = "mousemove --window @W 260 244;mousedown 1;mouseup 1";
    // The second round shows that the button does the same for a user who is already signed out:
    // it clears everything and writes the file.
    for (int signed_in : {1, 0}) {
        SCOPED_TRACE(signed_in);
        memset(&session, 0, sizeof(session));
        if (signed_in) {
            strcpy(session.user_name, "bob");
            strcpy(session.user_id, "5");
            strcpy(session.session_key, "secretkey");
            session.signed_in = session.admin = 1;
            session.unread_messages = 4;
        }
        current_save.is_mine = 1;
        remove(prefs_file);
        EXPECT_TRUE(login(sign_out));
        session_t empty;
        memset(&empty, 0, sizeof(empty));
        // All bytes are compared, so nothing of the old key may remain even behind a terminating
        // zero.
        EXPECT_EQ(memcmp(&session, &empty, sizeof(session)), 0);
        EXPECT_EQ(current_save.is_mine, 0);
        ASSERT_TRUE(prefs_written());
        EXPECT_EQ(program_read_file(prefs_file).find("secretkey"), std::string::npos);
    }
}

// A sign-in the server holds or trickles: the busy box says so, and Escape
// ends the wait and the dialog at once, signed out without an error box.
TEST_F(LoginDialog, EscapeLeavesAWaitingSignIn)
{
    std::string url =
        http_test_server::get().url("/__set__/Login.api?status=200&body=OK%201%20k%201");
    // One setting keeps the client waiting for the reply, the other lets it come in slowly, so the
    // wait is broken off in both states.
    for (const char *pace : {"&delay=30", "&trickle=3"}) {
        SCOPED_TRACE(pace);
        int s = 0;
        free(http_get_with_auth((url + pace).c_str(), NULL, NULL, NULL, &s, NULL));
        ASSERT_EQ(s, 200);
        // Counted before the sign-in and again after it: a connection left open by the broken-off
        // request would raise the number.
        int open = online_fixture_open_descriptors();
        double ms = 0;
        online_escape_timed(window, forced, "type --delay 60 alice;key Tab;type sesame;key Return",
                            1000, [this] { online_show_login_dialog(video_buffer); return 0; },
                            &ms);
        EXPECT_GE(ms, 0);
        // The server would hold the reply far longer than this, so a short time shows that Escape
        // did not wait for it.
        EXPECT_LT(ms, 200);
        EXPECT_EQ(online_fixture_open_descriptors(), open);
        EXPECT_EQ(session.signed_in, 0);
        std::vector<uint32_t> seen = window_picture();
        // Centres the text on x 306: a width of 60 gives (596 - 60) / 2 + 8 = 276, and the text
        // ends at 336.
        int w = gfx_measure_text("Signing in...");
        EXPECT_TRUE(text_shown(seen, (596 - w) / 2 + 8, 188, "Signing in...", 192, 192, 240));
    }
    // Gives the server its normal sign-in reply back for the tests that follow.
    int s = 0;
    free(http_get_with_auth(http_test_server::get().url("/__unset__/Login.api").c_str(), NULL,
                            NULL, NULL, &s, NULL));
    ASSERT_EQ(s, 200);
}

// A refused connection keeps its code and says what it means.
TEST_F(LoginDialog, ARefusedConnectionSaysSo)
{
    // Replaces the host set by SetUp with a port where nothing listens; TearDown restores the
    // saved one.
    snprintf(online_server_host, sizeof(online_server_host), "127.0.0.1:%d",
             online_fixture_closed_port());
    ASSERT_TRUE(login("type --delay 60 alice;key Tab;type sesame;key Return;sleep 0.5;key Return"));
    EXPECT_EQ(session.signed_in, 0);
    const char *shown = "600 Internal Client Error: Connection refused";
    int h = gfx_measure_wrapped_text(shown, 224), top = 0;
    // The measured text height goes in through h and the top of the box comes out in top. Both are
    // passed by address, so the lines below use h as it is after the call.
    ui_message_box_layout(&h, &top);
    std::vector<uint32_t> seen = window_picture();
    std::vector<uint32_t> ref(screen_words, 0);
    // The message starts 26 below the top of the box, under the heading, and wraps at the same
    // width of 224 that was measured.
    gfx_draw_wrapped_text(ref.data(), 194, top + 26, 224, shown, 255, 255, 255, 255);
    EXPECT_TRUE(same_pixels(seen.data(), ref.data(), 194, top + 26, 224, h));
    // A request that failed has its own heading, unlike the plain "Error:" over a refusal sent by
    // the server.
    EXPECT_TRUE(text_shown(seen, 194, top + 8, "HTTP error:", 255, 64, 32));
}

} // namespace
