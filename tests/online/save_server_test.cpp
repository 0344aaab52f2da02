// The save server's actions and upload against the test server, and how
// their replies read.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "http_test_server.h"
#include "online/current_save.h"
#include "online/http_client.h"
#include "online/save_server.h"
#include "online/session.h"
#include "online/thumbnail_cache.h"
#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/window.h"
#include "save/save_state.h"
#include "ui/event_pump.h"
#include "ui/frame_limiter.h"
#include "ui/ui_state.h"

namespace {

// The status decides first, so 503 fails even with the body OK. Under 200, a missing body or one
// starting with a capital OK succeeds, and other text is taken as the server's error. INFO: counts
// as information just for a delete, and a bare INFO: is an error even there.
TEST(SaveServerRepliesTest, ActionReplies)
{
    struct {
        int status;
        const char *reply;
        int is_delete, kind;
    } cases[] = {
        {200, "OK", 0, online_reply_success},
        {200, "OK and more", 0, online_reply_success},
        {200, NULL, 0, online_reply_success},
        {200, "Ok", 0, online_reply_error_text},
        {200, "You cannot vote on your own save", 0, online_reply_error_text},
        {200, "INFO: Deleted by a moderator", 1, online_reply_info},
        {200, "INFO: not for votes", 0, online_reply_error_text},
        {200, "INFO:", 1, online_reply_error_text},
        {503, "OK", 0, online_reply_error_status},
        {600, NULL, 1, online_reply_error_status},
    };
    for (const auto &c : cases)
        EXPECT_EQ(online_read_action_reply(c.status, c.reply, c.is_delete), c.kind)
            << c.status << " " << (c.reply ? c.reply : "(none)");
}

// The id buffer goes in with the old id and comes out with the id to use: OK 1234 replaces 99, a
// bare OK keeps 99, and a bare OK without an old id fails, since the save would have none. The
// failing rows leave the buffer as it was.
TEST(SaveServerRepliesTest, UploadReplies)
{
    struct {
        int status;
        const char *reply, *old_id;
        int ok;
        const char *id, *message;
        int code;
    } cases[] = {
        {200, "OK 1234", "", 1, "1234", NULL, 0},
        {200, "OK 1234", "99", 1, "1234", NULL, 0},
        {200, "OK", "99", 1, "99", NULL, 0},
        {200, "OK", "", 0, "", "No ID supplied by server", 0},
        {200, "OK 12345678901234567890", "", 1, "123456789012345", NULL, 0},
        {200, "OK 77\nextra", "", 1, "77", NULL, 0},
        {200, NULL, "5", 0, "5", "Could not save - no reply from server", 0},
        {200, "Save too big", "5", 0, "5", "Save too big", 0},
        {503, "OK 1", "5", 0, "5", "Service Unavailable", 503},
    };
    for (const auto &c : cases) {
        // Sixteen bytes hold fifteen characters and the terminator, so the twenty digits
        // 12345678901234567890 come back as 123456789012345.
        char id[16];
        snprintf(id, sizeof(id), "%s", c.old_id);
        const char *message = NULL;
        // Starting at -1 shows that the reader sets the code itself: 0 where the status is not the
        // cause, 503 where it is.
        int code = -1;
        EXPECT_EQ(online_read_upload_reply(c.status, c.reply, id, sizeof(id), &message, &code), c.ok);
        EXPECT_STREQ(id, c.id);
        if (c.message) {
            EXPECT_STREQ(message, c.message);
        }
        EXPECT_EQ(code, c.code);
    }
}

TEST(SaveServerRepliesTest, AddressesEncodeTheirValues)
{
    char url[online_url_size];
    ASSERT_EQ(online_make_static_url(url, sizeof(url), "12 3", "16&0", ".cgs"), 1);
    // The blank becomes %20 and the & becomes %26, while the underscore between the two parts is
    // put in by the function. With NULL as the second part it is left out; the one in 42_small.gvi
    // belongs to the suffix.
    EXPECT_STREQ(url, "http://static.grovix.example/12%203_16%260.cgs");
    ASSERT_EQ(online_make_static_url(url, sizeof(url), "42", NULL, "_small.gvi"), 1);
    EXPECT_STREQ(url, "http://static.grovix.example/42_small.gvi");
    ASSERT_EQ(online_make_server_url(url, sizeof(url), "/Vote.api"), 1);
    EXPECT_STREQ(url, "http://save.grovix.example/Vote.api");
    // Scheme and host alone take 28 characters in the static address and 26 in the server address,
    // so neither fits into 24 bytes and both calls have to report 0.
    char small[24];
    EXPECT_EQ(online_make_static_url(small, sizeof(small), "123456789", NULL, ".info"), 0);
    EXPECT_EQ(online_make_server_url(small, sizeof(small), "/Browse/View.html?ID=1"), 0);
}

// A timer callback: pushes a press of the key passed as its parameter.
Uint32 push_key(Uint32, void *key)
{
    SDL_Event e;
    memset(&e, 0, sizeof(e));
    e.type = SDL_KEYDOWN;
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = (SDLKey)(intptr_t)key;
    SDL_PushEvent(&e);
    // Zero tells SDL not to repeat the timer, so one SDL_AddTimer gives one key press.
    return 0;
}

// 1 when the window shows the busy box's text as the box draws it.
bool screen_shows_busy_text(const char *text)
{
    SDL_Surface *s = SDL_GetVideoSurface();
    if (!s || s->format->BytesPerPixel != 4)
        return false;
    std::vector<uint32_t> ref(screen_words, 0);
    // The start has to be computed as the box does it: a text 100 pixels wide begins at (596 -
    // 100) / 2 + 8 = 256. Row 188 and the colour have to agree with the box as well.
    int w = gfx_measure_text(text), x0 = (596 - w) / 2 + 8;
    gfx_draw_text(ref.data(), x0, 188, text, 192, 192, 240, 255);
    bool same = true;
    SDL_LockSurface(s);
    for (int y = 188; y < 198; y++) {
        const uint32_t *row = (const uint32_t *)((const uint8_t *)s->pixels + y * s->pitch);
        for (int x = x0; x < x0 + w; x++) {
            Uint8 r, g, b;
            SDL_GetRGB(row[x], s->format, &r, &g, &b);
            // A zero in the reference is a pixel that the text left alone, so the box's background
            // is not compared.
            uint32_t want = ref[y * screen_width + x];
            if (want && ((uint32_t)r << 16 | (uint32_t)g << 8 | b) != want)
                same = false;
        }
    }
    SDL_UnlockSurface(s);
    return same;
}

class SaveServerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(server().port, 0);
        ASSERT_EQ(gfx_open_window(), 1); // the dummy driver
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0);
        memset(&input_state, 0, sizeof(input_state));
        frame_limiter.fps_cap = 0;
        http_init(NULL);
        // The host is kept for TearDown, because AddressesEncodeTheirValues can run in the same
        // process and expects the default host in its addresses.
        saved_host = online_server_host;
        snprintf(online_server_host, sizeof(online_server_host), "%s", server().host().c_str());
        memset(&session, 0, sizeof(session));
        session.signed_in = 1;
        strcpy(session.user_id, "321");
        strcpy(session.session_key, "sesskey");
        // The buffer has to be freed before the memset, which overwrites the record's pointer to
        // it. Freeing NULL does nothing.
        free(current_save.last_data);
        memset(&current_save, 0, sizeof(current_save));
        // This colour marks an untouched frame, and box_shown looks for a pixel that differs from
        // it. A test that checks for a second box has to refill the frame first.
        frame.assign(screen_words, 0x203040);
    }
    void TearDown() override
    {
        snprintf(online_server_host, sizeof(online_server_host), "%s", saved_host.c_str());
        memset(&session, 0, sizeof(session));
        free(current_save.last_data);
        memset(&current_save, 0, sizeof(current_save));
        save_mode = 3;
        SDL_Quit();
    }
    http_test_server &server() { return http_test_server::get(); }
    // The server's next answer on path; pace "delay=S" holds it S seconds.
    void answer(const std::string &path, int status, const std::string &body,
                const std::string &pace = "")
    {
        // Each byte goes out as a percent code, so OK becomes %4F%4B. A blank, a line feed or an &
        // in the body would otherwise break or split the query.
        std::string encoded;
        for (unsigned char c : body) {
            char hex[4];
            snprintf(hex, sizeof(hex), "%%%02X", c);
            encoded += hex;
        }
        std::string url = server().url("/__set__" + path + "?status=" + std::to_string(status) +
                                       "&body=" + encoded + (pace.empty() ? "" : "&" + pace));
        int s = 0;
        free(http_get_with_auth(url.c_str(), NULL, NULL, NULL, &s, NULL));
        ASSERT_EQ(s, 200);
    }
    std::string last_request()
    {
        int s = 0, length = 0;
        char *body = http_get_with_auth(server().url("/__last__").c_str(), NULL, NULL, NULL, &s,
                                        &length);
        // Building the string from the length keeps what follows a zero byte. The binary parts of
        // an upload may contain zeros, and a C string would end there.
        std::string text = body ? std::string(body, (size_t)length) : "";
        free(body);
        return text;
    }
    // A message box was drawn: only the boxes draw on the frame.
    bool box_shown() const
    {
        for (uint32_t p : frame)
            if (p != 0x203040)
                return true;
        return false;
    }
    // Runs f with Enter pressed once its box is up.
    template <class F> auto with_enter(F f)
    {
        // The box waits for a key, so without this press f would not return. Should f come back
        // within the 100 milliseconds, removing the timer keeps the late Enter from reaching the
        // next wait. The result is stored for that, so f has to return a value.
        SDL_TimerID t = SDL_AddTimer(100, push_key, (void *)(intptr_t)SDLK_RETURN);
        auto r = f();
        SDL_RemoveTimer(t);
        return r;
    }
    std::string saved_host;
    std::vector<uint32_t> frame;
};

