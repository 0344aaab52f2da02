// Benchmark mode: the result line in each repetition form, the save suite's
// hold on the open save's record, and the built program's general suite and
// its silence on saves it cannot read or load.
#include <gtest/gtest.h>

#include <math.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "../program_session.h"
#include "app/benchmark.h"
#include "app/startup.h"
#include "elements/element_functions.h"
#include "online/current_save.h"
#include "render/fire_layer.h"
#include "render/render_modes.h"
#include "render/render_state.h"
#include "save/bson/bson.h"
#include "save/save_encoder.h"
#include "save/save_state.h"
#include "sim/air/air.h"
#include "sim/element_table.h"
#include "sim/gravity/gravity.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "ui/ui_state.h"

namespace {

const char *const general_titles[] = {
    "Gravity - no gravmap changes: ",
    "Gravity - 1 gravmap cell changed: ",
    "Air - no walls, no changes: ",
    "Air + aheat - no walls, no changes: ",
};

const char *const save_titles[] = {
    "Update particles - paused: ",
    "Update particles - unpaused: ",
    "Render particles: ",
    "Render particles+fire: ",
};

// Skips the literal text at *s; 0 when it is not there.
int skip_text(const char **s, const char *text)
{
    size_t n = strlen(text);
    if (strncmp(*s, text, n) != 0)
        return 0;
    *s += n;
    return 1;
}

// Skips a number as %g writes it (nan and inf included); 0 when none.
int skip_number(const char **s, double *value)
{
    char *end;
    double v = strtod(*s, &end);
    if (end == *s)
        return 0;
    if (value)
        *value = v;
    *s = end;
    return 1;
}

// 1 when the text is a result line: "mean time per iteration <m> ms" and
// nothing more, or with full ", std dev <d> ms (<p>%)" after it.
int parse_result(const std::string &text, int full, double *mean)
{
    const char *s = text.c_str();
    if (!skip_text(&s, "mean time per iteration ") || !skip_number(&s, mean))
        return 0;
    if (!full)
        return strcmp(s, " ms") == 0;
    return skip_text(&s, " ms, std dev ") && skip_number(&s, NULL) && skip_text(&s, " ms (") &&
           skip_number(&s, NULL) && strcmp(s, "%)") == 0;
}

std::vector<std::string> split_lines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<no line end>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Checks the heading and one result line per title; with full, each in the
// standard deviation form. Returns the per-iteration means.
std::vector<double> check_suite(const std::string &out, const char *heading,
                                const char *const titles[4], int full)
{
    std::vector<double> means;
    std::vector<std::string> lines = split_lines(out);
    EXPECT_EQ(lines.size(), 5u) << out;
    if (lines.size() != 5)
        return means;
    EXPECT_EQ(lines[0], heading);
    for (int k = 0; k < 4; k++) {
        const std::string &line = lines[k + 1];
        size_t n = strlen(titles[k]);
        EXPECT_EQ(line.compare(0, n, titles[k]), 0) << line;
        std::string rest = line.size() >= n ? line.substr(n) : line;
        double mean = NAN;
        EXPECT_TRUE(parse_result(rest, full, &mean)) << line;
        means.push_back(mean);
    }
    return means;
}

int quiet_print(const char *, ...)
{
    return 0;
}

// In-process runs: the engine and renderer set up as start-up leaves them.
struct BenchmarkTest : testing::Test {
    std::string dir;

    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_TIMER), 0);
        elem_install_functions();
        sim_build_move_table();
        grav_alloc_maps();
        sim_reset();
        air_init_kernel();
        render_init_mode_lists();
        render_init_fire_alpha(1.0f);
        render_alloc_graphics_cache();
        render_init_fire_gradients();
        benchmark_file = NULL;
        dir = program_make_dir("grovix_bench_");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override
    {
        grav_stop();
        sim_reset();
        bench_repetitions = 5;
        bench_scale = 1.0;
        benchmark_file = NULL;
        if (!program_remove_dir(dir))
            ADD_FAILURE() << "rm -rf " << dir;
        SDL_Quit();
    }

    std::string run(void)
    {
        testing::internal::CaptureStdout();
        bench_run();
        fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }
};

