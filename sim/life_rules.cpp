// Life-like rule table and the rule names offered by the menus.
#include "sim/life.h"

// Row r + 1 is rule r (row 0 unused). Entries 0..8 by live-neighbour count:
// 0 the cell dies or stays empty, 1 survive, 2 birth, 3 survive and birth.
// Entry 9 is the number of states; above 2 a dying cell decays through the
// states in between.
const int32_t life_rule_table[life_rule_count + 1][10] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 1, 3, 0, 0, 0, 0, 0, 2}, // GOL B3/S23
    {0, 0, 1, 3, 0, 0, 2, 0, 0, 2}, // HLIF B36/S23
    {0, 0, 0, 2, 3, 3, 1, 1, 0, 2}, // ASIM B345/S4567
    {0, 1, 1, 2, 0, 1, 2, 0, 0, 2}, // 2x2 B36/S125
    {0, 0, 0, 3, 1, 0, 3, 3, 3, 2}, // DANI B3678/S34678
    {0, 1, 0, 3, 0, 3, 0, 2, 1, 2}, // AMOE B357/S1358
    {0, 0, 1, 2, 1, 1, 2, 0, 2, 2}, // MOVE B368/S245
    {0, 0, 1, 3, 0, 2, 0, 2, 1, 2}, // PGOL B357/S238
    {0, 0, 0, 2, 0, 3, 3, 3, 3, 2}, // DMOE B35678/S5678
    {0, 0, 0, 3, 3, 0, 0, 0, 0, 2}, // 34 B34/S34
    {0, 0, 0, 2, 2, 3, 0, 0, 0, 2}, // LLIF B345/S5
    {0, 0, 1, 3, 0, 1, 3, 3, 3, 2}, // STAN B3678/S235678
    {0, 0, 2, 0, 0, 0, 0, 0, 0, 2}, // SEED B2/S
    {0, 1, 1, 3, 1, 1, 0, 0, 0, 2}, // MAZE B3/S12345
    {0, 0, 1, 3, 0, 1, 1, 3, 3, 2}, // COAG B378/S235678
    {0, 0, 1, 1, 3, 3, 2, 2, 2, 2}, // WALL B45678/S2345
    {0, 3, 0, 0, 0, 0, 0, 0, 0, 2}, // GNAR B1/S1
    {0, 3, 0, 3, 0, 3, 0, 3, 0, 2}, // REPL B1357/S1357
    {1, 0, 0, 2, 2, 3, 1, 1, 3, 2}, // MYST B3458/S05678
    {0, 0, 0, 3, 1, 1, 0, 2, 1, 4}, // LOTE B37/S3458
    {0, 1, 1, 2, 1, 0, 0, 0, 0, 3}, // FRG2 B3/S124
    {0, 0, 2, 1, 1, 1, 1, 2, 2, 6}, // STAR B278/S3456
    {0, 1, 1, 2, 2, 0, 0, 0, 0, 3}, // FROG B34/S12
    {0, 0, 2, 0, 2, 0, 3, 0, 0, 3}, // BRAN B246/S6
};

const char *const life_rule_names[life_rule_count] = {
    "GOL", "HLIF", "ASIM", "2x2", "DANI", "AMOE", "MOVE", "PGOL", "DMOE", "34",
    "LLIF", "STAN", "SEED", "MAZE", "COAG", "WALL", "GNAR", "REPL", "MYST",
    "LOTE", "FRG2", "STAR", "FROG", "BRAN",
};