TEST_F(SaveServerTest, ActionsPostTheirFieldsWithTheSession)
{
    // Lambdas without captures convert to plain function pointers, so one table can drive all the
    // actions. Rows ending in return 1 pass on no result of their own; for them the request and
    // the untouched frame are the proof.
    struct {
        const char *path, *request_line, *fields[2];
        int (*run)(uint32_t *);
    } cases[] = {
        {"/Vote.api", "POST /Vote.api HTTP/1.1", {"ID", "Action"},
         [](uint32_t *f) { return online_post_vote(f, "1234", "Up"); }},
        {"/Favourite.api", "POST /Favourite.api HTTP/1.1", {"ID", NULL},
         [](uint32_t *f) { online_post_favourite(f, "1234"); return 1; }},
        {"/Favourite.api", "POST /Favourite.api?Action=Remove HTTP/1.1", {"ID", NULL},
         [](uint32_t *f) { online_post_unfavourite(f, "1234"); return 1; }},
        {"/Report.api", "POST /Report.api HTTP/1.1", {"ID", "Reason"},
         [](uint32_t *f) { return online_post_report(f, "1234", "Up to no good"); }},
        {"/Comment.api", "POST /Comment.api HTTP/1.1", {"ID", "Message"},
         [](uint32_t *f) { online_post_comment(f, "1234", "Up close"); return 1; }},
        {"/Delete.api", "POST /Delete.api HTTP/1.1", {"ID", NULL},
         [](uint32_t *f) { return online_post_delete(f, "1234"); }},
    };
    for (const auto &c : cases) {
        answer(c.path, 200, "OK");
        EXPECT_EQ(c.run(frame.data()), 1) << c.path;
        EXPECT_FALSE(box_shown()) << c.path;
        std::string r = last_request();
        EXPECT_EQ(r.compare(0, strlen(c.request_line), c.request_line), 0) << r;
        EXPECT_NE(r.find("\r\nX-Auth-User-Id: 321\r\nX-Auth-Session-Key: sesskey\r\n"),
                  std::string::npos);
        EXPECT_NE(r.find("name=\"ID\"\r\n\r\n1234\r\n"), std::string::npos) << c.path;
        // The second values all begin with Up, from the vote to the comment, so one search fits
        // them. Rows with NULL send just the id.
        if (c.fields[1]) {
            EXPECT_NE(r.find(std::string("name=\"") + c.fields[1] + "\"\r\n\r\nUp"),
                      std::string::npos)
                << c.path;
        }
    }
    // Signed out, no authentication lines go out.
    session.signed_in = 0;
    answer("/Vote.api", 200, "-");
    EXPECT_EQ(online_post_vote(frame.data(), "1", "Down"), 1); // 200 with no body succeeds
    EXPECT_EQ(last_request().find("X-Auth"), std::string::npos);
}

