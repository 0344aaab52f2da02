// The upload, tags and report dialogs: what saving in the upload dialog
// does to the open save, publishing the running simulation from the bar,
// tag rows and votes, and sending a report.
#include "online_dialog_fixture.h"

#include "app/bar_buttons.h"
#include "app/mouse_input.h"
#include "online/online_dialogs.h"

namespace {

// Each row starts from the same save, id "55" named "Tower". Result 1 needs the same name and
// ownership, and keeps id and tags; a new name or another owner's save gives 2 and empties both;
// an empty name gives 0 and leaves them as they were.
TEST(UploadDialogResult, RenamingDetachesTheSaveFromItsId)
{
    struct {
        const char *name;
        int mine;
        int result;
        const char *id, *tags, *stored_name;
    } cases[] = {
        {"Tower", 1, 1, "55", "sand water", "Tower"},
        {"Castle", 1, 2, "", "", "Castle"},
        {"Tower", 0, 2, "", "", "Tower"},
        {"", 1, 0, "55", "sand water", "Tower"},
    };
    for (const auto &c : cases) {
        // The call rewrites the global current_save, so each case rebuilds it in full.
        memset(&current_save, 0, sizeof(current_save));
        strcpy(current_save.id, "55");
        strcpy(current_save.name, "Tower");
        strcpy(current_save.tags, "sand water");
        strcpy(current_save.local_file_name, "Saves/tower.cgs");
        current_save.from_file = 1;
        current_save.is_mine = c.mine;
        EXPECT_EQ(online_upload_dialog_result(c.name, "d", 1), c.result) << c.name;
        EXPECT_STREQ(current_save.id, c.id) << c.name;
        EXPECT_STREQ(current_save.tags, c.tags) << c.name;
        EXPECT_STREQ(current_save.name, c.stored_name) << c.name;
        if (c.result) {
            EXPECT_EQ(current_save.published, 1);
            EXPECT_EQ(current_save.online, 1);
            EXPECT_EQ(current_save.is_mine, 1);
            EXPECT_EQ(current_save.from_file, 0);
            EXPECT_STREQ(current_save.local_file_name, "");
        }
    }
    // Overlong texts are cut to fit: 300 characters become 254 and 100 become 63. The third
    // argument is 0 here, and published follows it.
    memset(&current_save, 0, sizeof(current_save));
    std::string long_text(300, 'd'), long_name(100, 'n');
    EXPECT_EQ(online_upload_dialog_result(long_name.c_str(), long_text.c_str(), 0), 2);
    EXPECT_EQ(strlen(current_save.description), 254u);
    EXPECT_EQ(strlen(current_save.name), 63u);
    EXPECT_EQ(current_save.published, 0);
    memset(&current_save, 0, sizeof(current_save));
}

struct UploadDialogs : OnlineDialog {};

TEST_F(UploadDialogs, PublishingTheRunningSimulationSendsSaveAndThumbnail)
{
    save_mode = 5;
    place_particle(0, EL_DUST, 300, 200);
    // The number after "OK" in the reply becomes the id of current_save, checked below.
    answer("/Save.api", 200, "OK 777");
    // The name is typed before any click, so this relies on the dialog opening with the name field
    // ready for input.
    std::string steps = "sleep 0.5;type --delay 60 Tower;" + click(112, 265) + ";" + click(150, 288) +
                        ";sleep 1;key Escape";
    run(steps, [] {
        // A button that is down now and was up in the previous state reads as a fresh press at
        // (100, 410), so one direct call of the handler is enough to open the dialog.
        mouse_x = 100;
        mouse_y = 410;
        mouse_buttons = mouse_buttons_raw = 1;
        mouse_buttons_prev = 0;
        stroke_button = 0;
        app_handle_bar_buttons();
        return 0;
    });
    EXPECT_STREQ(current_save.id, "777");
    EXPECT_STREQ(current_save.name, "Tower");
    EXPECT_EQ(current_save.published, 1);
    EXPECT_EQ(current_save.is_mine, 1);
    std::string r = last_request();
    // The 24 characters compared run through the carriage return, so a query string or another
    // HTTP version would fail.
    EXPECT_EQ(r.compare(0, 24, "POST /Save.api HTTP/1.1\r"), 0) << r.substr(0, 80);
    EXPECT_NE(r.find("\r\nX-Auth-User-Id: 321\r\n"), std::string::npos);
    // In a multipart body a blank line separates a part's headers from its value; matching the
    // line end after the value too rules out a longer one.
    EXPECT_NE(r.find("name=\"Name\"\r\n\r\nTower\r\n"), std::string::npos);
    EXPECT_NE(r.find("name=\"Publish\"\r\n\r\nPublic\r\n"), std::string::npos);
    EXPECT_NE(r.find("name=\"Data\"; filename=\"save.bin\"\r\n\r\nOGS1"), std::string::npos);
    EXPECT_NE(r.find("name=\"Thumb\"; filename=\"thumb.bin\"\r\n\r\nShIt"), std::string::npos);
    EXPECT_EQ(r.find("name=\"ID\""), std::string::npos); // a new save
}

TEST_F(UploadDialogs, TagRowsAndAVoteThatHidesTheVoteGlyphs)
{
    strcpy(current_save.id, "55");
    strcpy(current_save.tags, "sand water fire");
    answer("/Tag.api", 200, "OK sand water fire");
    // The click lands in the first row, whose text is drawn at y 100; the pointer then leaves the
    // rows before the picture is compared.
    run("sleep 0.5;" + click(235, 104) + ";mousemove --window @W 500 30;sleep 0.5;key Escape", [] {
        // A black background is needed because the reference picture starts as all zeros.
        memset(video_buffer, 0, sizeof(video_buffer));
        online_show_tags_dialog(video_buffer);
        return 0;
    });
    std::vector<uint32_t> shown = window_picture();
    std::vector<uint32_t> ref(screen_words, 0);
    // gfx_draw_text returns the x where the text ended, so the vote mark continues right behind
    // the tag.
    int end = gfx_draw_text(ref.data(), 258, 100, "sand", 192, 192, 192, 255);
    gfx_draw_text(ref.data(), end, 100, " - voted!", 48, 192, 48, 255);
    gfx_draw_text(ref.data(), 258, 116, "water", 192, 192, 192, 255);
    gfx_draw_text(ref.data(), 258, 132, "fire", 192, 192, 192, 255);
    // The compared area starts at x 228, left of the text at 258, where the reference is black; a
    // leftover glyph would show up as a difference.
    EXPECT_TRUE(same_pixels(shown.data(), ref.data(), 228, 98, 160, 12)); // no glyphs left
    EXPECT_TRUE(same_pixels(shown.data(), ref.data(), 258, 114, 100, 28));
    // The other rows keep their vote glyphs.
    std::vector<uint32_t> blank(screen_words, 0);
    // This area ends at x 256, short of the tag text, so only glyphs can make it differ from
    // black.
    EXPECT_FALSE(same_pixels(shown.data(), blank.data(), 230, 115, 26, 10));
    std::string r = last_request();
    EXPECT_EQ(r.compare(0, 31, "POST /Tag.api?Op=vote HTTP/1.1\r"), 0) << r.substr(0, 80);
    EXPECT_NE(r.find("name=\"Tag\"\r\n\r\nsand\r\n"), std::string::npos);

    // A failed operation closes the dialog once its error is dismissed.
    answer("/Tag.api", 200, "Not allowed");
    // Rows are 16 pixels apart, so y 120 hits "water". No Escape follows: the dialog has to end by
    // itself after Return.
    run("sleep 0.5;" + click(235, 120) + ";sleep 0.5;key Return", [] {
        online_show_tags_dialog(video_buffer);
        return 0;
    });
    EXPECT_STREQ(current_save.tags, "sand water fire");
}

TEST_F(UploadDialogs, ReportIsSentByAPressMovedOntoItsButton)
{
    auto report = [] { return online_show_report_dialog(video_buffer, "42"); };
    answer("/Report.api", 200, "OK");
    // The button goes down at (300, 300), is dragged to (400, 265) while held and is released
    // there.
    std::string steps = "sleep 0.3;" + click(300, 200) +
                        ";type --delay 60 spam;mousemove --window @W 300 300;mousedown 1;"
                        "mousemove --window @W 400 265;sleep 0.3;mouseup 1;sleep 0.5;key Return";
    EXPECT_EQ(run(steps, report), 1);
    std::string r = last_request();
    EXPECT_EQ(r.compare(0, 26, "POST /Report.api HTTP/1.1\r"), 0);
    EXPECT_NE(r.find("name=\"ID\"\r\n\r\n42\r\n"), std::string::npos);
    EXPECT_NE(r.find("name=\"Reason\"\r\n\r\nspam\r\n"), std::string::npos);

    // A reply other than "OK" makes the dialog return 0, after Return has dismissed the message.
    answer("/Report.api", 200, "Already reported");
    EXPECT_EQ(run("sleep 0.3;" + click(400, 265) + ";sleep 0.5;key Return", report), 0);
    // This click ends the dialog with 0 directly, so no Return is needed.
    EXPECT_EQ(run("sleep 0.3;" + click(220, 265), report), 0);
}

} // namespace
