// One console line: Lua text, quit, and "!" commands.
#include "../script_fixture.h"

#include <string.h>

#include "script/console/console_line.h"
#include "sim/element_table.h"

namespace {

// Feeds single lines to console_execute_line and checks how it sorts them: quit ends with -1, a
// leading "!" hands the rest to the legacy commands, and other text runs as Lua. Both kinds work
// on the same simulation, and both report through the msg buffer that line() clears first.
class ConsoleLineTest : public ScriptTest {
protected:
    int line(const char *text)
    {
        msg[0] = 0;
        return console_execute_line(NULL, text, msg);
    }
    char msg[console_message_size];
};

TEST_F(ConsoleLineTest, QuitBlankAndLegacyLines)
{
    EXPECT_EQ(line(NULL), 1);
    EXPECT_EQ(line(""), 1);
    EXPECT_EQ(line(" quit"), 1);
    EXPECT_EQ(line("quit"), -1);
    EXPECT_EQ(line("quit now"), -1);
    EXPECT_EQ(line("!quit"), -1);
    // These 20 characters start with quit but are not that word, so they run as Lua and leave an
    // error.
    EXPECT_EQ(line("quitquitquitquitquit"), 1) << "a longer first word is Lua";
    EXPECT_NE(strlen(msg), 0u);
    EXPECT_EQ(line("!nothing"), 1);
    EXPECT_STREQ(msg, "Invalid Command");
}

TEST_F(ConsoleLineTest, LegacyCreateThenLuaReadsIt)
{
    EXPECT_EQ(line("!create dust 10,10"), 1);
    testing::internal::CaptureStdout();
    // Lua sees the particle that the legacy command made; 1 is the type number of dust.
    EXPECT_EQ(line("gvx.test(gvx.get_property(\"type\",10,10))"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Test successful, got 1\n");
    EXPECT_STREQ(msg, "");
}

TEST_F(ConsoleLineTest, LuaErrorsGoToTheMessageLineAndStandardOutput)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(line("quit()"), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("attempt to call global 'quit'"), std::string::npos) << out;
    EXPECT_EQ(out, std::string(msg) + "\n");
    // Level 0 keeps Lua from adding a position, so the error text is exactly 600 letters, and 254
    // of them reach the message.
    std::string huge = "error('" + std::string(600, 'e') + "', 0)";
    testing::internal::CaptureStdout();
    line(huge.c_str());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(strlen(msg), 254u);
}

TEST_F(ConsoleLineTest, LogWritesTheMessageLine)
{
    // gvx.log writes to the global console_message, not to msg, and is cut at the same 254
    // characters.
    run(("gvx.log('" + std::string(300, 'l') + "')").c_str());
    EXPECT_EQ(strlen(console_message), 254u);
}

} // namespace
