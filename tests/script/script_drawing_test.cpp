// Scripted drawing, dialogs and files: pixels drawn into the frame buffer
// and read back, clamping and clipping, the screen check, the message line,
// the dialogs answered by keys under SDL's dummy driver, and frame dumps in
// a scratch directory.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "../program_session.h"
#include "../sdl_key_feeder.h"
#include "app/startup.h"
#include "online/session.h"
#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/window.h"
#include "save/stamp_library.h"
#include "save/tab_files.h"
#include "script/console/console_line.h"
#include "script_fixture.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "ui/ui_state.h"

namespace {

// Starts each test on a black frame, so a pixel that reads 0 was not drawn on.
struct ScriptDrawing : ScriptTest {
    void SetUp() override
    {
        ScriptTest::SetUp();
        memset(video_buffer, 0, sizeof(uint32_t) * screen_words);
    }
    // Rows of the buffer are screen_width words apart, also inside the smaller simulation area.
    uint32_t pixel(int x, int y) { return video_buffer[y * screen_width + x]; }
};

TEST_F(ScriptDrawing, PixelsAndColoursReadBack)
{
    run("gvx.drawpixel(10, 10, 300, -5, 0)");
    EXPECT_EQ(pixel(10, 10), 0xFF0000u) << "colours are clamped, alpha defaults to 255";
    // Left-out colours default to white.
    run("gvx.drawpixel(11, 10)");
    EXPECT_EQ(pixel(11, 10), 0xFFFFFFu);
    run("gvx.drawpixel(12, 10, 255, 255, 255, 0)");
    EXPECT_EQ(pixel(12, 10), 0u) << "alpha 0 draws nothing";
    // The fill leaves out the rectangle's own edge: columns 101 to 103 and rows 101 to 102 are
    // set, so (103, 102) is its last pixel.
    run("gvx.fillrect(100, 100, 4, 3, 0, 0, 255)");
    EXPECT_EQ(pixel(101, 101), 0x0000FFu);
    EXPECT_EQ(pixel(103, 102), 0x0000FFu);
    EXPECT_EQ(pixel(100, 100), 0u) << "fill covers the interior";
    // The outline runs from 200 to 200 + 5, both included, and so spans six pixels.
    run("gvx.drawrect(200, 200, 5, 5, 0, 255, 0)");
    EXPECT_EQ(pixel(200, 200), 0x00FF00u);
    EXPECT_EQ(pixel(205, 205), 0x00FF00u);
    EXPECT_EQ(pixel(202, 202), 0u);
    run("gvx.fillcircle(300, 300, 3, 3, 10, 20, 30)");
    EXPECT_EQ(pixel(300, 300), 0x0A141Eu);
    EXPECT_EQ(pixel(300, 303), 0x0A141Eu);
    // Only the outline is drawn: its top lies at 300 - 3 = 297 and the centre stays black.
    run("gvx.drawcircle(400, 300, 3, 3, 40, 50, 60)");
    EXPECT_EQ(pixel(400, 297), 0x28323Cu);
    EXPECT_EQ(pixel(400, 300), 0u);
    run("gvx.drawline(0, 50, 20, 50, 1, 2, 3)");
    EXPECT_EQ(pixel(0, 50), 0x010203u);
    EXPECT_EQ(pixel(20, 50), 0x010203u);

    // The expected text is drawn by the same font code into a buffer of its own, so the test does
    // not depend on the shape of the letters.
    std::vector<uint32_t> ref(screen_words, 0);
    gfx_draw_text(ref.data(), 30, 30, "Hi", 255, 255, 0, 255);
    run("gvx.drawtext(30, 30, 'Hi', 255, 255, 0)");
    for (int y = 30; y < 40; y++)
        for (int x = 30; x < 45; x++)
            ASSERT_EQ(pixel(x, y), ref[y * screen_width + x]) << x << "," << y;
}

TEST_F(ScriptDrawing, RectanglesAreCutAtTheWindowEdge)
{
    run("gvx.drawrect(620, 10, 50, 5, 255, 0, 0)");
    EXPECT_EQ(pixel(628, 10), 0xFF0000u) << "9 wide: the right edge falls on 629, off the frame";
    EXPECT_EQ(pixel(628, 12), 0u);
    EXPECT_EQ(pixel(620, 12), 0xFF0000u);
    // The height is cut to 424 - 415 = 9, which makes the interior rows 416 to 423; the last row
    // of the frame is filled.
    run("gvx.fillrect(10, 415, 5, 100, 0, 255, 0)");
    EXPECT_EQ(pixel(12, 423), 0x00FF00u);
    // The clipped right edge did not wrap onto the start of the next rows.
    for (int y = 10; y <= 16; y++)
        EXPECT_EQ(pixel(0, y), 0u) << y;
}

TEST_F(ScriptDrawing, ScreenCheckAndLinesThatLeaveTheScreen)
{
    // The frame is 629 by 424, so 629 and 424 are the first coordinates outside it. The last row
    // fails on its type before any range is checked.
    struct {
        const char *code, *error;
    } cases[] = {
        {"gvx.drawrect(629, 0)", "Screen coordinates out of range (629,0)"},
        {"gvx.drawpixel(-1, 5)", "Screen coordinates out of range (-1,5)"},
        {"gvx.fillrect(0, 424)", "Screen coordinates out of range (0,424)"},
        {"gvx.drawtext(700, 10, 'x')", "Screen coordinates out of range (700,10)"},
        {"gvx.drawcircle(10, 500)", "Screen coordinates out of range (10,500)"},
        {"gvx.fillcircle(-3, -4)", "Screen coordinates out of range (-3,-4)"},
        {"gvx.drawpixel('a')", "bad argument #1"},
    };
    for (const auto &c : cases)
        EXPECT_NE(error_of(c.code).find(c.error), std::string::npos) << c.code << ": " << error_of(c.code);
    // Lines are exempt from the screen check: both calls must succeed with their ends outside. The
    // second spans 4,000,000,000 columns, more than a 32-bit int holds.
    run("gvx.drawline(-50, -50, 700, 500)");
    run("gvx.drawline(-2000000000, 0, 2000000000, 10)");
    // A radius of a billion is drawn in bounded time and covers the screen.
    run("gvx.fillcircle(300, 200, 1000000000, 1000000000, 9, 9, 9)");
    EXPECT_EQ(pixel(0, 0), 0x090909u);
    EXPECT_EQ(pixel(628, 423), 0x090909u);
}

TEST_F(ScriptDrawing, TextWidthLogTestAndName)
{
    run("w = gvx.textwidth('Hello')");
    EXPECT_EQ(global_number("w"), gfx_measure_text("Hello"));
    // Without a text the result is -1, not 0.
    run("w = gvx.textwidth()");
    EXPECT_EQ(global_number("w"), -1);

    std::string long_text(300, 'a');
    // The message line keeps the first 254 of the 300 characters; a call without an argument
    // empties it.
    run(("gvx.log('" + long_text + "')").c_str());
    EXPECT_EQ(std::string(console_message), long_text.substr(0, 254));
    run("gvx.log()");
    EXPECT_STREQ(console_message, "");

    testing::internal::CaptureStdout();
    run("gvx.test(42) gvx.test()");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Test successful, got 42\nTest successful, got 0\n");

    // The whole session is saved and put back, since it is shared by the program. The checks
    // between are EXPECTs, so a failure still reaches the restore.
    session_t saved = session;
    memset(&session, 0, sizeof(session));
    // A name left behind while signed_in is 0 must not be reported.
    strcpy(session.user_name, "stale");
    run("name = gvx.get_name()");
    EXPECT_EQ(global_string("name"), "") << "nobody is signed in";
    session.signed_in = 1;
    strcpy(session.user_name, "alice");
    run("name = gvx.get_name()");
    EXPECT_EQ(global_string("name"), "alice");
    session = saved;
}

TEST_F(ScriptDrawing, SoundWithoutAnAudioDevice)
{
    int saved = sound_enabled;
    // Forces the state without a device, so the result does not depend on the machine running the
    // test.
    sound_enabled = 0;
    EXPECT_NE(error_of("gvx.sound('a.wav')").find("Audio device not available - cannot play sounds"),
              std::string::npos);
    sound_enabled = saved;
}

// Frame dumps land in the working directory.
TEST_F(ScriptDrawing, ScreenshotsOfTheAreaAndTheWholeWindow)
{
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
    std::string dir = program_make_dir("grovix_shot_");
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(chdir(dir.c_str()), 0);
    // The counter belongs to the whole program and may already have moved, so the file names are
    // worked out from its present value.
    int first = frame_dump_count;
    // The pixel is drawn before either dump. The first file holds the simulation area, the second,
    // asked for with 1, the whole window.
    run("gvx.drawpixel(5, 6, 1, 2, 3) gvx.screenshot() gvx.screenshot(1)");
    char name[32];
    snprintf(name, sizeof(name), "frame%04d.ppm", first);
    std::string area = program_read_file(name);
    snprintf(name, sizeof(name), "frame%04d.ppm", first + 1);
    std::string whole = program_read_file(name);
    // Both files are in memory by now. Leaving before the size checks means a failed ASSERT cannot
    // strand later tests in the scratch directory.
    ASSERT_EQ(chdir(here), 0);
    program_remove_dir(dir);

    const std::string area_header = "P6\n612 384\n255\n", whole_header = "P6\n629 424\n255\n";
    ASSERT_EQ(area.size(), area_header.size() + 612 * 384 * 3);
    ASSERT_EQ(whole.size(), whole_header.size() + 629 * 424 * 3);
    EXPECT_EQ(area.compare(0, area_header.size(), area_header), 0);
    EXPECT_EQ(whole.compare(0, whole_header.size(), whole_header), 0);
    // Three bytes a pixel with rows packed at the dump's own width: pixel (5, 6) is at (6 * 612 +
    // 5) * 3 = 11031 past the header, and at 11337 in the whole window.
    size_t at = area_header.size() + (6 * 612 + 5) * 3;
    EXPECT_EQ(area.substr(at, 3), std::string("\x01\x02\x03", 3)) << "rows are 629 words apart";
    at = whole_header.size() + (6 * 629 + 5) * 3;
    EXPECT_EQ(whole.substr(at, 3), std::string("\x01\x02\x03", 3));
}

// Stamps saved by a script land in the stamp list; load_stamp takes a list
// position, a stamp name or a file path, and pastes without clearing.
TEST_F(ScriptDrawing, StampsSavedAndLoadedByPositionNameAndPath)
{
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
    std::string dir = program_make_dir("grovix_stamps_");
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(chdir(dir.c_str()), 0);
    // Counts over the whole particle array, so a paste shows up wherever it lands.
    auto dust = [] {
        int n = 0;
        for (int i = 0; i < max_parts; i++)
            n += parts[i].type == EL_DUST;
        return n;
    };
    sim_create_particle(-1, 10, 10, EL_DUST);
    run("name = gvx.save_stamp(0, 0, 20, 20)");
    std::string name = global_string("name");
    EXPECT_EQ(name.size(), 10u) << name;
    // The new stamp takes position 0, which the first load below relies on.
    EXPECT_EQ(name, stamp_list[0].name);

    run("a = gvx.load_stamp(0, 100, 48)");
    EXPECT_EQ(global_number("a"), 0);
    // The original and one copy: had the load cleared the simulation, only one would be left. Each
    // paste has its own place, so the later two bring the count to 4.
    EXPECT_EQ(dust(), 2);
    run(("b = gvx.load_stamp('" + name + "', 200, 48)").c_str());
    EXPECT_EQ(global_number("b"), 0);
    run(("c = gvx.load_stamp('stamps/" + name + ".stm', 300, 48)").c_str());
    EXPECT_EQ(global_number("c"), 0);
    EXPECT_EQ(dust(), 4);
    run("d = gvx.load_stamp(5) e = gvx.load_stamp()");
    EXPECT_EQ(global_number("d"), 1) << "an empty position gives no data";
    EXPECT_EQ(global_number("e"), 1) << "no argument names the first free entry";
    EXPECT_NE(error_of("gvx.load_stamp('no/such.stm')").find("Invavlid stamp: no/such.stm"),
              std::string::npos);

    // Fills every position after the saved stamp with a ten-character name such as 0000000001, so
    // no free entry is left and the default position becomes -1.
    for (int i = 1; i < stamp_list_size; i++)
        snprintf(stamp_list[i].name, sizeof stamp_list[i].name, "%010d", i);
    EXPECT_NE(error_of("gvx.load_stamp()").find("Invavlid stamp ID: -1"), std::string::npos);
    // Takes the made-up names out again, leaving only the real stamp. It is deleted while the
    // scratch directory is still current, because its path is relative.
    for (int i = 1; i < stamp_list_size; i++)
        stamp_list[i].name[0] = 0;
    stamp_delete(0);
    ASSERT_EQ(chdir(here), 0);
    program_remove_dir(dir);
}

// The dialogs need the event pump; SDL's dummy driver and keys pushed into
// its queue stand in for the player.
struct ScriptDialogs : ScriptDrawing {
    void SetUp() override
    {
        ScriptDrawing::SetUp();
        memset(&input_state, 0, sizeof(input_state));
        window_scale = 1;
        ASSERT_EQ(gfx_open_window(), 1);
    }
    void TearDown() override
    {
        SDL_Quit();
        ScriptDrawing::TearDown();
    }
};

TEST_F(ScriptDialogs, InputReturnsTheTextAndTheBoxesCloseByKey)
{
    sdl_key_feeder keys;
    // Each call returns only when its box has closed, so the keys meet the boxes in order. Escape
    // on the first input still returns the text it holds, bob; Enter on the second returns its
    // empty one; the last Escape closes the error box.
    keys.start({{27, 27}, {13, 13}, {27, 27}});
    run("a = gvx.input('Name', 'Your name:', 'bob', 'shadow')");
    run("b = gvx.input()");
    run("gvx.throw_error('Broken')");
    keys.join();
    EXPECT_EQ(global_string("a"), "bob");
    EXPECT_EQ(global_string("b"), "");
    // The error box of the last call is still in the frame: its title.
    std::vector<uint32_t> ref(screen_words, 0);
    // The title's place follows from the message height, since the box is centred on row 192. Ten
    // rows and 36 columns of the title are compared.
    int h = gfx_measure_wrapped_text("Broken", 224);
    int top = 192 - (h + 52) / 2;
    gfx_draw_text(ref.data(), 194, top + 8, "Error:", 255, 64, 32, 255);
    for (int y = top + 8; y < top + 18; y++)
        for (int x = 194; x < 230; x++)
            ASSERT_EQ(pixel(x, y), ref[y * screen_width + x]) << x << "," << y;
}

} // namespace