TEST_F(SaveServerTest, FailedActionsShowTheirBox)
{
    answer("/Vote.api", 503, "busy");
    EXPECT_EQ(with_enter([&] { return online_post_vote(frame.data(), "1", "Up"); }), 0);
    EXPECT_TRUE(box_shown());

    // The previous box is still in the frame and would satisfy the next check, so the marker
    // colour is filled in again.
    frame.assign(screen_words, 0x203040);
    answer("/Delete.api", 200, "INFO: This save is in a contest");
    EXPECT_EQ(with_enter([&] { return online_post_delete(frame.data(), "1"); }), 0);
    EXPECT_TRUE(box_shown());

    frame.assign(screen_words, 0x203040);
    answer("/Report.api", 200, "Not allowed");
    EXPECT_EQ(with_enter([&] { return online_post_report(frame.data(), "1", "x"); }), 0);
    EXPECT_TRUE(box_shown());
}

// The result runs the other way round from the other actions: 0 means that the server took the
// change, 1 that it failed.
TEST_F(SaveServerTest, TagOperationTakesTheServersTagList)
{
    strcpy(current_save.id, "55");
    strcpy(current_save.tags, "old");
    // The list behind OK replaces the old tags. Its 11 + 300 = 311 characters do not fit the
    // field, which keeps the first 255.
    answer("/Tag.api", 200, "OK sand water " + std::string(300, 't'));
    EXPECT_EQ(online_post_tag_op(frame.data(), "add", "water"), 0);
    EXPECT_EQ(std::string(current_save.tags).substr(0, 11), "sand water ");
    EXPECT_EQ(strlen(current_save.tags), 255u);
    std::string r = last_request();
    EXPECT_EQ(r.compare(0, 30, "POST /Tag.api?Op=add HTTP/1.1\r"), 0) << r;
    EXPECT_NE(r.find("name=\"ID\"\r\n\r\n55\r\n"), std::string::npos);
    EXPECT_NE(r.find("name=\"Tag\"\r\n\r\nwater\r\n"), std::string::npos);

    answer("/Tag.api", 200, "OK");
    EXPECT_EQ(online_post_tag_op(frame.data(), "vote", "sand"), 0);
    EXPECT_EQ(std::string(current_save.tags).substr(0, 11), "sand water "); // kept

    answer("/Tag.api", 200, "Tag too short");
    EXPECT_EQ(with_enter([&] { return online_post_tag_op(frame.data(), "add", "a"); }), 1);
}

