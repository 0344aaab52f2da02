// Saving to disk and the local save browser, played with real keys and
// clicks in a scratch working directory: the round trip through "Saves",
// names that must not leave it, overwriting, a corrupt file, deleting,
// where the dialogs draw, and a search typed quickly over many saves.
#include <gtest/gtest.h>

#include <SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/bar_buttons.h"
#include "base/util.h"
#include "dialog_driver.h"
#include "online/current_save.h"
#include "render/font.h"
#include "save/save_encoder.h"
#include "sim/element_table.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "ui/local_saves.h"
#include "ui/widgets.h"

static double now_ms(void)
{
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(now).count();
}

// Every frame a dialog shows ends in this call (render/window.cpp); while
// shown_frames is set its time is kept there, so that a test can measure the
// frames of a running dialog. The call goes on to SDL's own.
static std::vector<double> *shown_frames;

extern "C" void SDL_UpdateRect(SDL_Surface *screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h)
{
    typedef void (*update_rect_fn)(SDL_Surface *, Sint32, Sint32, Uint32, Uint32);
    static update_rect_fn sdl_update_rect = (update_rect_fn)dlsym(RTLD_NEXT, "SDL_UpdateRect");
    if (shown_frames)
        shown_frames->push_back(now_ms());
    if (sdl_update_rect)
        sdl_update_rect(screen, x, y, w, h);
}

// When each key press came out of the window system (the filter runs inside
// the poll, on the dialog's thread), to tell which presses one poll read.
static std::vector<double> key_press_times;

static int note_key_press(const SDL_Event *e)
{
    if (e->type == SDL_KEYDOWN)
        key_press_times.push_back(now_ms());
    return 1;
}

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

// The first entry of a search is the file that matches it, and deleting it
// lists the folder again under the same search: the other saves stay.
TEST_F(LocalSaves, SearchPicksTheEntriesThatOpenAndDelete)
{
    put_particles(3);
    int size = 0;
    uint8_t *data = save_build(&size, 0, 0, grid_width, grid_height, wall_map, velocity_x_map,
                               velocity_y_map, pressure_map, fan_vx_map, fan_vy_map, signs, parts, 0);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(mkdir("Saves", 0755), 0);
    std::vector<std::string> names = {"b1", "b2"};
    for (int k = 0; k < 18; k++)
        names.push_back("a" + std::to_string(k));
    for (const std::string &n : names)
        ASSERT_EQ(ui_write_file_atomic(("Saves/" + n + ".cgs").c_str(), data, size), 1);
    free(data);
    app_clear_simulation();

    const std::string search = "mousemove --window @W 300 95;mousedown 1;mouseup 1;key --delay 150 ";
    browse(search + "b 2;" + click(200, 108) + ";key Return;mousemove --window @W 10 10;key Escape");
    for (const std::string &n : names)
        EXPECT_EQ(exists(("Saves/" + n + ".cgs").c_str()), n != "b2") << n;
    std::vector<uint32_t> shown = window_picture();
    std::vector<uint32_t> ref(screen_words, 0);
    gfx_draw_text(ref.data(), 530 - gfx_measure_text("Found 0 saves"), 70, "Found 0 saves", 255, 216,
                  32, 255);
    EXPECT_TRUE(same_pixels(shown.data(), ref.data(), 440, 68, 95, 12));

    browse(search + "b 1;" + click(150, 140));
    EXPECT_STREQ(current_save.local_file_name, "b1.cgs");
    EXPECT_EQ(live_particles(), 3);
}

// Thirty saves, most of which hold the first letters of "castle", so that
// every letter typed changes the entries shown and brings entries whose
// thumbnails are not made yet. Typed at 30 ms a key (xdotool), every letter
// must reach the box. A frame that makes a thumbnail stays near the 60 Hz
// frame (about 25 ms here); when the shrink alone took 50 ms such frames took
// 70 ms and let three or four keys run into one poll.
TEST_F(LocalSaves, QuickSearchOverThirtySavesKeepsEveryLetter)
{
    for (int k = 0; k < 3000; k++)
        sim_create_particle(-1, 20 + k % 500, 40 + k / 500 * 40, k % 2 ? EL_DUST : EL_WATR);
    int size = 0;
    uint8_t *data = save_build(&size, 0, 0, grid_width, grid_height, wall_map, velocity_x_map,
                               velocity_y_map, pressure_map, fan_vx_map, fan_vy_map, signs, parts, 0);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(mkdir("Saves", 0755), 0);
    struct {
        const char *stem;
        int copies;
    } groups[] = {{"castle", 1}, {"castle_b", 1}, {"cast", 6}, {"cas", 6}, {"ca", 6}, {"c", 5}, {"tank", 5}};
    for (const auto &g : groups) {
        for (int n = 0; n < g.copies; n++) {
            char path[64];
            if (g.copies == 1)
                snprintf(path, sizeof(path), "Saves/%s.cgs", g.stem);
            else
                snprintf(path, sizeof(path), "Saves/%s%02d.cgs", g.stem, n);
            ASSERT_EQ(ui_write_file_atomic(path, data, size), 1);
        }
    }
    free(data);

    std::vector<double> frames;
    key_press_times.clear();
    shown_frames = &frames;
    SDL_SetEventFilter(note_key_press);
    browse("mousemove --window @W 300 95;mousedown 1;mouseup 1;type --delay 30 castle;key Escape");
    SDL_SetEventFilter(NULL);
    shown_frames = nullptr;

    // Presses that arrived between the same two shown frames were read by one
    // poll; the pump must then hand on every one of them.
    auto frames_before = [&frames](double t) {
        return std::lower_bound(frames.begin(), frames.end(), t) - frames.begin();
    };
    int shared_polls = 0;
    for (size_t k = 1; k < key_press_times.size(); k++)
        shared_polls += frames_before(key_press_times[k]) == frames_before(key_press_times[k - 1]);
    std::vector<uint32_t> shown = window_picture();
    std::vector<uint32_t> ref(screen_words, 0);
    text_box box = {};
    box.x = 101;
    box.y = 91;
    box.w = 428;
    box.limit = 255;
    box.focused = 1;
    strcpy(box.text, "castle");
    box.cursor = box.anchor = 6;
    ui_draw_textbox(ref.data(), &box);
    EXPECT_TRUE(same_pixels(shown.data(), ref.data(), 100, 88, 428, 13))
        << "the box does not show castle; " << shared_polls << " presses shared a poll";
    const char *found = "Found 2 saves";
    gfx_draw_text(ref.data(), 530 - gfx_measure_text(found), 70, found, 255, 216, 32, 255);
    EXPECT_TRUE(same_pixels(shown.data(), ref.data(), 440, 68, 95, 12)) << "not two saves found";

    ASSERT_GT(frames.size(), 10u);
    double slowest = 0;
    for (size_t k = 1; k < frames.size(); k++)
        slowest = std::max(slowest, frames[k] - frames[k - 1]);
    printf("%d frames, the slowest %.1f ms; %d key presses, %d sharing a poll\n",
           (int)frames.size(), slowest, (int)key_press_times.size(), shared_polls);
    RecordProperty("slowest_frame_ms", (int)(slowest + 0.5));
    // The sanitizers make the preview and the shrink several times slower.
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(slowest, 100.0);
#else
    EXPECT_LT(slowest, 50.0);
#endif
}

} // namespace
