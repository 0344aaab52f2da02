// Exotic matter and warp gas: taking a neighbour's form, charge, turning
// into WARP, and WARP swapping places with what lies beside it.
#include "elements/energy.h"
#include "elements/fusion.h"

#include "tests/elements/reaction_fixture.h"

namespace {

// These tests drive the update functions of EXOT and WARP, mostly one step at a time. Each places
// particles by hand, overwrites the fields that steer a reaction, calls the update through run()
// and checks the fields, the particle map and the air pressure. Cases start with reset(), since
// pressure and particles would otherwise carry over into the next one. A return of 0 does not mean
// the particle kept its type: it is also expected when EXOT turns into something else.
typedef ReactionTest ExoticTest;

TEST_F(ExoticTest, ExcitedExoticMatterTakesANeighboursForm)
{
    // Rows two to four bracket the tmp window: at life 1500, tmp 246 still takes the form and 245
    // does not. The first row has a tmp inside the window but too little life, and the rows after
    // the fourth fail only because of the neighbour.
    const struct {
        int life, tmp, neighbour;
        int becomes; // 0: stays EXOT
    } cases[] = {
        {1000, 250, EL_STNE, 0},    {1500, 250, EL_STNE, EL_STNE}, {1500, 246, EL_WOOD, EL_WOOD},
        {1500, 245, EL_STNE, 0},    {1500, 250, EL_DMND, 0},       {1500, 250, EL_VOID, 0},
        {1500, 250, EL_BHOL, 0},    {1500, 250, EL_WARP, 0},       {1500, 250, EL_BREL, 0},
        {1500, 250, EL_EXOT, 0},
    };
    for (const auto &c : cases) {
        reset();
        int e = place(200, 200, EL_EXOT);
        parts[e].life = c.life;
        parts[e].tmp = c.tmp;
        parts[e].tmp2 = 50;
        place(201, 202, c.neighbour);
        EXPECT_EQ(run(exot_update, e), 0);
        EXPECT_EQ(parts[e].type, c.becomes ? c.becomes : EL_EXOT)
            << c.life << " " << c.tmp << " by " << c.neighbour;
        if (c.becomes) {
            // A bare change of type would leave the 50 set above, so 0 shows that the particle was
            // made anew.
            EXPECT_EQ(parts[e].tmp2, 0) << "re-created";
        }
    }

    // Calm matter never does; excited, it does so within one cycle of tmp.
    reset();
    int e = place(200, 200, EL_EXOT);
    place(199, 199, EL_STNE);
    // tmp drops by one per update and wraps to 250, so 600 updates pass through the window at
    // least twice.
    for (int k = 0; k < 600; k++)
        exot_update(e, 200, 200, 8, 8);
    EXPECT_EQ(parts[e].type, EL_EXOT);
    EXPECT_EQ(parts[e].life, 1000);
    parts[e].life = 1500;
    int k = 0;
    // The type is tested first, so exot_update is never called on the particle once it is stone.
    // The bound allows 251 updates, one more than a full cycle, because the loop above leaves tmp
    // anywhere in it.
    while (parts[e].type == EL_EXOT && k++ < 251)
        exot_update(e, 200, 200, 8, 8);
    EXPECT_EQ(parts[e].type, EL_STNE);
}

TEST_F(ExoticTest, CountersAndCold)
{
    // tmp2 loses one per update but ends no lower than 1, even from -7. tmp wraps to 250 from 1
    // and is pulled back to 250 from 252. Cold takes one more off tmp, 244 to 242, but nothing
    // more off tmp2.
    const struct {
        int tmp, tmp2;
        float temp;
        int want_tmp, want_tmp2;
    } cases[] = {
        {244, 50, 300.0f, 243, 49}, {2, 1, 300.0f, 1, 1},       {1, 0, 300.0f, 250, 1},
        {252, -7, 300.0f, 250, 1},  {244, 50, 200.0f, 242, 49},
    };
    for (const auto &c : cases) {
        reset();
        int e = place(200, 200, EL_EXOT);
        parts[e].tmp = c.tmp;
        parts[e].tmp2 = c.tmp2;
        parts[e].temp = c.temp;
        parts[e].vx = 3.0f;
        EXPECT_EQ(run(exot_update, e), 0);
        EXPECT_EQ(parts[e].tmp, c.want_tmp) << c.tmp << " " << c.temp;
        EXPECT_EQ(parts[e].tmp2, c.want_tmp2) << c.tmp2;
        // Calm matter pushes the air by its charge; cold matter stops and
        // draws it in a little.
        float push = c.want_tmp2 * 0.00000625f;
        // The push follows the charge after its decrement: 49 gives 0.00030625, and cold brings
        // that to -0.00969375. One unit of charge is worth 0.00000625, so both tolerances are
        // tight enough to notice a charge that is off by one.
        if (c.temp < 273.15f) {
            EXPECT_FLOAT_EQ(parts[e].vx, 0.0f);
            EXPECT_NEAR(pressure_at(200, 200), push - 0.01f, 1e-6f);
        } else {
            EXPECT_FLOAT_EQ(parts[e].vx, 3.0f);
            EXPECT_NEAR(pressure_at(200, 200), push, 1e-7f);
        }
    }
}

TEST_F(ExoticTest, ChargeSpreadsToLessChargedMatter)
{
    // The source loses its usual one first, then shares. 1001 becomes 1000 and splits into 500 and
    // 500; 151 becomes 150 and passes 1 to a 149. 1001 among 1000s is level by then, a negative
    // neighbour gets nothing, and 99 is too little to share.
    const struct {
        int own, others;
        int own_after, gained; // gained: what one neighbour got
    } cases[] = {{1001, 0, 500, 500}, {151, 149, 149, 1}, {1001, 1000, 1000, 0}, {1001, -5, 1000, 0},
                 {100, 0, 99, 0}};
    for (const auto &c : cases) {
        reset();
        int e = place(200, 200, EL_EXOT);
        parts[e].tmp2 = c.own;
        // Filling the whole 5 x 5 with equal neighbours makes the outcome independent of which one
        // receives the charge; the scan below then finds the gainer by its changed tmp2.
        for (int x = 198; x <= 202; x++)
            for (int y = 198; y <= 202; y++)
                if (x != 200 || y != 200)
                    parts[place(x, y, EL_EXOT)].tmp2 = c.others;
        EXPECT_EQ(run(exot_update, e), 0);
        EXPECT_EQ(parts[e].tmp2, c.own_after) << c.own << " among " << c.others;
        int gainers = 0;
        for (int k = 0; k <= last_index; k++) {
            if (k == e || parts[k].type != EL_EXOT || parts[k].tmp2 == c.others)
                continue;
            gainers++;
            EXPECT_EQ(parts[k].tmp2, c.others + c.gained);
        }
        EXPECT_EQ(gainers, c.gained ? 1 : 0) << c.own << " among " << c.others;
    }
}

TEST_F(ExoticTest, OverchargedExoticMatterBecomesHotWarp)
{
    // Fed by electrons, each adding 5: past 6000 it becomes WARP at full charge.
    int e = place(200, 200, EL_EXOT);
    parts[e].tmp2 = 5998;
    int el = place(201, 200, EL_ELEC);
    EXPECT_EQ(run(elec_update, el), 0);
    EXPECT_EQ(parts[e].tmp2, 6003);
    // This update takes its usual one off first, leaving 6002, which is still past the limit.
    EXPECT_EQ(run(exot_update, e), 0);
    ASSERT_EQ(parts[e].type, EL_WARP);
    EXPECT_EQ(parts[e].tmp2, 10000);
    EXPECT_EQ(elem_at(200, 200), EL_WARP);

    // Excited matter holds the charge instead.
    reset();
    e = place(200, 200, EL_EXOT);
    parts[e].tmp2 = 7000;
    parts[e].life = 1500;
    parts[e].tmp = 100;
    EXPECT_EQ(run(exot_update, e), 0);
    EXPECT_EQ(parts[e].type, EL_EXOT);
    EXPECT_EQ(parts[e].tmp2, 10000);

    // Hot and compressed, it becomes WARP with 6000.
    reset();
    e = place(200, 200, EL_EXOT);
    // 300 is far below the charge limit, so only heat and pressure can cause this change, and the
    // resulting 6000 tells it apart from the 10000 above.
    parts[e].tmp2 = 300;
    parts[e].temp = 9100.0f;
    pressure_at(200, 200) = 201.0f;
    EXPECT_EQ(run(exot_update, e), 0);
    ASSERT_EQ(parts[e].type, EL_WARP);
    EXPECT_EQ(parts[e].tmp2, 6000);

    // Charged WARP runs at the top of the scale, pushes the air by
    // tmp2 / 5000 and now and then throws out an electron.
    const struct {
        // The gain is a whole-number division: 6000 / 5000 gives 1 and 2001 / 5000 gives 0. Being
        // hot depends on a separate limit, crossed between 2000 and 2001.
        int tmp2;
        float pressure_gain;
        int hot;
    } warps[] = {{10000, 2.0f, 1}, {6000, 1.0f, 1}, {2001, 0.0f, 1}, {2000, 0.0f, 0}};
    for (const auto &c : warps) {
        reset();
        int w = place(200, 200, EL_WARP);
        parts[w].tmp2 = c.tmp2;
        int electrons = 0;
        for (int k = 0; k < 500; k++) {
            EXPECT_EQ(run(warp_update, w), 0);
            electrons += count(EL_ELEC);
            // A fresh WARP each round keeps its position and charge the same and stops electrons
            // being counted twice. The pressure is left alone, so it adds up over the 500 updates.
            remove_all();
            w = place(200, 200, EL_WARP);
            parts[w].tmp2 = c.tmp2;
        }
        EXPECT_NEAR(pressure_at(200, 200), 500 * c.pressure_gain, 1e-2f) << c.tmp2;
        if (c.hot) {
            // About one update in 50 throws an electron; the wide margin, 2 to 18, allows for
            // chance.
            EXPECT_NEAR(electrons, 10, 8) << c.tmp2;
        } else {
            EXPECT_EQ(electrons, 0);
        }
        run(warp_update, w);
        EXPECT_FLOAT_EQ(parts[w].temp, c.hot ? 10000.0f : element_table[EL_WARP].heat) << c.tmp2;
    }
}

TEST_F(ExoticTest, WarpSwapsPlacesWithItsNeighbours)
{
    int w = place(200, 200, EL_WARP);
    parts[w].life = 100;
    for (int x = 199; x <= 201; x++)
        for (int y = 199; y <= 201; y++)
            if (x != 200 || y != 200)
                place(x, y, EL_METL);
    EXPECT_EQ(run(warp_update, w), 0);
    // A swap adds 4 to life, which the spared cases below use as their sign that none took place.
    EXPECT_EQ(parts[w].life, 104);
    int wx = sim_round(parts[w].x), wy = sim_round(parts[w].y);
    EXPECT_LE(abs(wx - 200), 1);
    EXPECT_LE(abs(wy - 200), 1);
    ASSERT_TRUE(wx != 200 || wy != 200) << "moved";
    EXPECT_EQ(elem_at(wx, wy), EL_WARP);
    ASSERT_EQ(elem_at(200, 200), EL_METL);
    const particle &m = at(200, 200);
    EXPECT_FLOAT_EQ(m.x, 200.0f);
    EXPECT_GE(m.vx, -1.5f);
    EXPECT_LE(m.vx, 1.5f);
    EXPECT_GE(m.vy, -2.0f);
    EXPECT_LE(m.vy, 1.0f);
    expect_store_consistent();

    // It never displaces what it must not.
    const struct {
        int t, life;
    } spared[] = {{EL_DMND, 0}, {EL_CLNE, 0}, {EL_WARP, 50}, {EL_PINV, 10}};
    for (const auto &c : spared) {
        reset();
        w = place(200, 200, EL_WARP);
        parts[w].life = 100;
        for (int x = 199; x <= 201; x++)
            for (int y = 199; y <= 201; y++)
                if (x != 200 || y != 200)
                    parts[place(x, y, c.t)].life = c.life;
        for (int k = 0; k < 20; k++)
            run(warp_update, w);
        EXPECT_EQ(parts[w].life, 100) << c.t;
        EXPECT_FLOAT_EQ(parts[w].x, 200.0f) << c.t;
    }

    // In the running pass, warp in a metal block keeps the maps whole.
    reset();
    gravityMode = 1;
    // WARP sits at offsets 1, 5, 9, 13 and 17 on both axes, 25 in all, leaving 416 METL. Swapping
    // only moves particles, so a different count at the end would mean that one was lost or
    // duplicated.
    for (int x = 190; x <= 210; x++)
        for (int y = 190; y <= 210; y++)
            place(x, y, (x - 190) % 4 == 1 && (y - 190) % 4 == 1 ? EL_WARP : EL_METL);
    for (int f = 0; f < 5; f++) {
        frames(1);
        expect_store_consistent();
    }
    EXPECT_EQ(count(EL_METL), 21 * 21 - 25);
}

} // namespace