TEST_F(SaveServerTest, UploadSendsTheSaveAndTakesItsId)
{
    save_mode = 4;
    strcpy(current_save.name, "Tower");
    strcpy(current_save.description, "A tall one");
    const uint8_t image[] = {1, 2, 3, 4};
    // The thumbnail is stored under the id that the save is about to get: the 19 digits of the
    // reply are cut to 15, giving 123456789012345. The upload has to drop it, since a picture
    // cached under that id may no longer match the save.
    online_store_thumbnail("123456789012345", image, 4);
    answer("/Save.api", 200, "OK 1234567890123456789");
    online_upload_save(frame.data());
    EXPECT_FALSE(box_shown());
    EXPECT_STREQ(current_save.id, "123456789012345");
    EXPECT_EQ(current_save.is_mine, 1);
    ASSERT_NE(current_save.last_data, nullptr);
    EXPECT_GT(current_save.last_size, 0);
    EXPECT_EQ(save_mode, 4);
    uint8_t *data = NULL;
    int size = 0;
    EXPECT_EQ(online_find_thumbnail("123456789012345", &data, &size), 0); // dropped
    std::string r = last_request();
    EXPECT_EQ(r.compare(0, 24, "POST /Save.api HTTP/1.1\r"), 0);
    EXPECT_NE(r.find("name=\"Name\"\r\n\r\nTower\r\n"), std::string::npos);
    EXPECT_NE(r.find("name=\"Description\"\r\n\r\nA tall one\r\n"), std::string::npos);
    EXPECT_NE(r.find("name=\"Data\"; filename=\"save.bin\"\r\n\r\nOGS1"), std::string::npos);
    EXPECT_NE(r.find("name=\"Thumb\"; filename=\"thumb.bin\"\r\n\r\nShIt"), std::string::npos);
    EXPECT_NE(r.find("name=\"Publish\"\r\n\r\nPrivate\r\n"), std::string::npos);
    EXPECT_EQ(r.find("name=\"ID\""), std::string::npos); // no id yet

    // Updating the same save sends its id; a bare "OK" keeps it.
    answer("/Save.api", 200, "OK");
    // The record still holds the id from the first upload, so this request carries an ID field and
    // the reply need not name one.
    online_upload_save(frame.data());
    EXPECT_STREQ(current_save.id, "123456789012345");
    EXPECT_NE(last_request().find("name=\"ID\"\r\n\r\n123456789012345\r\n"), std::string::npos);
}