// A few hundred particles of burning, flowing and solid elements, saved by
// the encoder into dir/scene.cgs.
std::string write_scene(const std::string &dir)
{
    srand(12);
    const int types[] = {EL_DUST, EL_WATR, EL_OIL, EL_FIRE, EL_STNE, EL_WOOD, EL_GAS, EL_METL};
    int n = 0;
    for (int y = 200; y < 240; y += 2)
        for (int x = 100; x < 300; x += 4)
            if (sim_create_particle(-1, x, y, types[n++ % 8]) < 0)
                ADD_FAILURE() << "no particle at " << x << "," << y;
    save_mode = 3;
    bson_print_func = quiet_print;
    int size = 0;
    uint8_t *data = save_build(&size, 0, 0, grid_width, grid_height, wall_map, velocity_x_map,
                               velocity_y_map, pressure_map, fan_vx_map, fan_vy_map, signs, parts, 0);
    bson_print_func = printf;
    std::string path = dir + "/scene.cgs";
    EXPECT_NE(data, nullptr);
    FILE *f = fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f && data) {
        EXPECT_EQ(fwrite(data, 1, size, f), (size_t)size);
    }
    if (f)
        fclose(f);
    free(data);
    sim_reset();
    return path;
}

// The live area filled with water, dust and stone, saved as dir/full.cgs.
std::string write_full_grid(const std::string &dir)
{
    const int types[] = {EL_WATR, EL_DUST, EL_STNE};
    int n = 0;
    for (int y = 4; y < grid_height - 4; y++)
        for (int x = 4; x < grid_width - 4; x++)
            n += sim_create_particle(-1, x, y, types[(x + y) % 3]) >= 0;
    EXPECT_GT(n, 200000);
    bson_print_func = quiet_print;
    int size = 0;
    uint8_t *data = save_build(&size, 0, 0, grid_width, grid_height, wall_map, velocity_x_map,
                               velocity_y_map, pressure_map, fan_vx_map, fan_vy_map, signs, parts, 0);
    bson_print_func = printf;
    std::string path = dir + "/full.cgs";
    EXPECT_NE(data, nullptr);
    if (data) {
        EXPECT_TRUE(program_write_file(path, std::string((const char *)data, size)));
    }
    free(data);
    sim_reset();
    return path;
}

// Nothing polls the window in benchmark mode: SIGTERM and SIGINT must end
// it all the same, within a second, with no result for the cut test.
TEST_F(BenchmarkTest, ProgramEndsOnSigtermOrSigintWithinASecond)
{
    ASSERT_EQ(access(program_path(), X_OK), 0) << program_path() << " is not built";
    write_full_grid(dir);
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        pid_t pid = program_spawn(dir, {"benchmark", "full.cgs"}, {{"SDL_VIDEODRIVER", "dummy"}});
        ASSERT_GT(pid, 0);
        // Into the timed tests: the save has loaded.
        std::string out;
        for (int k = 0; k < 600 && out.find("Save speed test:") == std::string::npos; k++) {
            xvfb_display::sleep_ms(50);
            out = program_read_file(dir + "/stdout.txt");
        }
        ASSERT_NE(out.find("Save speed test:"), std::string::npos);
        kill(pid, sig);
        int status = program_wait_exit(&pid, 1);
        program_kill(&pid);
        EXPECT_EQ(status, 128 + sig);
        out = program_read_file(dir + "/stdout.txt");
        EXPECT_EQ(out.find("mean time"), std::string::npos) << out;
    }
}

TEST_F(BenchmarkTest, ResultLineFollowsTheRepetitionCount)
{
    // 1/1000 of every count: 100, 1, 3 and 1 iterations.
    bench_scale = 0.001;
    struct {
        int repetitions, full;
        const char *mean; // NULL: any number
    } cases[] = {
        {0, 0, "0"}, // nothing timed
        {-3, 0, "0"},
        {1, 0, NULL},
        {2, 1, NULL},
        {5, 1, NULL},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.repetitions);
        bench_repetitions = c.repetitions;
        std::string out = run();
        std::vector<double> means = check_suite(out, "General speed test:", general_titles, c.full);
        if (c.mean) {
            EXPECT_NE(out.find(std::string("iteration ") + c.mean + " ms\n"), std::string::npos)
                << out;
        }
        for (double m : means)
            EXPECT_GE(m, 0.0);
    }
}

TEST_F(BenchmarkTest, GeneralSuiteStopsTheGravityWorker)
{
    grav_start();
    ASSERT_EQ(grav_running, 1);
    bench_scale = 0.001;
    bench_repetitions = 2;
    check_suite(run(), "General speed test:", general_titles, 1);
    EXPECT_EQ(grav_running, 0);
}

