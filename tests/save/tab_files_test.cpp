// Tab files and frame dumps, in a scratch working directory.
#include "save_test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include "../program_session.h"
#include "base/util_file.h"
#include "save/tab_files.h"
#include "sim/frame_update.h"
#include "sim/particles.h"

namespace {

// Checks that a tab file restores a simulation closely enough to run on identically, that failed
// or disabled writes leave the existing files as they were, and that frame dumps are exact PPM
// pictures. Each test works in its own scratch directory, since tabs/ and the dumps are created
// relative to the working directory. The first test writes a tab, runs ahead, restores the tab and
// runs again, comparing text snapshots. The rename hook and the dump counter are global and are
// put back after use.
struct TabFiles : SaveTest {
    std::string dir;
    char old_dir[4096];
    void SetUp() override
    {
        SaveTest::SetUp();
        ASSERT_NE(getcwd(old_dir, sizeof(old_dir)), nullptr);
        dir = program_make_dir("grovix_tabfiles_");
        ASSERT_FALSE(dir.empty());
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    // Restores the real rename in case a test replaced it, and leaves the scratch directory before
    // removing it.
    void TearDown() override
    {
        util_rename_file = rename;
        EXPECT_EQ(chdir(old_dir), 0);
        program_remove_dir(dir);
        SaveTest::TearDown();
    }
    // Restores tab n at the origin and returns the load's result, or -1 when there is no tab to
    // read. The buffer from tab_read belongs to the caller.
    int load_tab(int n)
    {
        int size = 0;
        char *data = tab_read(n, &size);
        if (!data)
            return -1;
        int r = save_load((const uint8_t *)data, size, load_restore, 0, 0, wall_map, velocity_x_map,
                          velocity_y_map, pressure_map, fan_vx_map, fan_vy_map, signs, parts,
                          particle_map);
        free(data);
        return r;
    }
};

// What a frame step shows of the simulation: live particles in index
// order, walls and pressure.
std::string snapshot(void)
{
    std::string s;
    char line[128];
    // Slot numbers are not printed, so a load may move particles to other slots, but their
    // relative order must stay the same for two snapshots to match.
    for (int i = 0; i < max_parts; i++) {
        const particle &p = parts[i];
        if (!p.type)
            continue;
        // Rounding to a few decimals sets how closely two runs must agree; the type and other
        // integer fields must match exactly.
        snprintf(line, sizeof(line), "%d %d %.3f %.3f %.3f %.3f %.2f %d %d %d\n", p.type, p.ctype,
                 p.x, p.y, p.vx, p.vy, p.temp, p.life, p.tmp, p.tmp2);
        s += line;
    }
    for (int y = 0; y < cell_rows; y++)
        for (int x = 0; x < cell_cols; x++)
            if (wall_map[y][x] || pressure_map[y][x] != 0.0f) {
                snprintf(line, sizeof(line), "w %d %d %d %.3f\n", x, y, wall_map[y][x],
                         pressure_map[y][x]);
                s += line;
            }
    return s;
}

TEST_F(TabFiles, ATabReadBackRunsTheSameSimulation)
{
    // Fixes the random numbers of the five frames below, so the state that gets saved is the same
    // on each run.
    srand(7);
    for (int x = 100; x < 200; x += 3)
        sim_create_particle(-1, x, 100, EL_DUST);
    for (int x = 100; x < 200; x += 2)
        sim_create_particle(-1, x, 150, EL_WATR);
    wall_map[50][40] = WL_WALL;
    pressure_map[20][20] = 3.5f;
    strcpy(signs[0].text, "a sign");
    signs[0].x = 30;
    signs[0].y = 40;
    for (int k = 0; k < 5; k++)
        sim_update_frame();
    // A save keeps a particle's pixel and, to a byte, its velocity and the
    // air's: the state written is one it keeps exactly, the falling particles
    // at rest on their pixels in still air.
    for (int i = 0; i <= last_index; i++) {
        parts[i].x = (float)sim_round(parts[i].x);
        parts[i].y = (float)sim_round(parts[i].y);
        parts[i].vx = parts[i].vy = 0.0f;
    }
    // The air must be still as well: speeds kept only to a byte would come back slightly off, and
    // the two runs would drift apart.
    memset(velocity_x_map, 0, sizeof(velocity_x_map));
    memset(velocity_y_map, 0, sizeof(velocity_y_map));
    tab_write(1);
    std::string saved = snapshot();
    struct stat st;
    ASSERT_EQ(stat("tabs", &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));

    // The same seed is set again after the load. Both runs of ten frames then draw the same random
    // numbers, so a difference can only come from the restored state.
    srand(11);
    for (int k = 0; k < 10; k++)
        sim_update_frame();
    std::string ahead = snapshot();
    ASSERT_NE(ahead.find("\n"), std::string::npos);
    // If nothing had changed in ten frames, the comparison at the end would prove little.
    ASSERT_NE(ahead, saved) << "the particles fall on: a real run to repeat";

    // Clears the run-ahead state, so that the second run starts from what the tab holds.
    sim_reset();
    ASSERT_EQ(load_tab(1), load_ok);
    EXPECT_STREQ(signs[0].text, "a sign");
    EXPECT_EQ(pressure_map[20][20], 3.5f) << "tabs carry the pressure";
    srand(11);
    for (int k = 0; k < 10; k++)
        sim_update_frame();
    EXPECT_EQ(snapshot(), ahead);
}

TEST_F(TabFiles, MissingTabsAndFailedWrites)
{
    int size = 123;
    EXPECT_EQ(tab_read(4, &size), nullptr);

    sim_create_particle(-1, 100, 100, EL_DUST);
    tab_write(2);
    std::string first = program_read_file(dir + "/tabs/2.stm");
    ASSERT_FALSE(first.empty());
    // A crash between writing and renaming leaves the old tab whole.
    sim_create_particle(-1, 120, 100, EL_WATR);
    // The added WATR makes the new save differ from the first, so the comparison below would
    // notice if the old tab had been replaced. The temporary file must be gone too.
    util_rename_file = [](const char *, const char *) { return -1; };
    tab_write(2);
    EXPECT_EQ(program_read_file(dir + "/tabs/2.stm"), first);
    EXPECT_NE(access("tabs/2.stm.tmp", F_OK), 0);

    // Saving disabled: nothing is written.
    util_rename_file = rename;
    save_mode = 0;
    tab_write(3);
    EXPECT_NE(access("tabs/3.stm", F_OK), 0);
}

TEST_F(TabFiles, FrameDumps)
{
    // Static because it takes about 1 MB, a lot for a stack.
    static uint32_t picture[629 * 424];
    // The multiplier is odd, so the low 24 bits differ for all 266,696 pixels, and a pixel read
    // from the wrong place shows up as a wrong colour.
    for (int k = 0; k < 629 * 424; k++)
        picture[k] = (uint32_t)k * 2654435761u & 0xFFFFFF;
    frame_dump_count = 0;
    // The first size is narrower than the 629-word pitch, so the end of each row has to be
    // skipped; the second fills the rows completely.
    struct {
        int w, h;
        const char *name, *header;
    } cases[] = {
        {612, 384, "frame0000.ppm", "P6\n612 384\n255\n"},
        {629, 424, "frame0001.ppm", "P6\n629 424\n255\n"},
    };
    for (auto &c : cases) {
        ASSERT_EQ(save_dump_frame(picture, c.w, c.h, 629), 1);
        std::string f = program_read_file(dir + "/" + c.name);
        size_t header = strlen(c.header);
        // Three bytes per pixel after the text header: 612 x 384 gives 705,024 bytes plus 15 for
        // the header.
        ASSERT_EQ(f.size(), header + (size_t)c.w * c.h * 3) << c.name;
        EXPECT_EQ(f.substr(0, header), c.header);
        // Rows are pitch words apart in the picture and packed in the file.
        for (int y : {0, 1, c.h - 1})
            for (int x : {0, 5, c.w - 1}) {
                uint32_t p = picture[y * 629 + x];
                // For the 612-wide picture, pixel (5, 1) is word 634 of the source but starts 617
                // x 3 = 1851 bytes after the header. Its bytes follow in the order red, green,
                // blue.
                size_t at = header + ((size_t)y * c.w + x) * 3;
                EXPECT_EQ((uint8_t)f[at], (uint8_t)(p >> 16));
                EXPECT_EQ((uint8_t)f[at + 1], (uint8_t)(p >> 8));
                EXPECT_EQ((uint8_t)f[at + 2], (uint8_t)p);
            }
    }
    EXPECT_EQ(frame_dump_count, 2);

    frame_dump_count = 10000;
    ASSERT_EQ(save_dump_frame(picture, 2, 2, 629), 1);
    EXPECT_EQ(access("frame10000.ppm", F_OK), 0) << "the number widens past four digits";

    // A file that cannot be created writes nothing and keeps its number.
    ASSERT_EQ(mkdir("frame10001.ppm", 0755), 0);
    EXPECT_EQ(save_dump_frame(picture, 2, 2, 629), 0);
    EXPECT_EQ(frame_dump_count, 10001);
    EXPECT_EQ(save_dump_frame(picture, 2, 2, 1), 0) << "a pitch below the width is refused";
    // The counter outlives the test, so it is set back for whatever runs next.
    frame_dump_count = 0;
}

} // namespace
