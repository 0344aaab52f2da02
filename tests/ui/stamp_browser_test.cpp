// The stamp browser played with real clicks over a stamp list set up in
// memory and written to a scratch directory (deleting saves the list and
// loads it again): pages and arrows, a stamp without thumbnail, choosing,
// and single and grouped deletion.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "../program_session.h"
#include "dialog_driver.h"
#include "render/font.h"
#include "render/primitives.h"
#include "save/stamp_library.h"
#include "ui/stamp_browser.h"

namespace {

struct StampBrowser : DialogX11 {
    void SetUp() override
    {
        DialogX11::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        dir = program_make_dir("grovix_stamp_browser_");
        ASSERT_FALSE(dir.empty());
        ASSERT_EQ(chdir(dir.c_str()), 0);
        ASSERT_EQ(mkdir("stamps", 0755), 0);
        fill(21);
        stamp_list_save();
    }
    void TearDown() override
    {
        fill(0);
        if (!dir.empty()) {
            EXPECT_EQ(chdir(here), 0);
            program_remove_dir(dir);
        }
        DialogX11::TearDown();
    }
    char here[4096];
    std::string dir;
    // Stamp k's name: ten hexadecimal digits, as the library keeps them.
    static std::string name(int k)
    {
        char n[16];
        snprintf(n, sizeof n, "%010x", 0x100 + k);
        return n;
    }
    // n stamps name(0), name(1), ...; stamp 0 has no thumbnail; none has a file.
    static void fill(int n)
    {
        for (int k = 0; k < stamp_list_size; k++) {
            free(stamp_list[k].thumbnail);
            memset(&stamp_list[k], 0, sizeof(stamp_list[k]));
        }
        for (int k = 0; k < n; k++) {
            snprintf(stamp_list[k].name, sizeof stamp_list[k].name, "%s", name(k).c_str());
            if (k == 0)
                continue;
            stamp_list[k].thumb_w = 40;
            stamp_list[k].thumb_h = 20;
            stamp_list[k].thumbnail = (uint32_t *)malloc(40 * 20 * sizeof(uint32_t));
            for (int p = 0; p < 40 * 20; p++)
                stamp_list[k].thumbnail[p] = 0x336699;
        }
        stamp_count = n;
    }
    int run(const std::string &steps)
    {
        std::atomic<int> done(0);
        std::thread t = drive(steps, &done);
        int r = ui_show_stamp_browser(video_buffer);
        done = 1;
        t.join();
        EXPECT_EQ(forced, 0) << "the browser did not close by itself: " << steps;
        return r;
    }
};

// Slot (row, column) is at x = 8 + 122 column, y = 12 + 94 row; its delete
// mark at x + 100 .. x + 109, y .. y + 9.
TEST_F(StampBrowser, MissingThumbnailShowsTheMessageAndPagesHaveArrows)
{
    EXPECT_EQ(run("mousemove --window @W 300 400;key Escape"), -1);
    std::vector<uint32_t> shown = window_picture();
    std::vector<uint32_t> ref(screen_words, 0);
    gfx_draw_text(ref.data(), 18, 46, "Error loading stamp", 255, 255, 255, 255);
    gfx_draw_rect(ref.data(), 8, 16, 105, 67, 128, 128, 128, 255); // the slot's outline
    const char *page = "Page 1 of 2";
    gfx_draw_text(ref.data(), 306 - gfx_measure_text(page) / 2, 410, page, 255, 255, 255, 255);
    EXPECT_TRUE(same_pixels(shown.data(), ref.data(), 16, 44, 100, 12));
    EXPECT_TRUE(same_pixels(shown.data(), ref.data(), 250, 408, 110, 12));
    EXPECT_EQ(frame_at(shown.data(), 594, 406), 0xFFFFFFu); // the arrow to page 2
    EXPECT_EQ(frame_at(shown.data(), 1, 406), 0u);          // none back from page 1
    EXPECT_EQ(frame_at(shown.data(), 180, 50), 0x336699u);  // stamp 1's thumbnail, centred

    // On page 2 the arrows change sides and stamp 20 is the first slot.
    EXPECT_EQ(run(click(600, 414) + ";mousemove --window @W 300 400;key Escape"), -1);
    shown = window_picture();
    EXPECT_EQ(frame_at(shown.data(), 1, 406), 0xFFFFFFu);
    EXPECT_EQ(frame_at(shown.data(), 594, 406), 0u);
    EXPECT_EQ(frame_at(shown.data(), 60, 50), 0x336699u);
}

TEST_F(StampBrowser, ChoosingAndTheStampThatCannotBeChosen)
{
    // A press on stamp 0 (no thumbnail) chooses nothing; stamp 6 (row 1, column 1) is chosen.
    EXPECT_EQ(run(click(60, 50) + ";" + click(180, 144)), 6);
    EXPECT_EQ(run(click(60, 50) + ";key Escape"), -1);
    // The right button over a thumbnail ends without a choice.
    EXPECT_EQ(run(click(180, 144, 3)), -1);
}

TEST_F(StampBrowser, DeletingTheStampWithoutThumbnail)
{
    EXPECT_EQ(run(click(112, 16) + ";key Return;key Escape"), -1);
    EXPECT_EQ(stamp_count, 20);
    EXPECT_EQ(stamp_list[0].name, name(1));
}

TEST_F(StampBrowser, CtrlMarksSeveralAndDeletesThemAtOnce)
{
    // Marks on stamps 1, 2 and 6, then "Delete" and the one confirmation.
    run("keydown ctrl;" + click(234, 16) + ";" + click(356, 16) + ";" + click(234, 110) +
        ";keyup ctrl;mousemove --window @W 300 300;" + click(300, 414) + ";key Return;key Escape");
    EXPECT_EQ(stamp_count, 18);
    EXPECT_EQ(stamp_list[1].name, name(3));
    EXPECT_EQ(stamp_list[4].name, name(7));
    for (int k = 0; k < stamp_list_size; k++)
        EXPECT_EQ(stamp_list[k].delete_mark, 0);
}

// A group delete that leaves 20 or fewer stamps leaves one page, and only the
// stamps still marked go: one marked and then unmarked again stays.
TEST_F(StampBrowser, GroupDeleteRecountsThePagesAndSparesUnmarkedStamps)
{
    struct {
        const char *what;
        std::string marks; // Ctrl-clicks on delete marks
        int left;
        std::vector<int> first; // the stamps left in the first slots
    } cases[] = {
        {"stamps 1 and 2", click(234, 16) + ";" + click(356, 16), 19, {0, 3, 4}},
        {"stamp 1, stamp 2 marked and unmarked", click(234, 16) + ";" + click(356, 16) + ";" + click(356, 16),
         20, {0, 2, 3}},
    };
    for (const auto &c : cases) {
        fill(21);
        stamp_list_save();
        run("keydown ctrl;" + c.marks + ";keyup ctrl;mousemove --window @W 300 300;" + click(300, 414) +
            ";key Return;mousemove --window @W 300 300;key Escape");
        EXPECT_EQ(stamp_count, c.left) << c.what;
        for (size_t k = 0; k < c.first.size(); k++)
            EXPECT_EQ(stamp_list[k].name, name(c.first[k])) << c.what << ", slot " << k;
        std::vector<uint32_t> shown = window_picture();
        std::vector<uint32_t> ref(screen_words, 0);
        const char *page = "Page 1 of 1";
        gfx_draw_text(ref.data(), 306 - gfx_measure_text(page) / 2, 410, page, 255, 255, 255, 255);
        EXPECT_TRUE(same_pixels(shown.data(), ref.data(), 250, 408, 110, 12)) << c.what;
        EXPECT_EQ(frame_at(shown.data(), 594, 406), 0u) << c.what << ": an arrow to an empty page";
    }
}

} // namespace
