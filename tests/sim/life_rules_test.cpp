// Checks the Life rule table against each rule's birth/survival notation.
#include <gtest/gtest.h>

#include <string.h>

#include "sim/life.h"

namespace {

struct rule_row {
    const char *name;
    const char *birth;    // digits after B
    const char *survival; // digits after S
    int states;
};

const rule_row rule_rows[life_rule_count] = {
    {"GOL", "3", "23", 2},         {"HLIF", "36", "23", 2},      {"ASIM", "345", "4567", 2},
    {"2x2", "36", "125", 2},       {"DANI", "3678", "34678", 2}, {"AMOE", "357", "1358", 2},
    {"MOVE", "368", "245", 2},     {"PGOL", "357", "238", 2},    {"DMOE", "35678", "5678", 2},
    {"34", "34", "34", 2},         {"LLIF", "345", "5", 2},      {"STAN", "3678", "235678", 2},
    {"SEED", "2", "", 2},          {"MAZE", "3", "12345", 2},    {"COAG", "378", "235678", 2},
    {"WALL", "45678", "2345", 2},  {"GNAR", "1", "1", 2},        {"REPL", "1357", "1357", 2},
    {"MYST", "3458", "05678", 2},  {"LOTE", "37", "3458", 4},    {"FRG2", "3", "124", 3},
    {"STAR", "278", "3456", 6},    {"FROG", "34", "12", 3},      {"BRAN", "246", "6", 3},
};

TEST(LifeRules, EveryRuleMatchesItsNotation)
{
    for (int r = 0; r < life_rule_count; r++) {
        const rule_row &want = rule_rows[r];
        SCOPED_TRACE(want.name);
        EXPECT_STREQ(life_rule_names[r], want.name);
        const int32_t *row = life_rule_table[r + 1];
        for (int n = 0; n <= 8; n++) {
            char digit = (char)('0' + n);
            int expected = (strchr(want.survival, digit) && *want.survival ? 1 : 0) +
                           (strchr(want.birth, digit) && *want.birth ? 2 : 0);
            EXPECT_EQ(row[n], expected) << "neighbours " << n;
        }
        EXPECT_EQ(row[9], want.states);
    }
}

TEST(LifeRules, RowZeroIsUnused)
{
    for (int k = 0; k < 10; k++)
        EXPECT_EQ(life_rule_table[0][k], 0);
}

TEST(LifeRules, ConwayAndFriends)
{
    // GOL B3/S23: survive on 2, both on 3, nothing else.
    const int32_t gol[10] = {0, 0, 1, 3, 0, 0, 0, 0, 0, 2};
    for (int k = 0; k < 10; k++)
        EXPECT_EQ(life_rule_table[1][k], gol[k]) << k;
    // SEED B2/S: birth on 2 only, nothing survives.
    for (int n = 0; n <= 8; n++)
        EXPECT_EQ(life_rule_table[13][n], n == 2 ? 2 : 0) << n;
    // MYST survives with no neighbours at all.
    EXPECT_EQ(life_rule_table[19][0], 1);
    // STAR has six states: a dying cell decays through four.
    EXPECT_EQ(life_rule_table[22][9], 6);
}

} // namespace
