// The reply parsers fed good and malformed texts, and the message line's
// links opened through a stand-in xdg-open.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../saved_env.h"
#include "online/save_server.h"
#include "online/server_replies.h"
#include "online/thumbnail_cache.h"
#include "render/font.h"

namespace {

// Parses a copy (the parsers cut their text in place).
int parse_info(const std::string &text, save_info *info)
{
    // The vector gives the parser writable, terminated text. It is gone when this function
    // returns, so the checks made afterwards rely on the record owning its strings.
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back(0);
    return online_parse_save_info(copy.data(), info);
}

int parse_search(const std::string &text, int with_scores)
{
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back(0);
    return online_parse_search_results(copy.data(), with_scores);
}

// These are exactly eight lines that the parser knows, the fewest that make a reply valid. Tests
// add to them or cut one off to stand on either side of the limit.
const std::string eight_lines = "TITLE t\nNAME My save\nAUTHOR bob\nDATE 1234567\n"
                                "DESCRIPTION a b c\nVOTEUP 5\nVOTEDOWN 2\nTAGS x y\n";

TEST(ServerRepliesTest, InfoTextCountsItsRecognisedLines)
{
    // Empty text gives 0, fewer than eight known lines give -1, and eight or more give 1. Repeated
    // keys count each time: seven comments and one without a second word stay at seven and fail,
    // while seven and a PUBLISH line pass.
    struct {
        std::string text;
        int result;
    } cases[] = {
        {"", 0},
        {eight_lines, 1},
        {eight_lines.substr(0, eight_lines.rfind("TAGS")), -1},      // seven lines
        {"NAME a\nBOGUS 1\nname b\nNAME\nVOTE 3\n", -1},              // unknown lines and cases skipped
        {"COMMENT a b\nCOMMENT c d\nCOMMENT e f\nCOMMENT g h\n"
         "COMMENT i j\nCOMMENT k l\nCOMMENT m n\nCOMMENT nospace\n", -1}, // the last is ignored
        {"COMMENT a b\nCOMMENT c d\nCOMMENT e f\nCOMMENT g h\n"
         "COMMENT i j\nCOMMENT k l\nCOMMENT m n\nPUBLISH 1", 1},       // no final line feed
    };
    for (const auto &c : cases) {
        save_info info;
        memset(&info, 0, sizeof(info));
        EXPECT_EQ(parse_info(c.text, &info), c.result) << c.text;
        online_free_save_info(&info);
    }
    save_info info;
    memset(&info, 0, sizeof(info));
    EXPECT_EQ(online_parse_save_info(NULL, &info), 0);
}

TEST(ServerRepliesTest, InfoTextFillsTheRecord)
{
    save_info info;
    memset(&info, 0, sizeof(info));
    search_open_at_once = 1;
    // The second NAME replaces the first, and DOWNLOADS is larger than an int can hold. The first
    // blank after COMMENT ends the user, so alice nice one is split into alice and nice one.
    std::string text = eight_lines + "VOTE 3\nMYVOTE -1\nDOWNLOADS 99999999999\nMYFAV 1\n"
                                     "PUBLISH 1\nNAME Renamed\nCOMMENT alice nice one\n";
    ASSERT_EQ(parse_info(text, &info), 1);
    EXPECT_EQ(search_open_at_once, 0);
    EXPECT_STREQ(info.title, "t");
    EXPECT_STREQ(info.name, "Renamed");
    EXPECT_STREQ(info.author, "bob");
    EXPECT_STREQ(info.date, "1234567");
    EXPECT_STREQ(info.description, "a b c");
    EXPECT_STREQ(info.tags, "x y");
    EXPECT_EQ(info.votes_up, 5);
    EXPECT_EQ(info.votes_down, 2);
    EXPECT_EQ(info.vote_score, 3);
    EXPECT_EQ(info.my_vote, -1);
    EXPECT_EQ(info.downloads, 2147483647); // saturated, not overflowed
    EXPECT_EQ(info.my_favourite, 1);
    EXPECT_EQ(info.publish, 1);
    ASSERT_EQ(info.comment_count, 1);
    EXPECT_STREQ(info.comment_users[0], "alice");
    EXPECT_STREQ(info.comments[0], "nice one");

    // A new parse starts from an empty record.
    EXPECT_EQ(parse_info("AUTHOR x\n", &info), -1);
    // The lone AUTHOR line made the parse fail, yet the old name and comment are gone: a failure
    // clears the record too.
    EXPECT_EQ(info.name, nullptr);
    EXPECT_EQ(info.comment_count, 0);

    std::string many;
    for (int i = 0; i < 150; i++)
        many += "COMMENT user" + std::to_string(i) + " text " + std::to_string(i) + "\n";
    EXPECT_EQ(parse_info(many, &info), 1);
    EXPECT_EQ(info.comment_count, 100);
    EXPECT_STREQ(info.comments[99], "text 99");
    online_free_save_info(&info);
}

std::string rows(int n)
{
    // Without scores a row is id, published, votes up, votes down, user and name. The name is the
    // rest of the line and may contain blanks.
    std::string text;
    for (int i = 0; i < n; i++)
        text += std::to_string(1000 + i) + " 1 3 1 user" + std::to_string(i) + " Save number " +
                std::to_string(i) + "\n";
    return text;
}

TEST(ServerRepliesTest, SearchReplyRowsAndTheirLimit)
{
    // The result counts rows, so MOTD, TAG and blank lines add nothing. The row 77 1 2 lacks
    // fields and ends the reading, which loses the two good rows behind it and gives 3. With
    // scores, a row has one more number before its votes.
    struct {
        std::string text;
        int with_scores, result;
    } cases[] = {
        {"", 0, 0},
        {rows(1), 0, 1},
        {rows(20), 0, 20},
        {rows(21), 0, 21},
        {rows(3) + "77 1 2\n" + rows(2), 0, 3}, // a short row ends the parse
        {"5 1 9 2 3 ann Name with blanks\n", 1, 1},
        {"5 1 2 3 ann\n", 0, 0},                // no blank before the name
        {"MOTD hello\nTAG sand 12\nTAG nocount\n\n" + rows(2), 0, 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parse_search(c.text, c.with_scores), c.result) << c.text;
    EXPECT_EQ(online_parse_search_results(NULL, 0), 0);
    online_clear_search_results();
}

TEST(ServerRepliesTest, SearchReplyFillsRowsTagsAndMessage)
{
    const uint8_t image[] = {'G', 'V', 'i', 1};
    online_store_thumbnail("42", image, 4);
    online_store_thumbnail("43_1600000000", image, 3);
    std::string text = "MOTD " + std::string(600, 'm') + "\n"
                       "TAG sand 12\nTAG broken\nTAG water 3\n"
                       "OPEN 42 1 7 5 2 ann My first save\n"
                       "HISTORY 43 1600000000 0 0 1 0 bob Older\n"
                       "HISTORY 44\n";
    // OPEN and HISTORY lines are rows too: the first also sets search_open_at_once, and the second
    // has a date after its id. TAG broken has no count and is left out, and HISTORY 44 is too
    // short for a row, so two remain.
    ASSERT_EQ(parse_search(text, 1), 2);
    EXPECT_EQ(search_open_at_once, 1);
    EXPECT_EQ(strlen(search_motd), 511u);
    ASSERT_EQ(search_tag_count, 2);
    EXPECT_STREQ(search_tags[0], "sand");
    EXPECT_EQ(search_tag_counts[0], 12);
    EXPECT_STREQ(search_tags[1], "water");

    const search_row &a = search_rows[0];
    EXPECT_STREQ(a.id, "42");
    EXPECT_EQ(a.date, nullptr);
    EXPECT_EQ(a.published, 1);
    EXPECT_EQ(a.score, 7);
    EXPECT_EQ(a.votes_up, 5);
    EXPECT_EQ(a.votes_down, 2);
    EXPECT_STREQ(a.user, "ann");
    EXPECT_STREQ(a.name, "My first save");
    ASSERT_EQ(a.thumbnail_size, 4);
    EXPECT_EQ(memcmp(a.thumbnail, image, 4), 0);

    const search_row &b = search_rows[1];
    EXPECT_STREQ(b.id, "43");
    EXPECT_STREQ(b.date, "1600000000");
    EXPECT_EQ(b.published, 0);
    EXPECT_STREQ(b.user, "bob");
    EXPECT_STREQ(b.name, "Older");
    EXPECT_EQ(b.thumbnail_size, 3); // found by id, '_' and date

    // The next reply replaces everything.
    ASSERT_EQ(parse_search("9 1 0 0 c d\n", 0), 1);
    EXPECT_EQ(search_open_at_once, 0);
    EXPECT_EQ(search_tag_count, 0);
    EXPECT_STREQ(search_motd, "");
    EXPECT_EQ(search_rows[1].id, nullptr);
    EXPECT_EQ(search_rows[0].thumbnail, nullptr);
    online_clear_search_results();
    // The thumbnail cache is separate from the search results and outlives them, so the test's
    // pictures are taken out by their keys.
    online_drop_thumbnail("42");
    online_drop_thumbnail("43_1600000000");
}

TEST(ServerRepliesTest, LinkTokens)
{
    // The length covers the token with both braces: 3 for the opening, 17 for the address, 1 for
    // the bar, 4 for Home and 1 for the closing brace make 26. The first bar splits, so a later
    // one belongs to the shown text. A token that does not start at the first character gives 0.
    struct {
        const char *text;
        int length;
        const char *address, *shown;
    } cases[] = {
        {"{a:http://x.example/|Home} rest", 26, "http://x.example/", "Home"},
        {"{a:u|s|t}", 9, "u", "s|t"},
        {"{a:|}", 5, "", ""},
        {"{b:u|s}", 0, "", ""},
        {"{a:no bar}", 0, "", ""},
        {"{a:u|no close", 0, "", ""},
        {"x{a:u|s}", 0, "", ""},
    };
    for (const auto &c : cases) {
        char type = 0, address[link_text_size] = "", shown[link_text_size] = "";
        EXPECT_EQ(online_split_link_token(c.text, &type, address, shown), c.length) << c.text;
        if (c.length) {
            EXPECT_EQ(type, 'a');
            EXPECT_STREQ(address, c.address);
            EXPECT_STREQ(shown, c.shown);
        }
    }
    // Long parts are cut to their fields.
    std::string token = "{a:" + std::string(400, 'u') + "|" + std::string(300, 's') + "}";
    char type, address[link_text_size], shown[link_text_size];
    // The length is still that of the whole token, 3 + 400 + 1 + 300 + 1 = 705, so a caller can
    // step over it although its parts were cut.
    EXPECT_EQ(online_split_link_token(token.c_str(), &type, address, shown), (int)token.size());
    EXPECT_EQ(strlen(address), 255u);
    EXPECT_EQ(strlen(shown), 255u);
}

TEST(ServerRepliesTest, MessageLinksAndTheirVisibleRanges)
{
    link_line line;
    online_parse_motd_links("ab {a:http://x.example/|four}!", &line);
    EXPECT_STREQ(line.visible, "ab four!");
    ASSERT_EQ(line.link_count, 1);
    // The range is half open: the text before the link takes bytes 0 to 2, four takes 3 to 6, and
    // 7 is the first byte after it.
    EXPECT_EQ(line.starts[0], 3);
    EXPECT_EQ(line.ends[0], 7);
    EXPECT_EQ(line.types[0], 'a');
    EXPECT_STREQ(line.addresses[0], "http://x.example/");
    EXPECT_STREQ(line.shown[0], "four");

    // A brace that opens no link is dropped and the text behind it stays, which leaves two blanks
    // after the a.
    online_parse_motd_links("a { b {c", &line);
    EXPECT_STREQ(line.visible, "a  b c");
    EXPECT_EQ(line.link_count, 0);

    // Colour escapes stay in the visible text; ranges are byte indices into it.
    online_parse_motd_links("\bgLinks: \bt{a:http://a.example/|Main}\bg, \bt{a:http://b.example/|Forum}",
                            &line);
    EXPECT_STREQ(line.visible, "\bgLinks: \btMain\bg, \btForum");
    ASSERT_EQ(line.link_count, 2);
    // An escape is two bytes, a backspace and a letter. Main therefore starts at 2 + 7 + 2 = 11
    // and ends at 15, and Forum starts at 21.
    EXPECT_EQ(std::string(line.visible + line.starts[0], 4), "Main");
    EXPECT_EQ(std::string(line.visible + line.starts[1], 5), "Forum");
    EXPECT_EQ(line.ends[1], line.starts[1] + 5);

    // Past six links the shown texts stay as plain text.
    std::string seven;
    // The seventh token is still taken apart, so L6 appears in the visible text, but it gets no
    // range and no address.
    for (int i = 0; i < 7; i++)
        seven += "{a:http://" + std::to_string(i) + ".example/|L" + std::to_string(i) + "} ";
    online_parse_motd_links(seven.c_str(), &line);
    EXPECT_EQ(line.link_count, 6);
    EXPECT_STREQ(line.visible, "L0 L1 L2 L3 L4 L5 L6 ");
    EXPECT_STREQ(line.addresses[5], "http://5.example/");

    // An over-long message is cut to the line.
    std::string longer(700, 'z');
    online_parse_motd_links(longer.c_str(), &line);
    EXPECT_EQ(strlen(line.raw), 511u);
    EXPECT_EQ(strlen(line.visible), 511u);
}

// A stand-in xdg-open on PATH that writes its arguments to a file.
class OpenUrlTest : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/grovix-open-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        dir = pattern;
        log = dir + "/args";
        std::string script = dir + "/xdg-open";
        FILE *f = fopen(script.c_str(), "w");
        ASSERT_TRUE(f);
        // Each argument is appended on a line of its own, so an address that was split would show
        // as several lines. The doubled percent leaves %s for the shell's printf.
        fprintf(f, "#!/bin/sh\nfor a in \"$@\"; do printf '%%s\\n' \"$a\"; done >> '%s'\n",
                log.c_str());
        fclose(f);
        chmod(script.c_str(), 0755);
        path.save("PATH");
        std::string search = dir + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
        setenv("PATH", search.c_str(), 1);
    }
    void TearDown() override
    {
        unlink((dir + "/xdg-open").c_str());
        unlink(log.c_str());
        rmdir(dir.c_str());
    }
    // What the opener was given, waiting for it a little.
    std::string opened(bool expect_any)
    {
        // The opener may still be running, so the log is polled every 10 milliseconds, for about 2
        // seconds when text is expected and 0.2 when none is.
        for (int i = 0; i < (expect_any ? 200 : 20); i++) {
            FILE *f = fopen(log.c_str(), "r");
            if (f) {
                std::string s;
                char buf[512];
                size_t n;
                while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
                    s.append(buf, n);
                fclose(f);
                // The shell creates the log before printf writes to it, so an empty file means
                // that the wait goes on.
                if (!s.empty())
                    return s;
            }
            usleep(10000);
        }
        return "";
    }
    std::string dir, log;
    saved_env path;
};