TEST_F(SaveServerTest, PublishingNeedsTheCompatibleFormat)
{
    save_mode = 3;
    current_save.published = 1;
    answer("/Save.api", 200, "OK 1");
    answer("/unrelated", 200, "x");
    // The last request the server saw is read before and after the upload, and equal texts show
    // that no upload reached it.
    std::string before = last_request();
    with_enter([&] { online_upload_save(frame.data()); return 0; });
    EXPECT_TRUE(box_shown());
    EXPECT_EQ(last_request(), before); // nothing was sent
    EXPECT_STREQ(current_save.id, "");
    EXPECT_EQ(save_mode, 3);
}

// An action the server holds: its busy box is on screen, and Escape ends
// the wait at once without an error box or a change.
TEST_F(SaveServerTest, EscapeEndsAnActionsWaitQuietly)
{
    // Each run gives 0 when the action did not take place. A tag operation reports failure as 1,
    // so 1 - 1 turns it into 0, and the upload is judged by whether the save got an id.
    struct {
        const char *path, *busy;
        int (*run)(uint32_t *);
    } cases[] = {
        {"/Vote.api", "Voting...", [](uint32_t *f) { return online_post_vote(f, "1", "Up"); }},
        {"/Report.api", "Reporting...",
         [](uint32_t *f) { return online_post_report(f, "1", "x"); }},
        {"/Tag.api", "Changing tags...",
         [](uint32_t *f) { return 1 - online_post_tag_op(f, "add", "a"); }},
        {"/Save.api", "Uploading save...", [](uint32_t *f) {
             save_mode = 4; // no question about the format first
             online_upload_save(f);
             return current_save.id[0] ? 1 : 0;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        // The held reply would be a success after 30 seconds, so a result of 0 within 700
        // milliseconds has to come from the Escape pressed at 500.
        answer(c.path, 200, "OK 77", "delay=30");
        frame.assign(screen_words, 0x203040);
        SDL_TimerID t = SDL_AddTimer(500, push_key, (void *)(intptr_t)SDLK_ESCAPE);
        Uint32 start = SDL_GetTicks();
        EXPECT_EQ(c.run(frame.data()), 0);
        Uint32 spent = SDL_GetTicks() - start;
        // If the wait ended early the timer is still pending, and its Escape would cut the next
        // action short.
        SDL_RemoveTimer(t);
        EXPECT_LT(spent, 500u + 200u) << "milliseconds until the wait ended";
        EXPECT_FALSE(box_shown()) << "no error box, and the frame is the caller's";
        EXPECT_TRUE(screen_shows_busy_text(c.busy));
        // The server is shared with later tests, so the held answer is replaced by one that comes
        // at once.
        answer(c.path, 200, "OK");
    }
    EXPECT_STREQ(current_save.tags, "");
}

} // namespace
