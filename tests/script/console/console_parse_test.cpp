// The legacy console's coordinate, element and particle parsers.
#include <gtest/gtest.h>

#include <string.h>

#include "script/console/console_parse.h"
#include "sim/element_table.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "ui/ui_state.h"

namespace {

// Calls the three parsers directly with good and bad text and checks the result, the output value
// and the message. Particle parsing builds on coordinate parsing, and element parsing depends on
// the enabled flags and on show_hidden, which SetUp turns off. They treat the message differently:
// coordinates leave it alone on success, while elements and particles empty it.
class ConsoleParseTest : public testing::Test {
protected:
    void SetUp() override
    {
        sim_build_move_table();
        sim_reset();
        show_hidden = 0;
        msg[0] = 0;
    }
    char msg[console_message_size];
};

TEST_F(ConsoleParseTest, Coordinates)
{
    // The grid is 612 by 384, so 611,383 is the last cell, and 612,0 and 0,384 are each one step
    // outside. Text after a second comma is ignored: 5,6,7 reads as 5,6.
    struct {
        const char *text;
        int ok, x, y;
    } cases[] = {
        {"10,20", 1, 10, 20}, {"0,0", 1, 0, 0},      {"611,383", 1, 611, 383}, {"612,0", 0, 0, 0},
        {"0,384", 0, 0, 0},   {"-1,5", 0, 0, 0},     {"10", 0, 0, 0},          {"a,b", 0, 0, 0},
        {"", 0, 0, 0},        {"5,6,7", 1, 5, 6},
    };
    for (const auto &c : cases) {
        // No row expects -9, so it shows whether a refused text left x untouched.
        int x = -9, y = -9;
        strcpy(msg, "before");
        EXPECT_EQ(console_parse_coords(c.text, &x, &y, msg), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(x, c.x) << c.text;
            EXPECT_EQ(y, c.y) << c.text;
            EXPECT_STREQ(msg, "before");
        } else {
            EXPECT_STREQ(msg, "Invalid coordinates") << c.text;
            EXPECT_EQ(x, -9);
        }
    }
    int x, y;
    // The message buffer may be NULL, both when the text is accepted and when it is refused.
    EXPECT_EQ(console_parse_coords("1,1", &x, &y, NULL), 1);
    EXPECT_EQ(console_parse_coords("x", &x, &y, NULL), 0);
}

TEST_F(ConsoleParseTest, ElementNamesInAnyCase)
{
    // An id of -1 marks a name that must be refused. The match covers the whole text, so "dust "
    // with its trailing blank fails.
    struct {
        const char *text;
        int id;
    } cases[] = {{"dust", EL_DUST}, {"WaTr", EL_WATR}, {"c4", EL_C4}, {"C5", EL_C5}, {"none", EL_NONE},
                 {"C-4", EL_C4},    {"pwht", EL_PWHT}, {"expl", -1},  {"nope", -1},  {"", -1},      {"dust ", -1}};
    for (const auto &c : cases) {
        int id = -5;
        // Puts old text in the buffer, so an empty message afterwards shows that success clears
        // it.
        strcpy(msg, "old");
        EXPECT_EQ(console_parse_element(c.text, &id, msg), c.id >= 0) << c.text;
        if (c.id >= 0) {
            EXPECT_EQ(id, c.id) << c.text;
            EXPECT_STREQ(msg, "");
        } else {
            EXPECT_STREQ(msg, "Particle type not recognised") << c.text;
        }
    }
    // Both outputs may be NULL when just the yes or no is wanted.
    EXPECT_EQ(console_parse_element("dust", NULL, NULL), 1);
    show_hidden = 1;
    int id = 0;
    EXPECT_EQ(console_parse_element("expl", &id, msg), 1) << "disabled, but hidden ones are shown";
    EXPECT_EQ(id, EL_EXPL);
}

TEST_F(ConsoleParseTest, DisabledElementsOnlyWhileHiddenOnesAreShown)
{
    int id;
    // Switches off an element that is normally enabled, so the refusal can come from nothing but
    // this flag.
    element_table[EL_GOO].enabled = 0;
    EXPECT_EQ(console_parse_element("goo", &id, msg), 0);
    show_hidden = 1;
    EXPECT_EQ(console_parse_element("goo", &id, msg), 1);
    EXPECT_EQ(id, EL_GOO);
    element_table[EL_C4].enabled = 0;
    show_hidden = 0;
    EXPECT_EQ(console_parse_element("c4", &id, msg), 0) << "a disabled shorthand";
    // element_table is global to the process, so the flags are put back for the tests that run
    // later.
    element_table[EL_GOO].enabled = 1;
    element_table[EL_C4].enabled = 1;
}

TEST_F(ConsoleParseTest, Particles)
{
    for (int k = 0; k < 8; k++)
        sim_create_particle(create_normal, 10 + k, 10, EL_DUST);
    // Eight particles from x 10 to 17 take indices 0 to 7, so the one at 17,10 must be 7 for the
    // table below to hold.
    int seven = map_index(particle_map[10][17]);
    ASSERT_EQ(seven, 7);
    // A comma makes the text a position, so "1," fails as coordinates. Without one it must be a
    // plain index: 007 and +7 are refused, 100 is an unused slot, and 235008 is 612 times 384, one
    // past the last index.
    struct {
        const char *text;
        int index;
        const char *message;
    } cases[] = {
        {"17,10", 7, ""},
        {"7", 7, ""},
        {"007", -1, "Particle does not exist"},
        {"+7", -1, "Particle does not exist"},
        {"50,50", -1, "Particle does not exist"},
        {"700,10", -1, "Invalid coordinates"},
        {"1,", -1, "Invalid coordinates"},
        {"100", -1, "Particle does not exist"},
        {"235008", -1, "Particle does not exist"},
        {"-1", -1, "Particle does not exist"},
        {"", -1, "Particle does not exist"},
    };
    for (const auto &c : cases) {
        int index = -9;
        strcpy(msg, "old");
        EXPECT_EQ(console_parse_particle(c.text, &index, msg), c.index >= 0) << c.text;
        // Success has to replace "old" with an empty message.
        EXPECT_STREQ(msg, c.message) << c.text;
        if (c.index >= 0) {
            EXPECT_EQ(index, c.index) << c.text;
        }
    }
}

} // namespace
