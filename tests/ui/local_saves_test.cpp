// Saving to disk and the local save browser, played with real keys and
// clicks in a scratch working directory: the round trip through "Saves",
// names that must not leave it, overwriting, a corrupt file, deleting, and
// where the dialogs draw.
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/stat.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/bar_buttons.h"
#include "base/util.h"
#include "dialog_driver.h"
#include "online/current_save.h"
#include "render/font.h"
#include "sim/element_table.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "ui/local_saves.h"

namespace {

int live_particles(void)
{
    int n = 0;
    for (int i = 0; i < max_parts; i++)
        n += parts[i].type != 0;
    return n;
}

int exists(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0;
}

std::string read_all(const char *path)
{
    int size = 0;
    char *data = util_read_file(path, &size);
    std::string s = data ? std::string(data, size) : "";
    free(data);
    return s;
}

TEST(SaveNames, OnlyNamesOfFilesInsideTheFolder)
{
    struct {
        const char *name;
        int valid;
    } cases[] = {
        {"tank", 1}, {".hidden", 1}, {"a b", 1}, {"...", 1}, {"", 0},
        {".", 0},    {"..", 0},      {"../x", 0}, {"a/b", 0}, {"/abs", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ui_valid_save_name(c.name), c.valid) << c.name;
    EXPECT_EQ(ui_valid_save_name(NULL), 0);
}

TEST(SaveNames, WritesThroughATemporaryFile)
{
    std::string dir = program_make_dir("grovix_write_");
    ASSERT_FALSE(dir.empty());
    std::string path = dir + "/s.cgs";
    const uint8_t data[] = {1, 2, 3, 4};
    ASSERT_EQ(ui_write_file_atomic(path.c_str(), data, 4), 1);
    EXPECT_EQ(read_all(path.c_str()), std::string("\x01\x02\x03\x04", 4));
    EXPECT_FALSE(exists((path + ".tmp").c_str()));
    // A folder that does not exist: reported, nothing left behind.
    EXPECT_EQ(ui_write_file_atomic((dir + "/no/s.cgs").c_str(), data, 4), 0);
    // When the temporary file cannot be made the old file stays whole.
    ASSERT_EQ(mkdir((path + ".tmp").c_str(), 0755), 0);
    const uint8_t other[] = {9, 9};
    EXPECT_EQ(ui_write_file_atomic(path.c_str(), other, 2), 0);
    EXPECT_EQ(read_all(path.c_str()), std::string("\x01\x02\x03\x04", 4));
    program_remove_dir(dir);
}

struct LocalSaves : DialogX11 {
    void SetUp() override
    {
        DialogX11::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        sim_build_move_table();
        app_clear_simulation();
    }
    void TearDown() override
    {
        app_clear_simulation();
        DialogX11::TearDown();
    }
    void save(const std::string &steps)
    {
        std::atomic<int> done(0);
        std::thread t = drive(steps, &done);
        ui_show_save_to_disk_dialog(video_buffer);
        done = 1;
        t.join();
        EXPECT_EQ(forced, 0) << "the dialog did not close by itself: " << steps;
    }
    void browse(const std::string &steps)
    {
        std::atomic<int> done(0);
        std::thread t = drive(steps, &done);
        ui_show_local_save_browser(video_buffer);
        done = 1;
        t.join();
        EXPECT_EQ(forced, 0) << "the dialog did not close by itself: " << steps;
    }
    static void put_particles(int n)
    {
        for (int k = 0; k < n; k++)
            sim_create_particle(-1, 100 + k, 100, EL_DUST);
    }
};

// The save bar is x 205..423, y 293..307; the first grid entry (98, 110).
TEST_F(LocalSaves, SaveClearAndOpenAgain)
{
    put_particles(5);
    save("key --delay 100 t a n k;" + click(300, 300));
    ASSERT_TRUE(exists("Saves/tank.cgs"));
    app_clear_simulation();
    ASSERT_EQ(live_particles(), 0);
    browse(click(150, 140));
    EXPECT_EQ(live_particles(), 5);
    EXPECT_STREQ(current_save.local_file_name, "tank.cgs");
    EXPECT_EQ(current_save.from_file, 1);
    ASSERT_NE(current_save.last_data, nullptr);
    EXPECT_EQ(std::string((char *)current_save.last_data, current_save.last_size),
              read_all("Saves/tank.cgs"));

    // The dialog proposes "tank"; saving as "castle" makes that the file.
    save("key --delay 100 BackSpace BackSpace BackSpace BackSpace c a s t l e;" + click(300, 300));
    EXPECT_TRUE(exists("Saves/castle.cgs"));
    EXPECT_STREQ(current_save.local_file_name, "castle.cgs");
}

TEST_F(LocalSaves, NamesLeavingTheFolderAreRefused)
{
    put_particles(2);
    for (const char *keys : {"period period slash x", "a slash b", "period"}) {
        // Refused with a message (closed with Return); Escape leaves.
        save(std::string("key --delay 100 ") + keys + ";" + click(300, 300) +
             ";key Return;key Escape");
    }
    EXPECT_FALSE(exists("x.cgs"));
    EXPECT_FALSE(exists("Saves/a"));
    EXPECT_FALSE(exists("Saves/..cgs"));
    EXPECT_FALSE(exists("Saves/.cgs"));
}

TEST_F(LocalSaves, RefusedOverwriteKeepsTheFile)
{
    put_particles(2);
    save("key --delay 100 t a n k;" + click(300, 300));
    std::string before = read_all("Saves/tank.cgs");
    ASSERT_FALSE(before.empty());
    put_particles(3);
    // "Overwrite?" refused with Escape; that Escape also leaves the dialog.
    save("key --delay 100 t a n k;" + click(300, 300) + ";key Escape");
    EXPECT_EQ(read_all("Saves/tank.cgs"), before);
    save("key --delay 100 t a n k;" + click(300, 300) + ";key Return");
    EXPECT_NE(read_all("Saves/tank.cgs"), before);
}

TEST_F(LocalSaves, CorruptFileLeavesTheSimulation)
{
    put_particles(4);
    strcpy(current_save.local_file_name, "mine.cgs");
    mkdir("Saves", 0755);
    FILE *f = fopen("Saves/bad.cgs", "wb");
    ASSERT_NE(f, nullptr);
    fputs("OGS1 this is no save at all, only text", f);
    fclose(f);
    browse(click(150, 140) + ";key Return;key Escape");
    EXPECT_EQ(live_particles(), 4);
    EXPECT_STREQ(current_save.local_file_name, "mine.cgs");
}

TEST_F(LocalSaves, DeletingTheLastSaveRemovesTheFolder)
{
    put_particles(1);
    save("key --delay 100 o n e;" + click(300, 300));
    ASSERT_TRUE(exists("Saves/one.cgs"));
    // The delete mark of the first entry: x 196..206, y 104..114.
    browse(click(200, 108) + ";key Return;key Escape");
    EXPECT_FALSE(exists("Saves/one.cgs"));
    EXPECT_FALSE(exists("Saves"));
    EXPECT_EQ(live_particles(), 1); // the press on the mark opened nothing
}

TEST_F(LocalSaves, Layout)
{
    save("mousemove --window @W 300 200;key --delay 100 t a n k;" + click(300, 300));
    save("mousemove --window @W 10 10;key Escape;key Escape");
    std::vector<uint32_t> shown = window_picture();
    EXPECT_EQ(frame_at(shown.data(), 204, 116), 0xC0C0C0u);
    EXPECT_EQ(frame_at(shown.data(), 424, 308), 0xC0C0C0u);
    EXPECT_EQ(frame_at(shown.data(), 204, 292), 0xC0C0C0u); // the Save bar
    std::vector<uint32_t> ref(screen_words, 0);
    gfx_draw_text(ref.data(), 212, 124, "Filename:", 255, 255, 255, 255);
    gfx_draw_text(ref.data(), 212, 296, "Save", 255, 255, 255, 255);
    EXPECT_TRUE(same_pixels(shown.data(), ref.data(), 210, 122, 60, 12));
    EXPECT_TRUE(same_pixels(shown.data(), ref.data(), 210, 294, 40, 12));

    browse("mousemove --window @W 10 10;key Escape");
    shown = window_picture();
    EXPECT_EQ(frame_at(shown.data(), 90, 62), 0xC0C0C0u);
    EXPECT_EQ(frame_at(shown.data(), 538, 362), 0xC0C0C0u);
    ref.assign(screen_words, 0);
    gfx_draw_text(ref.data(), 98, 70, "Saves", 255, 216, 32, 255);
    const char *found = "Found 1 save";
    gfx_draw_text(ref.data(), 530 - gfx_measure_text(found), 70, found, 255, 216, 32, 255);
    EXPECT_TRUE(same_pixels(shown.data(), ref.data(), 96, 68, 40, 12));
    EXPECT_TRUE(same_pixels(shown.data(), ref.data(), 440, 68, 95, 12));
    EXPECT_NE(frame_at(shown.data(), 98, 111), 0u); // the thumbnail's white frame

    remove("Saves/tank.cgs");
    browse("mousemove --window @W 10 10;key Escape");
    shown = window_picture();
    ref.assign(screen_words, 0);
    gfx_draw_text(ref.data(), 314 - gfx_measure_text("No saves found") / 2, 232, "No saves found",
                  255, 255, 255, 180);
    EXPECT_TRUE(same_pixels(shown.data(), ref.data(), 260, 230, 110, 12));
}

} // namespace