TEST_F(OpenUrlTest, OnlyWebAddressesReachTheOpenerAsOneArgument)
{
    const char *refused[] = {"-x http://a.example/", "file:///etc/passwd", "javascript:alert(1)",
                             "ftp://a.example/", "http://", "https:///x", "http://a\n.example/",
                             ""};
    for (const char *address : refused)
        EXPECT_EQ(online_open_url(address), 0) << address;
    EXPECT_EQ(opened(false), "");

    // A shell would act on the &, the $( ) and the semicolon. The log has to show the address
    // unchanged on one line, which means it arrived as a single argument.
    EXPECT_EQ(online_open_url("https://a.example/x?y=1&z=$(touch /tmp/never);2"), 1);
    EXPECT_EQ(opened(true), "https://a.example/x?y=1&z=$(touch /tmp/never);2\n");
}

TEST_F(OpenUrlTest, ClickOnAMessageLinkOpensIt)
{
    link_line line;
    online_parse_motd_links("Visit {a:http://home.example/|home} now", &line);
    line.x = 100;
    line.y = 30;
    int before = gfx_measure_text_prefix(line.visible, line.starts[0]);
    // The link starts behind Visit and a blank. The width of that prefix added to the line's x of
    // 100 gives its left edge, and 4 more pixels lie within home.
    int inside = 100 + before + 4;
    EXPECT_EQ(online_click_motd_link(inside, 35, 0, 0, &line), 0); // no click
    EXPECT_EQ(online_click_motd_link(inside, 35, 1, 1, &line), 0); // already handled
    EXPECT_EQ(online_click_motd_link(inside, 30, 1, 0, &line), 0); // above the line
    EXPECT_EQ(online_click_motd_link(102, 35, 1, 0, &line), 0);    // on "Visit"
    // The log is checked before the good click, so the address found after it has to come from
    // that click.
    EXPECT_EQ(opened(false), "");
    EXPECT_EQ(online_click_motd_link(inside, 39, 1, 0, &line), 1);
    EXPECT_EQ(opened(true), "http://home.example/\n");
}

} // namespace
