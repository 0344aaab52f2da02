// The legacy console's commands.
#include <gtest/gtest.h>

#include <string.h>

#include "app/startup.h"
#include "script/console/console_legacy.h"
#include "script/console/console_parse.h"
#include "sim/element_table.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

namespace {

// Sends single command lines to the legacy console and checks the return value, the message and
// the change in the simulation. Each test starts from an empty simulation with scripts and sound
// off, and cmd() clears msg before a line, so a message read afterwards belongs to that line. A
// result of 1 also covers commands that fail, which are told apart by their message; 0 is a false
// condition and -1 is quit.
class ConsoleLegacyTest : public testing::Test {
protected:
    void SetUp() override
    {
        srand(1);
        sim_build_move_table();
        sim_reset();
        scripts_enabled = 0;
        sound_enabled = 0;
        msg[0] = 0;
    }
    int cmd(const char *text)
    {
        msg[0] = 0;
        return console_execute_legacy(NULL, text, msg);
    }
    // The map is indexed row first, so y comes before x; an empty cell gives 0.
    int at(int x, int y) { return map_elem(particle_map[y][x]); }
    char msg[console_message_size];
};

TEST_F(ConsoleLegacyTest, WordsAreCutAtFourteenCharacters)
{
    char w[console_max_words][console_word_chars + 1];
    // A run of blanks separates words once. The 21 letters do not fit in one slot: 14 stay in w[1]
    // and the other 7 go on in w[2], which moves x to w[3].
    console_split_words("set   abcdefghijklmnopqrstu  x y z", w);
    EXPECT_STREQ(w[0], "set");
    EXPECT_STREQ(w[1], "abcdefghijklmn");
    EXPECT_STREQ(w[2], "opqrstu");
    EXPECT_STREQ(w[3], "x");
    // Slots past the last word have to be emptied, or w[1] would still hold the letters of the
    // call before.
    console_split_words("quit", w);
    EXPECT_STREQ(w[1], "");
    // 200 letters without a blank are cut into pieces of 14, and w[3] takes letters 43 to 56.
    console_split_words(std::string(200, 'q').c_str(), w);
    EXPECT_EQ(strlen(w[3]), 14u);
}

TEST_F(ConsoleLegacyTest, CreateAndItsMessages)
{
    EXPECT_EQ(cmd("create dust 10,10"), 1);
    EXPECT_EQ(at(10, 10), EL_DUST);
    EXPECT_STREQ(msg, "");
    // The second "create dust 10,10" fails because the particle made above still holds that cell.
    // "create dust", "set temp all" and "file" each lack their last word and count as unknown
    // commands.
    struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"create none 20,20", "Cannot create particle with type NONE"},
        {"create dust 700,10", "Invalid coordinates"},
        {"create dust", "Invalid Command"},
        {"create zzz 1,1", "Particle type not recognised"},
        {"create dust 10,10", "Could not create particle"},
        {"frobnicate", "Invalid Command"},
        {"set temp all", "Invalid Command"},
        {"file", "Invalid Command"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(cmd(c.text), 1) << c.text;
        EXPECT_STREQ(msg, c.message) << c.text;
    }
    EXPECT_EQ(cmd(""), 1);
    // A leading blank keeps the line from being taken as create: it returns 1 but 30,30 stays
    // empty.
    EXPECT_EQ(cmd(" create dust 30,30"), 1);
    EXPECT_EQ(at(30, 30), 0);
    EXPECT_EQ(cmd("quit"), -1);
}

