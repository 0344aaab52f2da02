// Legacy command files: coordinate tokens, conditions, the line and word
// limits, and files that run files.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "app/startup.h"
#include "script/console/console_file.h"
#include "script/console/console_legacy.h"
#include "script/console/console_parse.h"
#include "sim/element_table.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

namespace {

// Writes small command files into a scratch directory, runs them through console_execute_legacy
// and checks the particles and the message they leave. SetUp makes that directory the working one,
// so the names given to write() and to the file command are relative to it, and TearDown goes back
// and deletes it. A test runs its file with a base position or without one, then looks at the map
// through at() and at the text in msg.
class ConsoleFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        sim_build_move_table();
        sim_reset();
        // At 0 the file command answers "Scripts are not enabled" instead of running the file.
        scripts_enabled = 1;
        msg[0] = 0;
        ASSERT_NE(getcwd(old_dir, sizeof(old_dir)), nullptr);
        // mkdtemp writes the name it picks over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/grovix_cmdfile_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override
    {
        // The process leaves the scratch directory before it is deleted, so later tests do not
        // start in one that is gone.
        if (chdir(old_dir) != 0)
            ADD_FAILURE() << "could not go back";
        std::string rm = "rm -rf " + dir;
        if (system(rm.c_str()) != 0)
            ADD_FAILURE() << "could not clean up";
    }
    // A failed open ends this helper but not the test that called it.
    void write(const char *name, const std::string &text)
    {
        FILE *f = fopen(name, "wb");
        ASSERT_NE(f, nullptr);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    int at(int x, int y) { return map_elem(particle_map[y][x]); }
    char msg[console_message_size];
    char old_dir[PATH_MAX];
    std::string dir;
};

TEST_F(ConsoleFileTest, TokensAreOffsetByTheBase)
{
    write("a.txt", "create dust x,y\ncreate watr x+4,y\ncreate oil x,y+3\ncreate gas x-2,y-1\n");
    EXPECT_EQ(console_execute_legacy(NULL, "file a.txt 100,50", msg), 1);
    EXPECT_EQ(at(100, 50), EL_DUST);
    EXPECT_EQ(at(104, 50), EL_WATR);
    EXPECT_EQ(at(100, 53), EL_OIL);
    EXPECT_EQ(at(98, 49), EL_GAS);
    EXPECT_STREQ(msg, "");
    // With no position the base is 0,0. The watr line gives 4,0 and works, the gas line gives
    // -2,-1 and is refused; what earlier lines created stays.
    console_execute_legacy(NULL, "file a.txt", msg);
    EXPECT_STREQ(msg, "Invalid coordinates") << "x-2,y-1 from the base 0,0";
    EXPECT_EQ(at(4, 0), EL_WATR);
    console_execute_legacy(NULL, "file a.txt 900,1", msg);
    EXPECT_STREQ(msg, "Invalid coordinates");
}

TEST_F(ConsoleFileTest, IfElseEndifChooseOneBranch)
{
    write("b.txt", "if type 10,10 dust\ncreate watr 20,20\nelse\ncreate oil 20,20\nendif\n");
    console_execute_legacy(NULL, "file b.txt", msg);
    EXPECT_EQ(at(20, 20), EL_OIL);
    EXPECT_STREQ(msg, "") << "no Invalid Command left behind";
    // Removes the oil from 20,20, as the second run needs that cell empty for its watr.
    sim_reset();
    sim_create_particle(create_normal, 10, 10, EL_DUST);
    msg[0] = 0;
    console_execute_legacy(NULL, "file b.txt", msg);
    EXPECT_EQ(at(20, 20), EL_WATR);
    EXPECT_STREQ(msg, "");
}

TEST_F(ConsoleFileTest, LastLineWithoutNewlineAndQuitInsideAFile)
{
    // Inside a file the -1 of quit does not end the run, so the watr line still works. The oil
    // line lacks its newline and is expected to create nothing.
    write("c.txt", "create dust 5,5\nquit\ncreate watr 6,5\ncreate oil 7,5");
    EXPECT_EQ(console_execute_legacy(NULL, "file c.txt", msg), 1);
    EXPECT_EQ(at(5, 5), EL_DUST);
    EXPECT_EQ(at(6, 5), EL_WATR) << "quit counts as a true condition";
    EXPECT_EQ(at(7, 5), 0);
}

// Lines far beyond 500 characters, words beyond 30, tokens beyond position
// 400: the line buffer is never overrun (the sanitizer build checks it).
TEST_F(ConsoleFileTest, LongLinesAndWordsStayInsideTheirBuffers)
{
    // One piece is 22 characters long, so the loop stops after 91 pieces, at 2002 characters.
    std::string tokens;
    while (tokens.size() < 2000)
        tokens += "x+99999999,y-99999999 ";
    std::string longword(5000, 'z');
    write("d.txt", "create dust " + tokens + "\n" + longword + "\n" + "create " + longword +
                       " x,y\n" + std::string(450, ' ') + "x,y\n" + "create watr x+1,y\n");
    EXPECT_EQ(console_execute_legacy(NULL, "file d.txt 10,10", msg), 1);
    // The short line after the long ones must still be read as a line of its own: x+1,y from the
    // base 10,10 is 11,10.
    EXPECT_EQ(at(11, 10), EL_WATR);
}

TEST_F(ConsoleFileTest, TokenEndingAtPosition400IsLeftAlone)
{
    // "create dust " then blanks up to position 396, then "x,y" ends at 399.
    std::string early = "create dust" + std::string(396 - 11, ' ') + "x,y\n";
    // One more blank moves the token to positions 397 to 399, so it ends at 400 and is not
    // replaced. The coordinate parser then gets a literal x,y.
    std::string late = "create watr" + std::string(397 - 11, ' ') + "x,y\n";
    write("e.txt", early + late);
    console_execute_legacy(NULL, "file e.txt 30,30", msg);
    EXPECT_EQ(at(30, 30), EL_DUST);
    EXPECT_STREQ(msg, "Invalid coordinates") << "the late token stays x,y";
}

TEST_F(ConsoleFileTest, FilesRunningFilesStopAtTheDepthLimit)
{
    write("self.txt", "create dust 1,1\nfile self.txt\n");
    console_execute_legacy(NULL, "file self.txt", msg);
    EXPECT_STREQ(msg, "Command files nested too deeply");
    // Nesting below the limit works, and the inner file takes its base from the line that runs it:
    // x,y becomes 40,40.
    write("outer.txt", "file inner.txt 40,40\n");
    write("inner.txt", "create dust x,y\n");
    msg[0] = 0;
    console_execute_legacy(NULL, "file outer.txt", msg);
    EXPECT_EQ(at(40, 40), EL_DUST);
}

} // namespace
