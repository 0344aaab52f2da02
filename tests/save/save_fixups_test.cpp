// Fix-ups shared by the save readers: figures, powered states, embers, borders.
#include "save_test_support.h"

#include "save/save_fixups.h"

// Puts particles into chosen slots, or builds them on the stack, runs one fix-up and checks the
// fields it rewrote. The fix-ups also act on shared state: the figure records, the firework colour
// table and the wall map. Order matters within a test, because a record claimed by one call stays
// taken for the next.
class SaveFixups : public SaveTest {};

TEST_F(SaveFixups, FiguresTakeTheirRecordOnce)
{
    save_test_place(0, EL_STKM, 20, 20);
    save_test_place(1, EL_STKM, 30, 20);
    save_test_place(2, EL_STK2, 40, 20);
    // A claim gives 0 on success and -1 once the record is taken. STKM and STK2 have separate
    // records, so slot 2 still succeeds after slot 1 fails.
    EXPECT_EQ(0, save_claim_figure(parts, 0));
    EXPECT_EQ(-1, save_claim_figure(parts, 1));
    EXPECT_EQ(0, save_claim_figure(parts, 2));
    EXPECT_EQ(1, stkm_figure.present);
    EXPECT_EQ(EL_DUST, stk2_figure.elem);
    // Leaves 42 as the one free fighter record, so the claim must find it and store 42 in tmp. The
    // second fighter then has none left.
    for (int k = 0; k < max_fighters; k++)
        figh_figures[k].present = k != 42;
    save_test_place(3, EL_FIGH, 50, 20);
    save_test_place(4, EL_FIGH, 60, 20);
    EXPECT_EQ(0, save_claim_figure(parts, 3));
    EXPECT_EQ(42, parts[3].tmp);
    EXPECT_EQ(-1, save_claim_figure(parts, 4));
    // An element that is not a figure needs no record and counts as success.
    save_test_place(5, EL_WATR, 70, 20);
    EXPECT_EQ(0, save_claim_figure(parts, 5));
}

TEST_F(SaveFixups, PoweredStateByElement)
{
    struct { int type, tmp, tmp2; int on; } cases[] = {
        {EL_PCLN, 0, 1, 1}, {EL_PCLN, 1, 0, 1}, {EL_PCLN, 2, 2, 0}, {EL_PBCN, 1, 1, 0},
        {EL_ANIM, 0, 0, 1}, {EL_SWCH, 1, 0, 1}, {EL_PUMP, 0, 1, 0},
        {EL_DUST, 1, 1, 0}, // no powered state at all
    };
    for (const auto &c : cases) {
        // Zeroed flags mean that a powered bit seen afterwards was set by the call.
        particle p = {};
        p.type = c.type;
        p.tmp = c.tmp;
        p.tmp2 = c.tmp2;
        save_set_powered(&p);
        EXPECT_EQ(c.on, (int)((p.flags & pflag_powered) != 0)) << c.type;
    }
}

TEST_F(SaveFixups, OldEmbersAndFireworkColours)
{
    // 600 bytes hold 200 colour triples. A tmp of 1000 lies past them and ends up with the last
    // triple, whose bytes 1, 2, 3 pack to 0x010203.
    static uint8_t colours[600];
    colours[597] = 1;
    colours[598] = 2;
    colours[599] = 3;
    save_firework_colours = colours;
    particle f = {};
    f.type = EL_FIRW;
    f.tmp = 1000;
    save_convert_old_embers(&f);
    EXPECT_EQ(EL_EMBR, f.type);
    EXPECT_EQ(0x010203, f.ctype);
    // The table pointer is global, so it is reset before the local test data could affect later
    // tests.
    save_firework_colours = NULL;
    particle quiet = {};
    quiet.type = EL_FIRW;
    quiet.tmp = 1;
    save_convert_old_embers(&quiet);
    EXPECT_EQ(EL_FIRW, quiet.type);
    particle bomb = {};
    bomb.type = EL_BOMB;
    bomb.tmp = 5;
    bomb.ctype = 9;
    save_convert_old_embers(&bomb);
    EXPECT_EQ(EL_EMBR, bomb.type);
    EXPECT_EQ(5, bomb.tmp);
    EXPECT_EQ(0, bomb.ctype);
}

TEST_F(SaveFixups, RemovalFreesFramesAndBorderClearingKeepsTheInside)
{
    particle *p = save_test_place(0, EL_ANIM, 10, 10);
    // The particle owns its frames, so removal must also clear the pointer or the slot would keep
    // a stale one.
    p->frames = sim_alloc_frames(25);
    save_remove_particle(p);
    EXPECT_EQ(0, p->type);
    EXPECT_TRUE(p->frames == NULL);
    memset(wall_map, WL_WALL, sizeof(wall_map));
    save_clear_border_walls(wall_map);
    // The grid has 96 rows and 153 columns. Rows 0 and 95 and columns 0 and 152 are emptied;
    // [1][1] and [94][151] are the outermost cells that stay.
    EXPECT_EQ(0, wall_map[0][5]);
    EXPECT_EQ(0, wall_map[95][5]);
    EXPECT_EQ(0, wall_map[5][0]);
    EXPECT_EQ(0, wall_map[5][152]);
    EXPECT_EQ(WL_WALL, wall_map[1][1]);
    EXPECT_EQ(WL_WALL, wall_map[94][151]);
}