TEST_F(ConsoleLegacyTest, SetSelectorsAndValues)
{
    int a = sim_create_particle(create_normal, 100, 100, EL_DUST);
    int b = sim_create_particle(create_normal, 120, 100, EL_WATR);
    // After a reset particles take indices in order, so a is 0, b is 1 and the stones are 2 to 7.
    // Index 5 in the commands below is therefore a stone.
    for (int k = 0; k < 6; k++)
        sim_create_particle(create_normal, 10 + k, 300, EL_STNE);
    cmd("set temp all 1000");
    EXPECT_EQ(parts[a].temp, 1000.0f);
    EXPECT_EQ(parts[b].temp, 1000.0f);
    // The word after the property selects the particles: all, an element name, a position or an
    // index.
    cmd("set life dust 50");
    EXPECT_EQ(parts[a].life, 50);
    EXPECT_EQ(parts[b].life, 0);
    cmd("set tmp 100,100 3");
    EXPECT_EQ(parts[a].tmp, 3);
    cmd("set ctype 5 watr");
    EXPECT_EQ(parts[5].ctype, EL_WATR);
    // A value that cannot be read leaves the field as the line before set it.
    cmd("set ctype 5 abc");
    EXPECT_EQ(parts[5].ctype, EL_WATR) << "not a number and not an element";
    cmd("set ctype 5 0");
    EXPECT_EQ(parts[5].ctype, 0);
    cmd("set ctype 5 77");
    EXPECT_EQ(parts[5].ctype, 77);
    cmd("set vx 120,100 1.5");
    EXPECT_EQ(parts[b].vx, 1.5f);
    // The grid is 612 cells wide, so 9999 is brought down to 611.
    cmd("set x 120,100 9999");
    EXPECT_EQ(parts[b].x, 611.0f) << "positions stay on the grid";
    cmd("set type stne goo");
    EXPECT_EQ(parts[5].type, EL_GOO);
    cmd("set type 100,100 oil");
    EXPECT_EQ(parts[a].type, EL_OIL);
    cmd("set foo all 1");
    EXPECT_STREQ(msg, "Invalid property");
    cmd("set life 50,50 1");
    EXPECT_STREQ(msg, "Particle does not exist");
    cmd("set type all zzz");
    EXPECT_STREQ(msg, "Particle type not recognised");
}

TEST_F(ConsoleLegacyTest, DeleteResetIfAndBubble)
{
    for (int k = 0; k < 8; k++)
        sim_create_particle(create_normal, 10 + k, 10, EL_DUST);
    // The index must be written plainly: 007 is refused and particle 7 survives, while 7 removes
    // it.
    cmd("delete 007");
    EXPECT_STREQ(msg, "Particle does not exist");
    EXPECT_EQ(parts[7].type, EL_DUST);
    cmd("kill 7");
    EXPECT_EQ(parts[7].type, 0);
    cmd("delete 10,10");
    EXPECT_EQ(at(10, 10), 0);

    EXPECT_EQ(cmd("if type 11,10 dust"), 1);
    EXPECT_EQ(cmd("if type 11,10 watr"), 0);
    EXPECT_EQ(cmd("if type 50,50 dust"), 0);
    // For a property other than type the condition gives 1 here, although 50,50 is empty.
    EXPECT_EQ(cmd("if life 50,50 dust"), 1);

    pressure_map[3][3] = 5;
    velocity_x_map[4][4] = 2;
    velocity_y_map[5][5] = -2;
    int s = map_index(particle_map[10][12]);
    // Turns the dust at 12,10 into a spark over metal by hand; ctype holds the element that the
    // reset has to bring back.
    parts[s].type = EL_SPRK;
    parts[s].ctype = EL_METL;
    parts[map_index(particle_map[10][13])].temp = 9000;
    cmd("reset pressure");
    cmd("reset velocity");
    cmd("reset sparks");
    cmd("reset temp");
    cmd("reset nothing");
    EXPECT_EQ(pressure_map[3][3], 0.0f);
    EXPECT_EQ(velocity_x_map[4][4], 0.0f);
    EXPECT_EQ(velocity_y_map[5][5], 0.0f);
    EXPECT_EQ(parts[s].type, EL_METL);
    // The restored metal does not start at life 0 but at 4.
    EXPECT_EQ(parts[s].life, 4);
    EXPECT_FLOAT_EQ(parts[map_index(particle_map[10][13])].temp, element_table[EL_DUST].heat);

    cmd("bubble 200,200");
    // The soap is looked for 18 cells to the right of the centre, not at the centre itself.
    EXPECT_EQ(at(218, 200), EL_SOAP);
}

TEST_F(ConsoleLegacyTest, OptionsThatAreOff)
{
    cmd("sound boom.wav");
    EXPECT_STREQ(msg, "Audio device not available - cannot play sounds");
    cmd("file cmds.txt");
    EXPECT_STREQ(msg, "Scripts are not enabled");
    // With scripts on, the command gets as far as looking for the file and reports its name.
    scripts_enabled = 1;
    cmd("file nosuch.txt");
    EXPECT_STREQ(msg, "nosuch.txt does not exist");
    EXPECT_EQ(cmd("load 0"), 1);
}

} // namespace
