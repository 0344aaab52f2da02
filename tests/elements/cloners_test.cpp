// Cloners and CONV: adopting a target, cloning it, breaking under pressure.
#include "elements/cloners.h"
#include "elements/element_functions.h"
#include "sim/frame_update.h"
#include "sim/movement_rules.h"
#include "tests/elements/burning_fixture.h"

namespace {

// The helpers read the global store and maps directly, so their results hold for whatever grid the
// last sim_reset started.
class ClonersTest : public BurningTest {
protected:
    // As place, for sparks too: a spark stands in a conductor.
    static int place_any(int x, int y, int t)
    {
        if (t != EL_SPRK)
            return place(x, y, t);
        int i = place(x, y, EL_METL);
        // The type is changed in place, so the conductor's slot becomes the spark. The ctype and
        // life are written afterwards, so that nothing the change sets can override them.
        sim_change_type(i, x, y, EL_SPRK);
        parts[i].ctype = EL_METL;
        parts[i].life = 4;
        return i;
    }
    // Live particles of any element.
    static int count_all()
    {
        // Walks the store and not the maps, so particles that share a pixel are all counted.
        int n = 0;
        for (int k = 0; k < max_parts; k++)
            n += parts[k].type != 0;
        return n;
    }
    // Particles of element t within the 3 x 3 block around (x, y).
    static int count_around(int x, int y, int t)
    {
        // Counts pixels, not particles: one with t in both maps adds 1. The centre is included,
        // and (x, y) must lie at least one pixel inside the grid, as the maps are read unchecked.
        int n = 0;
        for (int nx = x - 1; nx <= x + 1; nx++)
            for (int ny = y - 1; ny <= y + 1; ny++)
                n += map_elem(particle_map[ny][nx]) == t || map_elem(energy_map[ny][nx]) == t;
        return n;
    }
};

TEST_F(ClonersTest, AdoptionTakesTheLastCandidateAndRefusesCloners)
{
    const struct {
        update_func_t update;
        int cloner;
        int first, second; // neighbours in scan order: (99, 100) then (101, 100)
        // The element expected in the cloner's ctype. A refused second neighbour leaves the first
        // one adopted. The refusals differ: PCLN passes over SPRK and PSCN, while CLNE accepts
        // SPRK.
        int want;
    } cases[] = {
        {clne_update, EL_CLNE, EL_WATR, EL_SAND, EL_SAND},
        {clne_update, EL_CLNE, EL_SAND, EL_BCLN, EL_SAND},
        {clne_update, EL_CLNE, EL_SAND, EL_PCLN, EL_SAND},
        {clne_update, EL_CLNE, EL_SAND, EL_STKM, EL_SAND},
        {pcln_update, EL_PCLN, EL_METL, EL_SPRK, EL_METL},
        {pcln_update, EL_PCLN, EL_METL, EL_PSCN, EL_METL},
        {clne_update, EL_CLNE, EL_METL, EL_SPRK, EL_SPRK},
        {conv_update, EL_CONV, EL_SAND, EL_CONV, EL_SAND},
        {bcln_update, EL_BCLN, EL_SAND, EL_CLNE, EL_SAND},
    };
    for (const auto &c : cases) {
        sim_reset();
        int i = place(100, 100, c.cloner);
        int a = place_any(99, 100, c.first);
        int b = place_any(101, 100, c.second);
        // A figure is put on the map by the next frame; put it there now.
        particle_map[100][101] = map_word(b, c.second);
        particle_map[100][99] = map_word(a, c.first);
        // Life 0 keeps a PCLN switched off, so the call adopts without emitting.
        parts[i].life = 0;
        run(c.update, i);
        EXPECT_EQ(parts[i].ctype, c.want) << c.cloner << " " << c.first << " " << c.second;
    }
}

TEST_F(ClonersTest, TargetsFromOutsideThatNameNoElementCloneNothing)
{
    // 302 has WATR in its low byte; 40 is disabled below.
    const int targets[] = {-1, 181, 256 + EL_WATR, 40, EL_LIFE};
    int saved = element_table[40].enabled;
    element_table[40].enabled = 0;
    for (int t : targets) {
        sim_reset();
        int i = place(100, 100, EL_CLNE);
        parts[i].ctype = t;
        parts[i].tmp = t == EL_LIFE ? 24 : 0; // a Life rule beyond the last
        for (int k = 0; k < 50; k++)
            run(clne_update, i);
        // The one particle left is the cloner. EXPECT matters here: a failed ASSERT would leave
        // the test before the enabled flag is put back.
        EXPECT_EQ(count_all(), 1) << t;
    }
    element_table[40].enabled = saved;
}

TEST_F(ClonersTest, SingleCloneLandsBesideTheCloner)
{
    const update_func_t updates[] = {clne_update, bcln_update, pcln_update, pbcn_update};
    const int cloners[] = {EL_CLNE, EL_BCLN, EL_PCLN, EL_PBCN};
    for (int k = 0; k < 4; k++) {
        sim_reset();
        int i = place(100, 100, cloners[k]);
        parts[i].ctype = EL_DMND;
        // The life of BCLN is its break countdown and must be 0 to keep it whole, while PCLN and
        // PBCN need 10 to be switched on.
        parts[i].life = cloners[k] == EL_BCLN ? 0 : 10;
        for (int n = 0; n < 40; n++)
            EXPECT_EQ(run(updates[k], i), 0);
        EXPECT_EQ(count(EL_DMND), 8) << cloners[k];
        // The block has nine pixels and the cloner holds one, leaving eight. The same number from
        // the whole grid and from the block shows that no clone landed further out.
        EXPECT_EQ(count_around(100, 100, EL_DMND), 8) << cloners[k];
    }
}

TEST_F(ClonersTest, PoweredClonersEmitOnlyWhileOn)
{
    const struct {
        update_func_t update;
        int cloner;
        // Only 10 means on; 5 and 9 are states of a cloner that is switching and must emit
        // nothing.
        int life;
        int emits;
    } cases[] = {
        {pcln_update, EL_PCLN, 0, 0},  {pcln_update, EL_PCLN, 9, 0}, {pcln_update, EL_PCLN, 10, 1},
        {pbcn_update, EL_PBCN, 0, 0},  {pbcn_update, EL_PBCN, 5, 0}, {pbcn_update, EL_PBCN, 10, 1},
    };
    for (const auto &c : cases) {
        sim_reset();
        int i = place(100, 100, c.cloner);
        parts[i].ctype = EL_DMND;
        parts[i].life = c.life;
        for (int n = 0; n < 20; n++)
            run(c.update, i);
        EXPECT_EQ(count(EL_DMND) > 0, c.emits) << c.cloner << " " << c.life;
    }
}

// Adoption and emission in one frame for the powered twins only.
TEST_F(ClonersTest, PoweredClonerEmitsInTheFrameItAdopts)
{
    const struct {
        update_func_t update;
        int cloner;
        int clones;
    } cases[] = {{pcln_update, EL_PCLN, 1}, {clne_update, EL_CLNE, 0}};
    for (const auto &c : cases) {
        int made = 0;
        // The one clone may land on the cloner or the DMND: try fresh grids.
        for (int n = 0; n < 10; n++) {
            sim_reset();
            int i = place(100, 100, c.cloner);
            parts[i].life = 10;
            place(99, 99, EL_DMND);
            run(c.update, i);
            EXPECT_EQ(parts[i].ctype, EL_DMND);
            // The DMND placed as the target is inside the block and counts as one, so a clone
            // exists only from two upwards.
            made += count_around(100, 100, EL_DMND) > 1;
        }
        // Seven of the nine pixels are free, so about 10 * 7 / 9 = 7.8 grids should show a clone;
        // 5 leaves room for chance. CLNE must show none at all, as its adopting call does not
        // emit.
        if (c.clones)
            EXPECT_GE(made, 5) << c.cloner;
        else
            EXPECT_EQ(made, 0) << c.cloner;
    }
}

TEST_F(ClonersTest, LavaRemembersWhatItIsMoltenFrom)
{
    // WATR does not melt into LAVA: the clone keeps the ctype creation gives.
    const struct {
        // Goes into the cloner's tmp, which holds the element a LAVA target is molten from.
        int from;
        int want;
    } cases[] = {{EL_STNE, EL_STNE}, {EL_WATR, 0}, {0, 0}, {500, 0}};
    for (const auto &c : cases) {
        sim_reset();
        int i = place(100, 100, EL_CLNE);
        parts[i].ctype = EL_LAVA;
        parts[i].tmp = c.from;
        // Stops at the first clone, so the search below finds exactly one LAVA. Several calls may
        // be needed, since a try can land on the cloner's own pixel.
        for (int n = 0; n < 20 && count(EL_LAVA) == 0; n++)
            run(clne_update, i);
        ASSERT_EQ(count(EL_LAVA), 1) << c.from;
        for (int k = 0; k < max_parts; k++)
            if (parts[k].type == EL_LAVA) {
                EXPECT_EQ(parts[k].ctype, c.want) << c.from;
            }
    }
}

TEST_F(ClonersTest, AdoptedLavaAndLifeBringTheirCtype)
{
    const struct {
        // The value expected in the cloner's tmp. CLNE takes over the ctype of LAVA but CONV
        // leaves 0, while the rule number of LIFE is kept by CONV and BCLN alike.
        int element, ctype, cloner, want_tmp;
    } cases[] = {
        {EL_LAVA, EL_STNE, EL_CLNE, EL_STNE},
        {EL_LAVA, EL_STNE, EL_CONV, 0},
        {EL_LIFE, 3, EL_CONV, 3},
        {EL_LIFE, 5, EL_BCLN, 5},
    };
    for (const auto &c : cases) {
        sim_reset();
        int i = place(100, 100, c.cloner);
        int n = place(100, 101, c.element);
        parts[n].ctype = c.ctype;
        update_func_t f = c.cloner == EL_CONV ? conv_update : c.cloner == EL_BCLN ? bcln_update : clne_update;
        run(f, i);
        EXPECT_EQ(parts[i].ctype, c.element);
        EXPECT_EQ(parts[i].tmp, c.want_tmp) << c.element << " " << c.cloner;
    }
}

TEST_F(ClonersTest, LifeTargetUsesTheRule)
{
    int i = place(100, 100, EL_CLNE);
    parts[i].ctype = EL_LIFE;
    // For a LIFE target tmp is the rule number, which must arrive in the clone's ctype.
    parts[i].tmp = 4;
    for (int n = 0; n < 20 && count(EL_LIFE) == 0; n++)
        run(clne_update, i);
    ASSERT_EQ(count(EL_LIFE), 1);
    for (int k = 0; k < max_parts; k++)
        if (parts[k].type == EL_LIFE) {
            EXPECT_EQ(parts[k].ctype, 4);
        }

    // The powered twin fills every free pixel of its block in one call.
    sim_reset();
    i = place(100, 100, EL_PCLN);
    parts[i].ctype = EL_LIFE;
    parts[i].tmp = 4;
    parts[i].life = 10;
    place(99, 99, EL_GLAS);
    run(pcln_update, i);
    // Eight pixels surround the cloner and the GLAS takes one, so a single call makes seven.
    EXPECT_EQ(count(EL_LIFE), 7);
}

TEST_F(ClonersTest, PoweredPhotonFan)
{
    int i = place(100, 100, EL_PCLN);
    parts[i].ctype = EL_PHOT;
    parts[i].life = 10;
    run(pcln_update, i);
    ASSERT_EQ(count(EL_PHOT), 8);
    for (int k = 0; k < max_parts; k++) {
        const particle &p = parts[k];
        if (p.type != EL_PHOT)
            continue;
        int dx = sim_round(p.x) - 100, dy = sim_round(p.y) - 100;
        // The speed is three times the offset from the cloner, so a photon at (-1, 1) flies off at
        // (-3, 3).
        EXPECT_FLOAT_EQ(p.vx, 3.0f * dx) << dx << "," << dy;
        EXPECT_FLOAT_EQ(p.vy, 3.0f * dy) << dx << "," << dy;
        // The skip flag belongs only on photons in slots after the cloner's, which a pass in index
        // order has yet to reach in this frame.
        EXPECT_EQ((p.flags & pflag_skip) != 0, k > i) << k;
    }

    // The unpowered cloner makes one photon with creation's own speed.
    sim_reset();
    i = place(100, 100, EL_CLNE);
    parts[i].ctype = EL_PHOT;
    for (int n = 0; n < 20 && count(EL_PHOT) == 0; n++)
        run(clne_update, i);
    EXPECT_EQ(count(EL_PHOT), 1);
}

TEST_F(ClonersTest, LightningClonesAboutOnceInThirtyFrames)
{
    int i = place(100, 100, EL_CLNE);
    parts[i].ctype = EL_LIGH;
    int made = 0;
    for (int n = 0; n < 3000; n++) {
        run(clne_update, i);
        for (int nx = 99; nx <= 101; nx++)
            for (int ny = 99; ny <= 101; ny++) {
                // A map word carries both the element and the slot. The energy map is tried first,
                // so the clone is found in whichever map holds it.
                int32_t w = map_elem(energy_map[ny][nx]) ? energy_map[ny][nx] : particle_map[ny][nx];
                if (map_elem(w) == EL_LIGH) {
                    made++;
                    // Removing each bolt at once frees its pixel for the next try and keeps it
                    // from being counted again.
                    sim_kill_particle(map_index(w));
                }
            }
    }
    // 3000 / 30 tries, of which 8 in 9 land off the cloner's own pixel.
    EXPECT_GT(made, 60);
    // The expected count is 100 * 8 / 9, about 89, and the bounds lie roughly three standard
    // deviations to either side.
    EXPECT_LT(made, 120);
}

TEST_F(ClonersTest, BreakableClonersBreakAbovePressureFour)
{
    const struct {
        float pressure;
        int breaks;
    } cases[] = {{4.0f, 0}, {4.5f, 1}};
    for (const auto &c : cases) {
        sim_reset();
        int b = place(100, 100, EL_BCLN);
        // Eight pixels away is two pressure cells, so each cloner reads a cell of its own.
        int p = place(108, 100, EL_PBCN);
        pressure_at(100, 100) = c.pressure;
        pressure_at(108, 100) = c.pressure;
        // The maps are indexed row first. Only the BCLN's cell has wind: a speed of 2 must give it
        // 0.2, a tenth.
        velocity_x_map[100 / 4][100 / 4] = 2.0f;
        EXPECT_EQ(run(bcln_update, b), 0);
        EXPECT_EQ(run(pbcn_update, p), 0);
        if (!c.breaks) {
            EXPECT_EQ(parts[b].life, 0);
            EXPECT_EQ(parts[p].tmp2, 0);
            continue;
        }
        // BCLN counts down in life and PBCN in tmp2, as the life of PBCN is its power state. The
        // range is 80 plus 0 to 39.
        EXPECT_GE(parts[b].life, 80);
        EXPECT_LE(parts[b].life, 119);
        EXPECT_FLOAT_EQ(parts[b].vx, 0.2f);
        // PBCN takes its first step in the frame of the break.
        EXPECT_GE(parts[p].tmp2, 79);
        EXPECT_LE(parts[p].tmp2, 118);
        int left = parts[p].tmp2;
        // Starts at 1 to run one call fewer than the countdown. With 79 left, 78 calls bring it to
        // 1, and the call after the loop takes the last step and removes the cloner.
        for (int n = 1; n < left; n++)
            ASSERT_EQ(run(pbcn_update, p), 0) << n;
        EXPECT_EQ(run(pbcn_update, p), 1);
        EXPECT_EQ(parts[p].type, 0);
    }
}

// A negative break countdown (a script's or a save's) stands still, as
// BCLN's life does, instead of running down through the int range; the
// cloner still drifts with the air.
TEST_F(ClonersTest, NegativeBreakCountdownStandsStill)
{
    // The second value is the lowest int, written as a subtraction because 2147483648 does not fit
    // an int literal. One more step down from it would overflow.
    const int countdowns[] = {-1, -2147483647 - 1};
    for (int c : countdowns) {
        sim_reset();
        int p = place(108, 100, EL_PBCN);
        parts[p].tmp2 = c;
        velocity_x_map[100 / 4][108 / 4] = 2.0f;
        for (int n = 0; n < 3; n++)
            ASSERT_EQ(run(pbcn_update, p), 0) << c;
        EXPECT_EQ(parts[p].tmp2, c);
        EXPECT_EQ(parts[p].type, EL_PBCN);
        // The wind in the cloner's cell must still move it, which shows that the update did not
        // simply return early on a negative countdown.
        EXPECT_GT(parts[p].vx, 0.0f);
    }
}

// Through the frame update: the pass dispatch, the life countdown and movement.
class ClonerFrameTest : public ClonersTest {
protected:
    void SetUp() override
    {
        ClonersTest::SetUp();
        // Whole frames reach the element updates through the installed functions and move
        // particles by the move table, so both must be ready before a test calls sim_update_frame.
        elem_install_functions();
        sim_build_move_table();
    }
};

TEST_F(ClonerFrameTest, ClonerFillsTheSpaceBelowWithWater)
{
    // A cup three pixels wide and five deep under the cloner.
    for (int y = 101; y <= 106; y++) {
        // The walls stand in columns 299 and 303 and the floor in row 106, leaving columns 300 to
        // 302 and rows 101 to 105, or 15 pixels, to fill.
        place(299, y, EL_GLAS);
        place(303, y, EL_GLAS);
    }
    for (int x = 300; x <= 302; x++)
        place(x, 106, EL_GLAS);
    int i = place(301, 100, EL_CLNE);
    parts[i].ctype = EL_WATR;
    for (int n = 0; n < 50; n++)
        sim_update_frame();
    for (int x = 300; x <= 302; x++)
        for (int y = 101; y <= 105; y++)
            EXPECT_EQ(elem_at(x, y), EL_WATR) << x << "," << y;
}

TEST_F(ClonerFrameTest, BrokenClonerDisappears)
{
    int b = place(300, 200, EL_BCLN);
    parts[b].ctype = EL_DMND;
    // High pressure for one frame starts the countdown; it is cleared afterwards so that the rest
    // runs without a new cause to break.
    pressure_at(300, 200) = 4.5f;
    sim_update_frame();
    // The countdown starts at 80 or more and the frame that starts it may already take one step,
    // hence 79.
    ASSERT_GE(parts[b].life, 79);
    pressure_at(300, 200) = 0.0f;
    // Starts at 1 for the frame already run above, so the bounds count from the break itself. The
    // limit of 200 ends the loop if the cloner never goes.
    int frames = 1;
    for (; frames < 200 && parts[b].type == EL_BCLN; frames++)
        sim_update_frame();
    EXPECT_NE(parts[b].type, EL_BCLN);
    EXPECT_GE(frames, 80);
    EXPECT_LE(frames, 121);
}

TEST_F(ClonerFrameTest, PoweredClonerClonesOnlyWhileSwitchedOn)
{
    int i = place(300, 200, EL_PCLN);
    parts[i].ctype = EL_DMND;
    // Off from the start, so the first twenty frames must leave the grid without a DMND.
    parts[i].life = 0;
    for (int n = 0; n < 20; n++)
        sim_update_frame();
    EXPECT_EQ(count(EL_DMND), 0);
    parts[i].life = 10; // switched on, as a PSCN spark would
    for (int n = 0; n < 20; n++)
        sim_update_frame();
    EXPECT_GT(count(EL_DMND), 0);
}

TEST_F(ClonersTest, ConverterTurnsItsBlockIntoTheTarget)
{
    int i = place(100, 100, EL_CONV);
    parts[i].ctype = EL_SAND;
    int d = place(99, 99, EL_DMND);
    int w = place(101, 101, EL_WATR);
    int c = place(100, 101, EL_CONV);
    int ph = place(100, 99, EL_PHOT);
    run(conv_update, i);
    EXPECT_EQ(parts[d].type, EL_DMND);
    EXPECT_EQ(parts[w].type, EL_SAND);
    EXPECT_EQ(parts[c].type, EL_CONV);
    EXPECT_EQ(parts[ph].type, EL_SAND);
    // The photon was in the energy map, but SAND belongs in the particle map, so a changed type
    // alone would not be enough.
    EXPECT_EQ(elem_at(100, 99), EL_SAND);

    // With CONV itself as the target the block must stay as it is, so the STNE added here
    // survives.
    parts[i].ctype = EL_CONV;
    int s = place(99, 101, EL_STNE);
    run(conv_update, i);
    EXPECT_EQ(parts[s].type, EL_STNE);
}

} // namespace
