// The online save browser: its search addresses, and against the test
// server a grid of saves with thumbnails, typed searches, paging and opening
// a save through its view.
#include "online_dialog_fixture.h"

#include "app/prefs.h"
#include "online/online_dialogs.h"
#include "online/save_browser.h"
#include "online/server_replies.h"

namespace {

// Each address asks for one row more than page_size; the extra row tells whether a next page
// exists. The front page (no text or filter) holds 15 saves, a row of 5 fewer, unless front_full
// is set. Later pages without text or filter start after those 15: page 2 is 15 + 20 = 35. With a
// text or filter it is 20 per page, so page 3 starts at 60.
TEST(SaveBrowserAddress, FiltersPagesAndTheFrontPage)
{
    // Each filter is appended with its own leading space (%20), even after an empty text. The user
    // name "al&ce" shows that a & is escaped and cannot start a new query parameter.
    struct {
        const char *text;
        int mine, favs, sort, page, front_full, votes;
        const char *path;
        int page_size;
    } cases[] = {
        {"", 0, 0, 0, 0, 0, 0, "/Search.api?Start=0&Count=16&t=30&Query=", 15},
        {"", 0, 0, 0, 0, 1, 0, "/Search.api?Start=0&Count=21&t=30&Query=", 20},
        {"", 0, 0, 0, 1, 0, 0, "/Search.api?Start=15&Count=21&Query=", 20},
        {"", 0, 0, 0, 2, 1, 1, "/Search.api?Start=35&Count=21&ShowVotes=true&Query=", 20},
        {"sand pile", 0, 0, 0, 1, 0, 0, "/Search.api?Start=20&Count=21&Query=sand%20pile", 20},
        {"", 1, 0, 0, 0, 0, 1, "/Search.api?Start=0&Count=21&ShowVotes=true&Query=%20user%3Aal%26ce", 20},
        {"x", 0, 1, 1, 0, 0, 0, "/Search.api?Start=0&Count=21&Query=x%20cat%3Afavs%20sort%3Adate", 20},
        {"", 0, 0, 1, 3, 0, 0, "/Search.api?Start=60&Count=21&Query=%20sort%3Adate", 20},
    };
    for (const auto &c : cases) {
        char url[online_url_size];
        int size = 0;
        ASSERT_EQ(online_search_address(url, sizeof(url), c.text, c.mine, c.favs, c.sort, c.page,
                                        c.front_full, "al&ce", c.votes, &size),
                  1);
        EXPECT_EQ(std::string(url), std::string("http://") + online_server_host + c.path);
        EXPECT_EQ(size, c.page_size) << c.path;
    }
}

// The lengths follow count x 33 / larger count, rounded down, and while the larger count is below
// 8 they are divided again by 8 minus it. So 1 of 1/0 gives 33 / 7 = 4, and 3 of 7/3 gives 99 / 7
// = 14. Zero votes must give 0, not a division by zero.
TEST(SaveBrowserAddress, VoteBarsGrowWithTheLargerCount)
{
    struct {
        int count, up, down, length;
    } cases[] = {
        {0, 0, 0, 0}, {1, 1, 0, 4}, {7, 7, 0, 33}, {3, 7, 3, 14}, {10, 20, 10, 16}, {64, 64, 0, 33},
        {32, 64, 32, 16},
    };
    for (const auto &c : cases)
        EXPECT_EQ(online_vote_length(c.count, c.up, c.down), c.length)
            << c.count << " of " << c.up << "/" << c.down;
}

// Fixture for the browser tests: starts with a non-empty search, so a test that wants the front
// page has to clear it, and puts unlock_flags back afterwards.
struct SaveBrowser : OnlineDialog {
    int saved_unlock = 0;
    void SetUp() override
    {
        OnlineDialog::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked again before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        saved_unlock = unlock_flags;
        unlock_flags = 0; // no scores unless asked for
        online_browser_set_search("tower");
        memset(video_buffer, 0, sizeof(video_buffer));
    }
    void TearDown() override
    {
        unlock_flags = saved_unlock;
        OnlineDialog::TearDown();
    }
    // Runs the browser with the pointer first moved to a fixed place, so every run starts alike.
    // Gives the dialog's result: 0 when left by Escape, 1 when a save was opened.
    int browse(const std::string &steps)
    {
        return run("mousemove --window @W 300 400;" + steps,
                   [] { return online_show_save_browser(video_buffer); });
    }
    // n rows "id published up down user name".
    static std::string rows(int n)
    {
        // Ids count up from 101 and names from "Tower 0", so row k is save 101 + k.
        std::string text;
        for (int k = 0; k < n; k++)
            text += std::to_string(101 + k) + " 1 3 1 alice Tower " + std::to_string(k) + "\n";
        return text;
    }
    // Stores 4 zero bytes for the ids that rows(n) uses, the same entry a failed download leaves.
    // With the thumbnails already known, the search stays the last request the server saw.
    static void cache_all(int n)
    {
        bytes_t none(4, 0);
        for (int k = 0; k < n; k++)
            online_store_thumbnail(std::to_string(101 + k).c_str(), none.data(), 4);
    }
};

TEST_F(SaveBrowser, SearchShowsTheGridWithThumbnails)
{
    // The second save gets no preview answer, so its download fails while the first one succeeds.
    answer("/Search.api", 200,
           "101 1 3 1 alice Tower\n102 0 0 0 bob A name far too long to fit in its cell\n");
    answer("/101_small.gvi", 200, make_gvi(102, 64, 0x336699));
    EXPECT_EQ(browse("sleep 2;key Escape"), 0);
    std::vector<uint32_t> shown = window_picture();
    EXPECT_EQ(frame_at(shown.data(), 10, 38), 0x336699u);  // the first cell's preview
    EXPECT_EQ(frame_at(shown.data(), 150, 50), 0u);        // the second has none (404)
    // Cells are 122 pixels wide, so the first is centred on x = 61 and the second spans 122 to
    // 244. Text is centred by subtracting half its measured width.
    auto name = text_picture(61 - gfx_measure_text("Tower") / 2, 109, "Tower", 192, 192, 192);
    EXPECT_TRUE(same_pixels(shown.data(), name.data(), 30, 109, 60, 10));
    auto user = text_picture(61 - gfx_measure_text("alice") / 2, 122, "alice", 128, 128, 128);
    EXPECT_TRUE(same_pixels(shown.data(), user.data(), 30, 122, 60, 10));
    // The long name is cut inside its cell with "...".
    std::vector<uint32_t> blank(screen_words, 0);
    // x = 246 is just past the second cell's right edge, so it must stay black, while the start of
    // the name at 130 must not.
    EXPECT_TRUE(same_pixels(shown.data(), blank.data(), 246, 109, 20, 10));
    EXPECT_FALSE(same_pixels(shown.data(), blank.data(), 130, 109, 20, 10));
    auto page = text_picture(306 - gfx_measure_text("Page 1") / 2, 414, "Page 1", 255, 255, 255);
    EXPECT_TRUE(same_pixels(shown.data(), page.data(), 280, 414, 60, 10));
    // Vote bars: 3 up, 1 down on the first cell; the second shows none.
    EXPECT_EQ(frame_at(shown.data(), 117, 68), 0x39BB39u); // up: 3 x 33 / 3 / 5 = 6 pixels
    EXPECT_EQ(frame_at(shown.data(), 117, 63), 0x006B0Au);
    // Down is 1 x 33 / 3 = 11, then / 5 = 2 pixels.
    EXPECT_EQ(frame_at(shown.data(), 117, 70), 0xBB3939u); // down: 2 pixels
    // The same column one cell further on: 117 + 122 = 239.
    EXPECT_EQ(frame_at(shown.data(), 239, 68), 0u);
    // Both downloads were kept, the failed one as 4 zero bytes.
    uint8_t *data = NULL;
    int size = 0;
    // The found data is handed over as a block that the caller frees, so it is freed before the
    // pointer is used again.
    ASSERT_EQ(online_find_thumbnail("102", &data, &size), 1);
    EXPECT_EQ(size, 4);
    free(data);
    ASSERT_EQ(online_find_thumbnail("101", &data, &size), 1);
    // A preview has an 8-byte header, so more than 8 bytes means that picture data was kept too.
    EXPECT_GT(size, 8);
    free(data);
}

TEST_F(SaveBrowser, FrontPageLeavesTheFirstRowToThePopularTags)
{
    // SetUp left "tower" as the search; only an empty one gives the front page.
    online_browser_set_search("");
    cache_all(2);
    answer("/Search.api", 200, "TAG sand 10\nTAG water 5\n" + rows(2));
    EXPECT_EQ(browse("sleep 1.5;key Escape"), 0);
    EXPECT_NE(last_request().find("GET /Search.api?Start=0&Count=16&t=30&Query= HTTP"),
              std::string::npos);
    std::vector<uint32_t> shown = window_picture();
    const char *title = "Popular tags:";
    auto ref = text_picture(306 - gfx_measure_text(title) / 2, 49, title, 255, 192, 64);
    gfx_draw_text(ref.data(), 51 - gfx_measure_text("sand") / 2, 62, "sand", 255, 255, 255, 255);
    // The first tag's count is the scale: sand is 127 + 128 x 10 / 10 = 255 and water is 127 + 64
    // = 191. Tags stand in columns of 102 pixels, centred on 51, 153 and so on.
    int level = 127 + 128 * 5 / 10;
    gfx_draw_text(ref.data(), 153 - gfx_measure_text("water") / 2, 62, "water", level, level, level,
                  255);
    EXPECT_TRUE(same_pixels(shown.data(), ref.data(), 0, 49, 400, 23));
    // The first save stands in the second row.
    auto name = text_picture(61 - gfx_measure_text("Tower 0") / 2, 203, "Tower 0", 192, 192, 192);
    // One row lower than in a plain search: 109 + 94 = 203.
    EXPECT_TRUE(same_pixels(shown.data(), name.data(), 20, 203, 80, 10));
}

TEST_F(SaveBrowser, TagCountsOfAnySizeGiveGreysInRange)
{
    // The first tag's count divides the others; a first count below 1
    // counts as 1.
    struct tag_case {
        const char *name;
        int count, level;
    };
    // The level is 127 + 128 x count / first, kept within 0 to 255. In the first row the lowest
    // int gives 127 - 128 = -1, shown as 0; in the second, 128 x 2147483647 does not fit an int.
    // In the third the first count -3 divides as 1, so 2 gives 383, shown as 255.
    const std::vector<tag_case> cases[] = {
        {{"big", 2147483647, 255}, {"low", -2147483647 - 1, 0}, {"one", 1, 127}},
        {{"one", 1, 255}, {"big", 2147483647, 255}, {"neg", -5, 0}},
        {{"neg", -3, 0}, {"two", 2, 255}, {"zero", 0, 127}},
    };
    online_browser_set_search("");
    cache_all(2);
    for (const auto &tags : cases) {
        std::string reply;
        for (const tag_case &t : tags)
            reply += std::string("TAG ") + t.name + " " + std::to_string(t.count) + "\n";
        // Names the tag list in a failure message, since all cases share the same checks.
        SCOPED_TRACE(reply);
        answer("/Search.api", 200, reply + rows(2));
        EXPECT_EQ(browse("sleep 1.5;key Escape"), 0);
        std::vector<uint32_t> shown = window_picture();
        const char *title = "Popular tags:";
        auto ref = text_picture(306 - gfx_measure_text(title) / 2, 49, title, 255, 192, 64);
        for (size_t k = 0; k < tags.size(); k++) {
            const tag_case &t = tags[k];
            int cx = 51 + 102 * (int)k;
            gfx_draw_text(ref.data(), cx - gfx_measure_text(t.name) / 2, 62, t.name, t.level,
                          t.level, t.level, 255);
        }
        EXPECT_TRUE(same_pixels(shown.data(), ref.data(), 0, 49, 400, 23));
    }
}

// The two runs depend on each other: the search text outlives the dialog, so the second run starts
// from "towerx".
TEST_F(SaveBrowser, TypingWaitsAndEnterSearchesAtOnce)
{
    cache_all(2);
    answer("/Search.api", 200, rows(2));
    // Escape comes 0.3 s after the key, before the typed letter has started a search, so the last
    // request is still the opening one for "tower".
    EXPECT_EQ(browse("sleep 1;type --delay 60 x;sleep 0.3;key Escape"), 0);
    EXPECT_NE(last_request().find("GET /Search.api?Start=0&Count=21&Query=tower HTTP"),
              std::string::npos);
    // Return sends the text at once; "lake" is added to the kept "towerx".
    EXPECT_EQ(browse("sleep 1;type --delay 60 lake;key Return;sleep 1;key Escape"), 0);
    EXPECT_NE(last_request().find("GET /Search.api?Start=0&Count=21&Query=towerxlake HTTP"),
              std::string::npos);
}

TEST_F(SaveBrowser, NextPageOnlyWhenMoreCame)
{
    cache_all(21);
    // 20 rows just fill the page, so the click on the next-page spot must send nothing. With 21
    // rows the extra one proves there is more, and the same click asks for Start=20.
    answer("/Search.api", 200, rows(20));
    EXPECT_EQ(browse("sleep 1;" + click(600, 410) + ";sleep 1;key Escape"), 0);
    EXPECT_NE(last_request().find("Start=0&Count=21"), std::string::npos);
    answer("/Search.api", 200, rows(21));
    EXPECT_EQ(browse("sleep 1;" + click(600, 410) + ";sleep 1;key Escape"), 0);
    EXPECT_NE(last_request().find("Start=20&Count=21"), std::string::npos);
}

TEST_F(SaveBrowser, ClickingASaveOpensItThroughItsView)
{
    cache_all(2);
    answer("/Search.api", 200, rows(2));
    // make_save resets the live simulation after building the save, so the particle found at the
    // end can only have come from opening it.
    answer("/102.cgs", 200, make_save(50, 60));
    answer("/102.info", 200,
           "NAME Tower 1\nAUTHOR alice\nDATE 1\nDESCRIPTION d\nVOTEUP 0\nVOTEDOWN 0\nMYVOTE 0\n"
           "PUBLISH 1\n");
    // The first click falls in the second cell (x 122 to 244), which is save 102; the second click
    // is made in that save's view and opens it, which ends the browser with 1.
    EXPECT_EQ(browse("sleep 1;" + click(180, 60) + ";sleep 1.5;" + click(70, 365)), 1);
    EXPECT_STREQ(current_save.id, "102");
    EXPECT_STREQ(current_save.name, "Tower 1");
    // The author in the .info reply is alice, the signed-in user.
    EXPECT_EQ(current_save.is_mine, 1);
    EXPECT_EQ(current_save.published, 1);
    EXPECT_TRUE(particle_at(EL_DUST, 50, 60));
}

// The one-pass cut against its definition: the most bytes whose measured
// prefix stays narrower than the width, escapes adding no width.
TEST(SaveBrowserCut, CutLengthIsTheLongestPrefixNarrowerThanTheWidth)
{
    // Includes an escape with its colour letter, and texts where the escape character comes last
    // with no letter after it.
    const char *texts[] = {"", "a", "Tower of sand", "\bgred\bwwhite", "end\b", "\b", "a\nb",
                           "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww iiiiiiiiiiii"};
    for (const char *text : texts)
        for (int width : {-1, 0, 1, 5, 30, 97, 107, 1000}) {
            // Slow but plain reference: shorten from the full length until the prefix is narrower
            // than the width. Widths of 0 and -1 end at length 0.
            int expected = (int)strlen(text);
            while (expected > 0 && gfx_measure_text_prefix(text, expected) >= width)
                expected--;
            EXPECT_EQ(online_browser_cut_length(text, width), expected) << text << " in " << width;
        }
    std::string huge(100000, 'w');
    long long t0 = online_fixture_now_us();
    int n = online_browser_cut_length(huge.c_str(), 97);
    long long spent = online_fixture_now_us() - t0;
    // Only the bytes that fit matter, so the first 200 give the same cut.
    EXPECT_EQ(n, online_browser_cut_length(huge.substr(0, 200).c_str(), 97));
    // Measuring a new prefix for each length would take far longer than this; the limit holds the
    // cut to a single short pass.
    EXPECT_LT(spent, 1000) << "microseconds for a 100,000-byte text";
}

// A search the server holds, or sends a byte at a time: the page says that
// it waits, and Escape leaves at once with the request ended.
TEST_F(SaveBrowser, EscapeLeavesAWaitingSearchAtOnce)
{
    // Both paces are far slower than the 1.2 s before Escape: one sends nothing for 30 s, the
    // other a byte every 3 s, so the request is still running when the key arrives.
    for (const char *pace : {"delay=30", "trickle=3"}) {
        SCOPED_TRACE(pace);
        answer("/Search.api", 200, rows(2), pace);
        // Counted after the answer is set up and before the dialog opens, so a difference can only
        // come from the search.
        int open = online_fixture_open_descriptors();
        double ms = 0;
        escape_timed("mousemove --window @W 300 400", 1200,
                     [] { return online_show_save_browser(video_buffer); }, &ms);
        // -1 would mean that the dialog ended before the key was sent.
        EXPECT_GE(ms, 0);
        EXPECT_LT(ms, 200);
        EXPECT_EQ(online_fixture_open_descriptors(), open) << "the search's socket was closed";
        std::vector<uint32_t> shown = window_picture();
        const char *text = "Loading...";
        auto ref = text_picture(306 - gfx_measure_text(text) / 2, 33, text, 192, 192, 192);
        EXPECT_TRUE(same_pixels(shown.data(), ref.data(), 150, 33, 312, 10));
    }
    // The test server is shared and keeps its answers, so the slow one is replaced before other
    // tests run.
    answer("/Search.api", 200, rows(2));
}

// A failed search empties the page and says why on the message line; a
// refused connection keeps its code and says what it means.
TEST_F(SaveBrowser, AFailedSearchSaysWhyOnTheMessageLine)
{
    struct {
        int refused;
        const char *shown;
    } cases[] = {
        {0, "Search failed: 503 Service Unavailable"},
        {1, "Search failed: 600 Internal Client Error: Connection refused"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        answer("/Search.api", 503, "-");
        // Only the browser's host is changed; answer() addresses the test server directly and
        // works either way.
        if (c.refused)
            snprintf(online_server_host, sizeof(online_server_host), "127.0.0.1:%d",
                     online_fixture_closed_port());
        EXPECT_EQ(browse("sleep 1.5;key Escape"), 0);
        std::vector<uint32_t> shown = window_picture();
        auto ref = text_picture(306 - gfx_measure_text(c.shown) / 2, 33, c.shown, 255, 64, 32);
        // The whole width is compared, so leftover text beside the message would fail too.
        EXPECT_TRUE(same_pixels(shown.data(), ref.data(), 0, 30, 612, 16));
        // Puts the host back inside the loop, so one case's refused port does not reach the next.
        snprintf(online_server_host, sizeof(online_server_host), "%s", server().host().c_str());
    }
    answer("/Search.api", 200, rows(2));
}

// A 100,000-byte tag, user and save name: each is cut once per reply, so
// every frame stays short and Escape is seen at once.
TEST_F(SaveBrowser, HugeTagsAndNamesDrawWellUnderAFrame)
{
    online_browser_set_search("");
    cache_all(1);
    std::string tag(100000, 't'), user(100000, 'u'), name(100000, 'n');
    answer("/Search.api", 200, "TAG " + tag + " 10\n101 1 3 1 " + user + " " + name + "\n");
    double ms = 0;
    // The 2.5 s wait lets the reply arrive and many frames be drawn, so slow drawing would delay
    // the reaction to Escape.
    escape_timed("mousemove --window @W 300 400", 2500,
                 [] { return online_show_save_browser(video_buffer); }, &ms);
    EXPECT_GE(ms, 0);
    EXPECT_LT(ms, 200);
    std::vector<uint32_t> shown = window_picture();
    // A tag is cut to stay under 97 pixels, within its 102-pixel column, and gets no dots.
    std::string cut_tag = tag.substr(0, (size_t)online_browser_cut_length(tag.c_str(), 97));
    auto ref = text_picture(51 - gfx_measure_text(cut_tag.c_str()) / 2, 62, cut_tag.c_str(), 255,
                            255, 255);
    EXPECT_TRUE(same_pixels(shown.data(), ref.data(), 0, 62, 110, 10));
    // The cell in the second row shows the user cut with "...".
    std::string cut_user =
        user.substr(0, (size_t)online_browser_cut_length(user.c_str(), 107)) + "...";
    // The user line is at 122 in the first row, so one row down it is 122 + 94 = 216. Cutting at
    // 107 leaves 15 pixels of the cell for the dots.
    auto cell = text_picture(61 - gfx_measure_text(cut_user.c_str()) / 2, 216, cut_user.c_str(),
                             128, 128, 128);
    EXPECT_TRUE(same_pixels(shown.data(), cell.data(), 0, 216, 122, 10));
}

} // namespace