TEST_F(BenchmarkTest, SaveSuiteMarksTheOpenSaveAsFromFile)
{
    std::string path = write_scene(dir);
    strcpy(current_save.local_file_name, "old.cgs");
    current_save.from_file = 0;
    benchmark_file = path.c_str();
    bench_scale = 0.01;
    bench_repetitions = 2;
    check_suite(run(), "Save speed test:", save_titles, 1);
    EXPECT_STREQ(current_save.local_file_name, "");
    EXPECT_EQ(current_save.from_file, 1);
    // The drawing tests ran on the reloaded save, unpaused, in the fire mode.
    EXPECT_EQ(paused, 0);
    EXPECT_EQ(render_mode, 0xFFF381);
    EXPECT_GT(part_count, 0);
}

TEST_F(BenchmarkTest, SaveThatCannotBeLoadedLeavesTheOpenSaveAlone)
{
    std::string path = dir + "/broken.cgs";
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("OGS1 not a save at all", f);
    fclose(f);
    strcpy(current_save.local_file_name, "old.cgs");
    current_save.from_file = 0;
    benchmark_file = path.c_str();
    EXPECT_EQ(run(), "");
    EXPECT_STREQ(current_save.local_file_name, "old.cgs");
    EXPECT_EQ(current_save.from_file, 0);
}

// The built program, run in an empty scratch directory without a display.
struct BenchmarkProgramTest : testing::Test {
    std::string dir;

    void SetUp() override
    {
        ASSERT_EQ(access(program_path(), X_OK), 0) << program_path() << " is not built";
        dir = program_make_dir("grovix_bench_run_");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override
    {
        if (!program_remove_dir(dir))
            ADD_FAILURE() << "rm -rf " << dir;
    }

    // Standard output of the program run with the arguments; *status gets
    // its exit status (-1 when it did not exit normally).
    std::string run(const std::string &args, int *status)
    {
        program_point_hosts_at_loopback(dir);
        return program_output("cd " + dir + " && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                                  program_path() + " " + args + " 2>/dev/null",
                              status);
    }
};

TEST_F(BenchmarkProgramTest, GeneralSuite)
{
    int status;
    std::string out = run("benchmark", &status);
    EXPECT_EQ(status, 0);
    std::vector<double> means = check_suite(out, "General speed test:", general_titles, 1);
    ASSERT_EQ(means.size(), 4u);
    // The unchanged masses skip all three transforms.
    EXPECT_LT(means[0] * 10, means[1]) << out;
}

// The loader's warning about a newer save is a box that waits for a click
// in the game; unattended it goes to standard error and the run goes on.
TEST_F(BenchmarkProgramTest, NewerSaveWarnsOnStandardErrorWithoutWaiting)
{
    std::string save = "OGS1";
    save += (char)200; // version
    save += std::string("\x04\x01\x01\x40\x00\x00\x00", 7);
    save += "BZh91AY&SY not really compressed";
    ASSERT_TRUE(program_write_file(dir + "/newer.cgs", save));
    pid_t pid = program_spawn(dir, {"benchmark", "newer.cgs"}, {{"SDL_VIDEODRIVER", "dummy"}});
    ASSERT_GT(pid, 0);
    int status = program_wait_exit(&pid, 10);
    program_kill(&pid);
    EXPECT_EQ(status, 0);
    EXPECT_NE(program_read_file(dir + "/stderr.txt")
                  .find("Save is from a newer version: Attempting to load it anyway, this may cause a crash\n"),
              std::string::npos);
    EXPECT_EQ(program_read_file(dir + "/stdout.txt"), "");
}

TEST_F(BenchmarkProgramTest, SaveThatCannotBeReadOrLoadedPrintsNothing)
{
    ASSERT_EQ(system(("mkdir " + dir + "/folder.cgs").c_str()), 0);
    FILE *f = fopen((dir + "/empty.cgs").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    f = fopen((dir + "/junk.cgs").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    for (int k = 0; k < 4096; k++)
        fputc(k * 37 & 0xFF, f);
    fclose(f);
    const char *files[] = {"missing.cgs", "folder.cgs", "empty.cgs", "junk.cgs"};
    for (const char *name : files) {
        SCOPED_TRACE(name);
        int status;
        EXPECT_EQ(run(std::string("benchmark ") + name, &status), "");
        EXPECT_EQ(status, 0);
    }
}

} // namespace
