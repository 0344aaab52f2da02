// The online save view against the test server: details, preview and
// comments where they belong, opening, favourites and comments that change
// only on success, and failed downloads that end the view with a message.
#include "online_dialog_fixture.h"

#include "app/bar_buttons.h"
#include "app/mouse_input.h"
#include "online/save_view.h"
#include "render/font.h"
#include "ui/dialogs.h"

namespace {

// The author bob ties the tests together: his comment is drawn in red, and the opened save is not
// the signed-in user's. MYFAV 0 and MYVOTE 0 are the states from which the favourite and vote
// tests start.
const char info_text[] = "TITLE Tower\nNAME Tower\nAUTHOR bob\nDATE 12 Dec\n"
                         "DESCRIPTION A tall one\nVOTEUP 5\nVOTEDOWN 0\nVOTE 5\nMYVOTE 0\n"
                         "DOWNLOADS 77\nMYFAV 0\nPUBLISH 1\nTAGS sand water\n";
const char comments_json[] =
    "[{\"FormattedUsername\":\"carol\",\"UserID\":\"9\",\"Text\":\"Nice tower\","
    "\"Timestamp\":\"1700000000\"},"
    "{\"FormattedUsername\":\"bob\",\"UserID\":\"7\",\"Text\":\"Thanks\",\"Timestamp\":\"1700000100\"}]";

struct SaveView : OnlineDialog {
    void SetUp() override
    {
        OnlineDialog::SetUp();
        // A skip or a fatal failure in the base SetUp returns just from that function, so this one
        // has to look for it before it sets up answers.
        if (IsSkipped() || HasFatalFailure())
            return;
        // These answers serve one view of save 42: data, info, large preview and first comment
        // page. The save is made with a particle at 100, 100, by which the tests recognise that it
        // was loaded.
        answer("/42.cgs", 200, make_save(100, 100));
        answer("/42.info", 200, info_text);
        answer("/42_large.gvi", 200, make_gvi(306, 192, 0x336699));
        answer("/Browse/Comments.json", 200, comments_json);
        memset(video_buffer, 0, sizeof(video_buffer));
    }
    int view(const std::string &steps, const char *id = "42", int quick = 0)
    {
        // The steps are played as input while the view runs. The result is 1 when the save was
        // opened and 0 when the view was left without opening it.
        return run(steps, [&] { return online_show_save_view(video_buffer, id, NULL, quick); });
    }
    // Clicks at the point, moves away so nothing is lit, and leaves.
    static std::string then_leave(const std::string &steps)
    {
        // A button under the pointer is drawn lit, which would upset the comparison of its
        // colours. The half second gives the view time to redraw before Escape closes it.
        return steps + ";mousemove --window @W 300 390;sleep 0.5;key Escape";
    }
};

TEST_F(SaveView, DetailsPreviewAndCommentsStandWhereTheyBelong)
{
    EXPECT_EQ(view("sleep 1.5;key Escape"), 0);
    std::vector<uint32_t> shown = window_picture();
    EXPECT_EQ(frame_at(shown.data(), 100, 100), 0x336699u); // the large preview
    // At its full size of 306 by 192, a preview that ends at 356, 242 starts at 51, 51. One step
    // further on both axes lies outside.
    EXPECT_EQ(frame_at(shown.data(), 356, 242), 0x336699u); // its last pixel, inside the outline
    EXPECT_NE(frame_at(shown.data(), 357, 243), 0x336699u);
    auto name = text_picture(60, 252, "Tower", 255, 255, 255);
    EXPECT_TRUE(same_pixels(shown.data(), name.data(), 60, 252, 40, 10));
    // The first commenter in white, the author's own comment in red below it.
    auto carol = text_picture(367, 56, "carol", 255, 255, 255);
    EXPECT_TRUE(same_pixels(shown.data(), carol.data(), 367, 56, 30, 10));
    auto text = text_picture(367, 68, "Nice tower", 255, 255, 255, 185);
    EXPECT_TRUE(same_pixels(shown.data(), text.data(), 367, 68, 60, 10));
    auto bob = text_picture(367, 86, "bob", 255, 100, 100);
    EXPECT_TRUE(same_pixels(shown.data(), bob.data(), 367, 86, 20, 10));
    // Five votes up on a scale of ten: an up bar of 25 pixels ending at 353.
    EXPECT_EQ(frame_at(shown.data(), 353, 248), 0x39BB39u);
    // The 25 pixels that end at 353 begin at 329, so 330 is lit and 328 shows the bar's dark
    // ground.
    EXPECT_EQ(frame_at(shown.data(), 330, 248), 0x39BB39u);
    EXPECT_EQ(frame_at(shown.data(), 328, 248), 0x006B0Au);
    EXPECT_EQ(frame_at(shown.data(), 350, 254), 0x6B0A00u); // no down bar
}

TEST_F(SaveView, OpeningLoadsTheSaveAndTheBarVotesOnIt)
{
    EXPECT_EQ(view("sleep 1;" + click(70, 365)), 1);
    EXPECT_TRUE(particle_at(EL_DUST, 100, 100));
    EXPECT_STREQ(current_save.id, "42");
    EXPECT_STREQ(current_save.name, "Tower");
    EXPECT_STREQ(current_save.description, "A tall one");
    EXPECT_STREQ(current_save.tags, "sand water");
    EXPECT_EQ(current_save.online, 1);
    EXPECT_EQ(current_save.is_mine, 0); // bob's save
    EXPECT_EQ(current_save.published, 0);
    ASSERT_NE(current_save.last_data, nullptr);

    // Voting on the open save from the bar.
    answer("/Vote.api", 200, "OK");
    // The bar reads the mouse from globals, so a fresh click is set up by hand: the button is down
    // now and was up before.
    mouse_x = 195;
    mouse_y = 410;
    mouse_buttons = mouse_buttons_raw = 1;
    mouse_buttons_prev = 0;
    stroke_button = 0;
    app_handle_bar_buttons();
    EXPECT_EQ(current_save.my_vote, 1);
    std::string r = last_request();
    EXPECT_EQ(r.compare(0, 24, "POST /Vote.api HTTP/1.1\r"), 0) << r;
    EXPECT_NE(r.find("name=\"ID\"\r\n\r\n42\r\n"), std::string::npos);
    EXPECT_NE(r.find("name=\"Action\"\r\n\r\nUp\r\n"), std::string::npos);
}

TEST_F(SaveView, TheNextCommentPageComesWhenTheListReachesItsEnd)
{
    // Twenty comments make one full page, as the Count=20 in the request says, so the next page
    // starts at 20.
    std::string page = "[";
    for (int k = 0; k < 20; k++)
        page += std::string(k ? "," : "") + "{\"FormattedUsername\":\"u" + std::to_string(k) +
                "\",\"Text\":\"comment\"}";
    answer("/Browse/Comments.json", 200, page + "]");
    session.signed_in = 0; // no comment box takes the keys
    EXPECT_EQ(view("sleep 1.5;key Escape"), 0);
    // Without scrolling the second page must not be requested; otherwise the run with the key
    // presses below would prove nothing.
    EXPECT_EQ(last_request().find("GET /Browse/Comments.json?ID=42&Start=20&Count=20 "),
              std::string::npos);
    std::string keys = "key --delay 20";
    for (int k = 0; k < 50; k++)
        keys += " bracketright";
    EXPECT_EQ(view("sleep 1.5;" + keys + ";sleep 1;key Escape"), 0);
    std::string r = last_request();
    // With position 0, rfind tests whether the text starts with the pattern, so the page request
    // has to be the last one sent.
    EXPECT_EQ(r.rfind("GET /Browse/Comments.json?ID=42&Start=20&Count=20 HTTP", 0), 0u)
        << r.substr(0, 80);
    EXPECT_EQ(r.find("X-Auth"), std::string::npos);
}

TEST_F(SaveView, QuickModeOpensWithoutAClick)
{
    // The last argument turns quick mode on. The script presses nothing and just gives the view
    // two seconds, so the 1 comes from the view itself.
    EXPECT_EQ(view("sleep 2", "42", 1), 1);
    EXPECT_TRUE(particle_at(EL_DUST, 100, 100));
    EXPECT_STREQ(current_save.id, "42");
}

TEST_F(SaveView, FavouriteChangesOnlyWhenTheServerAgrees)
{
    answer("/Favourite.api", 200, "OK");
    EXPECT_EQ(view(then_leave("sleep 1;" + click(115, 365))), 0);
    std::vector<uint32_t> shown = window_picture();
    auto unfav = text_picture(117, 361, "Unfav.", 255, 230, 230);
    EXPECT_TRUE(same_pixels(shown.data(), unfav.data(), 117, 361, 32, 10));
    EXPECT_NE(last_request().find("name=\"ID\"\r\n\r\n42\r\n"), std::string::npos);

    answer("/Favourite.api", 200, "You cannot favourite this");
    // Each view reads the info again, so this one starts from Fav. too. The refusal opens a box
    // that takes the Return, and the button has to keep its text.
    EXPECT_EQ(view(then_leave("sleep 1;" + click(115, 365) + ";sleep 0.5;key Return")), 0);
    shown = window_picture();
    auto fav = text_picture(117, 361, "Fav.", 255, 255, 255);
    EXPECT_TRUE(same_pixels(shown.data(), fav.data(), 117, 361, 32, 10));
}

TEST_F(SaveView, ACommentThatFailsKeepsItsText)
{
    auto hello = text_picture(364, 341, "Hello", 255, 255, 255);
    answer("/Comment.api", 503, "busy");
    // The 503 opens an error box, which Return closes. Hello has to be in the input field
    // afterwards, so that the user can send it again.
    EXPECT_EQ(view(then_leave("sleep 1;type --delay 80 Hello;" + click(550, 365) +
                              ";sleep 0.5;key Return")),
              0);
    std::vector<uint32_t> shown = window_picture();
    EXPECT_TRUE(same_pixels(shown.data(), hello.data(), 364, 341, 26, 10));
    EXPECT_NE(last_request().find("name=\"Message\"\r\n\r\nHello\r\n"), std::string::npos);

    answer("/Comment.api", 200, "OK");
    EXPECT_EQ(view(then_leave("sleep 1;type --delay 80 Hello;" + click(550, 365))), 0);
    shown = window_picture();
    EXPECT_FALSE(same_pixels(shown.data(), hello.data(), 364, 341, 26, 10));
    EXPECT_NE(last_request().find("name=\"Message\"\r\n\r\nHello\r\n"), std::string::npos);
}

TEST_F(SaveView, FailedDownloadsEndTheViewWithTheirMessage)
{
    // Each id spoils one part of the loading: 60 has good data but no usable info, 61 has an empty
    // body, and 62 has data that is no save. Nothing is set for 404x, which is expected to bring
    // the server's 404.
    answer("/60.cgs", 200, make_save(10, 10));
    answer("/60.info", 200, "garbage");
    answer("/61.cgs", 200, "-");
    answer("/61.info", 200, info_text);
    answer("/62.cgs", 200, "not a save at all");
    answer("/62.info", 200, info_text);
    // A length without digits is no empty save.
    answer_raw("/64.cgs", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nhello");
    answer("/64.info", 200, info_text);
    std::string not_found = std::string("404 ") + http_get_status_text(404);
    struct {
        const char *id, *static_host;
        std::string message;
    } cases[] = {
        {"404x", NULL, not_found},
        {"60", NULL, "Save info not found"},
        {"61", NULL, "Save data is empty (may be corrupt)"},
        {"62", NULL, "Save may be from a newer version"},
        {"64", NULL, std::string("603 ") + http_get_status_text(603)},
        // refused: the client code, its reason and what the system said
        {"63", "127.0.0.1:1", "600 Internal Client Error: Connection refused"},
    };
    for (const auto &c : cases) {
        // Nothing is expected to listen on port 1 of the local machine. The host is put back after
        // the view, as the next case and later tests need it.
        if (c.static_host)
            snprintf(online_static_host, sizeof(online_static_host), "%s", c.static_host);
        EXPECT_EQ(view("sleep 1.5;key Return", c.id), 0) << c.id;
        snprintf(online_static_host, sizeof(online_static_host), "%s", server().host().c_str());
        EXPECT_EQ(current_save.id[0], 0) << c.id;
        if (c.message.empty())
            continue;
        // The height of the text when wrapped at 224 pixels goes into the layout call, which gives
        // back the top of the box. The message starts 26 pixels below that, so the reference has
        // to be drawn there.
        int h = gfx_measure_wrapped_text(c.message.c_str(), 224), top = 0;
        ui_message_box_layout(&h, &top);
        std::vector<uint32_t> shown = window_picture();
        std::vector<uint32_t> ref(screen_words, 0);
        gfx_draw_wrapped_text(ref.data(), 194, top + 26, 224, c.message.c_str(), 255, 255, 255,
                              255);
        EXPECT_TRUE(same_pixels(shown.data(), ref.data(), 194, top + 26, 224, h)) << c.id;
    }
}

// The info held or sent a byte at a time: the view shows that it loads, and
// Escape leaves at once with every request ended.
TEST_F(SaveView, EscapeLeavesWhileTheInfoIsHeldOrTrickled)
{
    // The first pace sends nothing for 30 seconds. With the second, data keeps arriving, so Escape
    // has to be noticed between the pieces as well.
    for (const char *pace : {"delay=30", "trickle=3"}) {
        SCOPED_TRACE(pace);
        answer("/42.info", 200, info_text, pace);
        // Descriptors are counted before and after the view, so a request that Escape cut off
        // without closing its socket would show.
        int open = online_fixture_open_descriptors();
        double ms = 0;
        escape_timed("", 1200, [] { return online_show_save_view(video_buffer, "42", NULL, 0); },
                     &ms);
        EXPECT_GE(ms, 0);
        EXPECT_LT(ms, 200);
        EXPECT_EQ(online_fixture_open_descriptors(), open) << "every socket was closed";
        std::vector<uint32_t> shown = window_picture();
        int w = gfx_measure_text("Loading");
        auto busy = text_picture((596 - w) / 2 + 8, 188, "Loading", 192, 192, 240);
        EXPECT_TRUE(same_pixels(shown.data(), busy.data(), (596 - w) / 2 + 8, 188, w, 10));
    }
}

// An action's wait behind its busy box: Escape ends the request without an
// error box, and the view stays open for the next Escape.
TEST_F(SaveView, EscapeEndsAnActionsWaitAndKeepsTheView)
{
    answer("/Favourite.api", 200, "OK", "delay=30");
    double ms = 0;
    // The script ends in an Escape of its own, which the wait for the favourite request takes. The
    // press that escape_timed adds and measures then leaves the view, which shows that the first
    // one did not.
    EXPECT_EQ(escape_timed(then_leave("sleep 1;" + click(115, 365)), 300,
                           [] { return online_show_save_view(video_buffer, "42", NULL, 0); }, &ms),
              0);
    EXPECT_GE(ms, 0);
    EXPECT_LT(ms, 200);
    std::vector<uint32_t> shown = window_picture();
    auto fav = text_picture(117, 361, "Fav.", 255, 255, 255);
    EXPECT_TRUE(same_pixels(shown.data(), fav.data(), 117, 361, 32, 10)) << "not flipped";
    answer("/Favourite.api", 200, "OK");
}

TEST(SaveViewComments, PagesFillTheirSlotsAndNeverPassTheTable)
{
    save_info info;
    memset(&info, 0, sizeof(info));
    // Each page numbers its texts from c0, so a text tells which entry filled a slot: with a page
    // read at offset 80, slot 99 holds c19.
    auto page = [](int n, int name_length) {
        std::string json = "[";
        for (int k = 0; k < n; k++) {
            json += k ? "," : "";
            json += "{\"FormattedUsername\":\"" + std::string((size_t)name_length, 'u') +
                    "\",\"UserID\":\"" + std::to_string(k) + "\",\"Text\":\"c" + std::to_string(k) +
                    "\",\"Timestamp\":\"1700000000\"}";
        }
        return json + "]";
    };
    ASSERT_EQ(online_read_comment_page(&info, 0, page(20, 100).c_str()), 1);
    EXPECT_EQ(info.comment_count, 20);
    EXPECT_EQ(strlen(info.comment_users[0]), 63u); // cut to its field
    ASSERT_NE(info.comment_dates[0], nullptr);
    EXPECT_STREQ(info.comments[19], "c19");
    for (int start = 20; start < 100; start += 20)
        ASSERT_EQ(online_read_comment_page(&info, start, page(20, 3).c_str()), 1);
    EXPECT_EQ(info.comment_count, 100);
    EXPECT_STREQ(info.comments[99], "c19");
    // A page at the last offset, or a long one near it, stays inside.
    info.comment_count = 90;
    // Thirty entries are offered at offset 90, but the table ends at 100. Ten are taken, so c0
    // lands in slot 90 and c9 in slot 99.
    ASSERT_EQ(online_read_comment_page(&info, 90, page(30, 3).c_str()), 1);
    EXPECT_EQ(info.comment_count, 100);
    EXPECT_STREQ(info.comments[99], "c9");
    EXPECT_EQ(online_read_comment_page(&info, 100, page(5, 3).c_str()), 0);
    EXPECT_EQ(info.comment_count, 100);
    // Fields that are no strings stay empty; a reply that is no array is ignored.
    ASSERT_EQ(online_read_comment_page(&info, 0, "[{\"FormattedUsername\":5,\"Text\":null}]"), 1);
    // A page read at offset 0 sets the count to its own length, here from 100 down to 1.
    EXPECT_EQ(info.comment_count, 1);
    EXPECT_EQ(info.comment_users[0], nullptr);
    EXPECT_EQ(info.comments[0], nullptr);
    EXPECT_EQ(online_read_comment_page(&info, 0, "{\"Text\":\"x\"}"), 0);
    EXPECT_EQ(online_read_comment_page(&info, 0, "[{"), 0);
    online_free_save_info(&info);
}

TEST(SaveViewComments, VoteBarLengths)
{
    // A bar is 50 pixels times its votes, divided by the larger of both counts but by no less than
    // 10. So 200 and 100 give 50 and 25, while 1 and 3 give 50 * 1 / 10 = 5 and 15. Seven against
    // a million rounds down to 0.
    struct {
        int up, down, up_length, down_length;
    } cases[] = {
        {5, 0, 25, 0}, {200, 100, 50, 25}, {10, 10, 50, 50}, {1, 3, 5, 15}, {7, 1000000, 0, 50},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(online_vote_bar_length(c.up, c.up, c.down), c.up_length) << c.up << " " << c.down;
        EXPECT_EQ(online_vote_bar_length(c.down, c.up, c.down), c.down_length);
    }
}

} // namespace
